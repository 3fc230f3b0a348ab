#pragma once
// One thing wrong with a mail directory, and the command that puts it right.

#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

struct Finding {
    std::string Problem;
    std::string Fix;
    bool Fixed = false;   // --fix did what Fix says
};
using Findings = std::vector<Finding>;

// Path as one word of a shell command line.
std::string ShellWord(const std::string& path);
// Permission bits as chmod takes them (2770).
std::string Octal(uint32_t mode);

} // namespace doctor
