/*
 * Checks the two pure functions that turn unhide's inputs into a mask and a directory, and the
 * matching itself, without touching any file. Each table holds inputs with their expected results,
 * and a failing row prints its input, so a new rule needs only a new row.
 */
#include "unhide/MailDir.h"
#include "unhide/Mask.h"

#include <gtest/gtest.h>

namespace unhide {
namespace {

TEST(UnhideMask, MatchesLikeADosDirectorySearch) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    // Both sides split at the last dot: ".profile" has an empty name and the extension "profile",
    // and "a.b.*" refuses "a.bc.d" because "a.b" differs from "a.bc". In "?RED" against "RED" the
    // "?" takes the R, so R then meets E and fails.
    const Case cases[] = {
        {"*.*", "ANN", true},
        {"*.*", "CLUB.LST", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".profile", true},
        {"*", "ANN", true},
        {"*", "CLUB.LST", false},
        {"ann", "ANN", true},
        {"ANN", "ANNA", false},
        {"ANN", "ANN.LCK", false},
        {"A*", "ANN", true},
        {"A*", "BOB", false},
        {"A*", "ANN.LCK", false},
        {"A*.*", "ANN.LCK", true},
        {"A*B", "AZZZ", true},
        {"FRE?", "FRED", true},
        {"FRE?", "FRE", true},
        {"FRE?", "FREDA", false},
        {"FR?D", "FRD", false},
        {"?RED", "RED", false},
        {"*.lst", "CLUB.LST", true},
        {"*.LST", "CLUB", false},
        {"*.LST", "CLUB.LSTX", false},
        {"*.L??", "CLUB.LS", true},
        {"a.b.*", "a.b.c", true},
        {"a.b.*", "a.bc.d", false},
        {"", "ANN", false},
        {"../ANN", "ANN", false},
        {"sub/ANN", "ANN", false},
        {"/*.*", "ANN", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << '"' << c.mask << "\" against " << c.name;
}

TEST(UnhideMask, ComesFromTheFirstParameter) {
    EXPECT_EQ(MaskFrom(std::nullopt), "*.*");
    EXPECT_EQ(MaskFrom("BOB"), "BOB");
    // 70 characters go in and the first 64 come back.
    EXPECT_EQ(MaskFrom(std::string(70, 'X')), std::string(64, 'X'));
}

TEST(UnhideMailDir, TrimsBlanksAndEndsInOneSlash) {
    // 201 characters, well beyond the mask's limit, to show that the path has no such cut.
    const std::string longPath = "/" + std::string(200, 'm');
    struct Case {
        std::optional<std::string_view> mail;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"  \t ", std::nullopt},
        {"/var/mail", "/var/mail/"},
        {"/var/mail/", "/var/mail/"},
        {"  /var/mail//  ", "/var/mail/"},
        {"\t/srv/my mail\t", "/srv/my mail/"},
        {"/", "/"},
        {"///", "/"},
        {"relative", "relative/"},
        {longPath, longPath + "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailDirFrom(c.mail), c.expected) << '"' << c.mail.value_or("(unset)") << '"';
}

} // namespace
} // namespace unhide
