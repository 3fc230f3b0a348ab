// "dirmail FILE ADDRESS..." run through the main sequence: what every mailbox
// holds afterwards, byte for byte, and the exit codes a script sees.

#include <gtest/gtest.h>

#include <cerrno>

#include "DeliveryFixture.h"
#include "addressing/Expansion.h"
#include "app/MainSequence.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "delivery/FirstView.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "platform/Faults.h"
#include "platform/TermIo.h"
#include "platform/Files.h"

namespace delivery::test {
namespace {

using testsupport::Attributes;

class CommandLineTest : public DeliveryTest {
protected:
    // Runs "mail" with these parameters; the exit it ends with.
    frame::FatalExit Run(const std::vector<std::string>& params) {
        frame::Params = params;
        frame::FirstArg = 1;
        frame::CommandLineSend = params.size() >= 2;
        try {
            return app::MainSequence();
        } catch (const frame::FatalExit& exit) {
            return exit;
        }
    }
    void WriteNote(const std::string& text) { testsupport::WriteFile(Work.Slash() + "note.txt", text); }
};

TEST_F(CommandLineTest, EveryAddresseeAndTheSenderKeepTheMessage) {
    MakeMailbox("ANN");
    MakeMailbox("JOE", "JIM JOE\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\n\r\nold\r\n\f\r\n");
    WriteNote("Meeting moved\tto 3.\nRoom 2\n");

    frame::FatalExit exit = Run({"note.txt", "ann", "joe"});

    EXPECT_EQ(exit.Code, 0);
    // The address list of a command line keeps the blank after its last word.
    const std::string header = "FRED ANN JOE \r\n10:30 - Tuesday, 22 Dec 26\r\n\r\n";
    // The tab stops at the next multiple of eight columns.
    const std::string rest = "\r\nMeeting moved   to 3.\r\nRoom 2\r\n\f\r\n";
    EXPECT_EQ(MailboxText("ANN"), header + "UV4.2\r\n" + rest);
    EXPECT_EQ(MailboxText("JOE"), "JIM JOE\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\n\r\nold\r\n\f\r\n" + header +
                                      "UV4.2\r\n" + rest);
    EXPECT_EQ(MailboxText("FRED"), header + "V4.2\r\n" + rest);
    EXPECT_EQ(Attributes(MailPath("ANN")), 0x23);
    EXPECT_EQ(Attributes(MailPath("JOE")), 0x23);
    EXPECT_EQ(Attributes(MailPath("FRED")), 0x03);
    EXPECT_FALSE(frame::CommandLineSend);
}

TEST_F(CommandLineTest, AHangupWhileTheTextIsReadSendsNothing) {
    MakeMailbox("ANN");
    MakeMailbox("JOE");
    WriteNote("Meeting moved\n");
    frame::Params = {"note.txt", "ann", "joe"};
    frame::FirstArg = 1;
    frame::CommandLineSend = true;
    // The signal interrupts the read of the text.
    platform::ScopedFault interrupted(platform::FaultPoint::BlockRead, EINTR);
    platform::SetHangupPending(true);

    const int unserved = delivery::CommandLineSendMessage();

    EXPECT_EQ(unserved, 2);
    EXPECT_EQ(MailboxText("ANN"), "");
    EXPECT_EQ(MailboxText("JOE"), "");
    EXPECT_FALSE(frame::CommandLineSend);
}

TEST_F(CommandLineTest, NoAddresseeEndsWithCodeFive) {
    WriteNote("x\n");
    frame::FatalExit exit = Run({"note.txt", "nobody"});
    EXPECT_EQ(exit.Code, 5);
    EXPECT_EQ(exit.Text, "Addressees cannot be found");
}

TEST_F(CommandLineTest, AMissingOrEmptyFileEndsWithCodeFour) {
    MakeMailbox("ANN");
    frame::FatalExit missing = Run({"missing.txt", "ANN"});
    EXPECT_EQ(missing.Code, 4);
    EXPECT_EQ(missing.Text, "missing.txt does not exist, or is empty");

    WriteNote("");
    frame::FatalExit empty = Run({"./note.txt", "ANN"});
    EXPECT_EQ(empty.Code, 4);
    EXPECT_EQ(empty.Text, "./note.txt does not exist, or is empty");
    EXPECT_EQ(MailboxText("ANN"), "");
}

TEST_F(CommandLineTest, AnUnknownWordEndsWithCodeElevenAfterServingTheRest) {
    MakeMailbox("ANN");
    WriteNote("x\n");
    frame::FatalExit exit = Run({"note.txt", "ANN", "NOBODY"});
    EXPECT_EQ(exit.Code, frame::ExitNotAllServed);
    EXPECT_NE(MailboxText("ANN").find("\r\nx\r\n"), std::string::npos);
    EXPECT_NE(MailboxText("FRED").find("\r\nx\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, ALockedMailboxEndsWithCodeElevenAndTheSenderKeepsTheCopy) {
    MakeMailbox("ANN");
    MakeMailbox("JOE");
    HoldForeignLock("JOE");
    WriteNote("x\n");
    frame::FatalExit exit = Run({"note.txt", "ANN", "JOE"});
    EXPECT_EQ(exit.Code, frame::ExitNotAllServed);
    EXPECT_EQ(MailboxText("JOE"), "");
    EXPECT_NE(MailboxText("ANN").find("FRED ANN JOE \r\n"), std::string::npos);
    EXPECT_NE(MailboxText("FRED").find("FRED ANN JOE \r\n"), std::string::npos);
}

// Once the message has gone out, the code tells a script whether every
// addressee got it, never whether the sender's own copy was kept: a retry on
// any other code would send it twice.
struct CopyNotKept {
    const char* Name;
    platform::FaultPoint Point;
    int After;   // locks or renames before the end of the run
    bool Missed;  // one address word names nobody
    int Code;
};

void PrintTo(const CopyNotKept& c, std::ostream* os) { *os << c.Name; }

class CopyNotKeptTest : public CommandLineTest, public ::testing::WithParamInterface<CopyNotKept> {};

TEST_P(CopyNotKeptTest, EndsWithTheCodeOfTheDelivery) {
    const CopyNotKept& c = GetParam();
    MakeMailbox("ANN");
    WriteNote("x\n");
    // Both lock attempts at the end fail, or the rewrite does.
    platform::ScopedFault fault(c.Point, EACCES, c.After, 2);
    frame::FatalExit exit = Run({"note.txt", "ANN", c.Missed ? "NOBODY" : "ANN"});
    EXPECT_EQ(exit.Code, c.Code);
    EXPECT_NE(exit.Text.find("the sender's copy could not be kept."), std::string::npos) << exit.Text;
    EXPECT_NE(MailboxText("ANN").find("\r\nx\r\n\f\r\n"), std::string::npos);
    EXPECT_FALSE(platform::Exists(MailPath("FRED")) && MailboxText("FRED").find("x\r\n") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyNotKeptTest,
    ::testing::Values(CopyNotKept{"RewriteFailsAfterEveryoneGotIt", platform::FaultPoint::Rename, 0, false,
                                  frame::ExitOwnCopyNotKept},
                      CopyNotKept{"RewriteFailsAfterAMissedAddressee", platform::FaultPoint::Rename, 0, true,
                                  frame::ExitNotAllServed},
                      // The start and ANN take their locks first.
                      CopyNotKept{"EndLockFailsAfterEveryoneGotIt", platform::FaultPoint::LockTmpFile, 2, false,
                                  frame::ExitOwnCopyNotKept},
                      CopyNotKept{"EndLockFailsAfterAMissedAddressee", platform::FaultPoint::LockTmpFile, 2, true,
                                  frame::ExitNotAllServed}),
    testsupport::ByName);

// When mail arrives during the run, the main sequence goes round again and
// the user may read on; a receipt sent then must not hide from the script
// that the command-line message missed an addressee.
TEST_F(CommandLineTest, ALaterDeliveryOfTheRunKeepsTheMissedAddressee) {
    MakeMailbox("ANN");
    MakeMailbox("JOE");
    HoldForeignLock("ANN");
    WriteNote("x\n");
    frame::Params = {"note.txt", "ANN"};
    frame::FirstArg = 1;
    frame::CommandLineSend = true;
    ASSERT_EQ(CommandLineSendMessage(), 1);

    Received("JOE", "R", "Lunch");
    FirstViewEffects(Sender);
    ASSERT_NE(MailboxText("JOE"), "");   // the receipt got there
}

// A script must learn that the names beyond the 300 kept got nothing.
TEST_F(CommandLineTest, NamesBeyondTheFullTableCountAsUnserved) {
    for (int i = 0; i <= addressing::MaxAddressees; ++i) MakeMailbox("U" + std::to_string(1000 + i));
    WriteNote("x\n");
    frame::FatalExit exit = Run({"note.txt", "U*"});
    EXPECT_EQ(exit.Code, frame::ExitNotAllServed);
}

TEST_F(CommandLineTest, ControlCharactersInAddressWordsNeverReachAMailbox) {
    MakeMailbox("ANN");
    WriteNote("x\n");
    frame::FatalExit exit = Run({"note.txt", "A\fN\r\nN"});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(MailboxText("ANN").substr(0, 10), "FRED ANN\r\n");
}

} // namespace
} // namespace delivery::test
