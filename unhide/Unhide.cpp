#include "unhide/Unhide.h"

#include <string>

#include "platform/Directory.h"
#include "platform/DosAttrib.h"
#include "unhide/MailDir.h"
#include "unhide/Mask.h"

namespace unhide {
namespace {

constexpr uint8_t ClearedBits = platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem;

// Anyone can name a file in the mail directory: a control character in the
// name (or a C1 control in its UTF-8 form) must not reach the terminal as
// part of an escape sequence, so each shows as "?".
std::string Printable(std::string_view path) {
    std::string shown;
    shown.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool c1 = byte == 0xC2 && i + 1 < path.size() && static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(path[i + 1]) <= 0x9F;
        if (c1) ++i;
        shown += (byte < 32 || byte == 127 || c1) ? '?' : path[i];
    }
    return shown;
}

} // namespace

int RunUnhide(std::string_view variable, std::optional<std::string_view> mail,
              std::optional<std::string_view> parameter, std::ostream& out, std::ostream& err) {
    const auto mailDir = MailDirFrom(mail);
    if (!mailDir) {
        // A failure, said as one: a script must not take it for a directory
        // with nothing to change.
        if (variable == "DIRMAIL") err << DirMailEmptyText << '\n';
        else err << MailNotSetText << '\n' << SetDirMailText << '\n';
        err << std::flush;
        return ExitNoMailVariable;
    }
    const std::string mask = MaskFrom(parameter);
    // Directories and symbolic links are left alone: only the mail directory's
    // own files are maintained.
    for (const auto& entry : platform::ListDirectory(*mailDir)) {
        if (!entry.Regular || !MatchesMask(mask, entry.Name)) continue;
        const std::string path = *mailDir + entry.Name;
        out << Printable(path) << '\n';
        if (const auto attr = platform::GetDosAttributes(path))
            platform::SetDosAttributes(path, static_cast<uint8_t>(*attr & ~ClearedBits));
    }
    out << std::flush;
    return 0;
}

std::string_view UsageText() {
    return R"(Usage: dirmail-unhide [MASK]

Clears the read-only, hidden and system attributes of the files in the mail
directory that DIRMAIL names, and lists each file it finds. MASK is a file-name
pattern within that directory ("*.*" when none is given, "?" one character,
"*" the rest of the name or of the extension). The archive attribute, the
new-mail signal, stays as it is.

  --help      this text
  --version   the version

DIRMAIL names the mail directory; MAIL is read only when DIRMAIL is unset.

Exit status: 0 done (also when nothing matched), 3 neither DIRMAIL nor MAIL
is set, or DIRMAIL is empty.
)";
}

} // namespace unhide
