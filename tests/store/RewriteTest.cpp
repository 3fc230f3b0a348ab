// Writing the ring back over the mailbox.

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "StoreTestSupport.h"
#include "frame/AttrSpec.h"
#include "platform/base/Faults.h"
#include "platform/files/Files.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace {

using storetest::FatalOf;
using storetest::FileSubjects;
using storetest::Msg;
using storetest::Stored;
using Subjects = std::vector<std::string>;

// The attributes the tests expect on the mailbox after a rewrite, whatever it carried before.
constexpr int RestingAttributes = frame::AttrReadOnly | frame::AttrHidden;

class Rewrite : public storetest::StoreTest {
protected:
    // Loading leaves the last message current, so m3 is current here unless a test picks another.
    // The expected file orders below depend on that.
    void LoadThree() {
        WriteBox(Stored({Msg("m1"), Msg("m2"), Msg("m3")}));
        store::LoadMailbox(0);
    }
};

TEST_F(Rewrite, AnEmptyRingGivesAnEmptyReadOnlyHiddenFile) {
    WriteBox(Stored({Msg("m1")}));
    store::LoadMailbox(0);
    store::DeleteCurrentMessage();
    store::RewriteMailbox();
    EXPECT_EQ(ReadBox(), "");
    EXPECT_EQ(testsupport::Attributes(Box()), RestingAttributes);
    EXPECT_EQ(store::MessageCount, 0);
}

// With m2 current, writing begins at m3, wraps to m1 and puts m2 last. The byte comparison at the
// end also shows that moving the messages round alters nothing inside them.
TEST_F(Rewrite, StartsAfterTheCurrentMessageAndEndsWithIt) {
    LoadThree();
    MakeCurrent("m2");
    store::RewriteMailbox();
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"m3", "m1", "m2"}));
    EXPECT_EQ(store::Current().Subject, "m2");
    EXPECT_EQ(store::MessageCount, 3);
    EXPECT_EQ(ReadBox(), Stored({Msg("m3"), Msg("m1"), Msg("m2")}));
}

// The arrivals go into the ring straight after the current m2, giving m1, m2, m4, m5, m3. The last
// arrival, m5, then becomes current, so the file starts at m3 and ends with m5. Only the two
// arrivals carry U, hence an unread count of 2.
TEST_F(Rewrite, NewArrivalsAreReadFirstAndKept) {
    LoadThree();
    MakeCurrent("m2");
    AppendToBox(Stored({Msg("m4", {}, "U"), Msg("m5", {}, "U")}));
    store::RewriteMailbox();
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"m3", "m1", "m2", "m4", "m5"}));
    EXPECT_EQ(store::Current().Subject, "m5");
    EXPECT_EQ(store::MessageCount, 5);
    EXPECT_EQ(store::UnreadCount, 2);
}

// The rewrite at the end of a run writes the lines kept from the load from
// where they stand, in many blocks for a large mailbox; the file must be
// the one any other rewrite writes: kept lines, lines cut or ended by LF
// alone in the old file, lines edited, new messages.
TEST_F(Rewrite, TheLastRewriteOfARunWritesWhatAnyRewriteWrites) {
    // The first message has LF endings throughout, the second has a line of 120 characters, and
    // the text appended after the loop stops in the middle of a line.
    std::string messy = "JIM\n09:15 - Monday, 21 Dec 26\n\nV4.2\nlf only\nline\n\f\n" +
                        Stored({Msg("long", {std::string(120, 'x'), "short"})});
    for (int i = 0; i < 4000; ++i) messy += Stored({Msg("kept " + std::to_string(i), {"a line", "", "another"})});
    messy += "JIM\r\n09:15 - Monday, 21 Dec 26\r\n\r\nV4.2\r\ntorn\r\nhalf a li";
    // Each call resets the ring and the mailbox state and puts the same bytes back, so the second
    // rewrite does not start from the output of the first.
    auto rewriteWith = [&](store::RewriteUse use) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(messy);
        store::LoadMailbox(0);
        MakeCurrent("kept 7");
        // Adds a line to a loaded message, so that one body mixes a kept line with one that was
        // not in the file.
        store::Current().Body.push_back({"added"});
        store::NewMessage();
        store::Current().Subject = "new";
        store::Current().Body = {{"fresh"}};
        store::RewriteMailbox(use);
        return ReadBox();
    };
    const std::string goesOn = rewriteWith(store::RewriteUse::RunGoesOn);
    const std::string ends = rewriteWith(store::RewriteUse::RunEnds);
    // Keeps the comparison meaningful: with a small mailbox the two results could agree without
    // the many-block case being reached.
    EXPECT_GT(ends.size(), 256u * 1024);
    EXPECT_EQ(ends, goesOn);
    // One LF message, one long, 4000 kept, one torn and one new make 4004.
    EXPECT_EQ(store::MessageCount, 4004);
    EXPECT_EQ(FileSubjects(ends).back(), "new");
}

// m1 is written last because it is current, and a load makes the last message of the file current.
// Resetting the ring and the state stands for the start of a new run.
TEST_F(Rewrite, TheNextLoadMakesTheSameMessageCurrent) {
    LoadThree();
    MakeCurrent("m1");
    store::RewriteMailbox();
    store::ResetRing();
    store::ResetMailboxState();
    store::LoadMailbox(0);
    EXPECT_EQ(store::Current().Subject, "m1");
}

TEST_F(Rewrite, LeavesTheFileAndRingAgreeingAndUnchanged) {
    LoadThree();
    store::CurrentMessage->Flags.Add('A');
    store::MailboxChanged = true;
    store::RewriteMailbox();
    EXPECT_FALSE(store::MailboxChanged);
    // The ring is compared in list order. That matches the file order here because m3, the last of
    // the list, is current.
    EXPECT_EQ(store::ParseMailbox(ReadBox()), std::vector<store::Message>(store::Messages.begin(), store::Messages.end()));
}

// The starting set has two bits that must go and lacks the hidden bit, so neither keeping the old
// attributes nor merely adding to them would pass.
TEST_F(Rewrite, ExactlyReadOnlyAndHiddenWhateverTheFileHad) {
    LoadThree();
    testsupport::SetAttributes(Box(), frame::AttrSystem | frame::AttrArchive | frame::AttrReadOnly);
    store::RewriteMailbox();
    EXPECT_EQ(testsupport::Attributes(Box()), RestingAttributes);
}

// A value in the form Samba stores (version 5): hex text, its NUL and
// padding, version and level, valid flags, attribute word, creation time.
std::string SambaValue(const std::string& text, uint32_t attr, uint64_t created) {
    std::string v = text + '\0';
    // Pads to an even length so that the 16-bit version starts on its own boundary.
    if (v.size() % 2) v += '\0';
    // Appends the low bytes of a value, lowest first: 0x23 in 4 bytes becomes 23 00 00 00.
    auto put = [&v](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) v += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(5, 2);
    put(5, 2);
    while (v.size() % 4) v += '\0';
    // The 32-bit fields start on a multiple of four. For "0x23", text and NUL take 5 bytes,
    // padding makes 6, the two version words 10 and the second padding 12; the last three fields
    // bring the value to 28.
    put(0x1 | 0x10, 4);   // attributes and creation time valid
    put(attr, 4);
    put(created, 8);
    return v;
}

// Gives an empty string when the attribute is missing or does not fit the buffer, so a comparison
// with an expected value fails. The length is passed on because the value contains NUL bytes.
std::string StoredValue(const std::string& path) {
    char buffer[256];
    ssize_t n = ::lgetxattr(path.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// 0x23 is read-only, hidden and archive. The rewrite must drop archive from both the hex text and
// the attribute word, yet carry the creation time over unchanged.
TEST_F(Rewrite, KeepsWhatSambaStoredBesideTheAttributes) {
    LoadThree();
    const uint64_t created = 0x01D9'1234'5678'9ABCull;
    const std::string before = SambaValue("0x23", 0x23, created);
    ASSERT_EQ(::lsetxattr(Box().c_str(), "user.DOSATTRIB", before.data(), before.size(), 0), 0);
    store::CurrentMessage->Flags.Add('A');
    store::RewriteMailbox();
    EXPECT_EQ(StoredValue(Box()), SambaValue("0x3", RestingAttributes, created));
}

TEST_F(Rewrite, KeepsTheMailboxsPermissions) {
    LoadThree();
    ASSERT_EQ(::chmod(Box().c_str(), 0640), 0);
    store::RewriteMailbox();
    struct stat st {};
    ASSERT_EQ(::stat(Box().c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Rewrite, ALeftoverFileOfACrashedRewriteIsOverwritten) {
    LoadThree();
    // The leftover is longer than nothing and is not a valid mailbox, so any of it surviving would
    // show in the subjects or as a file still present.
    testsupport::WriteFile(store::RewriteTempPath(), "half a mailbox from a run that died");
    store::RewriteMailbox();
    EXPECT_FALSE(platform::Exists(store::RewriteTempPath()));
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"m1", "m2", "m3"}));
}

TEST_F(Rewrite, WritesAMessyFileBackInTheCanonicalForm) {
    std::string messy = "\r\n\r\nFRED JIM\n12:00 - Monday, 21 Dec 26\n\nauV3.2\nbody\n\f\n  JIM\r\n09:00\r\n\r\nRV4.2\r\nS";
    WriteBox(messy);
    store::LoadMailbox(0);
    store::RewriteMailbox();
    auto messages = store::ParseMailbox(messy);
    ASSERT_EQ(messages.size(), 2u);
    // The second message is the last loaded and so current, which keeps the file order. The blank
    // lines at the start and the cut-off end add no messages of their own.
    EXPECT_EQ(ReadBox(), store::FormatMessage(messages[0]) + store::FormatMessage(messages[1]));
}

// One step of the rewrite to fail and the errno it fails with. Name becomes the suffix of the
// test's name, so it must be unique and alphanumeric.
struct FaultCase {
    const char* Name;
    platform::FaultPoint Point;
    int Err;
};

class RewriteFault : public Rewrite, public ::testing::WithParamInterface<FaultCase> {};

// Whatever fails, the old mailbox stays whole and readable and the
// half-written file goes.
TEST_P(RewriteFault, LeavesTheOldMailboxWholeAndEndsWithCodeNine) {
    LoadThree();
    std::string before = ReadBox();
    // Makes the ring differ from the file, so a mailbox that was replaced after all would not
    // equal the bytes read before.
    store::DeleteCurrentMessage();
    // Set up only after loading and reading, so that the rewrite is what meets the failure.
    platform::ScopedFault fault(GetParam().Point, GetParam().Err);
    frame::FatalExit exit = FatalOf([] { store::RewriteMailbox(); });
    EXPECT_EQ(exit.Code, 9);
    EXPECT_EQ(exit.Text, "Unable to finish writing to mailbox.");
    EXPECT_EQ(ReadBox(), before);
    EXPECT_EQ(testsupport::Attributes(Box()), RestingAttributes);
    EXPECT_FALSE(platform::Exists(store::RewriteTempPath()));
}

INSTANTIATE_TEST_SUITE_P(Faults, RewriteFault,
                         ::testing::Values(FaultCase{"DiskFull", platform::FaultPoint::Write, ENOSPC},
                                           FaultCase{"FlushFails", platform::FaultPoint::Sync, EIO},
                                           FaultCase{"RenameFails", platform::FaultPoint::Rename, EACCES},
                                           FaultCase{"CreateFails", platform::FaultPoint::Create, EACCES}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
