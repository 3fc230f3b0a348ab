#pragma once
// Every way out of the program. FatalError raises the exit once; the entry
// point handles it in one place (app::ExitProgram).

#include <string>
#include <string_view>

namespace frame {

struct FatalExit {
    int Code;
    std::string Text;
    std::string Hint;     // a line after the error that says what to do instead
    bool Silent = false;  // the exit status alone tells the outcome
};

[[noreturn]] void FatalError(int code, std::string_view text);
[[noreturn]] void FatalError(int code, std::string_view text, std::string_view hint);
// Ends as code 0 does (nothing shown, the screen restored), with Code as
// the exit status: an answer, not an error.
[[noreturn]] void EndWithStatus(int code);


} // namespace frame
