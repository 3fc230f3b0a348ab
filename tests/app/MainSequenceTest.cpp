// The main sequence on the in-memory screen: lock, open, new-mail test,
// load, the mailbox screen or the command-line send, and the way out (the
// final rewrite, the archive signal, mail that arrives meanwhile, hangups).

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "TestDoubles.h"
#include "addressing/Expansion.h"
#include "app/Exit.h"
#include "app/MainSequence.h"
#include "delivery/Deliver.h"
#include "frame/AttrSpec.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "platform/base/Faults.h"
#include "platform/files/Files.h"
#include "platform/files/LockFiles.h"
#include "platform/host/Pause.h"
#include "screen/MailboxScreen.h"

namespace app {
namespace {

using namespace frame;

using testsupport::Attributes;
using testsupport::ReadFile;
using testsupport::SetAttributes;
using testsupport::WriteFile;

constexpr int RH = AttrReadOnly | AttrHidden;
constexpr int ARH = AttrArchive | RH;
constexpr char Esc = 27;

std::string MessageText(const std::string& from, const std::string& flags, const std::string& subject,
                        const std::string& line) {
    return from + " FRED\r\n09:00 - Tuesday, 22 Dec 26\r\n\r\n" + flags + "V4.2\r\n" + subject + "\r\n" + line +
           "\r\n\f\r\n";
}

// Scripted keys that can make something happen in the mail directory just
// before a given key (counted from 0) is handed out, as another workstation
// would while the user reads.
class HookedKeys : public testsupport::ScriptedKeyboard {
public:
    void Before(int index, std::function<void()> action) { hooks_[index] = std::move(action); }
    std::optional<int> NextKey() override {
        if (auto hook = hooks_.find(served_++); hook != hooks_.end()) hook->second();
        return ScriptedKeyboard::NextKey();
    }
private:
    std::map<int, std::function<void()>> hooks_;
    int served_ = 0;
};

// A clock that runs an action the first time it is read while the
// addressee table is filled: in the middle of a command-line send.
class SendingClock : public testsupport::FixedClock {
public:
    SendingClock() : FixedClock({2026, 12, 22, 10, 30, 0}) {}
    std::function<void()> DuringSend;
    platform::LocalTime Now() override {
        if (DuringSend && addressing::AddresseeCount > 0) std::exchange(DuringSend, nullptr)();
        return FixedClock::Now();
    }
};

// Keeps every glyph written, a line per row change: what the user saw, also
// where a later write cleared it again.
class Transcript : public platform::Display {
public:
    void Glyph(int, int, uint8_t ch, uint8_t) override { Text += static_cast<char>(ch); }
    void RowChanged(int) override { Text += '\n'; }
    void Bell() override { ++Bells; }
    std::string Text;
    int Bells = 0;
};

class MainSequenceTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::SetKeyboard(&Hooked);
        platform::SetClock(&Sending);
        platform::TheScreen().SetDisplay(&Seen);
        platform::SetPauseHook([](std::chrono::microseconds) {});
        screen::CommandKey = 'N';
        delivery::TransferName.clear();
        startDir_ = platform::CurrentDirectory();
        platform::ChangeDirectory(Mail.Path());
    }
    void TearDown() override {
        for (auto& [name, fd] : foreign_) platform::ReleaseLockFile(name, std::move(fd));
        foreign_.clear();
        platform::ChangeDirectory(startDir_);
        platform::SetPauseHook({});
        platform::TheScreen().SetDisplay(nullptr);
        ProgramTest::TearDown();
    }

    FatalExit Run(const std::vector<std::string>& params = {}) {
        Params = params;
        FirstArg = 1;
        CommandLineSend = params.size() >= 2;
        try {
            return MainSequence();
        } catch (const FatalExit& exit) {
            return exit;
        }
    }

    std::string Path(const std::string& name) const { return Mail.Slash() + name; }
    // A mailbox at rest: read-only and hidden, the archive bit as given.
    void Mailbox(const std::string& name, const std::string& text, int attr = RH) {
        WriteFile(Path(name), text);
        SetAttributes(Path(name), attr);
    }
    // A sender on another workstation appends to FRED's mailbox.
    void Arrives(const std::string& text) {
        platform::AppendToFile(Path("FRED"), text);
        SetAttributes(Path("FRED"), Attributes(Path("FRED")) | AttrArchive);
    }
    // Holds the lock of a mailbox as another live run would.
    void HoldForeignLock(const std::string& name) {
        std::string lockName = netware::LockFileName(Path(name));
        foreign_[lockName] = platform::CreateLockFile(lockName, "10:29  Locked by JOE").Fd;
    }
    bool LockFileLeft(const std::string& name) const {
        return platform::Exists(netware::LockFileName(Path(name)));
    }

    HookedKeys Hooked;
    SendingClock Sending;
    Transcript Seen;

private:
    std::string startDir_;
    std::map<std::string, platform::UniqueFd> foreign_;
};

TEST_F(MainSequenceTest, QuestionMarkWithoutNewMailEndsAtOnceAndConsumesNothingElse) {
    const std::string text = MessageText("ANN", "", "old", "read before");
    Mailbox("FRED", text, RH | AttrSystem);
    FatalExit exit = Run({"?"});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(ReadFile(Path("FRED")), text);
    EXPECT_EQ(Attributes(Path("FRED")), RH);   // system cleared by "-sa"
    EXPECT_FALSE(LockFileLeft("FRED"));
    EXPECT_EQ(Seen.Text.find("read before"), std::string::npos);
}

TEST_F(MainSequenceTest, QuestionMarkWithNewMailRunsTheMailboxScreen) {
    Mailbox("FRED", MessageText("ANN", "U", "Hello", "First line"), ARH);
    Hooked.Type("Q");
    FatalExit exit = Run({"?"});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_NE(Seen.Text.find("First line"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("FRED")), MessageText("ANN", "", "Hello", "First line"));
    EXPECT_EQ(Attributes(Path("FRED")), RH);
}

TEST_F(MainSequenceTest, AMissingMailboxIsCreatedAndShownEmpty) {
    Hooked.Type("Q");
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(ReadFile(Path("FRED")), "");
    EXPECT_EQ(Attributes(Path("FRED")), RH);
    EXPECT_NE(Seen.Text.find(" is empty."), std::string::npos);
}

TEST_F(MainSequenceTest, UnreadMessagesLeftKeepTheArchiveSignal) {
    Mailbox("FRED", MessageText("ANN", "U", "one", "a") + MessageText("JIM", "U", "two", "b"), ARH);
    Hooked.Type("Q");   // only the first unread message is seen
    EXPECT_EQ(Run().Code, 0);
    EXPECT_EQ(Attributes(Path("FRED")), ARH);
    EXPECT_FALSE(LockFileLeft("FRED"));
}

TEST_F(MainSequenceTest, AFreshForeignLockAtTheStartEndsWithCodeEight) {
    const std::string text = MessageText("ANN", "U", "Hello", "x");
    Mailbox("FRED", text, ARH);
    HoldForeignLock("FRED");
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 8);
    EXPECT_EQ(exit.Text, "FRED's mailbox is locked.");
    EXPECT_EQ(ReadFile(Path("FRED")), text);
    EXPECT_EQ(Attributes(Path("FRED")), ARH);
}

TEST_F(MainSequenceTest, AMailDirectoryThatDoesNotExistCannotBeOpened) {
    BecomeUser("FRED");
    MailDir = Mail.Slash() + "none/";
    MailboxPath = MailDir + "FRED";
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 1);
    // The lock file cannot be made there: that, not a lock, is the cause.
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + MailboxPath + " (cannot create files in " + Mail.Slash() +
                             "none: No such file or directory)");
}

TEST_F(MainSequenceTest, ALockNotObtainedAtTheEndLeavesTheMailboxAsItWas) {
    const std::string text = MessageText("ANN", "U", "one", "a");
    Mailbox("FRED", text, ARH);
    Hooked.Type("Q");
    Hooked.Before(0, [&] { HoldForeignLock("FRED"); });
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 8);
    EXPECT_EQ(exit.Text, "Unable to write to mailbox");
    EXPECT_NE(Seen.Text.find("Mailbox locked - trying again . . .\n"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("FRED")), text);   // read, but not written as read
}

// A rewrite that fails leaves the old mailbox whole: the one exit lets the
// lock go before the message waits for its key, so that neither a sender
// nor the user's next run finds it.
TEST_F(MainSequenceTest, AFailedRewriteEndsWithNineAndTheExitReleasesTheLock) {
    const std::string text = MessageText("ANN", "U", "one", "a");
    Mailbox("FRED", text, ARH);
    Hooked.Type("Q ");
    platform::ScopedFault fault(platform::FaultPoint::Rename, ENOSPC);
    FatalExit exit = Run();
    ASSERT_EQ(exit.Code, 9);
    EXPECT_TRUE(netware::HoldsLock(MailboxPath));
    EXPECT_EQ(ExitProgram(exit), 9);
    EXPECT_FALSE(netware::HoldsLock(MailboxPath));
    EXPECT_FALSE(LockFileLeft("FRED"));
    EXPECT_EQ(ReadFile(Path("FRED")), text);
}

TEST_F(MainSequenceTest, MailArrivingDuringTheRunIsShownBeforeTheEnd) {
    Mailbox("FRED", MessageText("ANN", "U", "one", "first"));
    Hooked.Type("Q");   // quits after the first message...
    Hooked.Before(0, [&] { Arrives(MessageText("JIM", "U", "two", "second")); });
    Hooked.Type("x");   // ...strikes a key at the notice...
    Hooked.Type("Q");   // ...and quits again after seeing the new one
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_NE(Seen.Text.find("You have more new messages waiting."), std::string::npos);
    EXPECT_NE(Seen.Text.find("second"), std::string::npos);
    EXPECT_EQ(Hooked.Remaining(), 0u);
    EXPECT_EQ(ReadFile(Path("FRED")),
              MessageText("ANN", "", "one", "first") + MessageText("JIM", "", "two", "second"));
    EXPECT_EQ(Attributes(Path("FRED")), RH);
}

TEST_F(MainSequenceTest, AnArchiveSignalWithoutAChangedFileDoesNotGoRoundAgain) {
    // The signal stays set where this run cannot clear it; only a file that
    // really changed brings the user back.
    const std::string text = MessageText("ANN", "", "one", "first");
    Mailbox("FRED", text);
    Hooked.Type("Q");
    Hooked.Before(0, [&] { SetAttributes(Path("FRED"), ARH); });
    EXPECT_EQ(Run().Code, 0);
    EXPECT_EQ(Seen.Text.find("You have more new messages waiting."), std::string::npos);
    EXPECT_EQ(ReadFile(Path("FRED")), text);
}

TEST_F(MainSequenceTest, TheEndOfInputEndsAsAQuitAndWritesTheRingBack) {
    Mailbox("FRED", MessageText("ANN", "", "one", "first") + MessageText("JIM", "U", "two", "second"), ARH);
    Hooked.Type("D");   // deletes the unread message it was shown, then input ends
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_TRUE(HungUp);
    EXPECT_EQ(ReadFile(Path("FRED")), MessageText("ANN", "", "one", "first"));
    EXPECT_EQ(Attributes(Path("FRED")), RH);
    EXPECT_FALSE(LockFileLeft("FRED"));
}

TEST_F(MainSequenceTest, AHangupBeforeTheLoadEndsAtOnceWithoutTouchingTheMailbox) {
    // LF line ends: a load and rewrite would give it CR LF.
    const std::string text = "ANN FRED\n09:00 - Tuesday, 22 Dec 26\n\nUV4.2\nHello\nx\n\f\n";
    Mailbox("FRED", text, ARH);
    platform::SetHangupPending(true);   // SIGTERM while the lock was awaited
    FatalExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(ReadFile(Path("FRED")), text);
    EXPECT_EQ(Attributes(Path("FRED")), ARH);   // the signal is not consumed
    EXPECT_FALSE(LockFileLeft("FRED"));
    EXPECT_FALSE(netware::HoldsLock(Path("FRED")));
}

TEST_F(MainSequenceTest, AHangupDuringACommandLineSendGoesStraightToTheRewrite) {
    Mailbox("ANN", "");
    WriteFile(Path("note.txt"), "x\n");
    Sending.DuringSend = [&] {
        Arrives(MessageText("JIM", "U", "two", "second"));
        platform::SetHangupPending(true);   // SIGTERM while the file is sent
    };
    FatalExit exit = Run({"note.txt", "ANN"});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(Seen.Text.find("You have more new messages waiting."), std::string::npos);
    const std::string kept = ReadFile(Path("FRED"));   // the arrival and the sender's copy
    EXPECT_NE(kept.find("\r\nsecond\r\n"), std::string::npos);
    EXPECT_NE(kept.find("\r\nx\r\n"), std::string::npos);
    EXPECT_EQ(Attributes(Path("FRED")), ARH);
    EXPECT_FALSE(LockFileLeft("FRED"));
}

TEST_F(MainSequenceTest, ACommandLineSendThatMissedSomeoneEndsWithElevenAfterLaterSends) {
    Mailbox("ANN", "");
    WriteFile(Path("note.txt"), "x\n");
    // New mail comes in while the file is sent; the user then reads it and
    // sends another message that reaches everyone.
    Sending.DuringSend = [&] { Arrives(MessageText("JIM", "U", "two", "second")); };
    Hooked.Type("xx");   // a key at the unknown word's notice and at the new mail's
    Hooked.Type("S\rLunch\r\rSee you.");   // the prompt offers ANN again
    Hooked.Key(Esc);
    Hooked.Type("Q");
    FatalExit exit = Run({"note.txt", "ANN", "NOBODY"});
    EXPECT_EQ(exit.Code, ExitNotAllServed);
    EXPECT_NE(ReadFile(Path("ANN")).find("\r\nx\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(Path("ANN")).find("See you."), std::string::npos);
}

} // namespace
} // namespace app
