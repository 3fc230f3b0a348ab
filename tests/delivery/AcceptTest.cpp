// Receiving a transferred file: which copies are ever offered, the target
// dialog, and a copy that fails without costing the reader a file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <filesystem>

#include "DeliveryFixture.h"
#include "TestSupport.h"
#include "console/FieldEditor.h"
#include "delivery/FirstView.h"
#include "platform/BlockIo.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/TermIo.h"
#include "platform/UniqueFd.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

using testsupport::ReadFile;
using testsupport::SetAttributes;
using testsupport::WriteFile;

constexpr const char* CopyName = "0A1B2C3D.TMF";

// Work stands for the reader's current directory and MailPath names files in the mail directory. A
// test offers a copy, queues the reader's keys, runs FirstViewEffects and then looks at both
// directories and at the message's T flag.
class AcceptTest : public DeliveryTest {
protected:
    // A message from JOE whose transfer copy lies in the mail directory.
    store::Message& Offer(const std::string& field = std::string(CopyName) + " MyFile.txt",
                          const std::string& subject = "") {
        // The copy is written afresh on each call, so a test can offer it again after an earlier
        // receive has deleted it.
        WriteFile(MailPath(CopyName), "the file's bytes");
        SetAttributes(MailPath(CopyName), 0x06);
        store::Message& m = Received("JOE", "TU", subject);
        m.TransferField = field;
        return m;
    }
    // The target the dialog proposes: the current directory with the offered name. Work.Slash()
    // already ends in the slash.
    std::string Target() const { return Work.Slash() + "MyFile.txt"; }
    // The transcript keeps all that was written, including text since cleared from the screen.
    // What is still visible must be checked with Row instead.
    bool Shows(const std::string& text) const { return Display.Transcript.find(text) != std::string::npos; }
    // Files in the working directory.
    std::vector<std::string> WorkNames() const {
        // Names beginning with a dot are listed too, so a temporary file left behind makes a
        // comparison fail. They are sorted because the directory gives them in no fixed order.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Work.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AcceptTest, EnterAcceptsTheOfferedNameInTheCurrentDirectory) {
    store::Message& m = Offer();
    Keys.Type("\r");
    // Cleared after Offer has set up the message, so that a true value below can come only from
    // the receive.
    store::MailboxChanged = false;

    FirstViewEffects(Sender);

    EXPECT_EQ(ReadFile(Target()), "the file's bytes");
    EXPECT_FALSE(platform::Exists(MailPath(CopyName)));
    EXPECT_FALSE(m.Flags.Has('T'));
    EXPECT_TRUE(store::MailboxChanged);
    EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});
    EXPECT_TRUE(Shows("JOE has sent the file MyFile.txt to you.\n"));
    EXPECT_TRUE(Shows("You may change the name if you wish, including the path specification.\n"));
    EXPECT_TRUE(Shows(Target() + " - press ENTER to accept."));
    EXPECT_TRUE(Shows("Transferring now ."));
}

TEST_F(AcceptTest, TheSubjectIsCentredBetweenDoubleRules) {
    Offer(std::string(CopyName) + " MyFile.txt", "Plans");
    Keys.Type("\r");
    FirstViewEffects(Sender);
    // The rule is 80 raw 0xCD bytes, the full width of a row, as the transcript holds them before
    // any conversion.
    const std::string rule(80, '\xCD');
    // With integer division 40 + 5 / 2 - 5 is 37 spaces, so the five letters stand in columns 38
    // to 42 of the 80.
    EXPECT_TRUE(Shows(rule + "\n" + std::string(40 + 5 / 2 - 5, ' ') + "Plans\n" + rule));
}

TEST_F(AcceptTest, AnExistingTargetIsOverwrittenOnlyAfterASecondEnter) {
    WriteFile(Target(), "mine");
    Offer();
    Keys.Type("\r");   // then the user goes: nothing may have changed yet
    // When the queued keys run out, the next read throws Hangup. Here the one Enter accepts the
    // name and the overwrite question finds no key.
    EXPECT_THROW(FirstViewEffects(Sender), platform::Hangup);
    EXPECT_TRUE(Shows(Target() + " already exists.  Press ENTER to overwrite it."));
    EXPECT_EQ(ReadFile(Target()), "mine");
    EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});

    // The first run has already written the "already exists" line, so without this the check below
    // would pass on old text. The message can be offered again because a hangup leaves its T flag
    // set.
    Display.Transcript.clear();
    Keys.Type("\r\r");
    FirstViewEffects(Sender);
    EXPECT_TRUE(Shows(Target() + " already exists.  Press ENTER to overwrite it."));
    EXPECT_EQ(ReadFile(Target()), "the file's bytes");
    EXPECT_FALSE(platform::Exists(MailPath(CopyName)));
}

TEST_F(AcceptTest, AStatusLineThatWrapsLeavesOneFieldAndNoStaleLines) {
    const std::string dir = Work.Slash() + std::string(30, 'd');
    std::filesystem::create_directory(dir);
    const std::string target = dir + "/MyFile.txt";   // the status line about it wraps
    WriteFile(target, "mine");
    Offer();
    // The field opens with the offered name in it, which has to be emptied before another path is
    // typed.
    Keys.Key(console::EditKey::ClearLine);
    Keys.Type(target + "\r");        // exists: asked again
    Keys.Key(console::EditKey::ClearLine);
    Keys.Type("/no/such/dir/x\r");   // incorrect path: asked again
    // Both names are refused, so a third question is open when the keys run out, and the screen is
    // examined in that state.
    EXPECT_THROW(FirstViewEffects(Sender), platform::Hangup);

    int fields = 0, exists = 0;
    for (int row = 1; row <= 25; ++row) {
        // Each comparison adds 0 or 1, so these count screen rows. The transcript would not do,
        // since it also holds the lines that were erased.
        fields += testsupport::Row(row).find("File name :") != std::string::npos;
        exists += testsupport::Row(row).find("already exists") != std::string::npos;
    }
    EXPECT_EQ(fields, 1) << testsupport::ScreenText();
    // The last refusal was about the path, so no row of the wrapped message before it may remain.
    EXPECT_EQ(exists, 0) << testsupport::ScreenText();
    EXPECT_EQ(ReadFile(target), "mine");
}

TEST_F(AcceptTest, AnotherNameIsTestedAfresh) {
    WriteFile(Target(), "mine");
    WriteFile(Work.Slash() + "other", "also mine");
    Offer();
    // This Enter only brings up the overwrite question for MyFile.txt. The Enter after "other"
    // must not count as its answer, nor as consent for the new name: consent holds for one name
    // only.
    Keys.Type("\r");
    Keys.Key(25);
    Keys.Type("other\r");   // exists too: asks again
    Keys.Key(25);
    Keys.Type("new.txt\r");
    FirstViewEffects(Sender);
    EXPECT_EQ(ReadFile(Target()), "mine");
    EXPECT_EQ(ReadFile(Work.Slash() + "other"), "also mine");
    EXPECT_EQ(ReadFile(Work.Slash() + "new.txt"), "the file's bytes");
}

TEST_F(AcceptTest, EachUnusableNameIsNamedAndAskedAgain) {
    std::filesystem::create_directory(Work.Slash() + "dir");
    Offer();
    Keys.Key(25);
    Keys.Type("\r");          // no name
    // No key to empty the field is needed here, because the refused name was empty. The next name
    // follows a refused "none/x" and does need it.
    Keys.Type("none/x\r");   // no such directory
    Keys.Key(25);
    Keys.Type("dir\r");       // a directory is not a file to replace
    Keys.Key(25);
    Keys.Type("Got.txt\r");
    FirstViewEffects(Sender);
    EXPECT_TRUE(Shows(" - no name given."));
    EXPECT_TRUE(Shows("none/x - incorrect path."));
    EXPECT_TRUE(Shows("dir - not a regular file. (Is a directory)"));
    // A typed name without a directory is taken relative to the current directory.
    EXPECT_EQ(ReadFile(Work.Slash() + "Got.txt"), "the file's bytes");   // typed names keep their case
    EXPECT_TRUE(std::filesystem::is_directory(Work.Slash() + "dir"));
}

TEST_F(AcceptTest, AFailedCopyLeavesTheTargetAndTheTransferCopy) {
    WriteFile(Target(), "mine");
    store::Message& m = Offer();
    // The first Enter accepts the name, the second agrees to overwrite, and the "x" answers
    // "Strike a key" after the failure. Without the "x" the run would end in a Hangup.
    Keys.Type("\r\rx");
    platform::ScopedFault fault(platform::FaultPoint::BlockRead, EIO);
    FirstViewEffects(Sender);
    EXPECT_EQ(ReadFile(Target()), "mine");
    EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});
    EXPECT_EQ(ReadFile(MailPath(CopyName)), "the file's bytes");
    EXPECT_TRUE(Shows("Transfer failed."));
    EXPECT_TRUE(Shows("Strike a key"));
    // A failed copy uses up the offer, although the transfer copy stays in the mail directory. A
    // hangup, by contrast, keeps the flag.
    EXPECT_FALSE(m.Flags.Has('T'));
}

// The complete file cannot be flushed or put in the target's place: the
// target stays as it was and nothing of the new file is left.
TEST_F(AcceptTest, AFileThatCannotBeNamedLeavesTheTargetAndNoName) {
    // Both steps come after all the bytes are written, so these are the last points at which the
    // old target could be lost. The first pass's message has lost its T flag, so only the new one
    // is offered in the second pass.
    for (platform::FaultPoint point : {platform::FaultPoint::Sync, platform::FaultPoint::Rename}) {
        WriteFile(Target(), "mine");
        Offer();
        Keys.Type("\r\rx");
        platform::ScopedFault fault(point, EIO);
        FirstViewEffects(Sender);
        EXPECT_TRUE(Shows("Transfer failed."));
        EXPECT_EQ(ReadFile(Target()), "mine");
        EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});
        EXPECT_EQ(ReadFile(MailPath(CopyName)), "the file's bytes");
    }
}

TEST_F(AcceptTest, AnOverwrittenTargetKeepsItsPermissions) {
    WriteFile(Target(), "mine");
    // Read and write for the owner alone is narrower than what a new file gets under the usual
    // umask. The new file takes the old one's place, so the permissions last only if they are
    // carried over.
    std::filesystem::permissions(Target(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Offer();
    Keys.Type("\r\r");
    FirstViewEffects(Sender);
    EXPECT_EQ(std::filesystem::status(Target()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Where the file system makes no unnamed files, the file is written under
// a name of this program's own form, which is gone once the file has its
// name, whether the target was new or replaced.
TEST_F(AcceptTest, WithoutUnnamedFilesANameOfItsOwnIsUsedAndGoes) {
    // One fault has to hold for both receives below: the first makes a new file, the second
    // replaces an existing one.
    platform::ScopedFault noTmpFile(platform::FaultPoint::TmpFile, EOPNOTSUPP, 0, 2);
    Offer();
    Keys.Type("\r");
    FirstViewEffects(Sender);
    EXPECT_EQ(ReadFile(Target()), "the file's bytes");
    EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});

    WriteFile(Target(), "mine");
    Offer();
    Keys.Type("\r\r");
    FirstViewEffects(Sender);
    EXPECT_EQ(ReadFile(Target()), "the file's bytes");
    EXPECT_EQ(WorkNames(), std::vector<std::string>{"MyFile.txt"});
}

TEST_F(AcceptTest, AFailedCopyWithoutUnnamedFilesLeavesNoName) {
    platform::ScopedFault noTmpFile(platform::FaultPoint::TmpFile, EOPNOTSUPP);
    Offer();
    // No target exists, so one Enter starts the copy and the "x" answers "Strike a key".
    Keys.Type("\rx");
    // The write fails when the file already has its temporary name in the directory, so the
    // receive has to remove that name itself.
    platform::InjectFault(platform::FaultPoint::BlockWrite, ENOSPC);
    FirstViewEffects(Sender);
    EXPECT_TRUE(Shows("Transfer failed."));
    EXPECT_TRUE(WorkNames().empty());
}

// A receive killed while it wrote under such a name left it behind: the next
// receive into that directory removes it, once nobody holds it and it has
// not changed for a minute. Nothing of any other form is touched.
TEST_F(AcceptTest, LeftoversOfKilledReceivesAloneAreSwept) {
    // Two minutes is past the one-minute limit, so age alone protects none of the files given this
    // time.
    const auto aged = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    // Each name lacks just one condition for removal: 0000BEEF is too fresh, 1111BEEF is locked,
    // 2222beef has small letters, 3333BEEF has no prefix and 4444BEEF has something after ".TMP".
    const std::vector<std::string> kept = {".dirmail-0000BEEF.TMP", ".dirmail-1111BEEF.TMP", ".dirmail-2222beef.TMP",
                                           "3333BEEF.TMP", ".dirmail-4444BEEF.TMP.x"};
    for (const std::string& name : kept) WriteFile(Work.Slash() + name, "other");
    for (const char* name : {".dirmail-1111BEEF.TMP", ".dirmail-2222beef.TMP", "3333BEEF.TMP", ".dirmail-4444BEEF.TMP.x"})
        std::filesystem::last_write_time(Work.Slash() + name, aged);   // .dirmail-0000BEEF.TMP: fresh
    WriteFile(Work.Slash() + ".dirmail-5555BEEF.TMP", "killed");
    std::filesystem::last_write_time(Work.Slash() + ".dirmail-5555BEEF.TMP", aged);
    // The lock lasts until this descriptor closes at the end of the test. An flock belongs to the
    // open file and not to the process, so it also conflicts with a lock tried through another
    // descriptor in this same process.
    platform::UniqueFd writer(::open((Work.Slash() + ".dirmail-1111BEEF.TMP").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);   // a live receive still writing it

    Offer();
    Keys.Type("\r");
    FirstViewEffects(Sender);

    // Only 5555BEEF, which is aged, unlocked and of the right form, is missing from the list.
    std::vector<std::string> expected = kept;
    expected.push_back("MyFile.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(WorkNames(), expected);
}

TEST_F(AcceptTest, AHangupGivesTheMessageItsTransferBack) {
    store::Message& m = Offer();
    EXPECT_THROW(FirstViewEffects(Sender), platform::Hangup);
    // With the flag still set and the copy still there, the next viewing can offer the file again.
    EXPECT_TRUE(m.Flags.Has('T'));
    EXPECT_TRUE(platform::Exists(MailPath(CopyName)));
    EXPECT_TRUE(WorkNames().empty());
}

TEST_F(AcceptTest, TheOfferedNameCannotPointElsewhere) {
    // Only the part after the last slash is used, both in the text shown and in the target, so the
    // file lands in the current directory.
    Offer(std::string(CopyName) + " ../../x/passwd");
    Keys.Type("\r");
    FirstViewEffects(Sender);
    EXPECT_TRUE(Shows("JOE has sent the file passwd to you."));
    EXPECT_EQ(ReadFile(Work.Slash() + "passwd"), "the file's bytes");
}

TEST_F(AcceptTest, AtTheRootTheTargetHasOneSlash) {
    Offer();
    platform::ChangeDirectory("/");
    // No key is queued, so the run ends at the question and nothing is written into the root
    // directory.
    EXPECT_THROW(FirstViewEffects(Sender), platform::Hangup);
    EXPECT_TRUE(Shows("\n/MyFile.txt - press ENTER to accept."));
}

TEST_F(AcceptTest, AnOldCopyWithTheSystemAttributeIsOffered) {
    // The older form of name has eight digits and no ".TMF"; it is accepted, and deleted after the
    // copy, like the newer one.
    WriteFile(MailPath("AB12CD34"), "old");
    SetAttributes(MailPath("AB12CD34"), 0x06);
    Received("JOE", "T").TransferField = "AB12CD34 old.txt";
    Keys.Type("\r");
    FirstViewEffects(Sender);
    EXPECT_EQ(ReadFile(Work.Slash() + "old.txt"), "old");
    EXPECT_FALSE(platform::Exists(MailPath("AB12CD34")));
}

// Anyone can append a message to a mailbox: its transfer line must never
// make the reader copy out and delete a file that is not a transfer copy.
struct RefusedCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    std::string Field;
};

class RefusedTest : public AcceptTest, public ::testing::WithParamInterface<RefusedCase> {};

// Every file that a field below names is really there, apart from the odd forms such as "C:", so a
// refusal cannot be put down to a missing file.
TEST_P(RefusedTest, NothingIsOfferedReadOrDeleted) {
    MakeMailbox("ANN", "ann's mail");
    WriteFile(MailPath("ANN.LOK"), "lock");
    WriteFile(MailPath("$STAFF"), "ANN\r\n");
    std::filesystem::create_directory(MailPath("sub"));
    WriteFile(MailPath("sub/0A1B2C3D.TMF"), "x");
    SetAttributes(MailPath("sub/0A1B2C3D.TMF"), 0x06);   // a copy in every respect but its place
    // The link's name has the proper form of a transfer copy, so only its being a link can get it
    // refused. Following it would hand out and delete ANN's mailbox.
    std::filesystem::create_symlink(MailPath("ANN"), MailPath("FEDCBA98.TMF"));
    // Offer also lays down a valid copy, which the cases with a good copy name but no usable
    // offered name refer to.
    store::Message& m = Offer(GetParam().Field);

    // No keys are queued, so any question to the reader would throw Hangup and fail the test.
    FirstViewEffects(Sender);

    // A refused transfer loses its flag just as a completed one does, so it is not tried at each
    // viewing.
    EXPECT_FALSE(m.Flags.Has('T'));
    EXPECT_EQ(Display.Transcript, "");
    EXPECT_EQ(Keys.Remaining(), 0u);
    EXPECT_TRUE(WorkNames().empty());
    EXPECT_EQ(MailboxText("ANN"), "ann's mail");
    EXPECT_EQ(testsupport::Attributes(MailPath("ANN")), 0x03);
    EXPECT_TRUE(platform::Exists(MailPath("ANN.LOK")));
    EXPECT_TRUE(platform::Exists(MailPath("$STAFF")));
    EXPECT_TRUE(platform::Exists(MailPath("sub/0A1B2C3D.TMF")));
    EXPECT_TRUE(platform::Exists(MailPath(CopyName)));
}

// The first four fields have no usable offered name: "dir/", for instance, leaves nothing after
// its last slash. The others offer "x", which is fine, but name something that is not a transfer
// copy lying directly in the mail directory.
INSTANTIATE_TEST_SUITE_P(Fields, RefusedTest,
                         ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"NoOfferedName", CopyName},
                                           RefusedCase{"BlankOfferedName", std::string(CopyName) + " "},
                                           RefusedCase{"OfferedDirectoryOnly", std::string(CopyName) + " dir/"},
                                           RefusedCase{"Mailbox", "ANN x"},
                                           RefusedCase{"LockFile", "ANN.LOK x"},
                                           RefusedCase{"List", "$STAFF x"},
                                           RefusedCase{"Parent", ".. x"}, RefusedCase{"Dot", ". x"},
                                           RefusedCase{"Slash", "sub/0A1B2C3D.TMF x"},
                                           RefusedCase{"Backslash", "sub\\0A1B2C3D.TMF x"},
                                           RefusedCase{"Colon", "C:0A1B2C3D.TMF x"},
                                           RefusedCase{"SymbolicLink", "FEDCBA98.TMF x"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace delivery::test
