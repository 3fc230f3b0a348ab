#include <cerrno>

#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "frame/Shared.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Privilege.h"
#include "platform/TermIo.h"

namespace delivery {

namespace {

int lastOpenFailure = 0;

} // namespace

int TryOpenFile(const std::string& name) {
    lastOpenFailure = 0;
    if (name.find_first_not_of(' ') == std::string::npos) return 6;
    // A name the user typed: only the user's own rights may open it.
    platform::UserRights user;
    lastOpenFailure = platform::TryOpenForReading(name);
    return platform::DosErrorCode(lastOpenFailure, name);
}

int LastOpenFailure() { return lastOpenFailure; }

std::string OpenFailureWords(int code, int err) {
    const std::string cause = " (" + platform::SystemWords(err) + ")";
    // The DOS texts where they are true of the Linux cause; the cause's own
    // words where they are not (a file this user may not read is in no way
    // "in use", nor is a directory a file that "does not exist").
    switch (err) {
    case ENOENT: return code == 3 ? "- incorrect path." + cause : "does not exist.";
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return "- incorrect path." + cause;
    case EACCES: case EPERM: return "cannot be opened." + cause;
    case EBUSY: case ETXTBSY: return "is already in use." + cause;
    case EISDIR: case platform::ErrSymbolicLink: case platform::ErrFifo:
    case platform::ErrDevice: case platform::ErrSocket:
        return "- not a regular file." + cause;
    default: return "- error opening file." + cause;
    }
}

// File names are taken as typed: Linux names are case-sensitive, and an
// upper-cased name would be another file.
int AskFileName(std::string& name) {
    term::Write("File name :");
    name = console::EditField(term::WhereX() + 1, term::WhereY(), FileNameWidth, FileNameChars(), name);
    term::Lf();
    term::WriteLn();
    return TryOpenFile(name);
}

console::CharSet FileNameChars() { return console::CharRange('!', '~', "*?"); }

std::string StartingFileName(std::string_view name) {
    std::string text = frame::DirectoryWithSlash() + std::string(name);
    // A path too long for the field would show only its start; the name
    // alone is relative to the current directory and names the same file.
    if (text.size() > static_cast<size_t>(FileNameWidth)) return std::string(name);
    return text;
}

} // namespace delivery
