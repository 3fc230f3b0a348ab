#include "app/Exit.h"

#include "console/ScreenSave.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "frame/Shared.h"
#include "platform/Files.h"
#include "platform/Session.h"
#include "platform/TermIo.h"

namespace app {

int ExitProgram(const frame::FatalExit& exit) {
    // Every fatal end leaves the files whole, so no lock of this run has
    // anything to protect any more; held on, it would only keep others out
    // while the message waits for its key.
    netware::ReleaseAllLocks();
    if (!frame::StartDirectory.empty())
        if (int err = platform::ChangeDirectory(frame::StartDirectory))
            platform::RaiseIoFailure(err, frame::StartDirectory);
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
