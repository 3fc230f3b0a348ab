// Day numbers and weekdays.

#include "datetime/DateTime.h"

#include <algorithm>

namespace datetime {
namespace {

// Month bytes beyond 1 to 12 only come from corrupt data; keeping the index
// inside the table is all that is done for them.
int MonthStart(int index) {
    return MonthStarts[static_cast<std::size_t>(std::clamp(index, 1, 13))];
}

} // namespace

int DayOfWeek(CalendarDate d) {
    int16_t y = static_cast<int16_t>(d.Year + 1900);
    int16_t m;
    if (d.Month >= 3) {
        m = static_cast<int16_t>(d.Month - 2);
    } else {
        m = static_cast<int16_t>(d.Month + 10);
        y = static_cast<int16_t>(y - 1);
    }
    int16_t w = static_cast<int16_t>(
        (y + y / 4 - y / 100 + y / 400 + (16 * m) % 27 + d.Day) % 7);
    return w;
}

int32_t DayNumber(CalendarDate d) {
    // The year counts from a March-based year four years before 1900; the
    // byte arithmetic is what bounds the supported range.
    uint8_t y;
    int m;
    if (d.Month >= 3) {
        m = d.Month - 2;
        y = static_cast<uint8_t>(d.Year + 4);
    } else {
        m = d.Month + 10;
        y = static_cast<uint8_t>(d.Year + 3);
    }
    return 365 * int32_t{y} + y / 4 + MonthStart(m) + d.Day - 1401;
}

CalendarDate DateFromDayNumber(int32_t n) {
    // Wider than 32 bits so that numbers near the limits cannot overflow.
    int64_t v = std::max<int64_t>(n, 1) + 1401;
    uint8_t yq = static_cast<uint8_t>((4 * v) / 1461);
    int64_t r = v - (1461 * int64_t{yq}) / 4;
    if (r < 1) {
        // The leap day that closes a four-year cycle.
        return {static_cast<uint8_t>(yq - 4), 2, 29};
    }
    int m = 1;
    while (m < 12 && MonthStarts[static_cast<std::size_t>(m + 1)] < r) {
        ++m;
    }
    uint8_t day = static_cast<uint8_t>(r - MonthStarts[static_cast<std::size_t>(m)]);
    if (m > 10) {
        return {static_cast<uint8_t>(yq - 3), static_cast<uint8_t>(m - 10), day};
    }
    return {static_cast<uint8_t>(yq - 4), static_cast<uint8_t>(m + 2), day};
}

int16_t DaysBetween(CalendarDate a, CalendarDate b) {
    return static_cast<int16_t>(DayNumber(b) - DayNumber(a));
}

} // namespace datetime
