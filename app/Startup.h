#pragma once
// The program from its first step to its exit status.

namespace app {

// Start-up (console, NetWare, screen, banner, switches, identification),
// then the main sequence. Returns the exit status.
int RunMail(int argc, char** argv);

// Start-up and the main sequence on the console that is up, with every way
// out handled in one place. Returns the exit status.
int RunToExit();

// The steps after the console is up; raises FatalExit to end.
[[noreturn]] void StartUp();

} // namespace app
