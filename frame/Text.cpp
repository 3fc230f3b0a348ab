/*
 * Builds changed copies of texts and leaves the input alone; CleanUserId chains several of the
 * helpers, and their order affects its result.
 */
#include "frame/Text.h"

namespace frame {

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string StripNameChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\\' && c != '/' && c != '.') out += c;
    return out;
}

std::string StripControlChars(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte above 127 would be negative and be dropped as if it were
        // below 32.
        auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) out += c;
    }
    return out;
}

std::string CleanUserId(std::string_view name) {
    // The cut comes before the spaces go: "ab cdefgh" is cut to "AB CDEFG" and ends as "ABCDEFG",
    // seven characters and not eight.
    std::string id = Cut(StripNameChars(UpperCase(StripControlChars(name))), 8);
    std::erase(id, ' ');
    return id;
}

std::string PadLeft(std::string_view text, size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // The first search found a character, so the last one exists too.
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string MailDirectoryOf(std::string_view mail) {
    std::string dir = TrimBlanks(mail);
    if (dir.empty()) return {};
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir == "/" ? dir : dir + "/";
}

} // namespace frame
