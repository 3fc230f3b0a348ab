#pragma once
// The file mask of unhide: a DOS file-name pattern.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace unhide {

inline constexpr size_t MaxMaskLength = 64;
inline constexpr std::string_view DefaultMask = "*.*";

// The mask from the first command-line parameter (cut to MaxMaskLength), or
// DefaultMask without one.
std::string MaskFrom(std::optional<std::string_view> parameter);

// Whether name matches mask the way a DOS directory search matches it: name
// and extension (split at the last ".") are matched separately, "?" stands for
// any one character or for a missing one at the end, "*" for the rest of its
// part, letters compare without regard to case. A mask without "." matches
// only names without an extension. A mask holding "/" matches nothing, so it
// can never reach outside the mail directory.
bool MatchesMask(std::string_view mask, std::string_view name);

} // namespace unhide
