// Day numbers, their inverse with its normalisation, day differences and
// weekdays.

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using datetime::CalendarDate;
using datetime_test::Date;

// A pair that is checked in both directions, from date to number and back.
struct NumberCase {
    CalendarDate date;
    int32_t number;
};

// 1900 is counted as a leap year, so 29 February has number 60. For 24 December 1993, 93 years of
// 365 days give 33945, the 24 leap days from 1900 to 1992 make it 33969, and day 358 of the year
// brings 34327.
TEST(DayNumber, CountsFromFirstJanuary1900WithEveryFourthYearLeap) {
    const NumberCase cases[] = {
        {Date(1900, 1, 1), 1},
        {Date(1900, 2, 28), 59},
        {Date(1900, 2, 29), 60},
        {Date(1900, 3, 1), 61},
        {Date(1993, 12, 24), 34327},
        {Date(1996, 2, 29), 35124},
        {Date(2000, 1, 1), 36526},
        {Date(2099, 12, 31), 73050},
        {Date(2100, 2, 28), 73109},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.date));
        EXPECT_EQ(datetime::DayNumber(c.date), c.number);
        EXPECT_EQ(datetime::DateFromDayNumber(c.number), c.date);
    }
}

TEST(DateFromDayNumber, NumbersBelowOneGiveFirstJanuary1900) {
    // The smallest 32-bit value is included because any subtraction made before the limit is
    // applied would overflow on it.
    for (int32_t n : {0, -1, -36525, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(datetime::DateFromDayNumber(n), Date(1900, 1, 1));
    }
}

// Walks every day of the supported range with an independent month-length
// table: numbers must be consecutive, convert back to the same date, and the
// weekday must advance by one each day.
TEST(DayNumber, RunsWithoutGapsAndConvertsBackOverTheWholeRange) {
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The walk begins after 29 February 1900, a day the numbering counts but the Gregorian
    // calendar does not have.
    int32_t expected = datetime::DayNumber(Date(1900, 3, 1));
    int weekday = datetime::DayOfWeek(Date(1900, 3, 1));
    int year = 1900, month = 3, day = 1;
    // February 2100 also gets 29 days from the fourth-year rule below, so the 29th is the last
    // date checked before March ends the loop.
    while (!(year == 2100 && month == 3)) {
        const CalendarDate d = Date(year, month, day);
        // Assertions that stop the test are used because one wrong day would otherwise be reported
        // again for tens of thousands of days after it.
        ASSERT_EQ(datetime::DayNumber(d), expected) << testing::PrintToString(d);
        ASSERT_EQ(datetime::DateFromDayNumber(expected), d);
        ASSERT_EQ(datetime::DayOfWeek(d), weekday) << testing::PrintToString(d);
        ++expected;
        weekday = (weekday + 1) % 7;
        const int length = lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (++day > length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

struct NormaliseCase {
    CalendarDate given;
    CalendarDate expected;
};

// The day is counted on from the start of its month even when the month is shorter, so converting
// there and back gives a real date. 31 February 1996 is two days past the 29th and becomes 2
// March, while day 0 is the last day of the month before.
TEST(DateFromDayNumber, NormalisesImpossibleDates) {
    const NormaliseCase cases[] = {
        {Date(1994, 4, 31), Date(1994, 5, 1)},
        {Date(1993, 2, 29), Date(1993, 3, 1)},
        {Date(1996, 2, 29), Date(1996, 2, 29)},
        {Date(1994, 3, 0), Date(1994, 2, 28)},
        {Date(1994, 1, 0), Date(1993, 12, 31)},
        {Date(1996, 2, 31), Date(1996, 3, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.given));
        EXPECT_EQ(datetime::DateFromDayNumber(datetime::DayNumber(c.given)), c.expected);
    }
}

struct BetweenCase {
    CalendarDate a;
    CalendarDate b;
    // Counted from a to b, so it is negative when b is the earlier date. The wrapped case is 36525
    // - 65536 = -29011.
    int16_t days;
};

TEST(DaysBetween, IsTheSixteenBitDifferenceOfDayNumbers) {
    const BetweenCase cases[] = {
        {Date(1993, 12, 24), Date(1994, 1, 1), 8},
        {Date(1994, 1, 1), Date(1993, 12, 24), -8},
        {Date(1996, 2, 29), Date(1996, 3, 1), 1},
        {Date(2026, 1, 1), Date(2026, 1, 1), 0},
        // 36525 days do not fit in 16 bits and wrap.
        {Date(1900, 1, 1), Date(2000, 1, 1), -29011},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " to " + testing::PrintToString(c.b));
        EXPECT_EQ(datetime::DaysBetween(c.a, c.b), c.days);
    }
}

struct WeekdayCase {
    CalendarDate date;
    // 0 is Sunday and 6 is Saturday.
    int weekday;
};

TEST(DayOfWeek, FollowsTheGregorianCalendar) {
    const WeekdayCase cases[] = {
        {Date(1993, 1, 1), 5},
        {Date(1993, 12, 24), 5},
        {Date(1994, 1, 2), 0},
        {Date(1900, 3, 1), 4},
        {Date(2000, 1, 1), 6},
        {Date(2000, 2, 29), 2},
        {Date(2100, 2, 28), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.date));
        EXPECT_EQ(datetime::DayOfWeek(c.date), c.weekday);
    }
}

} // namespace
