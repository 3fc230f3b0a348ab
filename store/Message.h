#pragma once
// One message and one line of text, as the ring and the editors hold them.

#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>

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
    // The letters in alphabetical order.
    std::string Letters() const {
        std::string s;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (Has(c)) s += c;
        return s;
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
// changes them: only then do they become lines of their own.
class MessageBody {
public:
    MessageBody() = default;
    MessageBody(LineList lines) : lines_(std::move(lines)) {}
    MessageBody(std::initializer_list<MessageLine> lines) : lines_(lines) {}
    // The body lines as they stand in a mailbox, each with its line end.
    // Exact: every line ends in CR LF and fits its width, so that writing the
    // lines out again gives these very bytes.
    static MessageBody Stored(std::string_view bytes, bool exact) {
        MessageBody body;
        body.stored_ = bytes;
        body.exact_ = exact;
        return body;
    }

    bool empty() const { return stored_.empty() && lines_.empty(); }
    size_t size() const;
    // The lines to change; stored lines are taken out of the buffer first.
    LineList& Lines();
    void push_back(MessageLine line) { Lines().push_back(std::move(line)); }
    void clear() { *this = {}; }
    // Calls Take(text) for every line, first to last.
    template <class Take>
    void ForEachLine(Take take) const {
        if (!stored_.empty())
            ForEachBodyLine(stored_, take);
        else
            for (const MessageLine& line : lines_) take(std::string_view(line.Text));
    }
    // The stored bytes when they are exactly what writing the lines gives.
    std::string_view ExactBytes() const { return exact_ ? stored_ : std::string_view(); }
    // The same lines, however each body holds them.
    bool operator==(const MessageBody& other) const;

private:
    std::string_view stored_;
    bool exact_ = false;
    LineList lines_;
};

struct Message {
    std::string From;            // 8
    std::string CopiedBy;        // 8
    std::string Recipients;      // 80
    MessageFlags Flags;
    std::string Subject;         // 80
    std::string TransferField;   // 25
    std::string DateStamp;       // 29
    MessageBody Body;
    // Which message of the file, as this run last loaded or wrote it, this
    // one was then (its place there), or NoFileCopy for one this run made
    // since. Bookkeeping of the run, not part of the message.
    long FileCopy = NoFileCopy;
    static constexpr long NoFileCopy = -1;
    bool operator==(const Message& other) const {
        return From == other.From && CopiedBy == other.CopiedBy && Recipients == other.Recipients &&
               Flags == other.Flags && Subject == other.Subject && TransferField == other.TransferField &&
               DateStamp == other.DateStamp && Body == other.Body;
    }
};

} // namespace store
