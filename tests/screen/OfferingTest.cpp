// Which commands a pass offers, from the message's flags, owner and place
// in the ring, the last command and the user.

#include "ScreenFixture.h"
#include "frame/Program.h"
#include "screen/MailboxScreen.h"

namespace screen::test {
namespace {

// Checks the set that BuildOfferedCommands works out for a pass. Each case describes a situation:
// the current message, the size of the ring, whether another message is unread, the last command
// and the user. The test builds that situation in the shared state and compares the whole set,
// written as a string of keys in character order. A key too many therefore fails just like a
// missing one.
struct OfferCase {
    const char* Name;
    MessageSpec Current;
    int RingSize = 3;        // the current message and plain read ones
    // Makes the second message of the ring unread, so it needs a RingSize of at least 2.
    bool OtherUnread = false;
    char LastCommand = 'N';
    const char* User = "FRED";
    const char* Expected;
};

class OfferingTest : public ScreenTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferingTest, OffersExactlyTheseKeys) {
    const OfferCase& c = GetParam();
    BecomeUser(c.User);
    Add(c.Current);
    // Counts from 1 because the current message is already in: a RingSize of 3 adds two more.
    for (int i = 1; i < c.RingSize; ++i) Add(Spec().Flags((i == 1 && c.OtherUnread) ? "U" : ""));
    CommandKey = c.LastCommand;
    EXPECT_EQ(KeysOf(BuildOfferedCommands()), c.Expected);
}

const MessageSpec FromJim{};
MessageSpec Flagged(const char* flags) { return Spec().Flags(flags); }

// A or P on someone else's message takes away C, D and E; L alone takes C and E but leaves D. The
// user's own messages, including those the user copied on, are not bound by these flags. Back
// needs at least three messages and nothing else unread, Next at least two. P is missing right
// after a Print, and K appears for the supervisor only.
INSTANTIATE_TEST_SUITE_P(
    Rules, OfferingTest,
    ::testing::Values(
        OfferCase{"OtherUnflagged", FromJim, 3, false, 'N', "FRED", " $ABCDEFHLNPQS"},
        OfferCase{"MustAnswer", Flagged("A"), 3, false, 'N', "FRED", " $ABFHLNPQS"},
        OfferCase{"MustPrint", Flagged("P"), 3, false, 'N', "FRED", " $ABFHLNPQS"},
        OfferCase{"LockedOnly", Flagged("L"), 3, false, 'N', "FRED", " $ABDFHLNPQS"},
        OfferCase{"LockedAndMustAnswer", Flagged("AL"), 3, false, 'N', "FRED", " $ABFHLNPQS"},
        OfferCase{"OwnMustAnswer", Spec().From("FRED").Recipients("JIM").Flags("AP"), 3, false, 'N', "FRED",
                  " $BCDEFHLNPQS"},
        OfferCase{"OwnUnflagged", Spec().From("FRED").Recipients("JIM"), 3, false, 'N', "FRED", " $BCDEFHLNPQS"},
        OfferCase{"CopiedOnByUser", Spec().From("JIM").CopiedBy("FRED").Flags("A"), 3, false, 'N', "FRED",
                  " $ABCDEFHLNPQS"},
        OfferCase{"CopiedOnByOther", Spec().From("JIM").CopiedBy("ANN").Flags("A"), 3, false, 'N', "FRED",
                  " $ABFHLNPQS"},
        OfferCase{"OneMessage", FromJim, 1, false, 'N', "FRED", " $ACDEFHLPQS"},
        OfferCase{"TwoMessages", FromJim, 2, false, 'N', "FRED", " $ACDEFHLNPQS"},
        OfferCase{"UnreadRemain", FromJim, 3, true, 'N', "FRED", " $ACDEFHLNPQS"},
        OfferCase{"RightAfterPrint", FromJim, 3, false, 'P', "FRED", " $ABCDEFHLNQS"},
        OfferCase{"Supervisor", FromJim, 3, false, 'N', "SUPERVIS", " $ABCDEFHKLNPQS"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OfferingTest, EmptyMailboxOffersOnlyListsHelpListingQuitAndSend) {
    EXPECT_EQ(KeysOf(BuildOfferedCommands()), " $HLQS");
    // Print as the last command takes P out of the set, which changes nothing here because P is
    // not offered anyway.
    CommandKey = 'P';
    EXPECT_EQ(KeysOf(BuildOfferedCommands()), " $HLQS");
}

TEST_F(OfferingTest, EmptyMailboxOffersKillToTheSupervisor) {
    // Kill works on other users' mailboxes, so it is offered even when the supervisor's own is
    // empty.
    BecomeUser("SUPERVIS");
    EXPECT_EQ(KeysOf(BuildOfferedCommands()), " $HKLQS");
}

TEST_F(OfferingTest, NameThatOnlyBeginsLikeTheSupervisorsGetsNoKill) {
    // These are the first six of the eight letters of SUPERVIS, so a comparison by prefix would be
    // caught here.
    BecomeUser("SUPERV");
    EXPECT_EQ(KeysOf(BuildOfferedCommands()).find('K'), std::string::npos);
}

} // namespace
} // namespace screen::test
