#pragma once
// The program from its first step to its exit status.

#include "frame/FatalError.h"

namespace app {

// Start-up (console, NetWare, screen, banner, switches, identification),
// then the main sequence. Returns the exit status.
int RunMail(int argc, char** argv);

// The steps after the console is up. Returns the normal end (code 0), which
// costs no exception; raises FatalExit for every other end.
frame::FatalExit StartUp();

} // namespace app
