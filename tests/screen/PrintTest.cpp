// Printing through the system's spooler: a stand-in lpr on PATH records
// each job it is given, and a stand-in lpstat beside it answers whether the
// host has a print destination.

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ScreenFixture.h"
#include "frame/Program.h"
#include "platform/Printer.h"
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
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer hold it after setenv. If the variable was not set, old_ stays empty and the
        // destructor unsets the variable again.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvOverride() { Set(old_); }
    // A copy would restore the variable a second time, at the end of its own life, so copying is
    // ruled out.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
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
    // PRINTER, chatters on both outputs (Complaint is printf's format for
    // standard error), and ends with Status.
    void InstallLpr(int status = 0, const std::string& complaint = "lpr: complaint\\n") {
        std::string script = "#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "dir='" + Spool.Path() + "'\n"
                             "n=$(ls \"$dir\" | grep -c '^job')\n"
                             "cat > \"$dir/job$n\"\n"
                             "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                             "leader=$([ \"$sid\" = $$ ] && echo own-session || echo shared-session)\n"
                             "printf '%s|%s|%s' \"$#\" \"${PRINTER-unset}\" $leader > \"$dir/info$n\"\n"
                             "echo 'lpr says hello'\n"
                             "printf '" + complaint + "' >&2\n"
                             "exit " + std::to_string(status) + "\n";
        InstallScript("lpr", script);
    }
    // The spooler's status command beside it: records its arguments and
    // LC_ALL, and writes Answer.
    void InstallLpstat(const std::string& answer) {
        // ${LC_ALL-unset} writes "unset" only if the variable does not exist, so an empty value
        // can be told from a missing one.
        InstallScript("lpstat", "#!/bin/sh\n"
                                "printf '%s|%s' \"$*\" \"${LC_ALL-unset}\" > '" + Spool.Slash() + "lpstat-info'\n"
                                "printf '" + answer + "\\n'\n");
    }
    void InstallScript(const std::string& name, const std::string& script) {
        const std::string path = bin_ + "/" + name;
        testsupport::WriteFile(path, script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    int Jobs() const {
        // Counting relies on the script numbering its jobs from 0 without gaps, and ends at the
        // first number that has no file.
        int n = 0;
        while (std::filesystem::exists(Spool.Slash() + "job" + std::to_string(n))) ++n;
        return n;
    }
    std::string Job(int n) const { return testsupport::ReadFile(Spool.Slash() + "job" + std::to_string(n)); }
    std::string Info(int n) const { return testsupport::ReadFile(Spool.Slash() + "info" + std::to_string(n)); }
    std::string PrintoutOfCurrent() const { return LinuxPrintout(); }
    // Runs the Print command as the mailbox screen does, after ShowMessage.
    void Print() {
        ShowMessage();
        // Clearing the screen and moving down one line puts the cursor on row 2, which is where
        // the tests look for "Printing . . .".
        term::ClrScr();
        term::WriteLn();
        PrintCommand();
    }
    // Runs the File command on the current message, filing to Name.
    void File(const std::string& name) {
        ShowMessage();
        term::ClrScr();
        term::WriteLn();
        // All keys are queued before FileCommand runs, since nothing can be typed while it waits.
        Keys.Key(25);   // Ctrl-Y empties the field
        Keys.Type(name + "\r");
        FileCommand();
    }

    testsupport::TempDir Spool;
    std::string bin_;
};

TEST_F(PrintTest, TheJobIsLinuxTextInTheLocalesCharacterSet) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    EnvOverride all("LC_ALL", "C.UTF-8");
    // The body is in the PC character set: 0x82 is an accented e, 0xC4 a horizontal line and 0xAB
    // one half. The job must hold the same characters in UTF-8, as LC_ALL asks. The subject is a
    // single space, so the printout has no subject line.
    Add(Spec().From("JIM").Recipients("FRED").Subject(" ").Body({"caf\x82 \xC4\xC4 1\xAB"}));
    Print();
    ASSERT_EQ(Jobs(), 1);
    const std::string equals(79, '='), dashes(79, '-');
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
    EXPECT_EQ(Job(0), PrintoutOfCurrent());
    EXPECT_EQ(Job(1), PrintoutOfCurrent());
    // The three fields are the number of arguments, the value of PRINTER and the session. A
    // process that leads a new session starts without a controlling terminal.
    EXPECT_EQ(Info(0), "0|laser|own-session")
        << "no arguments, the queue from PRINTER, and no way to the terminal";
    EXPECT_EQ(Row(2), "Printing . . .");
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Display.Bells, 0);
}

TEST_F(PrintTest, WithoutPrinterVariableLprChoosesItsOwnQueue) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    // nullopt removes the variable altogether, so the job arrives without a queue name and the
    // script notes "unset".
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
    EXPECT_FALSE(store::Current().Flags.Has('P'));
    EXPECT_TRUE(store::MailboxChanged);
    EXPECT_NE(KeysOf(BuildOfferedCommands()).find('D'), std::string::npos)
        << "with no flag left Delete becomes available";
}

struct KeepCase {
    const char* Name;
    MessageSpec Message;
};

class PrintKeepsFlagTest : public PrintTest, public ::testing::WithParamInterface<KeepCase> {};

// Both cases make FRED the sender, once as writer and once as copier. The job goes out in full,
// but P stays and the mailbox is not marked as changed.
TEST_P(PrintKeepsFlagTest, OwnMessagesKeepTheirPrintFlag) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    Add(GetParam().Message);
    Print();
    EXPECT_EQ(Jobs(), 1);
    EXPECT_TRUE(store::Current().Flags.Has('P'));
    EXPECT_FALSE(store::MailboxChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Own, PrintKeepsFlagTest,
    ::testing::Values(KeepCase{"Written", Spec().From("FRED").Recipients("JIM").Flags("P")},
                      KeepCase{"CopiedOn", Spec().From("JIM").CopiedBy("FRED").Flags("P")}),
    [](const auto& info) { return std::string(info.param.Name); });

struct FailCase {
    const char* Name;
    bool Installed;
    int Status;
    const char* Complaint;   // printf's format of what lpr writes on standard error
    const char* Text;
    const char* Next;        // the row below
};

class PrintFailureTest : public PrintTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PrintFailureTest, NotPrintedIsToldWithABellAndThePrintFlagStays) {
    const FailCase& c = GetParam();
    if (c.Installed) InstallLpr(c.Status, c.Complaint);
    EnvOverride path("PATH", bin_);
    EnvOverride all("LC_ALL", "C.UTF-8");
    Add(Spec().Flags("P"));
    // This key answers the notice; without it the wait would find no input.
    Keys.Type("x");
    Print();
    EXPECT_TRUE(store::Current().Flags.Has('P'));
    EXPECT_FALSE(store::MailboxChanged);
    EXPECT_EQ(Display.Bells, 1);
    EXPECT_EQ(Keys.Remaining(), 0u) << "the text stays until a key is struck";
    EXPECT_EQ(Row(2), "Printing . . .");
    EXPECT_EQ(Row(3), c.Text);
    EXPECT_EQ(Row(4), c.Next);
}

// The complaint is a format for the shell's printf, so \\033 and \\303\\251 become bytes when the
// script runs. Of the third case the first line is kept and loses its escape, bell, tab and
// carriage return, which gives "[1mlpr: badqueue". In the fourth, the two UTF-8 bytes of the
// accented e become the single byte 0x82. When lpr says nothing, the text ends with a full stop
// and not a colon, and the next row stays empty.
INSTANTIATE_TEST_SUITE_P(
    Failures, PrintFailureTest,
    ::testing::Values(
        FailCase{"LprMissing", false, 0, "", "The message was not printed (lpr: No such file or directory).", ""},
        FailCase{"LprFails", true, 1, "lpr: Error - No default destination.\\n",
                 "The message was not printed (lpr ended with status 1):", "lpr: Error - No default destination."},
        FailCase{"OnlyTheFirstLineWithoutControlCharacters", true, 2,
                 "\\033[1mlpr:\\a bad\\tqueue\\r\\nsecond line\\n",
                 "The message was not printed (lpr ended with status 2):", "[1mlpr: badqueue"},
        FailCase{"InTheLocalesCharacterSet", true, 1, "lpr: caf\\303\\251 ferm\\303\\251\\n",
                 "The message was not printed (lpr ended with status 1):", "lpr: caf\x82 ferm\x82"},
        FailCase{"Silent", true, 1, "", "The message was not printed (lpr ended with status 1).", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A host where printing cannot be done: no lpr, or a spooler without a
// destination. A message that must be printed would be held for good, so
// filing it clears P; the user is told at the failed print and in File.
struct HostCase {
    const char* Name;
    bool Lpr;
    const char* Lpstat;   // its answer; null: none beside lpr
    const char* Why;      // empty: printing is possible
};

class PrintingHostTest : public PrintTest, public ::testing::WithParamInterface<HostCase> {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        const HostCase& c = GetParam();
        if (c.Lpr) InstallLpr(1, "lpr: Error - No default destination.\\n");
        if (c.Lpstat) InstallLpstat(c.Lpstat);
    }
    // Why is an empty string, not null, where printing is possible, so its first character
    // decides.
    bool CannotPrint() const { return *GetParam().Why != '\0'; }
};

TEST_P(PrintingHostTest, FilingTakesPrintsPlaceOnlyWherePrintingIsImpossible) {
    EnvOverride path("PATH", bin_);
    EnvOverride all("LC_ALL", "C.UTF-8");
    Add(Spec().Flags("P"));
    Keys.Type("x");
    Print();
    const std::string told = std::string("Printing is not possible on this host (") + GetParam().Why + "): filing the message";
    // With lpr installed, its complaint takes row 4 and the notice about the host stands on row 6;
    // without lpr there is no complaint and the notice moves up to row 5. Where printing is
    // possible, row 5 must be empty.
    EXPECT_EQ(Row(CannotPrint() && GetParam().Lpr ? 6 : 5), CannotPrint() ? told : "");
    File(Spool.Slash() + "filed.txt");
    // The file still shows P although the flag may be gone from the store afterwards: the text is
    // written before the flag is cleared.
    EXPECT_NE(testsupport::ReadFile(Spool.Slash() + "filed.txt").find("Flags     : P \n"), std::string::npos)
        << "filed as it stood";
    EXPECT_EQ(Row(12), CannotPrint() ? std::string("Printing is not possible on this host (") + GetParam().Why +
                                           "), so filing this"
                                     : "");
    // P goes, and the mailbox counts as changed, exactly where printing is impossible. Elsewhere
    // the message still waits to be printed, and filing it alters nothing.
    EXPECT_EQ(store::Current().Flags.Has('P'), !CannotPrint());
    EXPECT_EQ(store::MailboxChanged, CannotPrint());
}

// This runs on the same hosts, including those that cannot print: on a message the user sent,
// filing neither clears P nor shows the notice.
TEST_P(PrintingHostTest, OwnMessagesKeepTheirPrintFlagWhenFiled) {
    EnvOverride path("PATH", bin_);
    Add(Spec().From("FRED").Recipients("JIM").Flags("P"));
    File(Spool.Slash() + "filed.txt");
    EXPECT_TRUE(store::Current().Flags.Has('P'));
    EXPECT_EQ(Row(12), "");
}

// The third answer contains the words "default destination" and still means that there is none, so
// finding those words is not enough. An lpr without lpstat beside it counts as able to print,
// since nothing says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Hosts, PrintingHostTest,
    ::testing::Values(HostCase{"NoLpr", false, nullptr, "no lpr"},
                      HostCase{"NoDestination", true, "no system default destination", "no print destination"},
                      HostCase{"DestinationInPrinterVariable", true,
                               "lpstat: error - PRINTER environment variable names default destination \\\"x\\\" "
                               "which does not exist.",
                               "no print destination"},
                      HostCase{"Destination", true, "system default destination: laser", ""},
                      HostCase{"SpoolerWithoutLpstat", true, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PrintTest, TheSpoolerIsAskedInTheCLocale) {
    InstallLpr(1);
    InstallLpstat("system default destination: laser");
    EnvOverride path("PATH", bin_);
    // The caller's locale is German, yet lpstat must be run with LC_ALL set to C, because its
    // answer is recognised by its English wording.
    EnvOverride all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(platform::PrintingOnThisHost(), platform::PrintingState::Possible);
    EXPECT_EQ(testsupport::ReadFile(Spool.Slash() + "lpstat-info"), "-d|C");
}

TEST_F(PrintTest, FailedPrintLeavesPrintOnTheMenu) {
    InstallLpr(1);
    EnvOverride path("PATH", bin_);
    AddPlain(2);
    Keys.Type("px");   // refused; the key after the notice
    Keys.Type("px");   // nothing went out, so Print is offered at once
    MailboxScreen();
    EXPECT_EQ(Jobs(), 2);
}

TEST_F(PrintTest, PrintIsNotOfferedRightAfterPrintingButAgainAfterMoving) {
    InstallLpr();
    EnvOverride path("PATH", bin_);
    AddPlain(3);
    Keys.Type("p");
    Keys.Type("p");   // not offered in the pass after printing: ignored
    Keys.Type("n");
    // The x is refused by the menu of the second message and the keys then run out, which ends the
    // screen with that message's commands still set for the check below.
    Keys.Type("x");
    MailboxScreen();
    EXPECT_EQ(Jobs(), 1);
    EXPECT_NE(Offered().find('P'), std::string::npos) << "offered again on the next message";
}

// No lpr is installed, so the print fails at the start. HungUp staying false shows that q ended
// the session and not a lack of keys.
TEST_F(PrintTest, FailedPrintDoesNotEndTheSession) {
    EnvOverride path("PATH", bin_);
    AddPlain(2);
    Keys.Type("p");
    Keys.Type("x");   // strikes the key after the notice
    Keys.Type("q");
    MailboxScreen();
    EXPECT_EQ(CommandKey, 'Q');
    EXPECT_FALSE(frame::HungUp);
}

} // namespace
} // namespace screen::test
