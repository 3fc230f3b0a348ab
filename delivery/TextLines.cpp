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

// The file's bytes one at a time, read in blocks; Ctrl-Z ends the data as
// the end of the file does.
class ByteSource {
public:
    ByteSource(platform::BlockReader& reader, const std::string& path) : reader_(reader), path_(path) {}
    bool AtEnd() {
        Fill();
        return pos_ == size_ || block_[pos_] == CtrlZ;
    }
    char Take() { return block_[pos_++]; }
    // Passes over the rest of the line up to its line feed (left to Take) or
    // the end of the data: a file without line ends (a disk image, a sparse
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
private:
    void Fill() {
        if (pos_ < size_ || ended_) return;
        long n = reader_.Read(block_.data(), block_.size());
        // A hangup while the text is awaited: nothing half read is sent.
        if (n == -EINTR && platform::HangupPending()) throw platform::Hangup{};
        if (n < 0) platform::RaiseIoFailure(static_cast<int>(-n), path_);
        pos_ = 0;
        size_ = static_cast<size_t>(n);
        ended_ = n == 0;
    }
    platform::BlockReader& reader_;
    const std::string& path_;
    std::array<char, 65536> block_{};
    size_t pos_ = 0, size_ = 0;
    bool ended_ = false;
};

// One line as read: its first 255 bytes, the rest skipped. Cut says
// whether there was more.
struct RawLine {
    std::string Bytes;
    bool Cut = false;
};

RawLine ReadLine(ByteSource& in) {
    RawLine line;
    while (!in.AtEnd()) {
        char c = in.Take();
        if (c == '\n') break;
        if (line.Bytes.size() >= MaxLineRead) {
            line.Cut = true;
            in.SkipToLineEnd();
            continue;
        }
        line.Bytes += c;
    }
    return line;
}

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
    while (!in.AtEnd()) {
        in.SkipToLineEnd();
        if (!in.AtEnd()) in.Take();
        ++limits->LinesLeftOut;
    }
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
    ReadLines(reader, path, head, limits);
}

void ReadStandardInputLines(store::LineList& head, TextLimits* limits) {
    head = {};
    if (limits) *limits = {};
    platform::BlockReader reader;
    if (reader.OpenStandardInput() != 0) return;
    ReadLines(reader, "standard input", head, limits);
}

} // namespace delivery
