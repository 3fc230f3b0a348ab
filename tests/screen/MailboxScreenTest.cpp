// Passes of the mailbox screen with scripted keys: moving, deleting,
// saving, the empty mailbox, and a user who goes away.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ScreenFixture.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "platform/files/Files.h"
#include "platform/terminal/Keyboard.h"
#include "platform/terminal/TermIo.h"
#include "screen/MailboxScreen.h"
#include "store/Mailbox.h"

namespace screen::test {
namespace {

using testsupport::Row;
namespace Scan = platform::Scan;

// Drives MailboxScreen through whole runs and checks the state it leaves behind. A pass saves the
// ring if a change is pending, shows the current message and its menu, then reads one command key
// and carries it out. The tests watch the ring and its current message, UnreadCount,
// MailboxChanged, CommandKey and HungUp, which the screen shares with the rest of the program. A
// run ends with Quit or when input fails; the second also leaves Q in CommandKey but sets HungUp.
class MailboxScreenTest : public ScreenTest {};

TEST_F(MailboxScreenTest, NextAndBackMoveThroughTheRing) {
    auto m = AddPlain(3);
    // From m1 the first three keys go to m2, m3 and m1, the next three back to m3, m2 and m1, and
    // the last N to m2, which is m[1]. Key 27, Escape, then quits.
    Keys.Type("N");
    Keys.Extended(Scan::Right);
    Keys.Extended(Scan::Down);   // round to m1
    Keys.Type("b");
    Keys.Extended(Scan::Left);
    Keys.Extended(Scan::Up);     // back round to m1
    Keys.Type("N");
    Keys.Key(27);
    MailboxScreen();
    EXPECT_TRUE(IsCurrent(m[1]));
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_TRUE(store::MailboxChanged) << "Quit has the main sequence write the ring back";
    EXPECT_FALSE(frame::HungUp);
    EXPECT_EQ(Keys.Remaining(), 0u);
}

TEST_F(MailboxScreenTest, NextGoesToTheNextUnreadWhileAnyRemain) {
    auto m1 = Add(Spec().Subject("m1"));
    Add(Spec().Subject("m2"));
    auto m3 = Add(Spec().Subject("m3").Flags("U"));
    auto m4 = Add(Spec().Subject("m4").Flags("U"));
    // m1 is current and m2 is read, so the search passes over m2 and stops at m3.
    NextMessage();
    EXPECT_TRUE(IsCurrent(m3));
    // NextMessage only moves and does not mark anything read, so the test clears the flag and
    // lowers the count itself. The two must stay in step, as the count decides between a search
    // and a plain step.
    m3->Flags.Remove('U');
    --store::UnreadCount;
    store::CurrentMessage = m1;
    NextMessage();
    EXPECT_TRUE(IsCurrent(m4));
    m4->Flags.Remove('U');
    --store::UnreadCount;
    // The count is now 0, so this is a plain step from m4, the last in the ring, round to m1.
    NextMessage();
    EXPECT_TRUE(IsCurrent(m1)) << "without unread messages a plain step";
}

TEST_F(MailboxScreenTest, NextOnTheOnlyUnreadMessageComesRoundToItself) {
    auto m1 = Add(Spec().Flags("U"));
    Add({});
    // The search goes right round the ring and takes in its starting point, so it ends at m1 and
    // not at the read message after it.
    NextMessage();
    EXPECT_TRUE(IsCurrent(m1));
}

// When new mail brings the user back, the Q of the last Quit is still there.
TEST_F(MailboxScreenTest, RunsAtLeastOnePassWhateverTheLastCommandWas) {
    auto m = AddPlain(2);
    CommandKey = 'Q';
    // If the old Q were tested before the first pass, both keys would be left and the first
    // message would still be current.
    Keys.Type("nq");
    MailboxScreen();
    EXPECT_TRUE(IsCurrent(m[1]));
    EXPECT_EQ(Keys.Remaining(), 0u);
    EXPECT_FALSE(frame::HungUp);
}

TEST_F(MailboxScreenTest, PassShowsTheMessageUnderItsMenu) {
    AddPlain(2);
    Keys.Type("z");   // not offered; then the keys run out
    MailboxScreen();
    EXPECT_EQ(Row(1), "$Dist Answer Copy Delete Edit File Help List Next Print Quit Send");
    EXPECT_EQ(Row(2), " From JIM to FRED, Tue 22 Dec 26  9:15");
    EXPECT_EQ(Row(3), "Hello Fred.");
}

TEST_F(MailboxScreenTest, DeleteKeyRemovesTheMessageAndTheNextPassSavesIt) {
    auto m = AddPlain(3);
    Keys.Extended(Scan::Delete);
    Keys.Type(" ");   // the pass after the delete saves; space redraws
    Keys.Type("q");
    MailboxScreen();
    EXPECT_EQ(store::Messages.size(), 2u);
    EXPECT_TRUE(IsCurrent(m[1]));
    // Quit itself does not write the file, so what is found here was saved by a pass.
    std::string file = testsupport::ReadFile(frame::MailboxPath);
    EXPECT_EQ(file.find("m1"), std::string::npos);
    EXPECT_NE(file.find("m2"), std::string::npos);
    EXPECT_NE(file.find("m3"), std::string::npos);
}

TEST_F(MailboxScreenTest, SpaceForcesASaveAtTheNextPass) {
    AddPlain(2);
    // The first space asks for the save, the pass it starts carries it out, and q ends the run.
    // The messages were added in memory only, so finding them in the file proves the write.
    Keys.Type("  q");
    MailboxScreen();
    std::string file = testsupport::ReadFile(frame::MailboxPath);
    EXPECT_NE(file.find("m1"), std::string::npos);
    EXPECT_NE(file.find("m2"), std::string::npos);
}

TEST_F(MailboxScreenTest, SaveWaitsForAPassThatGetsTheLock) {
    AddPlain(1);
    // With a change pending, the passes of this run try to save and are refused the lock.
    store::MailboxChanged = true;
    // Another run holds the mailbox: an open, flocked lock file.
    std::string lockName = netware::LockFileName(frame::MailboxPath);
    testsupport::WriteFile(lockName, std::string("10:30 22 Dec 26 JIM") + '\0');
    int fd = ::open(lockName.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Keys.Type(" ");
    // x is not a command, so the menu ignores it and the run ends when the keys are used up.
    Keys.Type("x");
    MailboxScreen();
    EXPECT_EQ(testsupport::ReadFile(frame::MailboxPath), "") << "nothing written without the lock";

    ::close(fd);   // the other run ends and unlocks
    ::unlink(lockName.c_str());
    // The first run ended for want of keys and set HungUp. It is cleared for the second run, while
    // MailboxChanged is left alone so that the save is still owed.
    frame::HungUp = false;
    Keys.Type("q");
    MailboxScreen();
    EXPECT_NE(testsupport::ReadFile(frame::MailboxPath).find("m1"), std::string::npos);
}

TEST_F(MailboxScreenTest, DeletingTheLastMessageShowsTheEmptyMailbox) {
    AddPlain(1);
    Keys.Type("dx");
    MailboxScreen();   // the keys run out in the next pass's menu
    EXPECT_FALSE(store::HasCurrent());
    EXPECT_EQ(Row(3), " Your mailbox");
    // The reversed box is 14 columns wide: the 10 characters of " is empty." are padded with 4
    // blanks. Column 15 is therefore the first in the normal attribute.
    EXPECT_EQ(platform::TheScreen().RowText(4).substr(0, 14), " is empty.    ");
    EXPECT_EQ(platform::TheScreen().AttrAt(14, 4), 0x70);
    EXPECT_EQ(platform::TheScreen().AttrAt(15, 4), 0x17);
    EXPECT_EQ(Row(1), "$Dist Help List Quit Send");
}

// The notice stands alone once a command has drawn on the screen; the
// first pass leaves the start-up banner where it is.
TEST_F(MailboxScreenTest, TheEmptyMailboxAfterACommandShowsNothingOfThatCommand) {
    testsupport::WriteFile(Mail.Slash() + "ANN", "");
    testsupport::WriteFile(Mail.Slash() + "BOB", "");
    term::GotoXY(1, 2);
    term::Write("Mail v4.2");
    Keys.Type("x");   // not offered; then the keys run out
    MailboxScreen();
    EXPECT_EQ(Row(2), "Mail v4.2");
    EXPECT_EQ(Row(3), " Your mailbox");

    frame::HungUp = false;
    Keys.Type("L");
    Keys.Key(13);     // the offered "*": every addressee
    Keys.Type(" x");  // the key the listing waits for; one not offered
    MailboxScreen();
    for (int row : {2, 5, 6, 7, 24, 25}) EXPECT_EQ(Row(row), "") << "row " << row;
    EXPECT_EQ(Row(3), " Your mailbox");
    EXPECT_EQ(Row(4), " is empty.");
}

TEST_F(MailboxScreenTest, KillIsNotOfferedToOrdinaryUsers) {
    AddPlain(2);
    // Gives the k something it could delete, so that the check at the end means something.
    testsupport::WriteFile(Mail.Slash() + "JIM", "");
    Keys.Type("k");
    Keys.Type("Q");
    MailboxScreen();
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_TRUE(platform::Exists(Mail.Slash() + "JIM"));
}

// Nothing may act for a user who is not there.
TEST_F(MailboxScreenTest, NoInputAtAllStopsBeforeAnythingIsShown) {
    // An unread message would betray a pass: showing it would remove the U and bring the count
    // from 1 to 0.
    Add(Spec().Flags("U"));
    MailboxScreen();
    EXPECT_TRUE(frame::HungUp);
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_TRUE(store::MailboxChanged);
    EXPECT_TRUE(store::Current().Flags.Has('U')) << "no message marked read";
    EXPECT_EQ(store::UnreadCount, 1);
    EXPECT_EQ(testsupport::ScreenText(), "");
}

TEST_F(MailboxScreenTest, InputEndingAfterACommandStartsNoFurtherPass) {
    auto m1 = Add(Spec().Flags("U"));
    auto m2 = Add(Spec().Flags("U"));
    // The first pass shows m1 and lowers the count from 2 to 1. Then n moves to m2, but with no
    // input left no pass begins that would mark m2 read.
    Keys.Type("n");
    MailboxScreen();
    EXPECT_TRUE(frame::HungUp);
    EXPECT_FALSE(m1->Flags.Has('U'));
    EXPECT_TRUE(IsCurrent(m2));
    EXPECT_TRUE(m2->Flags.Has('U')) << "the next message was never shown";
    EXPECT_EQ(store::UnreadCount, 1);
}

TEST_F(MailboxScreenTest, HangupSignalStopsAtTheNextPass) {
    AddPlain(2);
    platform::SetHangupPending(true);
    Keys.Type("nnnq");
    MailboxScreen();
    EXPECT_TRUE(frame::HungUp);
    // All four keys are untouched, so the pending hangup is noticed before a key is read.
    EXPECT_EQ(Keys.Remaining(), 4u);
}

TEST_F(MailboxScreenTest, HangupWhileTheMenuWaitsEndsLikeQuit) {
    AddPlain(2);
    Keys.Type("x");
    MailboxScreen();
    // HungUp is what tells this ending from a real Quit; the command key and the pending write are
    // the same for both.
    EXPECT_TRUE(frame::HungUp);
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_TRUE(store::MailboxChanged);
}

} // namespace
} // namespace screen::test
