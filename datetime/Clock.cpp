// The date and time of day, read through the replaceable platform clock.

#include "datetime/DateTime.h"

#include "platform/host/Clock.h"

namespace datetime {
namespace {

// Keeps the last two digits, with a leading zero: 7 gives "07", 123 gives "23".
void AppendTwoDigits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

} // namespace

CalendarDate Today() {
    platform::LocalTime now = platform::TheClock().Now();
    // The year is a byte counted from 1900, so 2024 becomes 124.
    return {static_cast<uint8_t>(now.Year - 1900), static_cast<uint8_t>(now.Month),
            static_cast<uint8_t>(now.Day)};
}

std::string TimeText() {
    // One reading serves all three fields, so they cannot straddle a change of minute or hour.
    platform::LocalTime now = platform::TheClock().Now();
    std::string text;
    AppendTwoDigits(text, now.Hour);
    text += ':';
    AppendTwoDigits(text, now.Minute);
    text += ':';
    AppendTwoDigits(text, now.Second);
    return text;
}

} // namespace datetime
