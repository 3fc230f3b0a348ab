#include "frame/FatalError.h"

#include "console/ScreenSave.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "platform/Console.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace frame {

void FatalError(int code, std::string_view text) { throw FatalExit{code, std::string(text)}; }

int ExitProgram(const FatalExit& exit) {
    if (!StartDirectory.empty())
        if (int err = platform::ChangeDirectory(StartDirectory)) platform::RaiseIoFailure(err, StartDirectory);
    if (exit.Code == 0) {
        console::RestoreScreen(5);
        return 0;
    }
    con::Write("Error ");
    con::WriteNum(exit.Code);
    con::Write(": ");
    con::Write(exit.Text);
    con::Lf();
    con::Bell();
    con::WriteLn();
    WaitForKey();
    return exit.Code;
}

} // namespace frame
