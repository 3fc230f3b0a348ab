#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "platform/BlockIo.h"
#include "platform/Charset.h"
#include "platform/Errors.h"
#include "platform/Privilege.h"
#include "platform/TermIo.h"

namespace delivery {
namespace {

constexpr size_t MaxLineRead = 255;
constexpr size_t MaxLineKept = 79;
constexpr size_t TabWidth = 8;
constexpr char CtrlZ = 26;

// The file's bytes, read in blocks. The text ends at the end of the file or
// at a Ctrl-Z, as DOS text does; what follows a Ctrl-Z can still be passed
// over, to count what it hides.
class ByteSource {
public:
    ByteSource(platform::BlockReader& reader, const std::string& path) : reader_(reader), path_(path) {}
    // The bytes at hand, read on when none are; empty at the end of the input.
    std::string_view Chunk() {
        Fill();
        return {block_.data() + pos_, size_ - pos_};
    }
    void Advance(size_t count) { pos_ += count; }
    bool AtEnd() {
        Fill();
        return pos_ == size_ || block_[pos_] == CtrlZ;
    }
    bool AtCtrlZ() {
        Fill();
        return pos_ < size_ && block_[pos_] == CtrlZ;
    }
    char Take() { return block_[pos_++]; }
    // Passes over the rest of the line up to its line feed (left to Take) or
    // the end of the text: a file without line ends (a disk image, a sparse
    // file) is skipped at the speed of reading, not byte by byte.
    void SkipToLineEnd() {
        while (!AtEnd()) {
            const char* begin = block_.data() + pos_;
            size_t count = size_ - pos_;
            const void* stop = std::memchr(begin, '\n', count);
            if (stop) count = static_cast<size_t>(static_cast<const char*>(stop) - begin);
            if (const void* z = std::memchr(begin, CtrlZ, count)) {
                pos_ += static_cast<size_t>(static_cast<const char*>(z) - begin);
                return;
            }
            pos_ += count;
            if (stop) return;
        }
    }
    // The input went on past MaxTextRead and was not read further.
    bool Stopped() const { return stopped_; }

private:
    void Fill() {
        if (pos_ < size_ || ended_) return;
        long n = reader_.Read(block_.data(), block_.size());
        // A hangup or a break while the text is read: nothing half read is sent.
        if (n == -EINTR && platform::HangupPending()) throw platform::Hangup{};
        if (n < 0) platform::RaiseIoFailure(static_cast<int>(-n), path_);
        if (n > 0 && read_ >= MaxTextRead) {
            stopped_ = true;
            n = 0;
        }
        read_ += static_cast<uint64_t>(n);
        pos_ = 0;
        size_ = static_cast<size_t>(n);
        ended_ = n == 0;
    }
    platform::BlockReader& reader_;
    const std::string& path_;
    std::array<char, 65536> block_{};
    size_t pos_ = 0, size_ = 0;
    uint64_t read_ = 0;
    bool ended_ = false, stopped_ = false;
};

// One line as read: its first 255 bytes, the rest skipped. Cut says
// whether there was more; Ended, whether its line feed was read.
struct RawLine {
    std::string Bytes;
    bool Cut = false;
    bool Ended = false;
};

RawLine ReadLine(ByteSource& in) {
    RawLine line;
    while (!in.AtEnd()) {
        char c = in.Take();
        if (c == '\n') {
            line.Ended = true;
            break;
        }
        if (line.Bytes.size() >= MaxLineRead) {
            line.Cut = true;
            in.SkipToLineEnd();
            continue;
        }
        line.Bytes += c;
    }
    return line;
}

// Counts the lines of what the message leaves out, up to MaxLeftOutCount. A
// Ctrl-Z does not end the count: what it hides is left out too. What stands
// from a Ctrl-Z on counts only as far as text follows: the Ctrl-Z with
// nothing but blanks, line ends and Ctrl-Z bytes after it (a DOS end of
// text) counts no line. CutLine: the text ended at a Ctrl-Z inside a line,
// whose rest counts only when it holds more than blanks.
class LeftOutCount {
public:
    LeftOutCount(TextLimits& limits, bool cutLine) : limits_(limits), own_(!cutLine), begun_(cutLine) {}
    bool Full() const { return limits_.CountStopped; }
    void Count(ByteSource& in) {
        while (!Full()) {
            std::string_view chunk = in.Chunk();
            if (chunk.empty()) break;
            in.Advance(afterCtrlZ_ ? Bytes(chunk) : Lines(chunk));
        }
        if (begun_ && !Full()) LineEnd();
    }

private:
    // Before any Ctrl-Z every line counts, blank or not: at memchr speed.
    size_t Lines(std::string_view chunk) {
        const char* begin = chunk.data();
        const void* z = std::memchr(begin, CtrlZ, chunk.size());
        const size_t upTo = z ? static_cast<size_t>(static_cast<const char*>(z) - begin) : chunk.size();
        size_t pos = 0;
        while (pos < upTo && !Full()) {
            const void* lf = std::memchr(begin + pos, '\n', upTo - pos);
            if (!lf) {
                begun_ = text_ = true;
                return upTo;
            }
            pos = static_cast<size_t>(static_cast<const char*>(lf) - begin) + 1;
            LineEnd();
        }
        if (pos < upTo || !z) return pos;
        // Whatever stood before the Ctrl-Z on its line is text all the same.
        afterCtrlZ_ = true;
        begun_ = true;
        return upTo + 1;
    }
    size_t Bytes(std::string_view chunk) {
        size_t i = 0;
        for (; i < chunk.size() && !Full(); ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                LineEnd();
                continue;
            }
            begun_ = true;
            if (c != CtrlZ && c != ' ' && c != '\t' && c != '\r') text_ = true;
        }
        return i;
    }
    void LineEnd() {
        if (!afterCtrlZ_) {
            Add(1);
        } else if (text_) {
            Add(blankLines_ + 1);
            blankLines_ = 0;
        } else if (own_) {
            ++blankLines_;
        }
        own_ = true;
        begun_ = text_ = false;
    }
    void Add(int lines) {
        if (limits_.LinesLeftOut > MaxLeftOutCount - lines) {
            limits_.LinesLeftOut = MaxLeftOutCount;
            limits_.CountStopped = true;
            return;
        }
        limits_.LinesLeftOut += lines;
    }
    TextLimits& limits_;
    bool own_;                 // the line is one of its own, not the rest of the text's last
    bool begun_;               // a byte of the line has been passed
    bool text_ = false;        // it holds text that counts
    bool afterCtrlZ_ = false;  // a Ctrl-Z has been passed
    int blankLines_ = 0;       // blank lines after it, counted once text follows them
};

// A file written on Linux is UTF-8; one that is not is taken as the CP437
// of DOS files. Only what was read decides, so a huge file costs no more.
bool AllUtf8(const std::vector<RawLine>& lines) {
    return std::all_of(lines.begin(), lines.end(),
                       [](const RawLine& l) { return platform::IsUtf8(l.Bytes, l.Cut); });
}

// Tabs stop at every eighth column, so words stay apart; other control
// characters go. At most 79 characters are kept; Cut: a character other
// than a blank did not fit.
std::string CleanLine(std::string_view text, bool& cut) {
    std::string line;
    cut = false;
    for (char c : text) {
        if (line.size() >= MaxLineKept) {
            cut = cut || (c != ' ' && static_cast<unsigned char>(c) >= 32);
            continue;
        }
        if (c == '\t')
            line.append(TabWidth - line.size() % TabWidth, ' ');
        else if (static_cast<unsigned char>(c) >= 32)
            line += c;
    }
    if (line.size() > MaxLineKept) line.resize(MaxLineKept);
    return line;
}

void ReadLines(platform::BlockReader& reader, const std::string& name, store::LineList& head, TextLimits* limits) {
    ByteSource in(reader, name);
    std::vector<RawLine> lines;
    while (!in.AtEnd() && lines.size() < static_cast<size_t>(console::MaxBodyLines))
        lines.push_back(ReadLine(in));
    const bool utf8 = AllUtf8(lines);
    for (const RawLine& line : lines) {
        bool cut = false;
        head.push_back({CleanLine(utf8 ? platform::Utf8ToCp437(line.Bytes) : line.Bytes, cut)});
        if (limits && (cut || line.Cut)) ++limits->LinesCut;
    }
    if (!limits) return;
    // Only counted: what a send left out must be said.
    limits->EndedAtCtrlZ = in.AtCtrlZ() && lines.size() < static_cast<size_t>(console::MaxBodyLines);
    LeftOutCount(*limits, in.AtCtrlZ() && !lines.empty() && !lines.back().Ended).Count(in);
    limits->ReadStopped = in.Stopped();
}

} // namespace

void ReadTextLines(const std::string& path, store::LineList& head, TextLimits* limits) {
    head = {};
    if (limits) *limits = {};
    platform::BlockReader reader;
    {
        // The file to send or read in is the user's: opened with the user's
        // own rights, read through the descriptor.
        platform::UserRights user;
        if (reader.Open(path) != 0) return;
    }
    if (limits) reader.StopAtHangup();
    ReadLines(reader, path, head, limits);
}

void ReadStandardInputLines(store::LineList& head, TextLimits* limits) {
    head = {};
    if (limits) *limits = {};
    platform::BlockReader reader;
    if (reader.OpenStandardInput() != 0) return;
    if (limits) reader.StopAtHangup();
    ReadLines(reader, "standard input", head, limits);
}

} // namespace delivery
