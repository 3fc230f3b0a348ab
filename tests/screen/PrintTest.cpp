// Printing through the system's spooler: a stand-in lpr on PATH records
// each job it is given.

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ScreenFixture.h"
#include "frame/Program.h"
#include "platform/TermIo.h"
#include "screen/MailboxScreen.h"
#include "screen/MessageView.h"
#include "screen/Printing.h"

namespace screen::test {
namespace {

using testsupport::Row;

// Puts an environment variable back as it was when the value goes.
class EnvOverride {
public:
    // The old value is copied into a string before Set runs, because the pointer from getenv may
    // no longer hold the old text once the variable is changed. A variable that did not exist
    // leaves old_ empty, which is kept distinct from one that held an empty text.
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvOverride() { Set(old_); }
    // A copy would restore the variable a second time, perhaps after a later override had set it,
    // so copying is ruled out.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
private:
    // No value means the variable is removed, not set to an empty text. Constructor and destructor
    // both go through here, so a variable absent before the test is absent after it.
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the override; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class PrintTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        bin_ = Spool.Slash() + "bin";
        std::filesystem::create_directory(bin_);
    }

    // Installs a stand-in lpr that records its standard input, arguments and
    // PRINTER, chatters on both outputs, and ends with Status.
    void InstallLpr(int status = 0) {
        // The script sets its own PATH since the tests put only bin_ there, where ls, grep, cat
        // and cut would not be found. Existing job files are counted before the new one is
        // written, so the first job is job0 and the second job1. Field 6 of /proc/PID/stat is the
        // session id; it equals the script's own process id only when the script leads a session
        // of its own. "${PRINTER-unset}" gives "unset" for a missing variable but not for an empty
        // one.
        std::string script = "#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "dir='" + Spool.Path() + "'\n"
                             "n=$(ls \"$dir\" | grep -c '^job')\n"
                             "cat > \"$dir/job$n\"\n"
                             "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                             "leader=$([ \"$sid\" = $$ ] && echo own-session || echo shared-session)\n"
                             "printf '%s|%s|%s' \"$#\" \"${PRINTER-unset}\" $leader > \"$dir/info$n\"\n"
                             "echo 'lpr says hello'\n"
                             "echo 'lpr: complaint' >&2\n"
                             "exit " + std::to_string(status) + "\n";
        std::string lpr = bin_ + "/lpr";
        testsupport::WriteFile(lpr, script);
        // A freshly written file is not executable; without this the PATH search would not run it.
        std::filesystem::permissions(lpr, std::filesystem::perms::owner_all);
    }
    int Jobs() const {
        // Counts upward from job0 and stops at the first gap, relying on the script numbering its
        // jobs without holes.
        int n = 0;
        while (std::filesystem::exists(Spool.Slash() + "job" + std::to_string(n))) ++n;
        return n;
    }
    std::string Job(int n) const { return testsupport::ReadFile(Spool.Slash() + "job" + std::to_string(n)); }
    std::string Info(int n) const { return testsupport::ReadFile(Spool.Slash() + "info" + std::to_string(n)); }
    std::string PrintoutOfCurrent() const { return LinuxPrintout(); }
    // Runs the Print command as the mailbox screen does, after ShowMessage.
    void Print() {
        // The clear and the line feed put the cursor on row 2, which is why the tests look for the
        // notice there and for a failure's text on row 3.
        ShowMessage();
        term::ClrScr();
        term::WriteLn();
        PrintCommand();
    }

    testsupport::TempDir Spool;
    std::string bin_;
};

TEST_F(PrintTest, TheJobIsLinuxTextInTheLocalesCharacterSet) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    EnvOverride all("LC_ALL", "C.UTF-8");
    Add(Spec().From("JIM").Recipients("FRED").Subject(" ").Body({"caf\x82 \xC4\xC4 1\xAB"}));
    Print();
    ASSERT_EQ(Jobs(), 1);
    const std::string equals(79, '='), dashes(79, '-');
    // A subject of one space gives no Subject line, and FRED as sole recipient gives no To line.
    // The byte 82 comes out as e acute, C4 as a horizontal rule and AB as one half, here in UTF-8.
    EXPECT_EQ(Job(0), equals + "\n\nNetwork  Mail  from  FRED's  mailbox.\n\nFrom      : JIM\n\n"
                      "Tue 22 Dec 26  9:15\n\n" + dashes + "\n\n"
                      "caf\u00E9 \u2500\u2500 1\u00BD\n\n" + equals + "\n");
}

TEST_F(PrintTest, EachPrintIsOneJobOfThePrintoutBytesAndLprStaysOffTheScreen) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    EnvOverride printer("PRINTER", "laser");
    Add(Spec().Subject("Lunch").Body({"a", "b"}));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Print();
    Print();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(Jobs(), 2);
    // The message is still current after both prints, so one expected text serves for both jobs.
    EXPECT_EQ(Job(0), PrintoutOfCurrent());
    EXPECT_EQ(Job(1), PrintoutOfCurrent());
    EXPECT_EQ(Info(0), "0|laser|own-session")
        << "no arguments, the queue from PRINTER, and no way to the terminal";
    // Each Print clears the screen first, so the second notice lands on the same row as the first
    // and the row below stays empty.
    EXPECT_EQ(Row(2), "Printing . . .");
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Display.Bells, 0);
}

TEST_F(PrintTest, WithoutPrinterVariableLprChoosesItsOwnQueue) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    // Removes the variable even when the environment running the tests has one.
    EnvOverride printer("PRINTER", std::nullopt);
    Add({});
    Print();
    EXPECT_EQ(Info(0), "0|unset|own-session");
}

TEST_F(PrintTest, PrintingAMessageFromSomeoneElseSatisfiesItsPrintFlag) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    Add(Spec().Flags("P"));
    Print();
    // Dropping the flag alters the stored message, so the mailbox has to be marked changed as
    // well.
    EXPECT_FALSE(store::Current().Flags.Has('P'));
    EXPECT_TRUE(store::MailboxChanged);
    EXPECT_NE(KeysOf(BuildOfferedCommands()).find('D'), std::string::npos)
        << "with no flag left Delete becomes available";
}

// A message on which the user, FRED, appears as writer or as copier; either is enough to keep the
// flag.
struct KeepCase {
    const char* Name;
    MessageSpec Message;
};

class PrintKeepsFlagTest : public PrintTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(PrintKeepsFlagTest, OwnMessagesKeepTheirPrintFlag) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    Add(GetParam().Message);
    Print();
    // The job count shows that the flag stayed although the print itself went through.
    EXPECT_EQ(Jobs(), 1);
    EXPECT_TRUE(store::Current().Flags.Has('P'));
    EXPECT_FALSE(store::MailboxChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Own, PrintKeepsFlagTest,
    ::testing::Values(KeepCase{"Written", Spec().From("FRED").Recipients("JIM").Flags("P")},
                      KeepCase{"CopiedOn", Spec().From("JIM").CopiedBy("FRED").Flags("P")}),
    [](const auto& info) { return std::string(info.param.Name); });

// Status counts only when Installed is true; without a script there is nothing to return it.
struct FailCase {
    const char* Name;
    bool Installed;
    int Status;
    const char* Text;
};

class PrintFailureTest : public PrintTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PrintFailureTest, NotPrintedIsToldWithABellAndThePrintFlagStays) {
    const FailCase& c = GetParam();
    // Without the script bin_ is an empty directory, so the search for lpr ends in "No such file
    // or directory".
    if (c.Installed) InstallLpr(c.Status);
    EnvOverride path("PATH", bin_);
    Add(Spec().Flags("P"));
    // The key is queued beforehand because the failure notice waits for one.
    Keys.Type("x");
    Print();
    EXPECT_TRUE(store::Current().Flags.Has('P'));
    EXPECT_FALSE(store::MailboxChanged);
    EXPECT_EQ(Display.Bells, 1);
    EXPECT_EQ(Keys.Remaining(), 0u) << "the text stays until a key is struck";
    EXPECT_EQ(Row(2), "Printing . . .");
    EXPECT_EQ(Row(3), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrintFailureTest,
    ::testing::Values(
        FailCase{"LprMissing", false, 0,
                 "The message was not printed (lpr: No such file or directory)."},
        FailCase{"LprFails", true, 1, "The message was not printed (lpr ended with status 1)."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PrintTest, PrintIsNotOfferedRightAfterPrintingButAgainAfterMoving) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    AddPlain(3);
    Keys.Type("p");
    Keys.Type("p");   // not offered in the pass after printing: ignored
    Keys.Type("n");
    Keys.Type("x");
    MailboxScreen();
    // A second job would mean that the repeated "p" had been taken as a command.
    EXPECT_EQ(Jobs(), 1);
    EXPECT_NE(Offered().find('P'), std::string::npos) << "offered again on the next message";
}

TEST_F(PrintTest, FailedPrintDoesNotEndTheSession) {
    EnvOverride path("PATH", bin_);
    AddPlain(2);
    Keys.Type("p");
    Keys.Type("x");   // strikes the key after the notice
    Keys.Type("q");
    MailboxScreen();
    // The notice used up the "x", so the "q" was read as a command and the session went on after
    // the failure.
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_FALSE(frame::HungUp);
}

} // namespace
} // namespace screen::test
