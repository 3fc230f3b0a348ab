// Reading dates from text, and the window that places short years.

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

using datetime::CalendarDate;
using datetime_test::Date;
using datetime_test::FixedClockScope;

// Reads dates out of loose text and checks each result against a table of inputs, defaults and
// expected dates. The default matters as much as the text, since it supplies the day, month or
// year that the text leaves out or gives in an unusable form. Short years also depend on the
// current year, so the StrToDate tests run in a fixture with a set clock, while WindowYear takes
// the current year as an argument and needs none.
struct WindowCase {
    int twoDigits;
    int currentYear;
    int year;
};

TEST(WindowYear, PicksTheNearestYearFromFiftyBeforeToFortyNineAfter) {
    const WindowCase cases[] = {
        {26, 2026, 2026}, {93, 2026, 1993}, {0, 2026, 2000},
        {75, 2026, 2075}, {76, 2026, 1976}, {5, 2026, 2005},
        {50, 2000, 1950}, {49, 2000, 2049}, {99, 2000, 1999}, {0, 2000, 2000},
        {20, 2070, 2020}, {19, 2070, 2119},
        // Years a year byte cannot hold move by a century.
        {95, 1930, 1995}, {60, 2130, 2060},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.twoDigits) + " in " + std::to_string(c.currentYear));
        // WindowYear returns years since 1900, so the full year in the table is reduced first: 75
        // in 2026 expects 2075 - 1900 = 175. For 60 in 2130 the window would give 2160, which is
        // 260 and too large for a byte, so 2060 is expected.
        EXPECT_EQ(datetime::WindowYear(c.twoDigits, c.currentYear), c.year - 1900);
    }
}

// The clock stands at 15 June 2026 for every reading.
class StrToDateTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a test may move this clock without
    // affecting the next one.
    FixedClockScope clock_{{2026, 6, 15, 12, 0, 0}};
};

struct ParseCase {
    const char* text;
    CalendarDate def;
    CalendarDate expected;
};

// Must run while the clock is set, because short years in the text are placed by it. The text is
// printed in quotes so that leading and trailing blanks show in a failure.
void ExpectReadings(std::span<const ParseCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(datetime::StrToDate(c.text, c.def), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(StrToDateTest, ReadsTheUsualWrittenForms) {
    const CalendarDate def = Date(1990, 6, 5);
    // Day comes before month unless the second number cannot be a month, as in 12/25/93. A day
    // past the end of its month runs on into the next, so 31 Apr 94 becomes 1 May 1994.
    const ParseCase cases[] = {
        {"Friday, 24 Dec 93", def, Date(1993, 12, 24)},
        {"24 December 1993", def, Date(1993, 12, 24)},
        {"24/12/93", def, Date(1993, 12, 24)},
        {"24-12-1993", def, Date(1993, 12, 24)},
        {"24.12.1993", def, Date(1993, 12, 24)},
        {"Dec 24, 1993", def, Date(1993, 12, 24)},
        {"12/25/93", def, Date(1993, 12, 25)},
        {"12/25/1993", def, Date(1993, 12, 25)},
        {"24 12 2005", def, Date(2005, 12, 24)},
        {"24 Dec 2099", def, Date(2099, 12, 24)},
        {"24 Dec 1905", def, Date(1905, 12, 24)},
        {"24dec93", def, Date(1993, 12, 24)},
        {"  24  ", def, Date(1990, 6, 24)},
        {"Jan", Date(1993, 12, 20), Date(1993, 1, 20)},
        {"31 Apr 94", def, Date(1994, 5, 1)},
        {"29 Feb 93", def, Date(1993, 3, 1)},
        {"29 Feb 96", def, Date(1996, 2, 29)},
        {"Mon 12 Jan 94", def, Date(1994, 1, 12)},
        // A month name followed by a number reads it as the day.
        {"Dec 1993", def, Date(1990, 12, 5)},
    };
    ExpectReadings(cases);
}

TEST_F(StrToDateTest, ShortYearsFallInTheWindowAroundTheCurrentYear) {
    const CalendarDate def = Date(1990, 6, 5);
    // With the clock in 2026 the window runs from 1976 to 2075, which is why 75 and 76 land a
    // century apart. A three-digit year counts from 1900, so 105 is 2005.
    const ParseCase cases[] = {
        {"1 Jan 00", def, Date(2000, 1, 1)},
        {"5 Jan 05", def, Date(2005, 1, 5)},
        {"5/1/5", def, Date(2005, 1, 5)},
        {"24 Dec 26", def, Date(2026, 12, 24)},
        {"1 Jan 75", def, Date(2075, 1, 1)},
        {"1 Jan 76", def, Date(1976, 1, 1)},
        {"Dec 24, 93", def, Date(1993, 12, 24)},
        // Three and four digits are taken as written.
        {"1 Jan 105", def, Date(2005, 1, 1)},
        {"1 Jan 1975", def, Date(1975, 1, 1)},
        {"1 Jan 2076", def, Date(2076, 1, 1)},
    };
    ExpectReadings(cases);
}

TEST_F(StrToDateTest, WindowFollowsTheClock) {
    const CalendarDate def = Date(1990, 6, 5);
    EXPECT_EQ(datetime::StrToDate("1 Jan 76", def), Date(1976, 1, 1));
    // The window now runs from 1977 to 2076, so the same text moves from 1976 to 2076.
    clock_.Set({2027, 1, 1, 0, 0, 0});
    EXPECT_EQ(datetime::StrToDate("1 Jan 76", def), Date(2076, 1, 1));
}

TEST_F(StrToDateTest, DateTextReadsBackAsTheSameDate) {
    const CalendarDate def = Date(1990, 6, 5);
    // DateText writes two digits for the year, so a date survives the round trip only inside the
    // window. The years 1976 and 2075 are its two ends.
    for (CalendarDate d : {Date(2000, 1, 1), Date(1993, 12, 24), Date(2026, 6, 15),
                           Date(2075, 2, 28), Date(1976, 3, 1)}) {
        const std::string text = datetime::DayName(d) + ", " + datetime::DateText(d);
        EXPECT_EQ(datetime::StrToDate(text, def), d) << text;
    }
}

TEST_F(StrToDateTest, WeekdayAloneGivesFirstSuchDayOnOrAfterDefault) {
    const CalendarDate friday = Date(1993, 12, 24);
    // 24 December 1993 is a Friday, so Friday gives that same day and Thursday gives the 30th, six
    // days on. Mon12 counts as plain Monday, the 27th.
    const ParseCase cases[] = {
        {"Friday", friday, friday},
        {"Fri", friday, friday},
        {"Sunday", friday, Date(1993, 12, 26)},
        {"Thursday", friday, Date(1993, 12, 30)},
        {"Tuesday", Date(1993, 12, 20), Date(1993, 12, 21)},
        {"Sat", Date(1993, 12, 31), Date(1994, 1, 1)},
        // Digits glued to a weekday are not read.
        {"Mon12", friday, Date(1993, 12, 27)},
    };
    ExpectReadings(cases);
}

TEST_F(StrToDateTest, UnusableFieldsKeepTheDefault) {
    const CalendarDate def = Date(1990, 6, 5);
    // Each field is judged by itself: in 32/12/93 the day stays 5 while month and year are still
    // read. In 24 Xmas 93 the 93 stands where a month is expected and is dropped, so the year
    // stays 1990.
    const ParseCase cases[] = {
        {"32/12/93", def, Date(1993, 12, 5)},
        {"24/13/93", def, Date(1993, 6, 24)},
        {"0/0/93", def, Date(1993, 6, 5)},
        {"24 12", def, Date(1990, 12, 24)},
        // An unknown word after the day leaves the numeric month expected.
        {"24 Xmas 12 93", def, Date(1993, 12, 24)},
        {"24 Xmas 93", def, Date(1990, 6, 24)},
    };
    ExpectReadings(cases);
}

TEST_F(StrToDateTest, TextWithNothingUsableGivesTheDefault) {
    // 31 April does not exist, which tells an untouched default apart from a normalised one, 1
    // May.
    const CalendarDate impossible = Date(1994, 4, 31);
    // Nothing found: the default comes back as it was, not normalised.
    for (const char* text : {"", "0", "Xmas", " / - ", "24 12 99999"}) {
        EXPECT_EQ(datetime::StrToDate(text, impossible), impossible) << '"' << text << '"';
    }
    // A lone number is a day; 1993 is none, but the default is normalised.
    EXPECT_EQ(datetime::StrToDate("1993", impossible), Date(1994, 5, 1));
}

TEST_F(StrToDateTest, ReadsAtMost255Characters) {
    const CalendarDate def = Date(1990, 6, 5);
    // 253 blanks and two digits make exactly 255 characters, so 24 is read whole. One more blank
    // cuts it to 2, and another leaves nothing but blanks.
    EXPECT_EQ(datetime::StrToDate(std::string(253, ' ') + "24", def), Date(1990, 6, 24));
    EXPECT_EQ(datetime::StrToDate(std::string(254, ' ') + "24", def), Date(1990, 6, 2));
    EXPECT_EQ(datetime::StrToDate(std::string(255, ' ') + "24", def), def);
}

} // namespace
