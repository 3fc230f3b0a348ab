#pragma once
// Every way out of the program. FatalError raises the exit once; the entry
// point handles it in one place (app::ExitProgram).

#include <string>
#include <string_view>

namespace frame {

struct FatalExit {
    int Code;
    std::string Text;
};

[[noreturn]] void FatalError(int code, std::string_view text);


} // namespace frame
