/*
 * Matches file names against a DOS-style mask by comparing the parts before and after the last dot
 * separately.
 */
#include "unhide/Mask.h"

#include <utility>

namespace unhide {
namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesPart(std::string_view pattern, std::string_view text) {
    size_t at = 0;
    for (const char p : pattern) {
        // The rest of this part is ignored: "A*B" matches "AZZZ".
        if (p == '*') return true;
        if (p == '?') {
            // Past the end "?" matches nothing, so "FRE?" takes "FRE"; in "FR?D" against "FRD" it
            // uses up the D and the final D fails.
            if (at < text.size()) ++at;
            continue;
        }
        if (at >= text.size() || FoldCase(p) != FoldCase(text[at])) return false;
        ++at;
    }
    return at == text.size();
}

// Name and extension, split at the last ".".
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view s) {
    const size_t dot = s.rfind('.');
    // Without a dot the extension is empty, so "*" refuses "CLUB.LST".
    if (dot == std::string_view::npos) return {s, {}};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

} // namespace

std::string MaskFrom(std::optional<std::string_view> parameter) {
    if (!parameter) return std::string(DefaultMask);
    return std::string(parameter->substr(0, MaxMaskLength));
}

bool MatchesMask(std::string_view mask, std::string_view name) {
    if (mask.find('/') != std::string_view::npos) return false;
    const auto [maskName, maskExt] = SplitExtension(mask);
    const auto [fileName, fileExt] = SplitExtension(name);
    return MatchesPart(maskName, fileName) && MatchesPart(maskExt, fileExt);
}

} // namespace unhide
