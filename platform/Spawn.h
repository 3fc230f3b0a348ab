#pragma once
// Finding and starting a helper program (the print spooler and its status
// command, Samba's testparm) and waiting for it. It gets only descriptors 0 to 2, default signals, a
// session of its own, and never the mail group: a set-group-ID run starts
// it with the real ids, which its exec then makes its saved ids too.

#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

struct SpawnResult {
    int Err = 0;            // errno when it did not start
    int Status = 0;         // its exit status, or 128 + the signal that ended it
    bool TimedOut = false;  // it was killed for taking longer than allowed
};

// Its standard descriptors; -1 is /dev/null.
struct SpawnIo {
    int Stdin = -1;
    int Stdout = -1;
    int Stderr = -1;
};

// Program is a path, never looked up on PATH. Envp null: this process's
// environment. TimeoutMs above 0: the program's session is killed when it
// has not ended by then.
SpawnResult SpawnAndWait(const char* program, char* const argv[], const SpawnIo& io, char* const envp[] = nullptr,
                         int timeoutMs = 0);

// A regular file the real ids may execute.
bool IsExecutable(const std::string& path);
// The helper program Name to start: a set-group-ID run starts only the
// system's own at FixedPath, never one that PATH chooses (also inside a
// user-rights scope, where the ids no longer show it); any other run the
// first on PATH, as the shell finds it. nullopt when there is none.
std::optional<std::string> FindHelper(const std::string& name, const std::string& fixedPath);

} // namespace platform
