#include "unhide/Unhide.h"

#include "platform/Directory.h"
#include "platform/DosAttrib.h"
#include "unhide/MailDir.h"
#include "unhide/Mask.h"

namespace unhide {
namespace {

constexpr uint8_t ClearedBits = platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem;

} // namespace

void RunUnhide(std::optional<std::string_view> mail, std::optional<std::string_view> parameter,
               std::ostream& out) {
    const auto mailDir = MailDirFrom(mail);
    if (!mailDir) {
        out << MailNotSetText << std::flush;
        return;
    }
    const std::string mask = MaskFrom(parameter);
    // Directories and symbolic links are left alone: only the mail directory's
    // own files are maintained.
    for (const auto& entry : platform::ListDirectory(*mailDir)) {
        if (!entry.Regular || !MatchesMask(mask, entry.Name)) continue;
        const std::string path = *mailDir + entry.Name;
        out << path << '\n';
        if (const auto attr = platform::GetDosAttributes(path))
            platform::SetDosAttributes(path, static_cast<uint8_t>(*attr & ~ClearedBits));
    }
    out << std::flush;
}

} // namespace unhide
