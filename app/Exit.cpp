#include "app/Exit.h"

#include "console/ScreenSave.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "frame/Shared.h"
#include "platform/Errors.h"
#include "platform/Files.h"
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
    if (exit.Code == 0) {
        console::RestoreScreen(5);
        return 0;
    }
    term::Write("Error ");
    term::WriteNum(exit.Code);
    term::Write(": ");
    term::Write(exit.Text);
    term::Lf();
    term::Bell();
    term::WriteLn();
    frame::WaitForKey();
    return exit.Code;
}

} // namespace app
