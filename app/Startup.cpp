#include "app/Startup.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include "app/Check.h"
#include "app/CommandLine.h"
#include "app/Exit.h"
#include "app/MainSequence.h"
#include "app/ShellChoice.h"
#include "app/StdioStream.h"
#include "console/FieldEditor.h"
#include "console/ScreenSave.h"
#include "doctor/Doctor.h"
#include "frame/FatalError.h"
#include "frame/LoginUserId.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "help/Help.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/files/DosAttrib.h"
#include "platform/host/Environment.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/host/Host.h"
#include "platform/files/MailDirAt.h"
#include "platform/host/PackageVersion.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/Session.h"
#include "platform/terminal/TermIo.h"

namespace app {

using namespace frame;
namespace {

void HandleSwitches() {
    while (FirstArg <= ParamCount()) {
        std::string text = ParamStr(FirstArg);
        SwitchKind kind = KindOfSwitch(text);
        if (kind == SwitchKind::None) return;
        if (kind == SwitchKind::EndOfSwitches) {
            ++FirstArg;
            return;
        }
        if (kind == SwitchKind::Invalid) FatalError(7, "Invalid switch  " + text, NotMailxHint());
        // --check and --quiet were read before the console was taken; --help
        // and --version never come this far.
        if (kind == SwitchKind::Slash) {
            char letter = UpperCase(text.substr(1, 1)).c_str()[0];
            if (letter == '?') {
                help::ShowHelp('S');
                FatalError(0, "");
            } else if (letter == 'D') {
                std::string dir = text.substr(2);
                if (IsBareDirectorySwitch(text)) {
                    if (FirstArg >= ParamCount()) FatalError(6, "Invalid directory, \"\"", DirectoryMissingHint());
                    dir = ParamStr(++FirstArg);
                }
                // Linux has no drives: "/Dx:..." names a drive that cannot exist.
                if (dir.find(':') == 1) FatalError(6, "Invalid drive, \"" + dir.substr(0, 2) + "\"");
                platform::UserRights user;
                if (platform::ChangeDirectory(dir) != 0) FatalError(6, "Invalid directory, \"" + dir + "\"");
            } else {
                FatalError(7, "Invalid switch  " + text);
            }
        }
        ++FirstArg;
    }
}

// In a set-group-ID run the user is the login of the real user id, never a
// name from the environment.
void IdentifyUser(bool setGroupId) {
    if (setGroupId) {
        frame::LoginUserId login = frame::UserIdFromLogin(platform::RealLoginName());
        if (login.UserId.empty()) FatalError(2, login.Refusal);
        UserId = login.UserId;
    } else {
        // A name goes into every sender line and lock entry: control
        // characters in it could split a stored message.
        UserId = CleanUserId(netware::CurrentUserName());
    }
    // With the host services on, an empty name is a user id without a
    // login name (a container's arbitrary uid): only ID can name the user.
    if (UserId.empty())
        FatalError(2, "No User ID set.  Unable to continue",
                   !setGroupId && netware::NetWarePresent()
                       ? "Your user id has no login name here: set ID to your user name, with MAIL_SHELL unset or none."
                       : "");
    if (std::string refusal = UserIdRefusal(UserId); !refusal.empty()) FatalError(2, refusal);
}

void Identify() {
    const bool setGroupId = platform::SetGroupIdRun();
    IdentifyUser(setGroupId);

    // Every text names the variable that was read: a user who set DIRMAIL
    // must not be sent to fix MAIL.
    const platform::MailDirSetting setting = platform::MailDirVariable();
    const std::string& var = setting.Name;
    const std::string mail = frame::TrimBlanks(setting.Value.value_or(""));
    std::string dir = frame::MailDirectoryOf(mail);
    if (dir.empty() && setting.Value && var == "DIRMAIL")
        FatalError(3, frame::EmptyDirMailText);
    if (dir.empty()) FatalError(3, frame::NoMailVariableText, frame::SetDirMailHint);
    // Only root can make a directory that passes this check, so no user can
    // lead the group's rights into a directory of their own.
    if (setGroupId)
        if (std::string wrong = platform::OpenPrivateMailDirectory(dir, var); !wrong.empty())
            FatalError(3, wrong + ".  Unable to continue");
    const std::string named = dir == "/" ? dir : dir.substr(0, dir.size() - 1);   // without its own "/"
    auto kind = platform::KindOf(named);
    if (kind == platform::FileKind::Regular || kind == platform::FileKind::Other)
        FatalError(3, var + " must name the shared mail directory, but it names " + mail +
                          ", which is not a directory.  Unable to continue");
    if (kind == platform::FileKind::Missing) {
        // Said here, before any mailbox is opened: a path that leads nowhere
        // is a set-up mistake, not a mailbox that cannot be opened.
        int err = platform::LookUpError(named);
        std::string why = err == ENOENT || err == ENOTDIR || err == 0
                              ? "which does not exist"
                              : "which cannot be reached (" + platform::SystemWords(err) + ")";
        FatalError(3, var + " must name the shared mail directory, but it names " + mail + ", " + why +
                          ".  Unable to continue");
    }
    MailDir = dir;
    if (kind == platform::FileKind::Directory && !platform::UserXattrsSupported(MailDir))
        FatalError(ExitNoExtendedAttributes, "The file system of " + MailDir +
                                                 " keeps no user extended attributes, so mailboxes cannot "
                                                 "carry their attributes.  Unable to continue");
    MailboxPath = MailDir + UserId;
}

// The group rights could not be given up or taken back: nothing more may be
// opened, so the run ends (the exit releases its locks).
int EndWithoutPrivilege(const platform::PrivilegeFailure& failure) {
    try {
        return ExitProgram({ExitIoFailure,
                            "The mail group's rights could not be changed (" + platform::SystemWords(failure.Err) +
                                ").  Unable to continue",
                            {}});
    } catch (const platform::IoFailure& io) {
        return ReportIoFailure(io);
    }
}

} // namespace

FatalExit StartUp() {
    StartAttr = term::TextAttr();
    HungUp = false;
    ChooseShell();
    netware::InitNetWare();
    console::SaveScreen(5);
    term::ClrScr();
    term::GotoXY(1, 2);
    term::Write("Mail v");
    term::Write(VersionText);
    if (netware::NetWarePresent()) {
        uint16_t version = netware::ServerVersion();
        term::Write(" (" + ServerName() + " " + std::to_string(version >> 8) + "." +
                    std::to_string(version & 0xFF) + ")");
    }
    term::WriteLn();
    FirstArg = 1;
    StartDirectory = DriveDirectory(0);
    HandleSwitches();
    Identify();
    if (CheckOnly) CheckForNewMail();
    CommandLineSend = FirstArg < ParamCount();
    // Headless, the keys of a lone name's mailbox screen would be whatever
    // was piped in for a send: "echo text | dirmail BOB" must not delete
    // or edit anything. A quiet run only ever sends.
    bool loneName = FirstArg == ParamCount() && ParamStr(FirstArg) != "?";
    if (!CommandLineSend && ((loneName && platform::RunningHeadless()) || QuietRun))
        FatalError(5, "Addressees cannot be found", SendNeedsHint());
    return MainSequence();
}

int RunMail(int argc, char** argv) {
    platform::HardenSetGroupIdRun();
    Params.assign(argv + 1, argv + argc);
    const CommandLineOptions options = ScanCommandLine();
    if (options.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : ExitIoFailure;
    }
    if (options.Version) {
        std::printf("Mail v%s (dirmail %s)\n", std::string(VersionText).c_str(),
                    std::string(platform::PackageVersion()).c_str());
        return 0;
    }
    // The doctor only reads: it needs no screen, no user name and no lock.
    // It looks with the user's own rights alone: a set-group-ID run gives
    // the group up for good first.
    if (options.Doctor) {
        StdioStream out(stdout), err(stderr);
        if (int failed = platform::GiveUpGroupForGood()) {
            err << "dirmail: the mail group's rights could not be given up (" << platform::SystemWords(failed)
                << ")." << std::endl;
            return ExitIoFailure;
        }
        return doctor::RunDoctor(out, err, options.DoctorFix);
    }
    QuietRun = options.Quiet;
    CheckOnly = options.Check;
    // A check and a quiet send never wait for a key; a message read from
    // standard input leaves no keys there.
    platform::ConsoleOptions console;
    console.Keys = !options.Check && !options.Quiet && !options.TextFromInput;
    console.Terminal = console.Keys;
    console.Quiet = options.Check || options.Quiet;
    platform::ConsoleSession session(console);
    int code = RunToExit();
    session.End(code != 0);
    return code;
}

int RunToExit() {
    int code = 0;
    std::optional<FatalExit> end;
    try {
        try {
            end = StartUp();
        } catch (const platform::Hangup&) {
            // Before the mailbox is loaded a hangup just ends the run.
            FatalError(0, "");
        }
    } catch (const FatalExit& exit) {
        end = exit;
    } catch (const platform::IoFailure& failure) {
        code = ReportIoFailure(failure);
    } catch (const platform::ImmediateExit& exit) {
        code = exit.Code;
    } catch (const platform::PrivilegeFailure& failure) {
        code = EndWithoutPrivilege(failure);
    } catch (const std::bad_alloc&) {
        // Out of memory (a mailbox larger than the process may hold): an
        // end like any other unexpected failure, not an abort.
        code = ReportIoFailure({platform::DosErrorCode(ENOMEM, {}), ENOMEM, {}});
    }
    if (end) {
        try {
            code = ExitProgram(*end);
        } catch (const platform::IoFailure& failure) {
            code = ReportIoFailure(failure);
        }
    }
    return code;
}

} // namespace app
