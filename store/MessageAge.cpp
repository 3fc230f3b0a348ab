#include "store/MessageAge.h"

#include <string_view>

namespace store {

void MarkIfOld(Message& message, datetime::CalendarDate& previous, datetime::CalendarDate today) {
    std::string_view stamp = message.DateStamp;
    std::string_view dateText = stamp.size() > 8 ? stamp.substr(8, 25) : std::string_view();
    previous = datetime::StrToDate(dateText, previous);
    // Day numbers in full width: the 16-bit difference wraps for a date
    // about ninety years back and would leave such a message alone.
    long age = static_cast<long>(datetime::DayNumber(today)) - datetime::DayNumber(previous);
    if (age > OldAfterDays) message.Flags.Add('U');
}

} // namespace store
