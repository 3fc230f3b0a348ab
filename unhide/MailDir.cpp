/*
 * Turns the raw MAIL value into a prefix to which a file name can be appended directly.
 */
#include "unhide/MailDir.h"

namespace unhide {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::optional<std::string> MailDirFrom(std::optional<std::string_view> mail) {
    if (!mail) return std::nullopt;
    std::string_view dir = *mail;
    while (!dir.empty() && IsBlank(dir.front())) dir.remove_prefix(1);
    while (!dir.empty() && IsBlank(dir.back())) dir.remove_suffix(1);
    // Tested before the slashes go, since "///" is a path too.
    if (dir.empty()) return std::nullopt;
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    return std::string(dir) + "/";
}

} // namespace unhide
