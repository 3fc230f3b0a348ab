#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addressing/Expansion.h"

namespace addressing {
namespace {

struct MatchCase {
    const char* Word;
    const char* Name;
    bool Matches;
};

TEST(MatchesWord, NamePatternsWithoutExtension) {
    const std::vector<MatchCase> cases = {
        // "?" stands for one character or for a missing one at the end.
        {"JO?", "JO", true},
        {"JO?", "JOE", true},
        {"JO?", "JOEY", false},
        {"?ON", "DON", true},
        {"?ON", "JON", true},
        {"?ON", "ON", false},
        // "*" ends the pattern.
        {"M*", "M", true},
        {"M*", "MARY", true},
        {"M*", "ANN", false},
        {"*X", "ANN", true},
        {"**", "ZED", true},
        {"J*N", "JOHANNES", true},
        // Only the first 8 characters of a word count.
        {"SUPERVISOR", "SUPERVIS", true},
        {"SUPERVIS", "SUPERVIS", true},
        {"SUPERVI", "SUPERVIS", false},
        {"ANN", "ANNE", false},
        // Case is ignored both ways.
        {"fred", "FRED", true},
        {"FRED", "fred", true},
        {"$staff", "$STAFF", true},
        // The name is padded with blanks like the pattern.
        {"ANN", "ANN ", true},
        {"ANN", " ANN", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesWord(c.Word, c.Name), c.Matches) << c.Word << " against " << c.Name;
        // A word without wildcards is looked up by its key: the same answer.
        if (!IsNamePattern(c.Word) && AddressableName(c.Name)) {
            EXPECT_EQ(MatchKey(c.Word) == MatchKey(c.Name), c.Matches) << c.Word << " against " << c.Name;
        }
    }
}

TEST(MatchesWord, NamesThatCanNeverBeAddressees) {
    const std::vector<const char*> names = {
        "FRED.LOK",    // a lock file
        "1A2B3C4D.TMF",// a transfer copy
        "FRED.NEW",
        "TOOLONGNAME", // over 8 characters
        "",
        "A\nB",        // a line end would split every line the name is written in
        "A\x7f",
    };
    for (const char* name : names) {
        EXPECT_FALSE(MatchesWord("*", name)) << name;
        EXPECT_FALSE(AddressableName(name)) << name;
    }
}

} // namespace
} // namespace addressing
