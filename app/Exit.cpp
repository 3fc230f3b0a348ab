#include "app/Exit.h"

#include "console/ScreenSave.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "frame/Shared.h"
#include "platform/files/Files.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/Session.h"
#include "platform/terminal/TermIo.h"

namespace app {
namespace {

// The way back is the user's own path, so it is walked with the user's own
// rights. Where those cannot be taken the run stays where it is: the
// working directory ends with the process.
void ReturnToStartDirectory() {
    int err = 0;
    try {
        platform::UserRights user;
        err = platform::ChangeDirectory(frame::StartDirectory);
    } catch (const platform::PrivilegeFailure&) {
        return;
    }
    if (err) platform::RaiseIoFailure(err, frame::StartDirectory);
}

} // namespace

int ExitProgram(const frame::FatalExit& exit) {
    // Every fatal end leaves the files whole, so no lock of this run has
    // anything to protect any more; held on, it would only keep others out
    // while the message waits for its key.
    netware::ReleaseAllLocks();
    if (!frame::StartDirectory.empty()) ReturnToStartDirectory();
    if (exit.Code == 0 || exit.Silent) {
        console::RestoreScreen(5);
        return exit.Code;
    }
    // A hint means the program was called the wrong way: what waits on a
    // headless standard input was meant for another program, not keys.
    if (!exit.Hint.empty() && platform::RunningHeadless()) platform::SetKeyboard(nullptr);
    term::ErrorLines error;
    term::Write("Error ");
    term::WriteNum(exit.Code);
    term::Write(": ");
    term::Write(exit.Text);
    if (!exit.Hint.empty()) {
        term::Lf();
        term::Cr();
        term::Write(exit.Hint);
    }
    term::Lf();
    term::Bell();
    term::WriteLn();
    frame::WaitForKey();
    return exit.Code;
}

int ReportIoFailure(const platform::IoFailure& failure) {
    // The mailbox is replaced whole or not at all, so the locks protect
    // nothing any more; the next run need not take them over.
    netware::ReleaseAllLocks();
    if (term::WhereX() > 1) term::WriteLn();   // what stands there is no part of it
    term::ErrorLines error;
    term::Write("Runtime error ");
    term::WriteNum(failure.Code);
    if (failure.Err != 0) term::Write(": " + platform::SystemWords(failure.Err));
    if (!failure.Path.empty()) term::Write(" (" + failure.Path + ")");
    term::WriteLn();
    // One code for every such failure: the DOS numbers would collide with
    // the program's own exit codes.
    return frame::ExitIoFailure;
}

} // namespace app
