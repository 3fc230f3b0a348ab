// Taking, holding and releasing locks through lock files.

#include <fcntl.h>
#include <sys/resource.h>

#include <filesystem>

#include "NetWareFixture.h"
#include "platform/Faults.h"
#include "platform/LockFiles.h"

namespace nwtest {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class LockFileTest : public NetWareTest {
protected:
    std::string Target() const { return Mail.Slash() + "FRED"; }
    std::string LockPath() const { return Mail.Slash() + "FRED.LOK"; }
    bool LockExists() const { return std::filesystem::exists(LockPath()); }
};

std::string Entry(const std::string& time, const std::string& name) {
    return time + "  Locked by " + name + std::string(1, '\0');
}
// The entry as this program writes it: with its tag.
std::string Tagged(const std::string& entry) { return entry + netware::LockTag(entry); }

TEST_F(LockFileTest, FreshLockHoldsTheExactEntryUntilUnlocked) {
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_TRUE(netware::HoldsLock(Target()));
    EXPECT_EQ(ReadFile(LockPath()), Tagged(Entry("10:30:00", "FRED")));
    EXPECT_EQ(Pauses, 0);
    EXPECT_EQ(testsupport::ScreenText(), "");

    netware::UnlockMailbox(Target());
    EXPECT_FALSE(LockExists());
    EXPECT_FALSE(netware::HoldsLock(Target()));
}

TEST_F(LockFileTest, NoTemporaryFileIsLeftBeside) {
    netware::LockMailbox(Target(), false);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Mail.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"FRED.LOK"});
}

// A send to hundreds of addressees must not scan the directory hundreds of
// times: the unique names killed runs left go at the run's first lock.
TEST_F(LockFileTest, UniqueNamesLeftByKilledRunsAreSweptOnceARun) {
    auto leftBehind = [&](const std::string& name) {
        std::string path = Mail.Slash() + name;
        WriteFile(path, "left by a killed run");
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
        return path;
    };
    std::string first = leftBehind("0001ABCD.LKN");
    netware::LockMailbox(Target(), false);
    EXPECT_FALSE(std::filesystem::exists(first));
    std::string second = leftBehind("0002ABCD.LKN");
    netware::LockMailbox(Mail.Slash() + "BOB", false);
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(LockFileTest, EntryCarriesTheWhole48CharacterName) {
    std::string name(48, 'Q');
    SetId(name + "TAIL");
    netware::LockMailbox(Target(), false);
    std::string entry = ReadFile(LockPath());
    EXPECT_EQ(entry, Tagged(Entry("10:30:00", name)));
    EXPECT_EQ(entry.find('\0'), 68u);
}

TEST_F(LockFileTest, SamePathLockedAgainIsHeldAtOnceAndOnlyTheOutermostUnlockReleases) {
    netware::LockMailbox(Target(), false);
    netware::LockMailbox(Target(), true);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(Pauses, 0);

    netware::UnlockMailbox(Target());
    EXPECT_TRUE(LockExists());
    EXPECT_TRUE(netware::HoldsLock(Target()));

    netware::UnlockMailbox(Target());
    EXPECT_FALSE(LockExists());
    EXPECT_FALSE(netware::HoldsLock(Target()));
}

TEST_F(LockFileTest, PathsSharingALockFileShareTheLock) {
    std::string list = Mail.Slash() + "LIST";
    netware::LockMailbox(list + ".TXT", true);
    EXPECT_TRUE(netware::HoldsLock(list));
    netware::LockMailbox(list, true);
    EXPECT_TRUE(netware::LockHeld);
    netware::UnlockMailbox(list);
    EXPECT_TRUE(std::filesystem::exists(list + ".LOK"));
    netware::UnlockMailbox(list + ".TXT");
    EXPECT_FALSE(std::filesystem::exists(list + ".LOK"));
}

TEST_F(LockFileTest, ReleaseAllLocksDropsEveryLockWhateverItsDepth) {
    std::string other = Mail.Slash() + "BOB";
    netware::LockMailbox(Target(), false);
    netware::LockMailbox(Target(), false);
    netware::LockMailbox(other, false);
    netware::ReleaseAllLocks();
    EXPECT_FALSE(LockExists());
    EXPECT_FALSE(std::filesystem::exists(other + ".LOK"));
    EXPECT_FALSE(netware::HoldsLock(Target()));

    netware::UnlockMailbox(Target());   // a late unlock after a hangup is harmless
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
}

TEST_F(LockFileTest, UnlockOfALockNotHeldLeavesTheLockFile) {
    WriteFile(LockPath(), Entry("10:29:00", "BOB"));
    netware::UnlockMailbox(Target());
    EXPECT_EQ(ReadFile(LockPath()), Entry("10:29:00", "BOB"));
}

TEST_F(LockFileTest, MissingDirectoryFailsAtOnceAndMakesNothing) {
    std::string target = Mail.Slash() + "nowhere/FRED";
    netware::LockHeld = true;
    netware::LockMailbox(target, false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(netware::HoldsLock(target));
    EXPECT_EQ(Pauses, 0);
    EXPECT_FALSE(std::filesystem::exists(Mail.Slash() + "nowhere"));
}

TEST_F(LockFileTest, TooManyOpenFilesFailsAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime opens files of its own while checking calls, and
    // reports false errors when none can be opened.
    GTEST_SKIP() << "not meaningful under the sanitizers";
#endif
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int lowest = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);   // no descriptor is left
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    netware::LockMailbox(Target(), false);
    bool held = netware::LockHeld;
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(held);
    EXPECT_EQ(Pauses, 0);
    EXPECT_FALSE(LockExists());
}

// No room for a lock file (no free inode, a quota used up): a run that lets
// its lock go frees room at once, so the attempts go on briefly, then end
// with the cause rather than as a lock held by someone else.
TEST_F(LockFileTest, NoRoomIsRetriedBrieflyThenNamed) {
    for (int err : {ENOSPC, EDQUOT}) {
        Pauses = 0;
        platform::ScopedFault full(platform::FaultPoint::LockTmpFile, err, 0, netware::LockAttempts);
        netware::LockMailbox(Target(), false);
        EXPECT_FALSE(netware::LockHeld);
        EXPECT_EQ(netware::LockFailureCause(), err);
        EXPECT_EQ(Pauses, netware::LockAttemptsWithoutRoom - 1);
        EXPECT_FALSE(LockExists());
    }
    // Room again within those attempts: the lock is taken.
    Pauses = 0;
    platform::ScopedFault brief(platform::FaultPoint::LockTmpFile, ENOSPC, 0, 5);
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(Pauses, 5);
}

// A lock file that already stands needs no room: one left by a run that
// has ended is taken over in place, and a live holder's is waited for, as
// the lock it is, through all the attempts.
TEST_F(LockFileTest, NoRoomStillTakesOverOrWaitsForALockFileThatStands) {
    WriteFile(LockPath(), "left by a run that ended half-way: no lock entry");
    {
        platform::ScopedFault full(platform::FaultPoint::LockTmpFile, ENOSPC, 0, netware::LockAttempts);
        netware::LockMailbox(Target(), false);
    }
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(netware::LockFailureCause(), 0);
    netware::UnlockMailbox(Target());

    platform::CreatedLock other = platform::CreateLockFile(LockPath(), Entry("10:29:00", "BOB"));
    ASSERT_EQ(other.Result, platform::LockCreate::Created);
    Pauses = 0;
    platform::ScopedFault full(platform::FaultPoint::LockTmpFile, ENOSPC, 0, netware::LockAttempts);
    netware::LockMailbox(Target(), false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(netware::LockFailureCause(), 0);   // locked, not without room
    EXPECT_EQ(Pauses, netware::LockAttempts - 1);
}

// The first retries come well within a millisecond, so that a lock let go
// is taken almost at once; the pauses grow to span the five seconds.
TEST_F(LockFileTest, AttemptsArePacedOverAboutFiveSeconds) {
    platform::CreatedLock other = platform::CreateLockFile(LockPath(), Entry("10:29:00", "BOB"));
    ASSERT_EQ(other.Result, platform::LockCreate::Created);
    std::chrono::microseconds first{0}, tenth{0};
    OnPause = [&](int pauses) {
        if (pauses == 1) first = Paused;
        if (pauses == 10) tenth = Paused;
    };
    netware::LockMailbox(Target(), false);
    EXPECT_GT(first.count(), 0);
    EXPECT_LT(first, std::chrono::microseconds(500));
    EXPECT_LT(tenth, std::chrono::milliseconds(20));
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(Pauses, netware::LockAttempts - 1);
    EXPECT_GE(Paused, std::chrono::milliseconds(4500));
    EXPECT_LE(Paused, std::chrono::milliseconds(5500));
}

TEST_F(LockFileTest, LockReleasedDuringTheAttemptsIsTaken) {
    platform::CreatedLock other = platform::CreateLockFile(LockPath(), Entry("10:29:00", "BOB"));
    OnPause = [&](int pause) {
        if (pause == 10) platform::ReleaseLockFile(LockPath(), std::move(other.Fd));
    };
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(Pauses, 10);
    EXPECT_EQ(ReadFile(LockPath()), Tagged(Entry("10:30:00", "FRED")));
    EXPECT_EQ(testsupport::ScreenText(), "");
}

// A holder that is still running keeps its flock: the lock stands whoever
// holds it and however old its entry, and the file is not changed. Its entry
// is shown as a foreign one is, so that the user learns who holds the lock.
TEST_F(LockFileTest, LiveLockStandsEvenForTheSameUsersOtherRunAndShowsItsHolder) {
    struct Case {
        std::string Entry;
        std::string Shown;
    };
    const Case cases[] = {
        {Entry("10:30:00", "FRED"), "10:30:00  Locked by FRED"},
        // Stale by its time, but its holder is alive: nothing is cleared.
        {Entry("09:00:00", "BOB"), "09:00:00  Locked by BOB"},
        {Entry("10:29:00", "BOB") + "BY" + std::string(1, '\0'), "10:29:00  Locked by BOB"},
        // Too short to hold an entry, or no entry at all: nothing to show.
        {std::string(), ""},
        {"10:29  Locked by", ""},
        {std::string(30, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        term::ClrScr();
        platform::CreatedLock other = platform::CreateLockFile(LockPath(), c.Entry);
        ASSERT_EQ(other.Result, platform::LockCreate::Created);
        for (bool leaveStale : {false, true}) {
            term::GotoXY(1, 1);
            netware::LockMailbox(Target(), leaveStale);
            EXPECT_FALSE(netware::LockHeld);
            EXPECT_FALSE(netware::HoldsLock(Target()));
            EXPECT_EQ(ReadFile(LockPath()), c.Entry);
            EXPECT_EQ(testsupport::ScreenText(), c.Shown);
            // Shown through its NUL, as a blank, for the caller's text to follow.
            if (!c.Shown.empty()) {
                EXPECT_EQ(term::WhereX(), static_cast<int>(c.Shown.size()) + 2);
            }
        }
        platform::ReleaseLockFile(LockPath(), std::move(other.Fd));
    }
}

TEST_F(LockFileTest, LockOfARunThatHasEndedIsJudgedByItsEntry) {
    {
        platform::CreatedLock ended = platform::CreateLockFile(LockPath(), Entry("09:00:00", "FRED"));
        ASSERT_EQ(ended.Result, platform::LockCreate::Created);
    }   // its file stays, its flock goes
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(ReadFile(LockPath()), Tagged(Entry("10:30:00", "FRED")));
}

TEST_F(LockFileTest, TakenOverLockStaysHeldAgainstOthers) {
    WriteFile(LockPath(), Entry("09:00:00", "FRED"));
    netware::LockMailbox(Target(), false);
    ASSERT_TRUE(netware::LockHeld);

    // Another run now finds a live lock.
    EXPECT_EQ(platform::OpenLockDenyAll(LockPath()).Result, platform::DenyAll::Held);
    netware::UnlockMailbox(Target());
    EXPECT_FALSE(LockExists());
}

} // namespace
} // namespace nwtest
