// The table of messages this run has held, by identity.

#include <gtest/gtest.h>

#include "store/MessageIdentity.h"

namespace {

using store::MessageIdentity;

const MessageIdentity A{1, 1}, B{1, 2}, C{0, 9};

TEST(KnownMessages, KeepsTheMostCopiesSeenAtOneTime) {
    store::KnownMessages known;
    EXPECT_EQ(known.Copies(A), 0);
    known.Raise({B, A, A});
    EXPECT_EQ(known.Copies(A), 2);
    EXPECT_EQ(known.Copies(B), 1);
    known.Raise({A});   // fewer copies now: the number stays
    EXPECT_EQ(known.Copies(A), 2);
    EXPECT_EQ(known.Copies(B), 1);
    known.Raise({A, C, A, A});
    EXPECT_EQ(known.Copies(A), 3);
    EXPECT_EQ(known.Copies(C), 1);
    EXPECT_EQ(known.Copies(B), 1);
    EXPECT_EQ(known.Size(), 3u);
    EXPECT_EQ(known.Copies(MessageIdentity{5, 5}), 0);
}

} // namespace
