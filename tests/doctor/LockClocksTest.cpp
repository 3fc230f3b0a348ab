// A lock file's entry against the time the server wrote it: the writer's
// clock or time zone is named when they are more than a minute apart, by
// the time of day alone, across midnight too.

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "doctor/SambaChecks.h"

namespace {

class LockClocksTest : public testsupport::ProgramTest {
protected:
    // A lock file with Entry, written SecondsAgo by the system clock.
    void Lock(const std::string& name, const std::string& entry, int secondsAgo) {
        const std::string path = Mail.Slash() + name;
        testsupport::WriteFile(path, entry + std::string(1, '\0'));
        const timespec when{std::time(nullptr) - secondsAgo, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    doctor::Findings Check() {
        doctor::Findings findings;
        doctor::CheckLockClocks(Mail.Slash(), findings);
        return findings;
    }
};

TEST_F(LockClocksTest, AnEntryOffTheServersClockNamesItsWriter) {
    struct Case {
        platform::LocalTime Now;
        const char* Entry;
        int SecondsAgo;
        bool Named;
    } cases[] = {
        {{2026, 12, 22, 10, 30, 0}, "10:29:20  Locked by ANN", 60, false},   // written 10:29:00
        {{2026, 12, 22, 10, 30, 0}, "10:40:00  Locked by ANN", 60, true},    // eleven minutes ahead
        {{2026, 12, 22, 10, 30, 0}, "09:29:00  Locked by ANN", 60, true},    // an hour behind: a time zone
        {{2026, 12, 22, 0, 2, 0}, "23:59:30  Locked by ANN", 120, false},    // written 00:00:00
        {{2026, 12, 22, 10, 30, 0}, "10:29:00  Locked by ANN", 3 * 86400 + 60, false},   // old, but on time
        {{2026, 12, 22, 10, 30, 0}, "no entry at all, only text", 60, false},
    };
    for (const Case& c : cases) {
        Clock.Set(c.Now);
        Lock("ANN.LOK", c.Entry, c.SecondsAgo);
        const auto findings = Check();
        ASSERT_EQ(findings.size(), c.Named ? 1u : 0u) << c.Entry;
        if (c.Named) {
            EXPECT_NE(findings[0].Problem.find("by the clock of ANN's workstation"), std::string::npos);
        }
    }
}

TEST_F(LockClocksTest, OnlyLockFilesAreRead) {
    Lock("ANN", "10:40:00  Locked by ANN", 60);
    EXPECT_TRUE(Check().empty());
}

} // namespace
