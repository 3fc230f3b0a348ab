/*
 * Pins down the small string helpers that clean names and text; they leave bytes above ASCII as
 * they are.
 */
#include <gtest/gtest.h>

#include "frame/Text.h"

namespace {

using namespace frame;

TEST(Text, StripNameCharsKeepsNamesInsideTheMailDirectory) {
    EXPECT_EQ(StripNameChars("../etc/passwd"), "etcpasswd");
    EXPECT_EQ(StripNameChars("..\\X"), "X");
    // Dropping the dot also keeps a name from bringing its own extension.
    EXPECT_EQ(StripNameChars("A.LOK"), "ALOK");
    EXPECT_EQ(StripNameChars("Fred"), "Fred");
}

TEST(Text, StripControlCharsRemovesLineEndsAndDelete) {
    // The literal is split after \x7f because the hex escape would otherwise take in the D.
    EXPECT_EQ(StripControlChars(std::string("A\r\nB\fC\x7f" "D\x1b", 9)), "ABCD");
    EXPECT_EQ(StripControlChars("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");   // high bytes stay
}

TEST(Text, UpperCaseOnlyChangesAsciiLetters) {
    EXPECT_EQ(UpperCase("fred-1\xe4z"), "FRED-1\xe4Z");
}

TEST(Text, BlankMeansNotAfterASpace) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" "));
    EXPECT_TRUE(IsBlank(std::string_view("\t", 1)));
    EXPECT_FALSE(IsBlank("  a"));
    EXPECT_FALSE(IsBlank("a"));
}

} // namespace
