#pragma once
// Carries out the one exit that FatalError raised.

#include "frame/FatalError.h"

namespace app {

// Back to the start directory, then code 0 restores the saved screen, any
// other code shows "Error <code>: <text>" with a bell and waits for a key.
// Returns the exit status.
int ExitProgram(const frame::FatalExit& exit);

} // namespace app
