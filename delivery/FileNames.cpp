#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "frame/Shared.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Privilege.h"
#include "platform/TermIo.h"

namespace delivery {

int TryOpenFile(const std::string& name) {
    if (name.find_first_not_of(' ') == std::string::npos) return 6;
    // A name the user typed: only the user's own rights may open it.
    platform::UserRights user;
    return platform::DosErrorCode(platform::TryOpenForReading(name), name);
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
