#pragma once
// The PC character set: what each byte looks like, and which byte a typed
// character is.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The Unicode code point that shows the glyph of a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte for a typed character; nullopt when CP437 has none.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);
// A plain ASCII stand-in for terminals without UTF-8.
char Cp437ToAscii(uint8_t byte);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace platform
