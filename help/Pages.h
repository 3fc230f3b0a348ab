#pragma once
// The seven help pages, drawn on rows 2 to 25 of a cleared screen.

#include <cstdint>

namespace help {

inline constexpr int PageCount = 7;

// Draws page 1 to 7; Base is the attribute the help was opened with.
void DrawPage(int page, uint8_t base);

} // namespace help
