// The supervisor's removal of another user's mailbox.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ScreenFixture.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"
#include "screen/Kill.h"
#include "screen/MailboxScreen.h"

namespace screen::test {
namespace {

using testsupport::Row;

// Runs KillCommand on real mailbox files and checks which of them are gone, what the screen says
// and how many queued keys were used. SetUp makes four mailboxes and becomes SUPERVIS, the user
// allowed to kill. Most key strings end in an extra "x" for the pause after the result, so an
// empty queue shows that the pause took place.
class KillTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* name : {"JIM", "JOE", "ANN", "SUPERVIS"})
            testsupport::WriteFile(Mailbox(name), "JIM\r\n\x0c\r\n");
        BecomeUser("SUPERVIS");
        term::ClrScr();
        term::WriteLn();
    }
    std::string Mailbox(const std::string& name) const { return Mail.Slash() + name; }
    bool Has(const std::string& text) const { return testsupport::ScreenText().find(text) != std::string::npos; }
};

TEST_F(KillTest, WarnsThenDeletesTheNamedMailboxUnderItsLock) {
    // Read-only and hidden attributes must not keep the mailbox from being deleted.
    testsupport::SetAttributes(Mailbox("JIM"), 0x23);   // read-only, hidden, archive
    Keys.Type("jim\rx");
    KillCommand();
    EXPECT_EQ(Row(2), "As SUPERVIS, you can kill any user's mailbox.  The mailbox");
    EXPECT_EQ(Row(3), "will not be reinstated until the relevant user uses mail again.");
    EXPECT_EQ(Row(4), "Use this facility with care, as its effect cannot be undone.");
    EXPECT_EQ(Row(5), "");
    EXPECT_FALSE(platform::Exists(Mailbox("JIM")));
    EXPECT_FALSE(platform::Exists(netware::LockFileName(Mailbox("JIM")))) << "the lock is released";
    EXPECT_FALSE(netware::HoldsLock(Mailbox("JIM")));
    EXPECT_TRUE(platform::Exists(Mailbox("JOE")));
    EXPECT_TRUE(Has("Mailbox deleted"));
    EXPECT_EQ(Keys.Remaining(), 0u) << "waits for a key before the screen is redrawn";
}

TEST_F(KillTest, MoreThanOneMailboxIsRefusedWithABell) {
    // The pattern fits both JIM and JOE, so a deletion in spite of the refusal would show in
    // either file.
    Keys.Type("j*\rx");
    KillCommand();
    EXPECT_TRUE(platform::Exists(Mailbox("JIM")));
    EXPECT_TRUE(platform::Exists(Mailbox("JOE")));
    EXPECT_TRUE(Has("The program will not permit you to kill more than one\n"
                    "mailbox at once.  Please specify a single mailbox name."));
    EXPECT_EQ(Display.Bells, 1);
    EXPECT_EQ(Keys.Remaining(), 0u);
}

TEST_F(KillTest, OwnNameGivesNoAddresseeAndEndsAtOnce) {
    // No key is queued for a pause, because this path must end without one.
    Keys.Type("supervis\r");
    KillCommand();
    EXPECT_TRUE(platform::Exists(Mailbox("SUPERVIS")));
    EXPECT_FALSE(Has("Strike a key"));
    EXPECT_FALSE(Has("Mailbox deleted"));
}

TEST_F(KillTest, MailboxLockedByAnotherRunIsLeftAlone) {
    std::string lockName = netware::LockFileName(Mailbox("ANN"));
    testsupport::WriteFile(lockName, std::string("10:30 22 Dec 26 ANN") + '\0');
    int fd = ::open(lockName.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file, not to the process, so this one conflicts with the
    // command's own attempt even though both run in the same process. It has to be held until
    // KillCommand returns.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Keys.Type("ann\rx");
    KillCommand();
    ::close(fd);
    EXPECT_TRUE(platform::Exists(Mailbox("ANN")));
    EXPECT_TRUE(Has("Mailbox is locked.  Please try later."));
    EXPECT_EQ(Keys.Remaining(), 0u);
}

TEST_F(KillTest, OrdinaryUserCannotKillEvenWhenCalledDirectly) {
    BecomeUser("FRED");
    Keys.Type("jim\rx");
    KillCommand();
    EXPECT_TRUE(platform::Exists(Mailbox("JIM")));
    // All five keys, j, i, m, ENTER and x, are still waiting: the command gave up before reading
    // any.
    EXPECT_EQ(Keys.Remaining(), 5u);
}

TEST_F(KillTest, KeyKRunsKillFromTheSupervisorsScreen) {
    // In order: k starts the command, joe and ENTER name the mailbox, x ends the pause, and q
    // leaves the mailbox screen, which keeps it as a capital in CommandKey.
    Keys.Type("kjoe\rxq");
    MailboxScreen();
    EXPECT_FALSE(platform::Exists(Mailbox("JOE")));
    EXPECT_EQ(CommandKey, 'Q');
}

} // namespace
} // namespace screen::test
