#pragma once
// Carries out the one exit that FatalError raised, and the end of a run cut
// short by an unexpected input/output failure.

#include "frame/FatalError.h"
#include "platform/files/Errors.h"

namespace app {

// Back to the start directory, then code 0 (or a silent exit) restores the
// saved screen, any other code shows "Error <code>: <text>" with a bell and
// waits for a key. Returns the exit status.
int ExitProgram(const frame::FatalExit& exit);

// "Runtime error <code>: <the system's words>", nothing restored. Returns
// the exit status.
int ReportIoFailure(const platform::IoFailure& failure);

} // namespace app
