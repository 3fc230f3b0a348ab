#pragma once
// One message and one line of text, as the ring and the editors hold them.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "store/FieldText.h"
#include "store/Lines.h"

namespace store {

struct MessageLine {
    std::string Text;   // up to 80 characters
    bool operator==(const MessageLine&) const = default;
};
// A body or a distribution list: the lines in order; empty = no text.
using LineList = std::list<MessageLine>;

// The set of flag letters A to Z.
class MessageFlags {
public:
    bool Has(char letter) const { return bits_ & bit(letter); }
    void Add(char letter) { bits_ |= bit(letter); }
    void Remove(char letter) { bits_ &= ~bit(letter); }
    bool Empty() const { return bits_ == 0; }
    // Exactly the one letter.
    bool Only(char letter) const { return bits_ == bit(letter); }
    // The letters in alphabetical order, into Out (room for 26); how many.
    // By the bits set, not letter by letter: a rewrite writes every
    // message's flags line.
    size_t LettersTo(char* out) const {
        size_t n = 0;
        for (uint32_t bits = bits_; bits != 0; bits &= bits - 1)
            out[n++] = static_cast<char>('A' + std::countr_zero(bits));
        return n;
    }
    std::string Letters() const {
        char letters[26];
        return std::string(letters, LettersTo(letters));
    }
    // These letters, with every letter that Theirs changed against Base
    // taken from Theirs: what two runs that each changed some make of them.
    MessageFlags MergedWith(MessageFlags base, MessageFlags theirs) const {
        uint32_t changed = base.bits_ ^ theirs.bits_;
        MessageFlags merged;
        merged.bits_ = (bits_ & ~changed) | (theirs.bits_ & changed);
        return merged;
    }
    bool operator==(const MessageFlags&) const = default;
private:
    static uint32_t bit(char letter) {
        return (letter >= 'A' && letter <= 'Z') ? (1u << (letter - 'A')) : 0u;
    }
    uint32_t bits_ = 0;
};

// The text of a message. A loaded message keeps its lines where the load
// read them, in a buffer that lives as long as the ring, until something
// changes them: only then do they become lines of their own, behind a
// pointer, so that a message never changed carries no empty list.
class MessageBody {
public:
    MessageBody() = default;
    MessageBody(LineList lines);
    MessageBody(std::initializer_list<MessageLine> lines) : MessageBody(LineList(lines)) {}
    MessageBody(const MessageBody& other);
    MessageBody(MessageBody&&) noexcept = default;
    MessageBody& operator=(const MessageBody& other);
    MessageBody& operator=(MessageBody&&) noexcept = default;
    // The body lines as they stand in a mailbox, each with its line end.
    // Exact: every line ends in CR LF and fits its width, and the end line
    // as written (EndLineText, three bytes) follows them in the same bytes,
    // so that writing the lines and the end line gives these very bytes.
    static MessageBody Stored(std::string_view bytes, bool exact);

    bool empty() const { return storedSize_ == 0 && (!lines_ || lines_->empty()); }
    size_t size() const;
    // The lines to change; stored lines are taken out of the buffer first.
    LineList& Lines();
    void push_back(MessageLine line) { Lines().push_back(std::move(line)); }
    void clear() { *this = {}; }
    // Calls Take(text) for every line, first to last.
    template <class Take>
    void ForEachLine(Take take) const {
        if (storedSize_ != 0)
            ForEachBodyLine(StoredBytes(), take);
        else if (lines_)
            for (const MessageLine& line : *lines_) take(std::string_view(line.Text));
    }
    // When exact, the stored lines and the end line after them: what writing
    // them gives. Otherwise nothing.
    std::string_view ExactBytes() const {
        return exact_ ? std::string_view(stored_, storedSize_ + EndLineBytes) : std::string_view();
    }
    // The same lines, however each body holds them.
    bool operator==(const MessageBody& other) const;

private:
    static constexpr size_t EndLineBytes = 3;
    std::string_view StoredBytes() const { return {stored_, storedSize_}; }
    const char* stored_ = nullptr;
    uint32_t storedSize_ = 0;
    bool exact_ = false;
    std::unique_ptr<LineList> lines_;
};

// 128 bytes: a list node of the ring is 144.
struct Message {
    FieldText From;            // 8
    FieldText CopiedBy;        // 8
    FieldText Recipients;      // 80
    MessageFlags Flags;
    // Which message of the file, as this run last loaded or wrote it, this
    // one was then (its place there), or NoFileCopy for one this run made
    // since. Bookkeeping of the run, not part of the message. 32 bits: the
    // ring's records of so many messages alone would fill far more memory
    // than any machine holds.
    int32_t FileCopy = NoFileCopy;
    static constexpr int32_t NoFileCopy = -1;
    FieldText Subject;         // 80
    FieldText TransferField;   // 25
    FieldText DateStamp;       // 29
    MessageBody Body;
    bool operator==(const Message& other) const {
        return From == other.From && CopiedBy == other.CopiedBy && Recipients == other.Recipients &&
               Flags == other.Flags && Subject == other.Subject && TransferField == other.TransferField &&
               DateStamp == other.DateStamp && Body == other.Body;
    }
};

} // namespace store
