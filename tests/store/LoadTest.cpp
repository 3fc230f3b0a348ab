// Opening and loading the user's mailbox into the ring.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "StoreTestSupport.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "platform/Faults.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace {

using storetest::FatalOf;
using storetest::Msg;
using storetest::RingSubjects;
using storetest::Stored;
using Subjects = std::vector<std::string>;

// Loads a mailbox file into the ring and checks what the load leaves behind. Each test writes the
// mailbox's bytes and calls LoadMailbox with the number of stored messages to skip, then compares
// the ring, the current message, the counters, the file's attributes or the text of the fatal
// exit. Ring, counters and OpenPass are shared state in store, so the exact numbers expected here
// hold only from a fresh start. A load with 0 takes the whole file; a later one given MessageCount
// takes only what was appended since.
class Load : public storetest::StoreTest {};

TEST_F(Load, ThreeMessagesEndWithTheLastCurrent) {
    WriteBox(Stored({Msg("m1"), Msg("m2"), Msg("m3")}));
    store::LoadMailbox(0);
    EXPECT_EQ(store::MessageCount, 3);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2", "m3"}));
    EXPECT_EQ(store::Current().Subject, "m3");
    // The ring closes on itself: the message after the last one is the first.
    EXPECT_EQ(store::NextOf(store::CurrentMessage)->Subject, "m1");
    EXPECT_EQ(store::UnreadCount, 0);
}

TEST_F(Load, LeavesReadOnlyHiddenWithoutArchiveAndNothingChanged) {
    WriteBox(Stored({Msg("m1")}));
    testsupport::SetAttributes(Box(), frame::AttrArchive);
    // Set beforehand, so that the false below can only come from the load.
    store::MailboxChanged = true;
    store::LoadMailbox(0);
    EXPECT_EQ(testsupport::Attributes(Box()), frame::AttrReadOnly | frame::AttrHidden);
    EXPECT_FALSE(store::MailboxChanged);
}

TEST_F(Load, CountsUnreadMessages) {
    WriteBox(Stored({Msg("m1", {}, "U"), Msg("m2"), Msg("m3", {}, "AU")}));
    // The load adds to this number and does not start it again: 1 here, plus m1 and m3, gives 3.
    // The U counts beside other flags too, as in "AU".
    store::UnreadCount = 1;   // one already in the ring
    store::LoadMailbox(0);
    EXPECT_EQ(store::UnreadCount, 3);
}

// A negative DaysAgo is a date ahead of today, which must not count as old.
struct AgeCase {
    int DaysAgo;
    bool Old;
};

// The TEST_F cases on this fixture run once and have no parameter, so they must not call GetParam.
class Age : public storetest::StoreTest, public ::testing::WithParamInterface<AgeCase> {};

// The message is stored without flags, so a U found afterwards was set by the load, which must
// also count it as unread. The limit itself is not old: 60 days stays read, 61 turns unread.
TEST_P(Age, OnlyMessagesOlderThanSixtyDaysTurnUnread) {
    WriteBox(Stored({Msg("m", {}, "", "JIM", DateDaysAgo(GetParam().DaysAgo))}));
    store::LoadMailbox(0);
    EXPECT_EQ(store::Current().Flags.Has('U'), GetParam().Old);
    EXPECT_EQ(store::UnreadCount, GetParam().Old ? 1 : 0);
}

// A test name cannot hold a minus sign, so -30 becomes "Ahead30Days" while 61 becomes "61Days".
INSTANTIATE_TEST_SUITE_P(DaysAgo, Age,
                         ::testing::Values(AgeCase{61, true}, AgeCase{60, false}, AgeCase{0, false},
                                           AgeCase{-30, false}, AgeCase{400, true}, AgeCase{9000, true}),
    [](const auto& info) { const int d = info.param.DaysAgo; return (d < 0 ? "Ahead" + std::to_string(-d) : std::to_string(d)) + "Days"; });

// A date ninety years back wraps a 16-bit day difference.
TEST_F(Age, AFourDigitYearLongAgoIsOld) {
    // This is some 42,000 days back. In 16 signed bits that would turn into about -23,500, a date
    // ahead, and the message would stay read.
    WriteBox(Stored({Msg("m", {}, "", "JIM", "08:00 - 24/12/1910")}));
    store::LoadMailbox(0);
    EXPECT_TRUE(store::Current().Flags.Has('U'));
}

// The first message has no earlier date to take and is not old. The third has an empty date and
// takes the 100 days of the one before it, so it turns unread as well. This depends on the dates
// being worked out in file order.
TEST_F(Age, AnUnreadableDateTakesThePreviousMessagesDate) {
    WriteBox(Stored({Msg("unreadable first", {}, "", "JIM", "garbage"), Msg("old", {}, "", "JIM", DateDaysAgo(100)),
                     Msg("unreadable after old", {}, "", "JIM", "")}));
    store::LoadMailbox(0);
    std::vector<bool> unread;
    for (const store::Message& m : store::Messages) unread.push_back(m.Flags.Has('U'));
    EXPECT_EQ(unread, (std::vector<bool>{false, true, true}));
}

TEST_F(Load, ReloadWithSkipAddsTheNewArrivalsAfterTheCurrentMessage) {
    WriteBox(Stored({Msg("m1"), Msg("m2"), Msg("m3")}));
    store::LoadMailbox(0);
    // With the last message current, joining after the current one and joining at the end would
    // look the same; m1 tells them apart.
    MakeCurrent("m1");
    AppendToBox(Stored({Msg("m4", {}, "U"), Msg("m5", {}, "U")}));
    // The count is still 3 when it is passed, so m1 to m3 are skipped. m4 goes in after m1 and
    // becomes current, then m5 after m4.
    store::LoadMailbox(store::MessageCount);
    EXPECT_EQ(store::MessageCount, 5);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m4", "m5", "m2", "m3"}));
    EXPECT_EQ(store::Current().Subject, "m5");
    EXPECT_EQ(store::UnreadCount, 2);
}

TEST_F(Load, ReloadWithSkipBeyondTheFileAddsNothing) {
    WriteBox(Stored({Msg("m1"), Msg("m2")}));
    store::LoadMailbox(0);
    store::LoadMailbox(7);
    EXPECT_EQ(store::MessageCount, 2);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2"}));
}

// The load does not look for messages the ring already holds: a skip of 1 brings m2 and m3 in a
// second time. MessageCount stays 3, the number in the file, though the ring now has five. A
// caller that wants no doubles must pass MessageCount.
TEST_F(Load, ReloadWithASmallerSkipTakesTheRestAgain) {
    WriteBox(Stored({Msg("m1"), Msg("m2"), Msg("m3")}));
    store::LoadMailbox(0);
    store::LoadMailbox(1);
    EXPECT_EQ(store::MessageCount, 3);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2", "m3", "m2", "m3"}));
}

TEST_F(Load, ReloadSkipsATornMessageWithoutRunningOn) {
    // The second message has its whole header but stops within a body line, with no end line. It
    // still counts as a message, so the reload's skip of 2 has to pass over it and stop at the end
    // of the file.
    WriteBox(Stored({Msg("m1")}) + "JIM\r\n09:00 - Monday, 21 Dec 26\r\n\r\nV4.2\r\ntorn\r\npart of a");
    store::LoadMailbox(0);
    EXPECT_EQ(store::MessageCount, 2);
    store::LoadMailbox(2);
    EXPECT_EQ(store::MessageCount, 2);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "torn"}));
}

TEST_F(Load, AMissingMailboxIsCreatedEmptyReadOnlyAndHidden) {
    store::LoadMailbox(0);
    EXPECT_TRUE(platform::Exists(Box()));
    EXPECT_EQ(ReadBox(), "");
    EXPECT_EQ(testsupport::Attributes(Box()), frame::AttrReadOnly | frame::AttrHidden);
    EXPECT_FALSE(store::HasCurrent());
    EXPECT_EQ(store::MessageCount, 0);
    // Finding the file missing and creating it are one pass, not two.
    EXPECT_EQ(store::OpenPass, 1);
}

TEST_F(Load, EveryOpenCountsAPass) {
    store::OpenMailbox();
    store::OpenMailbox();
    // LoadMailbox opens the mailbox itself, which makes the third pass.
    store::LoadMailbox(0);
    EXPECT_EQ(store::OpenPass, 3);
}

TEST_F(Load, AMissingDirectoryIsCodeOneWithTheCreatesCode) {
    // The directory is missing as well as the file, so the create fails too. The exit code is 1,
    // while the code inside the text, 3, tells which failure it was.
    frame::MailboxPath = Mail.Slash() + "nowhere/FRED";
    frame::FatalExit exit = FatalOf([] { store::LoadMailbox(0); });
    EXPECT_EQ(exit.Code, 1);
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + Mail.Slash() + "nowhere/FRED (pass 1, code 3: No such file or directory)");
}

// A passing failure to open an existing mailbox must never empty it.
TEST_F(Load, AnExistingMailboxThatCannotBeOpenedIsLeftAlone) {
    std::string before = Stored({Msg("m1")});
    WriteBox(before);
    // The pass is counted before the failure is reported, so 4 here reads as pass 5 in the text.
    store::OpenPass = 4;
    platform::ScopedFault fault(platform::FaultPoint::Read, EACCES);
    frame::FatalExit exit = FatalOf([] { store::LoadMailbox(0); });
    EXPECT_EQ(exit.Code, 1);
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + Box() + " (pass 5, code 5: Permission denied)");
    EXPECT_EQ(ReadBox(), before);
}

TEST_F(Load, AMailboxThatIsADirectoryIsNotCreatedOver) {
    std::filesystem::create_directory(Box());
    frame::FatalExit exit = FatalOf([] { store::OpenMailbox(); });
    EXPECT_EQ(exit.Code, 1);
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + Box() + " (pass 1, code 2: Is a directory)");
}

// Anyone may put a symbolic link in the mail directory under the user's
// name: the mailbox must not be read from, nor its attributes set on, a file
// elsewhere.
TEST_F(Load, AMailboxThatIsASymbolicLinkIsNotFollowed) {
    std::filesystem::create_directory(Mail.Slash() + "elsewhere");
    const std::string outside = Mail.Slash() + "elsewhere/notes";
    testsupport::WriteFile(outside, "private notes\n");
    std::filesystem::create_symlink(outside, Box());
    frame::FatalExit exit = FatalOf([] { store::LoadMailbox(0); });
    EXPECT_EQ(exit.Code, 1);
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + Box() + " (pass 1, code 5: Is a symbolic link)");
    EXPECT_TRUE(store::Messages.empty());
    // A load leaves its mailbox read-only and hidden; 0 on the target shows that neither attribute
    // went through the link.
    EXPECT_EQ(testsupport::Attributes(outside), 0);
}

// A check that follows links finds nothing here, just as for a missing mailbox, but no file may be
// created through the link. The link itself must still be there afterwards.
TEST_F(Load, AMailboxThatIsALinkToNothingIsRefusedToo) {
    std::filesystem::create_symlink(Mail.Slash() + "nowhere/FRED", Box());
    frame::FatalExit exit = FatalOf([] { store::LoadMailbox(0); });
    EXPECT_EQ(exit.Code, 1);
    EXPECT_EQ(exit.Text, "Unable to open mailbox file " + Box() + " (pass 1, code 5: Is a symbolic link)");
    EXPECT_TRUE(std::filesystem::is_symlink(Box()));
}

TEST_F(Load, AMailboxMadeMeanwhileByASenderKeepsItsContents) {
    // Missing at the first look, there at the create: the sender's file,
    // which keeps its contents and its new-mail signal.
    std::string delivered = Stored({Msg("m1", {}, "U")});
    WriteBox(delivered);
    testsupport::SetAttributes(Box(), frame::AttrArchive);
    // The first look reports the file missing although it is on the disk, so the create meets a
    // file that already exists.
    platform::ScopedFault fault(platform::FaultPoint::Read, ENOENT);
    // Only opened, not loaded: a load would clear the archive attribute that is checked below.
    store::OpenMailbox();
    EXPECT_EQ(ReadBox(), delivered);
    EXPECT_EQ(testsupport::Attributes(Box()), frame::AttrArchive);
}

// Counters are not 16-bit: a mailbox of more than 32,767 messages.
TEST_F(Load, CountersDoNotWrap) {
    std::string one = store::FormatMessage(Msg("m", {}, "U"));
    std::string data;
    // 40,000 in 16 signed bits would read as -25,536.
    for (int i = 0; i < 40000; ++i) data += one;
    WriteBox(data);
    store::LoadMailbox(0);
    EXPECT_EQ(store::MessageCount, 40000);
    EXPECT_EQ(store::UnreadCount, 40000);
    EXPECT_EQ(static_cast<long>(store::Messages.size()), 40000);
}

// A Ctrl-Z with messages behind it hides none of them, from the first load
// through a save and the arrivals after it: each message is in the ring
// once, and the saved file holds no Ctrl-Z.
TEST_F(Load, MessagesBehindACtrlZStayThroughSavesAndArrivals) {
    // One Ctrl-Z stands between messages, one inside a body line and one at the close. The literal
    // is split before the b because b is a hex digit and would otherwise become part of the
    // escape.
    WriteBox(Stored({Msg("m1")}) + "\x1a" + Stored({Msg("m2"), Msg("m3", {"a\x1a" "b"})}) + "\x1a\r\n");
    store::LoadMailbox(0);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2", "m3"}));
    EXPECT_EQ(store::Current().Body, (store::MessageBody{{"a b"}}));
    // A sender appends behind the closing Ctrl-Z, as a DOS program would.
    WriteBox(ReadBox() + Stored({Msg("m4")}));
    // The skip of 3 must count the messages behind the first Ctrl-Z too; counting only m1 would
    // leave the reload out of step with the ring.
    store::LoadMailbox(store::MessageCount);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2", "m3", "m4"}));
    store::RewriteMailbox();
    EXPECT_EQ(ReadBox().find('\x1a'), std::string::npos);
    EXPECT_EQ(storetest::FileSubjects(ReadBox()), (Subjects{"m1", "m2", "m3", "m4"}));
    WriteBox(ReadBox() + Stored({Msg("m5")}));
    // The count must also fit the rewritten file: its four messages are skipped and only m5 joins.
    store::LoadMailbox(store::MessageCount);
    EXPECT_EQ(RingSubjects(), (Subjects{"m1", "m2", "m3", "m4", "m5"}));
}

} // namespace
