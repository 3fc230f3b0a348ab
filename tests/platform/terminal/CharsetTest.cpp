// Telling UTF-8 from CP437, converting it, and the locale's character set.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/Charset.h"
#include "TestSupport.h"

namespace platform {
namespace {

// Checks which byte strings count as well-formed UTF-8, how UTF-8 becomes CP437, and how the
// locale decides the output character set. The validity cases form a table whose CutEnd goes
// straight to IsUtf8. The conversions are compared byte for byte, and each locale is set by an
// LcAll object living in its own block.
struct Utf8Case {
    const char* Name;
    std::string Bytes;
    bool CutEnd;
    bool Valid;
};

class IsUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8Test, TellsWellFormedUtf8) {
    EXPECT_EQ(IsUtf8(GetParam().Bytes, GetParam().CutEnd), GetParam().Valid);
}

// E0 80 AF spells "/" in three bytes, ED A0 80 is U+D800, and F4 90 80 80 is U+110000, one past
// the last code point. E2 82 lacks its third byte, which only a cut excuses; in E2 82 x no later
// byte could complete it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "plain text\t", false, true},
                      Utf8Case{"EveryLength", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false, true},
                      Utf8Case{"Cp437Letters", "caf\x82 na\x8Bve", false, false},
                      Utf8Case{"LoneContinuation", "\x81", false, false},
                      Utf8Case{"Overlong", "\xE0\x80\xAF", false, false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false, false},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false, false},
                      Utf8Case{"BrokenOffAtTheEnd", "ab\xE2\x82", false, false},
                      Utf8Case{"BrokenOffAtACut", "ab\xE2\x82", true, true},
                      Utf8Case{"BrokenInTheMiddleEvenAtACut", "\xE2\x82x", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf8ToCp437Test, TransliteratesWhatCp437Lacks) {
    EXPECT_EQ(Utf8ToCp437("\xC3\xA9\xC3\xBC\xC2\xBD\xE2\x94\x80"), "\x82\x81\xAB\xC4");
    EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC 5"), "EUR 5");
    EXPECT_EQ(Utf8ToCp437("\xE6\x97\xA5!"), "?!");
    EXPECT_EQ(Utf8ToCp437("ok\xE2\x82"), "ok") << "a broken-off character is dropped";
}

// Both locales are tried in one process, so an answer remembered from the first block would fail
// the second.
TEST(LocaleCodesetTest, ReadFromTheEnvironmentEachTime) {
    {
        testsupport::LcAll utf8("C.UTF-8");
        EXPECT_TRUE(IsUtf8Codeset(LocaleCodeset()));
    }
    {
        testsupport::LcAll plain("C");
        EXPECT_FALSE(IsUtf8Codeset(LocaleCodeset()));
        EXPECT_EQ(Cp437ToCharset("\xC4x", LocaleCodeset()), "-x");
    }
}

} // namespace
} // namespace platform
