#pragma once
// The mail directory as unhide derives it from the variable that names it.

#include <optional>
#include <string>
#include <string_view>

namespace unhide {

// The value with its leading and trailing blanks removed, its trailing "/" removed
// and exactly one "/" appended ("/" alone stays "/"). nullopt when it is
// unset or holds only blanks. The path is never cut: a cut path could name
// another directory.
std::optional<std::string> MailDirFrom(std::optional<std::string_view> mail);

} // namespace unhide
