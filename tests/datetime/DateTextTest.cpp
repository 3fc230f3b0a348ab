// Weekday and month names, the date text, and the clock readings.

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using datetime::CalendarDate;
using datetime_test::Date;
using datetime_test::FixedClockScope;

// Turns dates and clock times into text and looks names up again, comparing each result with a
// fixed table. DayName and DateText work from the date they are given, while TimeText and Today
// read the clock, so their tests install one of their own. The two lookups count differently:
// months start at 1 and give 0 for no match, weekdays start at 0 for Sunday and give -1.
TEST(DayName, NamesAWholeWeekFromSunday) {
    const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        // 2 January 1994 was a Sunday, so adding i to the day walks through the table in step.
        EXPECT_EQ(datetime::DayName(Date(1994, 1, 2 + i)), names[i]);
    }
}

struct TextCase {
    CalendarDate date;
    const char* text;
};

TEST(DateText, WritesDayShortMonthAndTwoDigitYear) {
    const TextCase cases[] = {
        {Date(1994, 1, 5), "5 Jan 94"},
        {Date(1993, 12, 24), "24 Dec 93"},
        {Date(2000, 1, 1), "1 Jan 00"},
        {Date(2005, 9, 30), "30 Sep 05"},
        {Date(1900, 5, 10), "10 May 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datetime::DateText(c.date), c.text);
    }
}

struct FindCase {
    const char* word;
    int found;
};

TEST(FindMonthName, LowestMonthContainingTheWordWins) {
    // The word is sought inside the month name, not the other way round, so Decembers finds
    // nothing. Case counts: A skips the small letters in January, February and March and finds
    // April, 4.
    const FindCase cases[] = {
        {"Ju", 6},  {"Ma", 3},        {"A", 4},  {"Dec", 12}, {"September", 9},
        {"Sept", 9}, {"Decembers", 0}, {"Xmas", 0}, {"jan", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datetime::FindMonthName(c.word), c.found) << c.word;
    }
}

TEST(FindDayName, LowestWeekdayContainingTheWordWins) {
    // T occurs in Tuesday and Thursday, and the lower number, 2, wins.
    const FindCase cases[] = {
        {"Sat", 6},     {"Xmas", -1}, {"Mon", 1},      {"Wed", 3}, {"Thursday", 4},
        {"Mondays", -1}, {"T", 2},     {"S", 0},        {"mon", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datetime::FindDayName(c.word), c.found) << c.word;
    }
}

struct TimeCase {
    int hour, minute, second;
    const char* text;
};

TEST(TimeText, TwoDigitsEachOnTheTwentyFourHourClock) {
    const TimeCase cases[] = {
        {0, 0, 5, "00:00:05"},
        {9, 5, 7, "09:05:07"},
        {14, 5, 0, "14:05:00"},
        {23, 59, 59, "23:59:59"},
    };
    FixedClockScope clock({2026, 1, 1, 0, 0, 0});
    for (const auto& c : cases) {
        clock.Set({2026, 1, 1, c.hour, c.minute, c.second});
        EXPECT_EQ(datetime::TimeText(), c.text);
    }
}

TEST(Today, TakesTheClockDateAsYearsSince1900) {
    FixedClockScope clock({1999, 12, 31, 23, 59, 59});
    EXPECT_EQ(datetime::Today(), Date(1999, 12, 31));
    clock.Set({2026, 3, 14, 0, 0, 0});
    // The raw fields are compared here, so the stored year must be 2026 - 1900 = 126.
    EXPECT_EQ(datetime::Today(), (CalendarDate{126, 3, 14}));
}

} // namespace
