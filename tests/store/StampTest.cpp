// Date stamps of new messages, from the injected clock.

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace {

class Stamp : public storetest::StoreTest {};

TEST_F(Stamp, TodayTextIsDayNameAndDate) { EXPECT_EQ(store::TodayText(), "Tuesday, 22 Dec 26"); }

TEST_F(Stamp, StampsTheCurrentMessageWithHoursMinutesAndToday) {
    store::NewMessage();
    // The second message becomes current and the first is its neighbour, which must stay without a
    // stamp.
    store::NewMessage();
    // Hour and minute are padded to two digits, the day is not, and the 59 seconds are dropped
    // without rounding.
    Clock.Set({2027, 1, 5, 7, 4, 59});
    store::StampMessage();
    EXPECT_EQ(store::Current().DateStamp, "07:04 - Tuesday, 5 Jan 27");
    EXPECT_EQ(store::NextOf(store::CurrentMessage)->DateStamp, "");
}

TEST_F(Stamp, AStampIsCutToItsWidth) {
    // A Wednesday, the longest day name, with a two-digit day gives 28 characters, within the
    // limit of 29.
    Clock.Set({2026, 9, 30, 23, 59, 0});
    store::NewMessage();
    store::StampMessage();
    EXPECT_EQ(store::Current().DateStamp, "23:59 - Wednesday, 30 Sep 26");
    EXPECT_LE(store::Current().DateStamp.size(), 29u);
}

} // namespace
