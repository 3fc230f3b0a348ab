#pragma once
// Every way out of the program. FatalError raises the exit once; the entry
// point handles it in one place (ExitProgram).

#include <string>
#include <string_view>

namespace frame {

struct FatalExit {
    int Code;
    std::string Text;
};

[[noreturn]] void FatalError(int code, std::string_view text);

// Carries out a FatalExit: back to the start directory, then code 0 restores
// the saved screen, any other code shows "Error <code>: <text>" with a bell
// and waits for a key. Returns the exit status.
int ExitProgram(const FatalExit& exit);

} // namespace frame
