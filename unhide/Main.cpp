#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Environment.h"
#include "platform/PackageVersion.h"
#include "platform/Privilege.h"
#include "platform/SanitizerOptions.h"
#include "unhide/Unhide.h"

int main(int argc, char** argv) {
    // The administrator's tool: made set-group-ID it would let anyone clear
    // the attributes of every file in a private mail directory.
    if (platform::SetGroupIdRun()) {
        std::cerr << unhide::SetGroupIdText << std::endl;
        return 1;
    }
    std::optional<std::string_view> parameter;
    if (argc > 1) parameter = argv[1]; // further parameters are ignored
    // No file name in a mail directory begins with "--": these are never masks.
    if (parameter == "--help") {
        std::cout << unhide::UsageText() << std::flush;
        return std::cout ? 0 : 74;
    }
    if (parameter == "--version") {
        std::cout << "Unhide v4.2 (dirmail " << platform::PackageVersion() << ")" << std::endl;
        return 0;
    }
    const platform::MailDirSetting setting = platform::MailDirVariable();
    std::optional<std::string_view> mail;
    if (setting.Value) mail = *setting.Value;
    return unhide::RunUnhide(setting.Name, mail, parameter, std::cout, std::cerr);
}
