#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Environment.h"
#include "platform/PackageVersion.h"
#include "unhide/Unhide.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--version") {
        std::cout << "dirmail-unhide (dirmail " << platform::PackageVersion() << ")\n";
        return 0;
    }
    const std::optional<std::string> mailVar = platform::GetEnv("MAIL");
    std::optional<std::string_view> mail;
    if (mailVar) mail = *mailVar;
    std::optional<std::string_view> parameter;
    if (argc > 1) parameter = argv[1]; // further parameters are ignored
    unhide::RunUnhide(mail, parameter, std::cout);
    return 0; // whatever happened
}
