// The PC character set: glyphs shown for bytes, bytes for typed characters.

#include <gtest/gtest.h>

#include "platform/base/Cp437.h"

namespace platform {
namespace {

// Checks the PC character set in both directions and the UTF-8 encoder. The directions are no full
// inverses: control bytes and 7Fh have a glyph, but no character types them, so the tests take the
// two apart.
std::string Utf8(char32_t cp) {
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

TEST(Cp437, EveryByteHasAGlyphAndEveryGlyphAboveAsciiTypesBack) {
    // 7Fh is left out because it is drawn as a house, not as its ASCII code.
    for (int b = 32; b < 127; ++b) EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b));
    // The counter is an int, since a uint8_t could never pass 0xFF and the loop would not end. The
    // way back succeeds only if no two of these bytes share a glyph.
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
    // Control bytes are drawn, never obeyed.
    EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
    EXPECT_EQ(Cp437ToUnicode(0x07), U'\u2022');
    EXPECT_EQ(Cp437ToUnicode(0x0D), U'\u266A');
    EXPECT_EQ(Cp437ToUnicode(0x1B), U'\u2190');
    EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
    EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
}

TEST(Cp437, BoxAndLineCharacters) {
    struct Case {
        uint8_t Byte;
        char32_t Glyph;
        char Ascii;
    };
    // In plain ASCII, line pieces keep a rough shape, while letters such as 82h become a question
    // mark.
    const Case cases[] = {{0xC4, U'\u2500', '-'}, {0xCD, U'\u2550', '='}, {0xB3, U'\u2502', '|'},
                          {0xDA, U'\u250C', '+'}, {0xBC, U'\u255D', '+'}, {0xDB, U'\u2588', '#'},
                          {0x82, U'\u00E9', '?'}, {0xE1, U'\u00DF', '?'}, {0xFF, U'\u00A0', ' '}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Glyph) << int(c.Byte);
        EXPECT_EQ(Cp437ToAscii(c.Byte), c.Ascii) << int(c.Byte);
    }
}

TEST(Cp437, CharactersWithoutAPcFormAreNotTyped) {
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);   // euro sign
    EXPECT_EQ(UnicodeToCp437(U'\u263A'), std::nullopt);   // a control byte's glyph types no control byte
    EXPECT_EQ(UnicodeToCp437(0x1B), std::nullopt);
    EXPECT_EQ(UnicodeToCp437(0x7F), std::nullopt);
}

// One character for each length from one to four bytes; E9h, for example, splits into 11 and
// 101001, giving C3h A9h.
TEST(Cp437, Utf8Forms) {
    EXPECT_EQ(Utf8(U'A'), "A");
    EXPECT_EQ(Utf8(U'\u00E9'), "\xc3\xa9");
    EXPECT_EQ(Utf8(U'\u2500'), "\xe2\x94\x80");
    EXPECT_EQ(Utf8(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

} // namespace
} // namespace platform
