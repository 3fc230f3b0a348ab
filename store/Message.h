#pragma once
// One message and one line of text, as the ring and the editors hold them.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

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
    bool operator==(const MessageFlags&) const = default;
private:
    static uint32_t bit(char letter) {
        return (letter >= 'A' && letter <= 'Z') ? (1u << (letter - 'A')) : 0u;
    }
    uint32_t bits_ = 0;
};

struct Message {
    std::string From;            // 8
    std::string CopiedBy;        // 8
    std::string Recipients;      // 80
    MessageFlags Flags;
    std::string Subject;         // 80
    std::string TransferField;   // 25
    std::string DateStamp;       // 29
    LineList Body;
    bool operator==(const Message&) const = default;
};

} // namespace store
