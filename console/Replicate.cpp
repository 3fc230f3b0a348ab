/*
 * Builds repeated-pattern strings and character sets for the console code.
 */
#include "console/FieldEditor.h"

namespace console {

std::string Replicate(int count, std::string_view pattern) {
    std::string result;
    // An empty pattern would never use up the count.
    if (pattern.empty()) return result;
    while (count > 0) {
        // Five characters of "ab" give "ababa": the last round cuts the pattern.
        result += pattern.substr(0, static_cast<size_t>(count));
        count -= static_cast<int>(pattern.size());
    }
    return result;
}

CharSet CharRange(uint8_t first, uint8_t last, std::string_view except) {
    CharSet set;
    // An int counter ends the loop even when last is 255.
    for (int c = first; c <= last; ++c) set.set(static_cast<size_t>(c));
    for (unsigned char c : except) set.reset(c);
    return set;
}

} // namespace console
