// Weekday and month names: writing them and finding them in words.

#include "datetime/DateTime.h"

namespace datetime {

std::string DayName(CalendarDate d) {
    return std::string(DayStems[static_cast<std::size_t>(DayOfWeek(d))]) + "day";
}

std::string DateText(CalendarDate d) {
    std::string text = std::to_string(d.Day);
    text += ' ';
    // A month byte outside 1 to 12 (corrupt data) writes no month letters.
    if (d.Month >= 1 && d.Month <= 12) {
        text += MonthNames[d.Month].substr(0, 3);
    }
    text += ' ';
    int year = d.Year % 100;
    text += static_cast<char>('0' + year / 10);
    text += static_cast<char>('0' + year % 10);
    return text;
}

int FindDayName(std::string_view word) {
    // Searched from the top down so that the lowest matching index wins.
    int found = -1;
    for (int i = 6; i >= 0; --i) {
        std::string name = std::string(DayStems[static_cast<std::size_t>(i)]) + "day";
        if (name.find(word) != std::string::npos) {
            found = i;
        }
    }
    return found;
}

int FindMonthName(std::string_view word) {
    int found = 0;
    for (int i = 12; i >= 1; --i) {
        if (MonthNames[static_cast<std::size_t>(i)].find(word) != std::string_view::npos) {
            found = i;
        }
    }
    return found;
}

} // namespace datetime
