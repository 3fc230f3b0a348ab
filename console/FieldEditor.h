#pragma once
// The one-line input box every prompt goes through, the key reader shared
// with the full-screen editor, rules, and the two colour schemes.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

using CharSet = std::bitset<256>;

// Codes ReadEditKey delivers below 32.
namespace EditKey {
constexpr int Home = 1, Right = 4, Up = 5, End = 6, Del = 7, Backspace = 8, Enter = 13,
              Left = 19, Restore = 21, Down = 24, ClearLine = 25, Escape = 27;
}

inline constexpr uint8_t ReverseAttr = 0x70;
// 0x17 when the start-up video mode is a colour text mode, 0x07 otherwise.
uint8_t NormalAttr();
void SetNormalAttr();
void SetReverseAttr();
// Whether the start-up video mode is a colour text mode.
bool ColourMode();

// The codes from First to Last, less the ones in Except.
CharSet CharRange(uint8_t first, uint8_t last, std::string_view except = {});

std::string EditField(int x, int y, int width, const CharSet& allowed, std::string_view initial);
int ReadEditKey();
std::string Replicate(int count, std::string_view pattern);

} // namespace console
