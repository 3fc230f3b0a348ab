#pragma once
// Calendar dates, day numbers, and the text forms of dates and times that
// message stamps and lock entries carry. Pure computation apart from the
// clock reads of Today, TimeText and StrToDate.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace datetime {

// A date as three bytes: years since 1900 (0 = 1900, 100 = 2000), month 1 to
// 12, day 1 to 31. Year bytes above 251 are beyond what the arithmetic covers.
struct CalendarDate {
    uint8_t Year = 0;
    uint8_t Month = 1;
    uint8_t Day = 1;

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Days before each month of a year that begins on 1 March, indexed from 1
// (March) to 12 (February); entry 13 closes the table. Entry 0 is unused.
inline constexpr std::array<int16_t, 14> MonthStarts{
    0, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337, 366};

// Indexed 1 to 12; entry 0 is unused.
inline constexpr std::array<std::string_view, 13> MonthNames{
    "",     "January", "February", "March",     "April",   "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Indexed 0 (Sunday) to 6; a full weekday name is a stem followed by "day".
inline constexpr std::array<std::string_view, 7> DayStems{
    "Sun", "Mon", "Tues", "Wednes", "Thurs", "Fri", "Satur"};

// The clock's date and its time of day as "hh:mm:ss" (24-hour clock).
CalendarDate Today();
std::string TimeText();

// 0 = Sunday to 6 = Saturday, by the full Gregorian leap rule.
int DayOfWeek(CalendarDate d);
// The full English weekday name, "Sunday" to "Saturday".
std::string DayName(CalendarDate d);
// Such as "5 Jan 94" or "24 Dec 93": day without leading zero, month's first
// three letters, the year's last two digits.
std::string DateText(CalendarDate d);

// Serial day number, 1 January 1900 = 1. Every year divisible by 4 counts as
// a leap year (1900 included), so numbers run on without gaps from 1 March
// 1900 to 28 February 2100.
int32_t DayNumber(CalendarDate d);
// The inverse of DayNumber; numbers below 1 give 1 January 1900. Going
// through DayNumber and back normalises an impossible date (31 April is
// 1 May, day 0 is the last day of the month before).
CalendarDate DateFromDayNumber(int32_t n);
// DayNumber(b) - DayNumber(a), kept in 16 bits as stored dates expect.
int16_t DaysBetween(CalendarDate a, CalendarDate b);

// Case-sensitive: the lowest weekday index whose full name contains the word,
// or -1.
int FindDayName(std::string_view word);
// Case-sensitive: the lowest month whose name contains the word, or 0.
int FindMonthName(std::string_view word);

// The year byte of the year ending in twoDigits (0 to 99) nearest to
// currentYear: from 50 years before it to 49 after. Moved by a century when
// that year falls outside what a year byte holds.
uint8_t WindowYear(int twoDigits, int currentYear);

// Reads a date in any of the usual written forms ("Friday, 24 Dec 93",
// "24/12/1993", "Dec 24, 1993", "12/25/93", "24", "Jan", "Tuesday"); fields
// the text does not give keep def's values. A year of one or two digits is
// placed by WindowYear around the clock's current year.
CalendarDate StrToDate(std::string_view text, CalendarDate def);

// StrToDate with the current year given (a year of 1900 and more), so that a
// caller reading many dates reads the clock once; Whole when day, month and
// year all came from the text, so that Def played no part.
struct DateReading {
    CalendarDate Date;
    bool Whole = false;
};
DateReading ReadDate(std::string_view text, CalendarDate def, int currentYear);

} // namespace datetime
