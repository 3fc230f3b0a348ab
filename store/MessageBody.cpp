/*
 * Lets a body be counted, compared or changed whether its lines still lie in the load's buffer or
 * are its own.
 */
#include <vector>

#include "store/Message.h"

namespace store {

size_t MessageBody::size() const {
    size_t count = 0;
    ForEachLine([&](std::string_view) { ++count; });
    return count;
}

LineList& MessageBody::Lines() {
    if (!stored_.empty()) {
        ForEachBodyLine(stored_, [&](std::string_view text) { lines_.push_back({std::string(text)}); });
        // ForEachLine prefers stored bytes, so leaving them set would hide every change made to
        // the list.
        stored_ = {};
        exact_ = false;
    }
    return lines_;
}

bool MessageBody::operator==(const MessageBody& other) const {
    std::vector<std::string_view> mine, theirs;
    ForEachLine([&](std::string_view text) { mine.push_back(text); });
    other.ForEachLine([&](std::string_view text) { theirs.push_back(text); });
    return mine == theirs;
}

} // namespace store
