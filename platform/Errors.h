#pragma once
// The DOS error codes the user is shown, from Linux errno values, in one
// table; and the unexpected input/output failure that ends the program.

#include <string>

namespace platform {

// ENOENT 2 (3 when a directory on the way to Path is missing), ENOTDIR 3,
// EISDIR 2, EMFILE/ENFILE 4, EACCES/EPERM/EROFS 5, and so on.
int DosErrorCode(int err, const std::string& path = {});

// An unexpected input/output failure: the program ends at once with
// "Runtime error " and the code as its exit status.
struct IoFailure {
    int Code;
};

[[noreturn]] void RaiseIoFailure(int err, const std::string& path = {});

} // namespace platform

namespace platform {

// Ends the program at once with Code, nothing more shown or restored (the
// screen probe's failure).
struct ImmediateExit {
    int Code;
};

} // namespace platform
