// The age rule's table of dates already read gives what reading every date
// afresh gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datetime/DateTime.h"
#include "store/MessageAge.h"

namespace {

const datetime::CalendarDate Today{127, 1, 2};   // 2 January 2027

// Every date read, each from the previous one.
std::vector<bool> UnreadReadingEach(const std::vector<std::string>& dates) {
    std::vector<bool> unread;
    datetime::CalendarDate previous = Today;
    for (const std::string& text : dates) {
        previous = datetime::ReadDate(text, previous, 2027).Date;
        unread.push_back(datetime::DayNumber(Today) - datetime::DayNumber(previous) > store::OldAfterDays);
    }
    return unread;
}

std::vector<bool> UnreadByTheRule(const std::vector<std::string>& dates) {
    store::AgeRule rule(Today);
    std::vector<bool> unread;
    for (const std::string& text : dates) {
        store::Message m;
        m.DateStamp = "10:00 - " + text;
        rule.Apply(m);
        unread.push_back(m.Flags.Has('U'));
    }
    return unread;
}

TEST(AgeRule, KnownDatesGiveWhatReadingThemAgainGives) {
    // Texts that give only a day take the month and year of the date before
    // them, which a known date must set as well as a read one.
    std::vector<std::string> dates = {"15", "Monday, 21 Dec 26", "15", "Tuesday, 1 Sep 26", "15",
                                      "Monday, 21 Dec 26", "15", "Monday, 21 Dec 26", "Monday, 21 Dec 26",
                                      "", "garbage", "Tuesday, 1 Sep 26", "", "garbage", "Friday, 1 Jan 27",
                                      "Jan", "Oct", "Friday, 1 Jan 27", "24/12/1910", "2"};
    // More different dates than the table has places, twice over, and runs
    // of the same date between texts that give only a day.
    for (int round = 0; round < 2; ++round)
        for (int day = 0; day < 700; ++day) {
            datetime::CalendarDate d = datetime::DateFromDayNumber(datetime::DayNumber(Today) - day * 7 % 400);
            dates.push_back(datetime::DayName(d) + ", " + datetime::DateText(d));
            if (day % 3 == 0) dates.push_back(dates.back());
            if (day % 5 == 0) dates.push_back(std::to_string(1 + day % 28));
        }
    EXPECT_EQ(UnreadByTheRule(dates), UnreadReadingEach(dates));
}

} // namespace
