#include <array>
#include <cstring>

#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "platform/BlockIo.h"
#include "platform/Errors.h"

namespace delivery {
namespace {

constexpr size_t MaxLineRead = 255;
constexpr size_t MaxLineKept = 79;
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

// One line: its first 255 characters without the control characters among
// them (a tab leaves nothing in its place), at most 79 of them kept. Cut:
// characters were left out for the limits.
std::string ReadLine(ByteSource& in, bool& cut) {
    std::string line;
    size_t read = 0;
    cut = false;
    while (!in.AtEnd()) {
        char c = in.Take();
        if (c == '\n') break;
        if (read++ >= MaxLineRead) {
            cut = true;
            in.SkipToLineEnd();
            continue;
        }
        if (static_cast<unsigned char>(c) < 32) continue;
        if (line.size() < MaxLineKept) line += c;
        else cut = true;
    }
    return line;
}

void ReadLines(platform::BlockReader& reader, const std::string& name, store::LineList& head, TextLimits* limits) {
    ByteSource in(reader, name);
    bool cut = false;
    while (!in.AtEnd() && head.size() < static_cast<size_t>(console::MaxBodyLines)) {
        head.push_back({ReadLine(in, cut)});
        if (cut && limits) ++limits->LinesCut;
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
    if (reader.Open(path) != 0) return;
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
