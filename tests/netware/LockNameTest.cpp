// Names of lock files and the minutes of a lock entry's time.

#include <gtest/gtest.h>

#include "netware/Locking.h"

namespace {

TEST(LockFileName, ReplacesTheLastComponentsExtensionAndDropsItsBlanks) {
    struct Case {
        std::string Path, Expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/srv/mail/BOB", "/srv/mail/BOB.LOK"},
             {"/srv/mail/LIST.TXT", "/srv/mail/LIST.LOK"},
             {"/srv/mail/LIST", "/srv/mail/LIST.LOK"},
             {"/srv/mail/A B C", "/srv/mail/ABC.LOK"},
             {"/srv/mail/A B.T X", "/srv/mail/A B.LOK"},   // blanks before the extension stay
             {"/srv/ma.il/BOB", "/srv/ma.il/BOB.LOK"},     // a directory's full stop is no extension
             {"/srv/my mail/BOB", "/srv/my mail/BOB.LOK"},
             {"/srv/mail/A.B.C", "/srv/mail/A.B.LOK"},
             {"BOB", "BOB.LOK"},
             {"", ".LOK"},
         })
        EXPECT_EQ(netware::LockFileName(c.Path), c.Expected) << c.Path;
}

TEST(MinutesOfDay, CountsHoursAndMinutesIgnoringSeconds) {
    struct Case {
        std::string_view Text;
        uint16_t Expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"00:00:00", 0},
             {"10:30:59", 630},
             {"23:59", 1439},
             {"23:5", 0},      // fewer than 5 characters
             {"", 0},
             {"1030", 0},
             {"10-30  Locked", 630},   // the separators are not looked at
             {"0/:00", 255 * 60},   // "/" is digit 255 as an 8-bit value
         })
        EXPECT_EQ(netware::MinutesOfDay(c.Text), c.Expected) << c.Text;
}

} // namespace
