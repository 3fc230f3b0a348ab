// Delivery into the addressees' mailboxes: what each mailbox receives, the
// status lines, and the failures that leave the other addressees served.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "DeliveryFixture.h"
#include "TestDoubles.h"
#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "platform/files/BlockIo.h"
#include "platform/base/Faults.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

using testsupport::Attributes;
using testsupport::Row;

constexpr const char* Stamp = "10:30 - Tuesday, 22 Dec 26";

std::string Stored(const std::string& senderLine, const std::string& flags, const std::string& body) {
    return senderLine + "\r\n" + Stamp + "\r\n\r\n" + flags + "V4.2\r\n\r\n" + body + "\f\r\n";
}

class DeliverTest : public DeliveryTest {};

TEST_F(DeliverTest, EveryAddresseeGetsTheMessageUnreadAndTheSenderKeepsItRead) {
    MakeMailbox("ANN", "old message\r\n\f\r\n");
    Addressees({"ANN", "JOE"});
    Compose({"Lunch at one?", ""});
    store::MailboxChanged = false;

    const int unserved = DeliverMessage();

    const std::string message = Stored("FRED ANN JOE", "U", "Lunch at one?\r\n\r\n");
    EXPECT_EQ(MailboxText("ANN"), "old message\r\n\f\r\n" + message);
    EXPECT_EQ(MailboxText("JOE"), message);
    // Archive is the owner's new-mail signal; read-only and hidden at rest.
    EXPECT_EQ(Attributes(MailPath("ANN")), 0x23);
    EXPECT_EQ(Attributes(MailPath("JOE")), 0x23);
    EXPECT_EQ(store::Current().Recipients, "ANN JOE");
    EXPECT_FALSE(store::Current().Flags.Has('U'));
    EXPECT_TRUE(store::MailboxChanged);
    EXPECT_EQ(addressing::AddresseeCount, 0);
    EXPECT_EQ(unserved, 0);
    EXPECT_FALSE(netware::HoldsLock(MailPath("ANN")));
    EXPECT_FALSE(netware::HoldsLock(MailPath("JOE")));
}

TEST_F(DeliverTest, StatusLinesServeNamesInDescendingOrderAndSkipListNames) {
    Addressees({"$STAFF", "ANN", "JOE"});
    Compose({"Hi"});

    const int unserved = DeliverMessage();

    EXPECT_EQ(Row(1), "Sending message to:");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "JOE");
    EXPECT_EQ(Row(4), "ANN");
    EXPECT_EQ(Row(5), "");
    EXPECT_FALSE(platform::Exists(MailPath("$STAFF")));
    EXPECT_EQ(unserved, 0);
    EXPECT_EQ(Display.Transcript.find("Strike a key"), std::string::npos);
}

TEST_F(DeliverTest, SystemAttributeOfAMailboxIsClearedByTheDelivery) {
    MakeMailbox("ANN");
    testsupport::SetAttributes(MailPath("ANN"), 0x07);
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    EXPECT_EQ(Attributes(MailPath("ANN")), 0x23);
}

TEST_F(DeliverTest, LockedAndUnopenableMailboxesAreReportedAndTheOthersStillServed) {
    MakeMailbox("ANN");
    HoldForeignLock("ANN");
    std::filesystem::create_directory(MailPath("BOB"));   // a mailbox that cannot be opened
    testsupport::SetAttributes(MailPath("BOB"), 0x03);
    Addressees({"ANN", "BOB", "JOE"});
    Compose({"Hi"});
    Keys.Type("xx");

    const int unserved = DeliverMessage();

    EXPECT_NE(Display.Transcript.find("ANN - mailbox locked.  Strike a key when ready . . . "), std::string::npos);
    EXPECT_NE(Display.Transcript.find("BOB - unable to open mailbox. (Is a directory)  Strike a key when ready . . . "),
              std::string::npos);
    EXPECT_EQ(MailboxText("ANN"), "");
    EXPECT_EQ(Attributes(MailPath("ANN")), 0x03);   // a locked mailbox is not touched
    EXPECT_EQ(Attributes(MailPath("BOB")), 0x00);   // left unprotected, as the failed open found it
    EXPECT_EQ(MailboxText("JOE"), Stored("FRED ANN BOB JOE", "U", "Hi\r\n"));
    EXPECT_EQ(unserved, 2);
    EXPECT_FALSE(netware::HoldsLock(MailPath("BOB")));
    EXPECT_TRUE(store::MailboxChanged);
}

// A lock file that cannot be made at all is no lock of someone else's: the
// line says why the addressee got nothing.
TEST_F(DeliverTest, ALockThatCannotBeMadeNamesItsCause) {
    const std::string gone = Mail.Slash() + "gone/";
    frame::MailDir = gone;
    Addressees({"ANN"});
    Compose({"Hi"});
    EXPECT_EQ(DeliverMessage(), 1);
    std::string shown = Display.Transcript;
    std::erase(shown, '\n');   // the line wraps on the screen
    EXPECT_NE(shown.find("ANN - mailbox locked. (cannot create files in " + Mail.Slash() +
                         "gone: No such file or directory)  "),
              std::string::npos)
        << Display.Transcript;
}

// An append that fails (a full disk, a failed close) is cut back off under
// the lock: the addressee gets no part of the message, no notice and no
// new-mail signal; only when even that fails does the part stay, and the
// status line says so.
struct FailedAppend {
    const char* Name;
    std::vector<std::pair<platform::FaultPoint, int>> Faults;
    bool PartStays;
    std::string Status;
};

void PrintTo(const FailedAppend& c, std::ostream* os) { *os << c.Name; }

class FailedAppendTest : public DeliverTest, public ::testing::WithParamInterface<FailedAppend> {};

// Keys that note, each time one is awaited, whether ANN's mailbox is still
// locked: a status line waiting for its key must not keep her out.
class LockWatchingKeys : public testsupport::ScriptedKeyboard {
public:
    using ScriptedKeyboard::ScriptedKeyboard;
    std::optional<int> NextKey() override {
        lockedWhileWaiting = lockedWhileWaiting || netware::HoldsLock(frame::MailDir + "ANN");
        return ScriptedKeyboard::NextKey();
    }
    bool lockedWhileWaiting = false;
};

TEST_P(FailedAppendTest, IsUndoneUnderTheLockAndNoticesStay) {
    const FailedAppend& c = GetParam();
    UseNetWare();
    Shell.LoggedOn = {"ANN", "JOE"};
    const std::string old = "old message\r\n\f\r\n";
    MakeMailbox("ANN", old);
    MakeMailbox("JOE");
    Addressees({"ANN", "JOE"});
    Compose({"first"}).Flags.Add('I');
    LockWatchingKeys keys("xx");   // for ANN's status line and the pause at the end
    platform::SetKeyboard(&keys);
    // JOE is served first, and fine: the faults meet ANN's append.
    for (auto [point, err] : c.Faults)
        platform::InjectFault(point, err, point == platform::FaultPoint::BlockUndo ? 0 : 1);
    const int unserved = DeliverMessage();
    platform::ClearFaults();

    const std::string message = Stored("FRED ANN JOE", "IU", "first\r\n");
    EXPECT_EQ(MailboxText("JOE"), message);
    EXPECT_EQ(MailboxText("ANN"), c.PartStays ? old + message : old);
    std::string shown = Display.Transcript;
    std::erase(shown, '\n');   // a status line with its reason wraps on the screen
    EXPECT_NE(shown.find("ANN " + c.Status + "Strike a key"), std::string::npos) << Display.Transcript;
    EXPECT_EQ(unserved, 1);
    EXPECT_EQ(Attributes(MailPath("ANN")), c.PartStays ? 0x23 : 0x03);
    ASSERT_EQ(Shell.Broadcasts.size(), 1u);   // JOE's only
    EXPECT_FALSE(netware::HoldsLock(MailPath("ANN")));
    EXPECT_FALSE(keys.lockedWhileWaiting);
    platform::SetKeyboard(&Keys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedAppendTest,
    ::testing::Values(
        FailedAppend{"WriteFails", {{platform::FaultPoint::BlockWrite, ENOSPC}}, false,
                     "- unable to finish writing to mailbox. (No space left on device)  "},
        FailedAppend{"CloseFails", {{platform::FaultPoint::BlockClose, EIO}}, false,
                     "- unable to finish writing to mailbox. (Input/output error)  "},
        FailedAppend{"UndoFailsToo",
                     {{platform::FaultPoint::BlockClose, EIO}, {platform::FaultPoint::BlockUndo, EIO}}, true,
                     "- unable to finish writing to mailbox; part of it stays. (Input/output error)  "}),
    testsupport::ByName);

// A mailbox that another host replaced answers ESTALE through the old file,
// which took nothing: the append goes again, to the file the name holds now,
// and the message lands once. ESTALE that lasts is a failure like any other.
TEST_F(DeliverTest, AnAppendThatMeetsAReplacedMailboxGoesAgainOnce) {
    const std::string old = "old message\r\n\f\r\n";
    MakeMailbox("ANN", old);
    Addressees({"ANN"});
    Compose({"Hi"});
    {
        platform::ScopedFault stale(platform::FaultPoint::BlockWrite, ESTALE, 0, 2);
        EXPECT_EQ(DeliverMessage(), 0);
    }
    EXPECT_EQ(MailboxText("ANN"), old + Stored("FRED ANN", "U", "Hi\r\n"));

    Addressees({"ANN"});
    Keys.Type("x");
    platform::ScopedFault lasting(platform::FaultPoint::BlockWrite, ESTALE, 0, 1000);
    EXPECT_EQ(DeliverMessage(), 1);
    EXPECT_EQ(MailboxText("ANN"), old + Stored("FRED ANN", "U", "Hi\r\n"));
}

TEST_F(DeliverTest, AMessageWithoutBodyOrFileIsNotSent) {
    Addressees({"ANN"});
    Compose({});
    store::MailboxChanged = false;

    DeliverMessage();

    EXPECT_EQ(Row(1), "No message to send.");
    EXPECT_EQ(Display.Bells, 4);
    EXPECT_FALSE(platform::Exists(MailPath("ANN")));
    EXPECT_FALSE(store::MailboxChanged);
    EXPECT_TRUE(store::Current().Recipients.empty());
}

TEST_F(DeliverTest, ACopyThatSendsNoFileCarriesNoEarlierTransferCopy) {
    MakeMailbox("ANN");
    Addressees({"ANN"});
    store::Message& m = Compose({"Hi"});
    m.Flags.Add('T');
    m.TransferField = "0A1B2C3D.TMF OLD.TXT";

    DeliverMessage();

    EXPECT_EQ(MailboxText("ANN"), Stored("FRED ANN", "TU", "\r\nHi\r\n"));
    EXPECT_EQ(store::Current().TransferField, "");
}

TEST_F(DeliverTest, ImmediateWithoutNetWareFlashesNothingButStillPauses) {
    Addressees({"ANN"});
    Compose({"Hi"}).Flags.Add('I');
    Keys.Type("x");
    DeliverMessage();
    EXPECT_EQ(Display.Transcript.find("Flash message sent"), std::string::npos);
    EXPECT_NE(Display.Transcript.find("Strike a key"), std::string::npos);
    EXPECT_TRUE(platform::Exists(MailPath("ANN")));
}

TEST_F(DeliverTest, ImmediateFlashesTheLoggedOnAddresseesOnly) {
    UseNetWare();
    Shell.LoggedOn = {"JOE"};
    Addressees({"ANN", "JOE"});
    Compose({"Hi"}).Flags.Add('I');

    DeliverMessage();

    EXPECT_EQ(Row(3), "JOE - Flash message sent");
    EXPECT_EQ(Row(4), "ANN");
    ASSERT_EQ(Shell.Broadcasts.size(), 1u);
    EXPECT_EQ(Shell.Broadcasts[0], "FRED has sent you an IMMEDIATE E-mail message.");
    EXPECT_EQ(MailboxText("ANN"), Stored("FRED ANN JOE", "IU", "Hi\r\n"));
}

// A delivery that died midway leaves a message without its end line; the
// next one must end it first, or the new message would become its body.
struct TornCase {
    const char* Name;
    std::string Before;
    std::string Inserted;
};

class TornMailboxTest : public DeliveryTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornMailboxTest, TheNewMessageStartsAfterACompleteOne) {
    const TornCase& c = GetParam();
    MakeMailbox("ANN", c.Before);
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    EXPECT_EQ(MailboxText("ANN"), c.Before + c.Inserted + Stored("FRED ANN", "U", "Hi\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Tails, TornMailboxTest,
                         ::testing::Values(TornCase{"Empty", "", ""},
                                           TornCase{"Whole", "JIM\r\nx\r\n\r\nV4.2\r\n\r\n\f\r\n", ""},
                                           TornCase{"WholeLfOnly", "JIM\nx\n\nV4.2\n\n\f\n", ""},
                                           TornCase{"EndLineWithoutLineEnd", "JIM\r\nbody\r\n\f", "\r\n"},
                                           TornCase{"OnlyAnEndLine", "\f", "\r\n"},
                                           TornCase{"CutAfterALine", "JIM\r\nhalf a bo\r\n", "\f\r\n"},
                                           TornCase{"CutInALine", "JIM\r\nhalf a bo", "\r\n\f\r\n"},
                                           TornCase{"FormFeedEndingABodyLine", "JIM\r\nbody\f\r\n", "\f\r\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ANN's own reader finds the old message and FRED's "Hi" after it.
void ExpectAnnReadsTheOldMessageAndHi() {
    frame::UserId = "ANN";
    frame::MailboxPath = frame::MailDir + "ANN";
    store::ResetRing();
    store::OpenMailbox();
    store::LoadMailbox(0);
    ASSERT_EQ(store::Messages.size(), 2u);
    EXPECT_EQ(store::Messages.back().From, "FRED");
    EXPECT_EQ(Lines(store::Messages.back().Body), std::vector<std::string>{"Hi"});
}

TEST_F(DeliverTest, ANewMessageReplacesATrailingCtrlZSoTheOwnerSeesIt) {
    const std::string whole = "JIM ANN\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\n\r\nold\r\n\f\r\n";
    MakeMailbox("ANN", whole + "\x1a\x1a");
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    EXPECT_EQ(MailboxText("ANN"), whole + Stored("FRED ANN", "U", "Hi\r\n"));
    ExpectAnnReadsTheOldMessageAndHi();
}

// The Ctrl-Z opens the last block: whether the message before it is whole
// shows only in the bytes before that block.
TEST_F(DeliverTest, ACtrlZOpeningTheLastBlockStillShowsATornMessageBeforeIt) {
    const std::string torn = "JIM ANN\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\n\r\nold\r\n";
    MakeMailbox("ANN", torn + "\x1a" + std::string(63, ' ') + std::string(32, '\x1a') + std::string(16, '\n') + "\r\n\t\t");
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    EXPECT_EQ(MailboxText("ANN"), torn + "\f\r\n" + Stored("FRED ANN", "U", "Hi\r\n"));
    ExpectAnnReadsTheOldMessageAndHi();
}

// Only the end of text is cut: a Ctrl-Z with a short message (a receipt)
// behind it, in the last block, stays with the message.
TEST_F(DeliverTest, ACtrlZWithAMessageBehindItIsNotCut) {
    const std::string old = "JIM ANN\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\n\r\nold\r\n\f\r\n\x1a"
                            "BOB\r\n09:01 - Tuesday, 22 Dec 26\r\n\r\nRV4.2\r\nReceipt\r\n\f\r\n";
    MakeMailbox("ANN", old);
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    EXPECT_EQ(MailboxText("ANN"), old + Stored("FRED ANN", "U", "Hi\r\n"));
    frame::UserId = "ANN";
    frame::MailboxPath = frame::MailDir + "ANN";
    store::ResetRing();
    store::OpenMailbox();
    store::LoadMailbox(0);
    std::vector<std::string> from;
    for (const store::Message& m : store::Messages) from.push_back(m.From.str());
    EXPECT_EQ(from, (std::vector<std::string>{"JIM", "BOB", "FRED"}));
}

TEST_F(DeliverTest, TheOwnerReadsBothMessagesAfterATornOne) {
    MakeMailbox("ANN", "JIM ANN\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nUV4.2\r\nold\r\nhalf a li");
    Addressees({"ANN"});
    Compose({"Hi"});
    DeliverMessage();
    ExpectAnnReadsTheOldMessageAndHi();
}

} // namespace
} // namespace delivery::test
