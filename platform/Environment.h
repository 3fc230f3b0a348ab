#pragma once
// Environment variables, read through one place.

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> GetEnv(const char* name);

// The variable that names the mail directory, and its value. DIRMAIL when it
// is set, even to nothing: the shell and the mailx family take MAIL for the
// user's mailbox file, so a wrong DIRMAIL must never quietly fall back to
// whatever MAIL holds. MAIL only when DIRMAIL is unset. Value is nullopt when
// neither is set.
struct MailDirSetting {
    std::string Name;
    std::optional<std::string> Value;
};
MailDirSetting MailDirVariable();

} // namespace platform
