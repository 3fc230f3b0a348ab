#pragma once
// The DOS error codes the user is shown, from Linux errno values, in one
// table; and the unexpected input/output failure that ends the program.

#include <string>

namespace platform {

// ENOENT 2 (3 when a directory on the way to Path is missing), ENOTDIR 3,
// EISDIR 2, EMFILE/ENFILE 4, EACCES/EPERM/EROFS 5, and so on.
int DosErrorCode(int err, const std::string& path = {});

// What stands where a regular file is wanted, for the causes the user is
// shown: EISDIR for a directory, and for the kinds errno has no value of
// its own, the program's own values below (DosErrorCode gives them 5,
// access denied, as DOS gives for a directory or device opened as a file).
inline constexpr int ErrSymbolicLink = 1001;
inline constexpr int ErrFifo = 1002;
inline constexpr int ErrDevice = 1003;
inline constexpr int ErrSocket = 1004;
// Mode as stat gives it, of a file that is not a regular one.
int NotRegularFileError(unsigned mode);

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
