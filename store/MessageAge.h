#pragma once
// A message older than 60 days counts as unread again on every load.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datetime/DateTime.h"
#include "store/Message.h"

namespace store {

inline constexpr int OldAfterDays = 60;

// The age rule over the messages of one load, in file order. Each date is
// read from its DateStamp (after the time and " - "), with the previous
// message's date for the fields it does not give; Today is read once for the
// whole load.
class AgeRule {
public:
    explicit AgeRule(datetime::CalendarDate today) : today_(today), previous_(today) {}
    // Adds U when the message's date is more than 60 days before today.
    void Apply(Message& message);

private:
    datetime::CalendarDate today_;
    datetime::CalendarDate previous_;
    // Mailboxes hold many messages stamped on the same few days: a date
    // text once read whole (so not taken from the previous message) is not
    // read again. Bounded, so that a mailbox of all different dates costs
    // no more than the reading.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static constexpr size_t MostKnownDates = 1024;
    std::unordered_map<std::string, datetime::CalendarDate, TextHash, std::equal_to<>> known_;
};

} // namespace store
