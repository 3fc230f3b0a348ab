#pragma once
// A message older than 60 days counts as unread again on every load.

#include "datetime/DateTime.h"
#include "store/Message.h"

namespace store {

inline constexpr int OldAfterDays = 60;

// Reads the date of Message's DateStamp (after the time and " - "), with
// Previous for the fields it does not give, and adds U when that date is
// more than 60 days before Today. Previous becomes the message's date.
void MarkIfOld(Message& message, datetime::CalendarDate& previous, datetime::CalendarDate today);

} // namespace store
