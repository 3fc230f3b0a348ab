/*
 * Reads a file's DOS attribute byte through a stack buffer, leaving values over 256 bytes to
 * GetDosAttributes.
 */
#include "platform/files/Addressing.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/xattr.h>

#include "platform/files/DosAttrib.h"
#include "platform/files/MailDirAt.h"

namespace platform {

std::optional<uint8_t> SearchDosAttributes(const std::string& path) {
    // Samba's values are 24 bytes; the rare larger one takes the long way.
    std::array<char, 256> buffer;
    const ssize_t got = at::GetXattr(path, DosAttribXattrName, buffer.data(), buffer.size());
    if (got < 0) {
        if (errno == ERANGE) return GetDosAttributes(path);
        // No stored value means no attributes set; other errors, such as ENOENT, give nullopt.
        if (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP) return 0;
        return std::nullopt;
    }
    const std::string_view value(buffer.data(), static_cast<size_t>(got));
    // An undecodable value counts as 0; a word of 0x123 yields 0x23.
    return static_cast<uint8_t>(DecodeDosAttrib(value).value_or(0) & 0xFF);
}

} // namespace platform
