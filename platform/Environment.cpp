#include "platform/Environment.h"

#include <cstdlib>

#include "platform/Shell.h"

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

MailDirSetting MailDirVariable() {
    if (auto dir = GetEnv("DIRMAIL")) return {"DIRMAIL", std::move(dir)};
    return {"MAIL", GetEnv("MAIL")};
}

namespace {
AbsentShell absentShell;
Shell* installedShell = nullptr;
} // namespace

Shell& TheShell() { return installedShell ? *installedShell : absentShell; }
// The pointer is not owned; nullptr brings absentShell back.
void SetShell(Shell* shell) { installedShell = shell; }

} // namespace platform
