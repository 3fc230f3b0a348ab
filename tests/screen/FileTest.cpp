// Filing a message: appending its printout to a text file the user names.

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "ScreenFixture.h"
#include "delivery/Compose.h"
#include "frame/Shared.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/TermIo.h"
#include "screen/MessageView.h"
#include "screen/Printing.h"

namespace screen::test {
namespace {

using testsupport::Row;

// Runs the command that files a message against real files in a temporary directory, and checks
// the file's contents, the screen rows, the bells and the name kept for the next try. Keys are
// queued before FileCommand is called, since it reads them as it runs. It returns after a
// successful write or an emptied field; after a failure it asks again. A test that queues no
// answer to that second question therefore ends in platform::Hangup, which stops the command with
// its message still on the screen.
constexpr char ClearLine = 25;   // Ctrl-Y empties the field

class FileTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Add(Spec().Subject("Lunch").Body({"At one?"}));
        ShowMessage();
        term::ClrScr();
        // Moves the cursor down to row 2, which is why the expected text starts there and the file
        // name field is on row 8.
        term::WriteLn();
    }
    // Types a whole name into the emptied field and presses ENTER.
    void Name(const std::string& name) {
        // The field opens with the current directory already in it, so without this key the typed
        // name would be added to that text.
        Keys.Key(ClearLine);
        Keys.Type(name + "\r");
    }
    // An empty field is the way out. It is queued alone to take no action, or after a bad name to
    // answer the second question.
    void EndCommand() {
        Keys.Key(ClearLine);
        Keys.Type("\r");
    }
    // What lands in the file: the printout as Linux text.
    std::string Printout() const { return LinuxPrintout(); }
    std::string Target(const std::string& name) const { return Files.Slash() + name; }

    // Holds just what a test puts in it, so an empty directory proves that nothing was written or
    // left behind.
    testsupport::TempDir Files;
};

TEST_F(FileTest, ExplainsAndAsksOnRowEight) {
    EndCommand();
    FileCommand();
    EXPECT_EQ(Row(2), "You can file this message in any text file.  If you specify a new file");
    EXPECT_EQ(Row(3), "name, the file will be created.  If you give the name of an existing file,");
    EXPECT_EQ(Row(4), "the message will be added to the end of it.");
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(Row(6), "(To take no action, clear the line and press ENTER.)");
    EXPECT_EQ(Row(7), "");
    // The first 11 characters are the label alone; the directory offered after it varies from run
    // to run.
    EXPECT_EQ(Row(8).substr(0, 11), "File name :");
}

TEST_F(FileTest, NewFileIsCreatedThenAppendedTo) {
    Name(Target("lunch.txt"));
    // No EndCommand is queued, so this call returns only if success ends the command. Another
    // question would run out of keys and throw.
    FileCommand();
    EXPECT_EQ(testsupport::ReadFile(Target("lunch.txt")), Printout());
    EXPECT_EQ(delivery::FileNameText, "") << "a successful write ends the command";
    Name(Target("lunch.txt"));
    FileCommand();
    EXPECT_EQ(testsupport::ReadFile(Target("lunch.txt")), Printout() + Printout());
    EXPECT_EQ(Display.Bells, 0);
}

TEST_F(FileTest, ExistingFileIsNeverTruncated) {
    testsupport::WriteFile(Target("notes"), "old notes\r\n");
    Name(Target("notes"));
    FileCommand();
    EXPECT_EQ(testsupport::ReadFile(Target("notes")), "old notes\r\n" + Printout());
}

TEST_F(FileTest, TypedNameKeepsItsCase) {
    Name(Target("Mixed.Txt"));
    FileCommand();
    EXPECT_TRUE(platform::Exists(Target("Mixed.Txt")));
    // The name is checked in capitals too, because a changed case would file the message under a
    // different name.
    EXPECT_FALSE(platform::Exists(Target("MIXED.TXT")));
}

TEST_F(FileTest, FieldStartsFromTheCurrentDirectory) {
    Keys.Type("\r");   // the directory alone; then the keys run out in the field
    // The exception is the expected result here: it shows that the field was opened a second time
    // after the bare directory was refused.
    EXPECT_THROW(FileCommand(), platform::Hangup);
    EXPECT_EQ(Row(8), "File name : " + frame::DirectoryWithSlash());
    EXPECT_EQ(Row(10), "No file name given.");
    EXPECT_EQ(Display.Bells, 1);
    EXPECT_EQ(delivery::FileNameText, frame::DirectoryWithSlash()) << "the same text is offered again";
}

TEST_F(FileTest, ClearingTheFieldWritesNothing) {
    EndCommand();
    FileCommand();
    EXPECT_TRUE(std::filesystem::is_empty(Files.Path()));
    EXPECT_EQ(Row(10), "");
}

// A write that fails (a full disk, a quota, the size limit) takes back
// what it wrote, says why, and lets the user name another file or none;
// the run goes on.
TEST_F(FileTest, FailedWriteLeavesTheFileAsItWasAndAsksAgain) {
    testsupport::WriteFile(Target("notes"), "old notes\r\n");
    platform::InjectFault(platform::FaultPoint::Write, ENOSPC);
    Name(Target("notes"));
    EXPECT_THROW(FileCommand(), platform::Hangup);
    EXPECT_EQ(Row(10), "Not filed: No space left on device.  The file is as it was.");
    EXPECT_EQ(Display.Bells, 1);
    EXPECT_EQ(testsupport::ReadFile(Target("notes")), "old notes\r\n");
    EXPECT_EQ(delivery::FileNameText, Target("notes"));
    // The fault must be gone before the second attempt, which has to write the same file
    // successfully.
    platform::ClearFaults();

    Name(Target("notes"));   // room again
    FileCommand();
    EXPECT_EQ(testsupport::ReadFile(Target("notes")), "old notes\r\n" + Printout());
}

// Here the command made the file itself, so taking back the write means removing it, not just
// cutting it to length zero. EndCommand answers the question that follows the failure, so
// FileCommand returns normally.
TEST_F(FileTest, NewFileThatCouldNotBeFilledIsNotLeft) {
    platform::InjectFault(platform::FaultPoint::Write, EDQUOT);
    Name(Target("new.txt"));
    EndCommand();
    FileCommand();
    EXPECT_FALSE(platform::Exists(Target("new.txt")));
    EXPECT_TRUE(std::filesystem::is_empty(Files.Path()));
}

// A write that stops part-way, as on a full disk: the file size limit lets
// 60 bytes of the printout through, then refuses the rest.
TEST_F(FileTest, PartOfAPrintoutIsCutBack) {
    testsupport::WriteFile(Target("notes"), "old notes\r\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // The old text is 11 bytes, so the file may grow to 71 and the printout is refused after its
    // first 60. Only the soft limit is lowered, which lets the saved value be put back afterwards.
    tight.rlim_cur = 11 + 60;
    // Growing past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // lets the write fail with EFBIG, the "File too large" expected below. It is set before the
    // limit is lowered.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    Name(Target("notes"));
    EXPECT_THROW(FileCommand(), platform::Hangup);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Row(10), "Not filed: File too large.  The file is as it was.");
    EXPECT_EQ(testsupport::ReadFile(Target("notes")), "old notes\r\n");
}

struct OpenFailure {
    const char* Name;
    std::string Target;           // relative to the test directory
    platform::FaultPoint Fault;   // injected on creating the file
    int Err;
    const char* Text;
};

class FileFailureTest : public FileTest, public ::testing::WithParamInterface<OpenFailure> {
protected:
    void SetUp() override {
        FileTest::SetUp();
        std::filesystem::create_directory(Target("adir"));
        testsupport::WriteFile(Target("plain"), "not a directory");
        // Comes last, after the directory and the plain file are in place, so that the fault is
        // left for the command to meet.
        if (GetParam().Fault != platform::FaultPoint::None) platform::InjectFault(GetParam().Fault, GetParam().Err);
    }
};

// The queue holds the failing name and then an emptied field. Both are used up only if the command
// asks again after the failure.
TEST_P(FileFailureTest, IsToldWithABellAndTheNameOfferedAgain) {
    const OpenFailure& c = GetParam();
    Name(Target(c.Target));
    EndCommand();
    FileCommand();
    EXPECT_EQ(Display.Bells, 1);
    // Asks for the kind, not mere existence: in the "adir" case the target does exist, as a
    // directory.
    EXPECT_NE(platform::KindOf(Target(c.Target)), platform::FileKind::Regular);
    EXPECT_EQ(Keys.Remaining(), 0u) << "a second attempt followed";
}

// The same failures with no second answer queued, so the command stops at the repeated question
// while row 10 can still be read.
TEST_P(FileFailureTest, MessageStandsOnRowTen) {
    const OpenFailure& c = GetParam();
    Name(Target(c.Target));
    EXPECT_THROW(FileCommand(), platform::Hangup);
    EXPECT_EQ(Row(10), c.Text);
    EXPECT_EQ(delivery::FileNameText, Target(c.Target));
}

// A directory as the target gets the same message as no name at all. A missing directory and a
// plain file in a directory's place share one text. ENOSPC on creating the file is reported as
// code 39, unlike the same error during a write, which gives the system's own wording.
INSTANTIATE_TEST_SUITE_P(
    Failures, FileFailureTest,
    ::testing::Values(
        OpenFailure{"Directory", "adir", platform::FaultPoint::None, 0, "No file name given."},
        OpenFailure{"MissingDirectory", "nodir/x.txt", platform::FaultPoint::None, 0, "Incorrect pathname."},
        OpenFailure{"FileInPlaceOfDirectory", "plain/x", platform::FaultPoint::None, 0,
                    "Incorrect pathname."},
        OpenFailure{"AccessDenied", "x.txt", platform::FaultPoint::Create, EACCES, "Access denied."},
        OpenFailure{"OtherCode", "x.txt", platform::FaultPoint::Create, ENOSPC, "39 : Unable to open file."}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace screen::test
