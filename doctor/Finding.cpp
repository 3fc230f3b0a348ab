/*
 * Turns paths and permission bits into text for the printed commands.
 */
#include "doctor/Finding.h"

#include <cstdio>

namespace doctor {

std::string ShellWord(const std::string& path) {
    if (!path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                "0123456789/._-+=,:@%") == std::string::npos)
        return path;
    // A quote inside closes the word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'. An empty path becomes ''.
    std::string word = "'";
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string Octal(uint32_t mode) {
    char text[16];
    // At least four digits: 022 prints as 0022.
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

} // namespace doctor
