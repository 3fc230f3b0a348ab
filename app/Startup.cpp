#include "app/Startup.h"

#include <cstdio>
#include <iostream>

#include "app/Exit.h"
#include "app/MainSequence.h"
#include "app/ShellChoice.h"
#include "console/FieldEditor.h"
#include "console/ScreenSave.h"
#include "doctor/Doctor.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "help/Help.h"
#include "netware/NetWare.h"
#include "platform/DosAttrib.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/PackageVersion.h"
#include "platform/Session.h"
#include "platform/TermIo.h"

namespace app {

using namespace frame;
namespace {

// A parameter that begins with "/" is a switch only when no file or
// directory of that name exists, so absolute paths can be sent.
bool IsSwitch(const std::string& param) {
    if (param == "--help") return true;
    return !param.empty() && param[0] == '/' && !platform::Exists(param);
}

void HandleSwitches() {
    while (FirstArg <= ParamCount() && IsSwitch(ParamStr(FirstArg))) {
        std::string text = ParamStr(FirstArg);
        char kind = text == "--help" ? '?' : UpperCase(text.substr(1, 1)).c_str()[0];
        if (kind == '?') {
            help::ShowHelp('S');
            FatalError(0, "");
        } else if (kind == 'D') {
            // Linux has no drives: "/Dx:..." names a drive that cannot exist.
            if (text.find(':') == 3) FatalError(6, "Invalid drive, \"" + text.substr(2, 2) + "\"");
            std::string dir = text.substr(2);
            if (platform::ChangeDirectory(dir) != 0) FatalError(6, "Invalid directory, \"" + dir + "\"");
        } else {
            FatalError(7, "Invalid switch  " + text);
        }
        ++FirstArg;
    }
}

std::string TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

void Identify() {
    // A name goes into every sender line and lock entry: control characters
    // in it could split a stored message.
    UserId = CleanUserId(netware::CurrentUserName());
    if (UserId.empty()) FatalError(2, "No User ID set.  Unable to continue");
    // A name beginning with "$" is a distribution list's file, which the
    // mailbox rewrite would destroy.
    if (UserId.front() == '$') FatalError(2, "The User ID " + UserId + " names a distribution list.  Unable to continue");

    std::string mail = TrimBlanks(platform::GetEnv("MAIL").value_or(""));
    if (mail.empty()) FatalError(3, "No MAIL variable specified.  Unable to continue");
    std::string dir = mail;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir != "/") dir += '/';
    auto kind = platform::KindOf(dir == "/" ? dir : dir.substr(0, dir.size() - 1));
    if (kind == platform::FileKind::Regular || kind == platform::FileKind::Other)
        FatalError(3, "MAIL must name the shared mail directory, but it names " + mail +
                          ", which is not a directory.  Unable to continue");
    MailDir = dir;
    if (kind == platform::FileKind::Directory && !platform::UserXattrsSupported(MailDir))
        FatalError(ExitNoExtendedAttributes, "The file system of " + MailDir +
                                                 " keeps no user extended attributes, so mailboxes cannot "
                                                 "carry their attributes.  Unable to continue");
    MailboxPath = MailDir + UserId;
}

} // namespace

void StartUp() {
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
    CommandLineSend = FirstArg < ParamCount();
    MainSequence();
}

int RunMail(int argc, char** argv) {
    Params.assign(argv + 1, argv + argc);
    if (!Params.empty() && Params[0] == "--version") {
        std::printf("Mail v%s (dirmail %s)\n", std::string(VersionText).c_str(),
                    std::string(platform::PackageVersion()).c_str());
        return 0;
    }
    // The doctor only reads: it needs no screen, no user name and no lock.
    if (!Params.empty() && Params[0] == "--doctor") return doctor::RunDoctor(std::cout, std::cerr);
    platform::ConsoleSession session;
    int code = 0;
    try {
        try {
            StartUp();
        } catch (const platform::Hangup&) {
            // Before the mailbox is loaded a hangup just ends the run.
            FatalError(0, "");
        }
    } catch (const FatalExit& exit) {
        try {
            code = ExitProgram(exit);
        } catch (const platform::IoFailure& failure) {
            term::Write("Runtime error ");
            term::WriteNum(failure.Code);
            term::WriteLn();
            code = failure.Code;
        }
    } catch (const platform::IoFailure& failure) {
        term::WriteLn();
        term::Write("Runtime error ");
        term::WriteNum(failure.Code);
        term::WriteLn();
        code = failure.Code;
    } catch (const platform::ImmediateExit& exit) {
        code = exit.Code;
    }
    session.End(code != 0);
    return code;
}

} // namespace app
