#pragma once
// Starting a helper program (the print spooler, the notice helper,
// Samba's testparm) and
// waiting for it. It gets only descriptors 0 to 2, default signals, a
// session of its own, and never the mail group: a set-group-ID run starts
// it with the real ids, which its exec then makes its saved ids too.

#include <sys/types.h>

namespace platform {

struct SpawnResult {
    int Err = 0;      // errno when it did not start
    int Status = 0;   // its exit status, or 128 + the signal that ended it
};

// Program is a path; it is looked up on PATH only when SearchPath is true.
// Standard input comes from StdinFd (-1: /dev/null), standard output goes
// to StdoutFd (-1: /dev/null), and standard error to /dev/null.
SpawnResult SpawnAndWait(const char* program, bool searchPath, char* const argv[], int stdinFd, int stdoutFd = -1);

} // namespace platform
