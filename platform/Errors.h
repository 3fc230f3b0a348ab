#pragma once
// The DOS error codes the user is shown, from Linux errno values, in one
// table; and the unexpected input/output failure that ends the program.

#include <string>

namespace platform {

// ENOENT 2 (3 when a directory on the way to Path is missing), ENOTDIR 3,
// EISDIR 2, EMFILE/ENFILE 4, EACCES/EPERM/EROFS 5, and so on.
int DosErrorCode(int err, const std::string& path = {});

// The system's own words for errno Err ("No space left on device"), in
// English whatever the locale, as the rest of the program's texts are.
std::string SystemWords(int err);
// The DOS code with the system's words: "39: No space left on device".
std::string DosErrorText(int err, const std::string& path = {});

// An unexpected input/output failure: the program ends at once with
// "Runtime error ", the code and the system's words.
struct IoFailure {
    int Code;          // the DOS error code
    int Err = 0;       // the errno behind it
    std::string Path;  // the file it concerned, when known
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
