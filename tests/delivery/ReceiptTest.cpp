// What a message's R and I flags do when it is first seen.

#include <gtest/gtest.h>

#include "DeliveryFixture.h"
#include "platform/files/Files.h"
#include "delivery/Deliver.h"
#include "delivery/FirstView.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

class ReceiptTest : public DeliveryTest {};

// The mailbox bytes expected for a message with the subject "Lunch". The 09:15 date is the stamp
// Received gives the message; 10:30 is the receipt's own time.
const std::string Receipt = "FRED\r\n10:30 - Tuesday, 22 Dec 26\r\n\r\nUV4.2\r\nLunch\r\n"
                            "Your 09:15 - Monday, 21 Dec 26, received at above time and date.\r\n\f\r\n";

TEST_F(ReceiptTest, TheSenderGetsAReceiptAndTheReaderKeepsNone) {
    MakeMailbox("JOE");
    store::Message& received = Received("JOE", "RU", "Lunch");
    // Reset first, so that the true checked at the end can come only from FirstViewEffects.
    store::MailboxChanged = false;

    FirstViewEffects(Sender);

    EXPECT_EQ(MailboxText("JOE"), Receipt);
    ASSERT_EQ(store::Messages.size(), 1u);
    // Sending the receipt must leave no extra message in the ring and must not move the current
    // one away from what the user is reading.
    EXPECT_EQ(&store::Current(), &received);
    EXPECT_EQ(received.Flags.Letters(), "U");
    EXPECT_TRUE(store::MailboxChanged);   // the lost R is saved at the next pass
}

// The author is JOE, but the receipt follows the name passed in. ANN has no mailbox beforehand, so
// delivery creates it.
TEST_F(ReceiptTest, AMessageCopiedOnSendsItsReceiptToTheCopier) {
    Received("JOE", "R", "Lunch").CopiedBy = "ANN";
    Sender = "ANN";
    FirstViewEffects(Sender);
    EXPECT_EQ(MailboxText("ANN"), Receipt);
    EXPECT_FALSE(platform::Exists(MailPath("JOE")));
}

// The directory part of the name is dropped: "../JOE" ends up in the mailbox JOE.
TEST_F(ReceiptTest, TheReceiptStaysInTheMailDirectory) {
    Received("JOE", "R", "Lunch");
    Sender = "../JOE";
    FirstViewEffects(Sender);
    EXPECT_EQ(MailboxText("JOE"), Receipt);
}

TEST_F(ReceiptTest, AFileChosenForAnEarlierMessageDoesNotGoWithTheReceipt) {
    testsupport::WriteFile(Work.Slash() + "sent.txt", "data");
    TransferName = Work.Slash() + "sent.txt";
    Received("JOE", "R", "Lunch");
    FirstViewEffects(Sender);
    EXPECT_EQ(MailboxText("JOE"), Receipt);
    // A transferred file would show up as a second name here.
    EXPECT_EQ(MailDirNames(), std::vector<std::string>{"JOE"});
}

TEST_F(ReceiptTest, ALockedSenderMailboxLosesTheReceiptButNotTheMessage) {
    MakeMailbox("JOE");
    HoldForeignLock("JOE");
    store::Message& received = Received("JOE", "R", "Lunch");
    FirstViewEffects(Sender);
    EXPECT_EQ(MailboxText("JOE"), "");
    // R goes even though nothing was delivered, so no later view is prompted by it to try again.
    EXPECT_FALSE(received.Flags.Has('R'));
    EXPECT_EQ(store::Messages.size(), 1u);
    EXPECT_NE(Display.Transcript.find("JOE - mailbox locked."), std::string::npos);
}

TEST_F(ReceiptTest, ReadNoticeOnlyWithRecordedDelivery) {
    UseNetWare();
    Shell.LoggedOn = {"JOE"};
    store::Message& both = Received("JOE", "IR", "Lunch");
    FirstViewEffects(Sender);
    EXPECT_EQ(both.Flags.Letters(), "");
    ASSERT_EQ(Shell.Broadcasts.size(), 1u);
    EXPECT_EQ(Shell.Broadcasts[0], "FRED is reading your IMMEDIATE message.");

    // Emptied so that the check below sees only what the second message causes.
    Shell.Broadcasts.clear();
    store::Message& immediate = Received("JOE", "I", "Lunch");
    store::MailboxChanged = false;
    FirstViewEffects(Sender);
    EXPECT_EQ(immediate.Flags.Letters(), "");
    EXPECT_TRUE(Shell.Broadcasts.empty());
    EXPECT_TRUE(store::MailboxChanged);
}

TEST_F(ReceiptTest, AMessageWithoutEffectFlagsChangesNothing) {
    store::Message& plain = Received("JOE", "AU", "Lunch");
    store::MailboxChanged = false;
    FirstViewEffects(Sender);
    EXPECT_EQ(plain.Flags.Letters(), "AU");
    EXPECT_FALSE(store::MailboxChanged);
    // Not even an empty mailbox was made for JOE, so no receipt was attempted.
    EXPECT_EQ(MailDirNames(), std::vector<std::string>{});
}

} // namespace
} // namespace delivery::test
