// Start-up on the in-memory screen: the banner, the switches, who the user
// is and where the mailboxes are, and what FatalError leaves on the way out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>

#include "FakeHost.h"
#include "TestSupport.h"
#include "app/CommandLine.h"
#include "app/Exit.h"
#include "app/ShellChoice.h"
#include "app/Startup.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/files/Directory.h"
#include "platform/base/Faults.h"
#include "platform/host/Host.h"
#include "platform/files/Files.h"
#include "platform/files/MailDirAt.h"
#include "platform/host/Pause.h"
#include "store/Mailbox.h"

namespace app {
namespace {

using namespace frame;

using testsupport::Row;

// Sets an environment variable for the test and puts the old value back.
class EnvValue {
public:
    explicit EnvValue(const char* name) : name_(name) {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after a later setenv. If the variable is unset, old_ stays empty, and the destructor
        // then unsets it instead of leaving an empty value.
        if (const char* old = std::getenv(name)) old_ = old;
    }
    ~EnvValue() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // No value removes the variable, which is a different case from setting it to an empty string.
    void Set(const std::optional<std::string>& value) {
        if (value) ::setenv(name_, value->c_str(), 1);
        else ::unsetenv(name_);
    }
private:
    // Only the pointer is kept, so the name must outlive the object; the fixtures pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class StartupTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::SetPauseHook([](std::chrono::microseconds) {});
        startDir_ = platform::CurrentDirectory();
        Id.Set("fred");
        MailVar.Set(Mail.Path());
        DirMail.Set(std::nullopt);
        Shell.Set(std::nullopt);
    }
    void TearDown() override {
        platform::ChangeDirectory(startDir_);
        platform::SetPauseHook({});
        ProgramTest::TearDown();
    }
    // Starts the program with these parameters; Quit at the mailbox screen.
    FatalExit Start(const std::vector<std::string>& params = {}) {
        Params = params;
        store::ResetMailboxState();
        Keys.Type("Q");
        try {
            return StartUp();
        } catch (const FatalExit& exit) {
            return exit;
        }
    }

    EnvValue Id{"ID"};
    EnvValue MailVar{"MAIL"};
    EnvValue DirMail{"DIRMAIL"};
    EnvValue Shell{"MAIL_SHELL"};
    std::string startDir_;
};

TEST_F(StartupTest, TheUserIdIsTheCleanedName) {
    const std::pair<const char*, const char*> cases[] = {
        {"fred", "FRED"},
        {"J.SMITH", "JSMITH"},
        {"JOHN SMITHSON", "JOHNSMI"},   // cut to 8 first, then the space goes
        {"..\\a/b", "AB"},
        {"an\r\nn", "ANN"},
    };
    for (auto [id, expected] : cases) {
        Id.Set(id);
        EXPECT_EQ(Start().Code, 0) << id;
        EXPECT_EQ(UserId, expected) << id;
        // The path is built from the cleaned name, so the dots and slashes in an ID such as
        // "..\a/b" do not turn into path steps: the mailbox is AB in the mail directory.
        EXPECT_EQ(MailboxPath, Mail.Slash() + expected) << id;
    }
}

TEST_F(StartupTest, TheMailDirectoryEndsInExactlyOneSlash) {
    const std::string dir = Mail.Path();
    // The last value shows that blanks are trimmed before the slashes are looked at: otherwise the
    // directory would seem to end in a blank and not in a slash.
    for (const std::string& value : {dir, dir + "/", dir + "///", "  " + dir + "/ "}) {
        MailVar.Set(value);
        EXPECT_EQ(Start().Code, 0) << value;
        EXPECT_EQ(MailDir, dir + "/") << value;
    }
}

TEST_F(StartupTest, IdentificationFailures) {
    struct Case {
        std::optional<std::string> id, mail;
        int code;
        std::string text;
    };
    const std::string file = Mail.Slash() + "spool";
    testsupport::WriteFile(file, "");
    Shell.Set("none");
    const Case cases[] = {
        {std::nullopt, Mail.Path(), 2, "No User ID set.  Unable to continue"},
        {"./\\", Mail.Path(), 2, "No User ID set.  Unable to continue"},
        // A "$" name is a distribution list's file: taken as the mailbox, its
        // rewrite would turn the list into messages.
        {"$staff", Mail.Path(), 2, "The User ID $STAFF names a distribution list.  Unable to continue"},
        // Address words are patterns: a wildcard in the name would make a
        // mailbox no word reaches alone, or one that "*" words reach wrongly.
        {"*", Mail.Path(), 2, "The User ID * holds a wildcard (\"*\" or \"?\"), so no address names its mailbox.  Unable to continue"},
        {"a?", Mail.Path(), 2, "The User ID A? holds a wildcard (\"*\" or \"?\"), so no address names its mailbox.  Unable to continue"},
        {"\xc3\xa9", Mail.Path(), 2, "The User ID \xc3\xa9 holds a character that cannot be typed as an address.  Unable to continue"},
        {"fred", std::nullopt, 3, "No MAIL variable specified.  Unable to continue"},
        {"fred", "   ", 3, "No MAIL variable specified.  Unable to continue"},
        {"fred", file, 3,
         "MAIL must name the shared mail directory, but it names " + file +
             ", which is not a directory.  Unable to continue"},
        // A login's mail spool that is not there: said before any mailbox
        // is opened.
        {"fred", Mail.Slash() + "none/fred", 3,
         "MAIL must name the shared mail directory, but it names " + Mail.Slash() +
             "none/fred, which does not exist.  Unable to continue"},
    };
    for (const auto& c : cases) {
        Id.Set(c.id);
        MailVar.Set(c.mail);
        platform::ResetScreen();
        FatalExit exit = Start();
        EXPECT_EQ(exit.Code, c.code) << c.text;
        EXPECT_EQ(exit.Text, c.text);
        EXPECT_EQ(Row(2), "Mail v4.2");   // the banner comes first
    }
}

// DIRMAIL names the mail directory; MAIL is read only when DIRMAIL is
// unset, and a DIRMAIL that is wrong never falls back to it.
TEST_F(StartupTest, DirMailComesFirstAndAWrongOneIsNeverSavedByMail) {
    struct Case {
        std::optional<std::string> dirMail, mail;
        int code;
        std::string text;   // the error, or the mail directory
    };
    const std::string file = Mail.Slash() + "spool";
    testsupport::WriteFile(file, "");
    testsupport::TempDir other;
    const std::string missing = Mail.Slash() + "none";
    const std::string wrongFile = "DIRMAIL must name the shared mail directory, but it names " + file +
                                  ", which is not a directory.  Unable to continue";
    const std::string wrongMissing = "DIRMAIL must name the shared mail directory, but it names " + missing +
                                     ", which does not exist.  Unable to continue";
    const std::string empty = "DIRMAIL is set but empty, so it names no mail directory.  Unable to continue";
    const Case cases[] = {
        {Mail.Path(), Mail.Path(), 0, Mail.Slash()},
        {Mail.Path(), other.Path(), 0, Mail.Slash()},
        {Mail.Path(), file, 0, Mail.Slash()},
        {Mail.Path(), std::nullopt, 0, Mail.Slash()},
        {file, Mail.Path(), 3, wrongFile},
        {missing, Mail.Path(), 3, wrongMissing},
        {missing, std::nullopt, 3, wrongMissing},
        {"", Mail.Path(), 3, empty},
        {"  ", std::nullopt, 3, empty},
        {std::nullopt, Mail.Path(), 0, Mail.Slash()},
        {std::nullopt, file, 3,
         "MAIL must name the shared mail directory, but it names " + file + ", which is not a directory.  Unable to "
         "continue"},
        {std::nullopt, std::nullopt, 3, "No MAIL variable specified.  Unable to continue"},
    };
    for (const auto& c : cases) {
        DirMail.Set(c.dirMail);
        MailVar.Set(c.mail);
        const std::string what = c.dirMail.value_or("(unset)") + " / " + c.mail.value_or("(unset)");
        FatalExit exit = Start();
        EXPECT_EQ(exit.Code, c.code) << what;
        if (c.code == 0) EXPECT_EQ(MailDir, c.text) << what;
        else EXPECT_EQ(exit.Text, c.text) << what;
        // Neither set: the text stays, and the line after it names DIRMAIL.
        EXPECT_EQ(exit.Hint, c.dirMail || c.mail ? "" : "Set DIRMAIL to the shared mail directory: dirmail --help "
                                                        "shows the environment.") << what;
    }
}

TEST_F(StartupTest, Switches) {
    struct Case {
        std::string param;
        int code;
        std::string text;
    };
    const std::string notMailx = "This is not the mailx-style mail command: dirmail --help shows its command line.";
    const Case cases[] = {
        {"/X", 7, "Invalid switch  /X"},
        {"/dQ:", 6, "Invalid drive, \"Q:\""},
        {"/D/no/such/dir", 6, "Invalid directory, \"/no/such/dir\""},
        {"-s", 7, "Invalid switch  -s"},
        {"-h", 7, "Invalid switch  -h"},
        {"--bogus", 7, "Invalid switch  --bogus"},
    };
    for (const auto& c : cases) {
        FatalExit exit = Start({c.param, "ann"});
        EXPECT_EQ(exit.Code, c.code) << c.param;
        EXPECT_EQ(exit.Text, c.text);
        // The hint belongs to parameters that begin with a dash; a wrong "/" switch gets the error
        // text alone.
        EXPECT_EQ(exit.Hint, c.param[0] == '-' ? notMailx : "") << c.param;
    }
}

// Whether a parameter beginning with "/" is a switch is a matter of its
// text alone, never of what exists: a missing absolute path is a file.
TEST_F(StartupTest, WhichSlashParametersAreSwitches) {
    const std::pair<const char*, bool> cases[] = {
        {"/?", true},       {"/X", true},        {"/d", true},         {"/D", true},
        {"/Dtmp", true},    {"/dwork", true},    {"/D/tmp", true},     {"/d/", true},
        {"/DQ:", true},     {"/dev/stdin", false}, {"/data/x", false}, {"/tmp/x", false},
        {"/Da/b", false},   {"/?x", false},      {"/", false},         {"/XY", false},
    };
    for (auto [param, isSwitch] : cases)
        EXPECT_EQ(KindOfSwitch(param) == SwitchKind::Slash, isSwitch) << param;
}

// Read before the console is taken, the options must see the same
// switches: the directory after a bare "/D" is none of them.
TEST_F(StartupTest, TheOptionsSkipTheDirectoryOfABareDirectorySwitch) {
    Params = {"/D", "--quiet", "note.txt", "ann"};
    EXPECT_FALSE(ScanCommandLine().Quiet);
    Params = {"/D", "/tmp", "--quiet", "-", "ann"};
    const CommandLineOptions options = ScanCommandLine();
    EXPECT_TRUE(options.Quiet);
    EXPECT_TRUE(options.TextFromInput);
    Params = {"/d", "-", "note.txt", "ann"};
    EXPECT_FALSE(ScanCommandLine().TextFromInput);
}

TEST_F(StartupTest, ABareDirectorySwitchTakesTheNextParameter) {
    testsupport::TempDir work;
    testsupport::WriteFile(work.Path() + "/note.txt", "hello\n");
    testsupport::WriteFile(Mail.Slash() + "ANN", "");
    FatalExit exit = Start({"/D", work.Path(), "note.txt", "ann"});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(FirstArg, 3);
    EXPECT_EQ(platform::CurrentDirectory(), work.Path());
    EXPECT_NE(testsupport::ReadFile(Mail.Slash() + "ANN").find("\r\nhello\r\n"), std::string::npos);

    // Whatever the next parameter begins with, it is the directory.
    exit = Start({"/d", "--quiet"});
    EXPECT_EQ(exit.Code, 6);
    EXPECT_EQ(exit.Text, "Invalid directory, \"--quiet\"");

    exit = Start({"/D"});
    EXPECT_EQ(exit.Code, 6);
    EXPECT_EQ(exit.Text, "Invalid directory, \"\"");
    EXPECT_EQ(exit.Hint, "/D must be followed by a directory: dirmail --help shows the command line.");
}

// "--" ends the switches; after the first other parameter "-" and "/" are
// ordinary text.
TEST_F(StartupTest, WhereTheSwitchesEnd) {
    // firstArg is the position, counted from 1, of the first parameter that is not a switch. For
    // "--" alone it is 2, one past the end. A send needs at least two parameters from there on, a
    // file and an addressee.
    struct Case {
        std::vector<std::string> params;
        int firstArg;
        bool send;
    };
    const Case cases[] = {
        {{"--"}, 2, false},
        {{"--", "/X", "ann"}, 2, true},
        {{"--", "-s", "ann"}, 2, true},
        {{"--quiet", "-", "ann"}, 2, true},
        {{"note", "-s", "/X"}, 1, true},
    };
    for (const auto& c : cases) {
        // The result is ignored, since some of these runs name files that the test never creates.
        // Only the two globals set while the switches are read matter here.
        Start(c.params);
        EXPECT_EQ(FirstArg, c.firstArg) << c.params[0] << " " << c.params.size();
        EXPECT_EQ(CommandLineSend, c.send) << c.params[0] << " " << c.params.size();
    }
}

TEST_F(StartupTest, TheDirectorySwitchHoldsForTheRunAndTheStartDirectoryComesBack) {
    testsupport::TempDir work;
    // The switch is given twice on purpose, in both cases of the letter. If the second one saved
    // the current directory again, the exit would return to the work directory instead of the
    // start directory.
    FatalExit exit = Start({"/d" + work.Path(), "/D" + work.Path()});
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(FirstArg, 3);
    EXPECT_EQ(platform::CurrentDirectory(), work.Path());
    EXPECT_EQ(ExitProgram(exit), 0);
    EXPECT_EQ(platform::CurrentDirectory(), startDir_);
}

TEST_F(StartupTest, AnAbsolutePathIsTheFileToSend) {
    const std::string note = Mail.Slash() + "note.txt";
    testsupport::WriteFile(note, "hello\n");
    FatalExit lone = Start({note});   // a file alone sends nothing
    EXPECT_EQ(lone.Code, 0);
    EXPECT_EQ(FirstArg, 1);
    EXPECT_FALSE(CommandLineSend);

    testsupport::WriteFile(Mail.Slash() + "ANN", "");
    EXPECT_EQ(Start({note, "ann"}).Code, 0);
    EXPECT_NE(testsupport::ReadFile(Mail.Slash() + "ANN").find("\r\nhello\r\n"), std::string::npos);
}

TEST_F(StartupTest, AnErrorStaysOnTheScreenWithABlankLineAndTheCodeIsTheExitStatus) {
    FatalExit exit = Start({"/X"});
    // The run failed at the switch, so the Q typed by Start is still unread and can answer the key
    // that the error message waits for.
    EXPECT_EQ(ExitProgram(exit), 7);
    EXPECT_EQ(Row(2), "Mail v4.2");
    EXPECT_EQ(Row(3), "Error 7: Invalid switch  /X");
    EXPECT_EQ(Row(4), "");
    EXPECT_EQ(Row(5), "");   // where the key was asked for, cleared again
    EXPECT_EQ(term::WhereY(), 5);
}

TEST_F(StartupTest, TheNormalEndShowsTheScreenFromBeforeTheStart) {
    // Written before the start, so that this is the screen to be restored. The 21 characters from
    // column 5 leave the cursor at column 26, which is checked at the end along with the text.
    term::GotoXY(5, 10);
    term::Write("the user's own screen");
    FatalExit exit = Start();
    EXPECT_EQ(ExitProgram(exit), 0);
    EXPECT_EQ(Row(10), "    the user's own screen");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(term::WhereX(), 26);
    EXPECT_EQ(term::WhereY(), 10);
}

// The private set-up's mail directory, reached through its descriptor; the
// host shell stands behind every such run.
class PrivateStartupTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        platform::SetHost(&Host);
        platform::UsePrivateMailDirectoryForTest(Mail.Slash(), ::open(Mail.Path().c_str(), O_RDONLY | O_DIRECTORY));
        testsupport::WriteFile(Mail.Slash() + "ANN", "");
        testsupport::WriteFile(Note, "hello\n");
    }
    // A command-line send to ANN through the whole run; its exit status.
    int SendToAnn() {
        Params = {Note, "ann"};
        store::ResetMailboxState();
        return RunToExit();
    }
    testsupport::FakeHost Host;
    testsupport::TempDir Home;
    const std::string Note = Home.Slash() + "note.txt";
};

TEST_F(PrivateStartupTest, ACommandLineSendReadsTheUsersFileAndDeliversThroughTheDirectory) {
    Id.Set("SOMEONE");
    EnvValue shell{"MAIL_SHELL"};
    shell.Set("nis");
    EXPECT_EQ(SendToAnn(), 0);
    EXPECT_NE(testsupport::ReadFile(Mail.Slash() + "ANN").find("FRED ANN\r\n"), std::string::npos)
        << "the host's login, whatever ID and MAIL_SHELL say";
    EXPECT_NE(testsupport::ReadFile(Mail.Slash() + "ANN").find("\r\nhello\r\n"), std::string::npos);
}

TEST_F(PrivateStartupTest, GroupRightsThatCannotChangeEndTheRunWithCode74AndNoLockLeft) {
    for (auto point : {platform::FaultPoint::DropGroup, platform::FaultPoint::TakeGroup}) {
        platform::ScopedFault fault(point, EPERM);
        Keys.Type(" ");
        EXPECT_EQ(SendToAnn(), ExitIoFailure);
        EXPECT_NE(testsupport::ScreenText().find("Error 74: The mail group's rights could not be changed"),
                  std::string::npos) << testsupport::ScreenText();
        EXPECT_EQ(testsupport::ReadFile(Mail.Slash() + "ANN"), "");
        for (const auto& entry : platform::ListDirectory(Mail.Slash()))
            EXPECT_EQ(entry.Name.find(".LOK"), std::string::npos) << entry.Name;
    }
}

// MAIL_SHELL=host: the host's login and kernel instead of ID and NetWare.
class HostShellStartupTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        platform::SetHost(&Host);
    }
    testsupport::FakeHost Host;
};

TEST_F(HostShellStartupTest, TheBannerNamesTheHostAndTheUserIsTheLoginNotId) {
    Shell.Set("host");
    Id.Set("SOMEONE");
    Host.Logins[1000] = "j.smithson";
    EXPECT_EQ(Start().Code, 0);
    // The dot goes before the cut to 8: "j.smithson" becomes JSMITHSON and then JSMITHSO. Cutting
    // first would give JSMITHS.
    EXPECT_EQ(UserId, "JSMITHSO");
    // An error keeps the screen, banner and all.
    MailVar.Set(std::nullopt);
    EXPECT_EQ(Start().Code, 3);
    EXPECT_EQ(Row(2), "Mail v4.2 (Linux 6.18)");
}

TEST_F(HostShellStartupTest, AUidWithoutPasswordEntryHasNoUserId) {
    Shell.Set("host");
    Host.Uid = 4242;
    FatalExit exit = Start();
    EXPECT_EQ(exit.Code, 2);
    EXPECT_EQ(exit.Text, "No User ID set.  Unable to continue");
    EXPECT_EQ(exit.Hint, "Your user id has no login name here: set ID to your user name, with MAIL_SHELL unset or none.");
    // Without the host services the text stands alone, as it always did.
    ForgetShellChoice();
    Shell.Set("none");
    Id.Set(std::nullopt);
    EXPECT_EQ(Start().Hint, "");
}

// Nobody on a Linux host has to say who they are: without ID and MAIL_SHELL
// the login is the user. ID alone keeps the shared directory's way, and
// "none" turns the host off.
TEST_F(HostShellStartupTest, WhoTheUserIsByIdAndMailShell) {
    struct Case {
        std::optional<std::string> id, shell;
        int code;
        std::string userOrText;
        bool host;   // the host services are on
    };
    const std::string noId = "No User ID set.  Unable to continue";
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, "FRED", true},
        {"", std::nullopt, 0, "FRED", true},
        {"  ", "", 0, "FRED", true},
        {"ann", std::nullopt, 0, "ANN", false},
        {"ann", "", 0, "ANN", false},
        {"ann", "host", 0, "FRED", true},
        {std::nullopt, "host", 0, "FRED", true},
        {"ann", "none", 0, "ANN", false},
        {std::nullopt, "none", 2, noId, false},
        {"", "none", 2, noId, false},
        {"ann", "nis", 13, "Unknown MAIL_SHELL \"nis\": it must be \"host\", \"none\" or unset.  Unable to continue", false},
    };
    Host.Logins[1000] = "fred";
    for (const auto& c : cases) {
        Id.Set(c.id);
        Shell.Set(c.shell);
        platform::ResetScreen();
        const std::string what = c.id.value_or("(unset)") + " / " + c.shell.value_or("(unset)");
        FatalExit exit = Start();
        EXPECT_EQ(exit.Code, c.code) << what;
        if (c.code == 0) EXPECT_EQ(UserId, c.userOrText) << what;
        else EXPECT_EQ(exit.Text, c.userOrText) << what;
        EXPECT_EQ(netware::NetWarePresent(), c.host) << what;
        ForgetShellChoice();
    }
}

TEST_F(HostShellStartupTest, AnUnknownMailShellIsRefusedAndNamed) {
    for (const char* value : {"Host", "netware", "host ", "None", "\x1b[2J"}) {
        Shell.Set(value);
        FatalExit exit = Start();
        EXPECT_EQ(exit.Code, 13) << value;
        EXPECT_EQ(exit.Text, "Unknown MAIL_SHELL \"" + frame::StripControlChars(value) +
                                 "\": it must be \"host\", \"none\" or unset.  Unable to continue");
    }
}

} // namespace
} // namespace app
