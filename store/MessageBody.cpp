/*
 * Holds a message's lines either as a view of a load's buffer or as a list of its own, going from
 * the first to the second when the lines are asked for to be changed. Counting and comparing go
 * through ForEachLine, so they work on both forms. The view does not own its bytes: the buffer
 * must outlive the body and its copies.
 */
#include <vector>

#include "store/Message.h"

namespace store {

MessageBody::MessageBody(LineList lines) {
    if (!lines.empty()) lines_ = std::make_unique<LineList>(std::move(lines));
}

MessageBody::MessageBody(const MessageBody& other)
    : stored_(other.stored_), storedSize_(other.storedSize_), exact_(other.exact_),
      lines_(other.lines_ ? std::make_unique<LineList>(*other.lines_) : nullptr) {}

MessageBody& MessageBody::operator=(const MessageBody& other) {
    // The copy is complete before anything is replaced, so a failed allocation leaves this body as
    // it was.
    if (this != &other) *this = MessageBody(other);
    return *this;
}

MessageBody MessageBody::Stored(std::string_view bytes, bool exact) {
    MessageBody body;
    // Such a body is never exact, so ExactBytes gives nothing for it.
    if (bytes.size() > UINT32_MAX) {
        // Beyond what the record counts: the lines become the body's own.
        ForEachBodyLine(bytes, [&](std::string_view text) { body.push_back({std::string(text)}); });
        return body;
    }
    body.stored_ = bytes.data();
    body.storedSize_ = static_cast<uint32_t>(bytes.size());
    body.exact_ = exact;
    return body;
}

size_t MessageBody::size() const {
    size_t count = 0;
    ForEachLine([&](std::string_view) { ++count; });
    return count;
}

LineList& MessageBody::Lines() {
    if (!lines_) lines_ = std::make_unique<LineList>();
    // Even an empty stored body stops being stored: what is added now is
    // not in the buffer.
    if (stored_) {
        // The lines are copied out before the view is cleared, since StoredBytes reads it.
        ForEachBodyLine(StoredBytes(), [&](std::string_view text) { lines_->push_back({std::string(text)}); });
        stored_ = nullptr;
        storedSize_ = 0;
        exact_ = false;
    }
    return *lines_;
}

bool MessageBody::operator==(const MessageBody& other) const {
    std::vector<std::string_view> mine, theirs;
    ForEachLine([&](std::string_view text) { mine.push_back(text); });
    other.ForEachLine([&](std::string_view text) { theirs.push_back(text); });
    return mine == theirs;
}

} // namespace store
