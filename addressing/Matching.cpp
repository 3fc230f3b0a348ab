#include "addressing/Expansion.h"

namespace addressing {
namespace {

constexpr size_t NameLength = 8;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

bool AddressableName(std::string_view name) {
    if (name.empty() || name.size() > NameLength) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // A name with an extension is a lock file, a rewrite or a transfer
        // copy; a control character would split the lines it is written in.
        if (c == '.' || u < 32 || u == 127) return false;
    }
    return true;
}

bool MatchesWord(std::string_view word, std::string_view name) {
    if (!AddressableName(name)) return false;
    // The pattern is the word's first 8 characters, "*" turning itself and
    // everything after it into "?", padded with blanks like the name.
    bool star = false;
    for (size_t i = 0; i < NameLength; ++i) {
        char p = i < word.size() ? word[i] : ' ';
        if (p == '*') star = true;
        if (star) p = '?';
        const char n = i < name.size() ? name[i] : ' ';
        if (p != '?' && Upper(p) != Upper(n)) return false;
    }
    return true;
}

bool IsNamePattern(std::string_view word) {
    return word.substr(0, NameLength).find_first_of("?*") != std::string_view::npos;
}

std::string MatchKey(std::string_view text) {
    std::string key(text.substr(0, NameLength));
    for (char& c : key) c = Upper(c);
    // The pattern and the name are both padded with blanks.
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

} // namespace addressing
