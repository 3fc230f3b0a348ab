#pragma once
// A message older than 60 days counts as unread again on every load.

#include <string>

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
    // Mailboxes hold runs of messages stamped the same: a stamp equal to the
    // last one read, whose date came whole from its text, is not read again.
    std::string lastText_;
    bool lastWhole_ = false;
};

} // namespace store
