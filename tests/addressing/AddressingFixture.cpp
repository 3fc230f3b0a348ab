/*
 * Lists the test's mail directory, without entering subdirectories, and collects the bare names
 * containing a dot, in no fixed order.
 */
#include "AddressingFixture.h"

#include <filesystem>

namespace addressing::test {

std::vector<std::string> AddressingTest::FilesWithExtension() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(Mail.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.find('.') != std::string::npos) found.push_back(name);
    }
    return found;
}

} // namespace addressing::test
