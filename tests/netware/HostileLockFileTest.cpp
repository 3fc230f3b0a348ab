// Lock files that no live run of this program holds, made by anyone who can
// write the mail directory or left by a run that was killed: each is
// resolved at once or judged by its entry, never followed, and a live
// holder is never overridden.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "NetWareFixture.h"
#include "platform/Faults.h"
#include "platform/LockFiles.h"
#include "platform/MountInfo.h"

namespace nwtest {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string Entry(const std::string& time, const std::string& name) { return time + "  Locked by " + name + '\0'; }
std::string Tag(const std::string& boot, long pid, const std::string& copy) {
    return "TAG " + boot + " " + std::to_string(pid) + " " + copy + '\0';
}

// The pid of a run that has ended: a child that exits at once.
long EndedPid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A real run that takes the lock with the program's own entry and tag and is
// then killed: its file stays, its flock goes with it.
void KilledHolder(const std::string& lockPath, const std::string& name) {
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("ID", name.c_str(), 1);
        std::string entry = "10:29:00  Locked by " + name + '\0';
        platform::CreatedLock lock = platform::CreateLockFile(lockPath, entry + netware::LockTag(entry));
        if (lock.Result != platform::LockCreate::Created) ::_exit(1);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

struct Hostile {
    const char* What;
    // Puts the hostile file in the lock's place; Outside names a directory
    // beside the mail directory for what a link may point to.
    std::function<void(const std::string& lockPath, const std::string& outside)> Make;
    bool LeaveStale = false;
    bool Held = true;
    bool AtOnce = true;          // no attempts spent on it
    std::string Shown;
    bool FlockEveryHost = false; // the mail directory's flock reaches every host (its mount says so)
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.What; }

class HostileLockFile : public NetWareTest, public ::testing::WithParamInterface<Hostile> {
protected:
    std::string Target() const { return Mail.Slash() + "ANN"; }
    std::string LockPath() const { return Mail.Slash() + "ANN.LOK"; }
    testsupport::TempDir Outside;
};

TEST_P(HostileLockFile, IsResolvedWithoutFollowingIt) {
    const Hostile& c = GetParam();
    WriteFile(Outside.Slash() + "victim", "precious contents of another file");
    c.Make(LockPath(), Outside.Path());
    platform::KnowMountAnswerForTest(Mail.Slash(), c.FlockEveryHost);

    netware::LockMailbox(Target(), c.LeaveStale);

    EXPECT_EQ(netware::LockHeld, c.Held);
    EXPECT_EQ(Pauses, c.AtOnce ? 0 : netware::LockAttempts - 1);
    EXPECT_EQ(testsupport::Row(1), c.Shown);
    EXPECT_EQ(ReadFile(Outside.Slash() + "victim"), "precious contents of another file");
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(Outside.Path())) outside.push_back(entry.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{"victim"});
    if (c.Held) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(LockPath())));
        std::string entry = Entry("10:30:00", "FRED");
        EXPECT_EQ(ReadFile(LockPath()).substr(0, entry.size()), entry);
        // Another run now finds a live lock.
        EXPECT_EQ(platform::OpenLockDenyAll(LockPath()).Result, platform::DenyAll::Held);
        netware::UnlockMailbox(Target());
        EXPECT_FALSE(fs::exists(fs::symlink_status(LockPath())));
    }
}

const std::string Bob = Entry("10:29:00", "BOB");
const std::string OtherBoot = "0f0e0d0c-0000-4000-8000-000000000001";   // a host's that is not this one

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLockFile,
    ::testing::Values(
        Hostile{"Garbage", [](auto& lock, auto&) { WriteFile(lock, std::string(60, '\x1b')); }, false, true, true,
                "- Old lock cleared"},
        Hostile{"GarbageOnAList", [](auto& lock, auto&) { WriteFile(lock, "not a lock entry at all, no NUL"); }, true,
                true, true, "- Old lock cleared"},
        Hostile{"SymbolicLinkToAFileOutside",
                [](auto& lock, auto& outside) { fs::create_symlink(outside + "/victim", lock); }, false, true, true, ""},
        Hostile{"SymbolicLinkToADirectoryOutside",
                [](auto& lock, auto& outside) { fs::create_symlink(outside, lock); }, false, true, true, ""},
        Hostile{"DanglingSymbolicLink", [](auto& lock, auto& outside) { fs::create_symlink(outside + "/none", lock); },
                false, true, true, ""},
        Hostile{"EmptyDirectory", [](auto& lock, auto&) { fs::create_directory(lock); }, false, true, true, ""},
        Hostile{"Fifo", [](auto& lock, auto&) { ::mkfifo(lock.c_str(), 0666); }, false, true, true, ""},
        Hostile{"TagOfAKilledRun", [](auto& lock, auto&) { KilledHolder(lock, "BOB"); }, false, true, true,
                "10:29:00  Locked by BOB - Old lock cleared"},
        Hostile{"TagOfAKilledRunOnAList", [](auto& lock, auto&) { KilledHolder(lock, "BOB"); }, true, true, true,
                "10:29:00  Locked by BOB - Old lock cleared"},
        Hostile{"TagOfTheUsersOwnKilledRun", [](auto& lock, auto&) { KilledHolder(lock, "FRED"); }, true, true, true,
                ""},
        Hostile{"TagOfAnEndedProcess",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(platform::BootId(), EndedPid(), "10:29:00 BOB")); },
                false, true, true, "10:29:00  Locked by BOB - Old lock cleared"},
        // An entry written over the tagged one by a copy that keeps no flock:
        // the old tag proves nothing, the entry is judged as ever (fresh).
        Hostile{"TagWhoseCopyDoesNotMatch",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(platform::BootId(), EndedPid(), "10:29:00 BO")); },
                false, false, false, "10:29:00  Locked by BOB"},
        Hostile{"TagOfAnotherTime",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(platform::BootId(), EndedPid(), "10:28:00 BOB")); },
                false, false, false, "10:29:00  Locked by BOB"},
        Hostile{"TagOfAnotherBoot",
                [](auto& lock, auto&) {
                    WriteFile(lock, Bob + Tag("00000000-0000-0000-0000-000000000000", 4242, "10:29:00 BOB"));
                },
                false, false, false, "10:29:00  Locked by BOB"},
        Hostile{"TagOfAnotherBootStaleByItsEntry",
                [](auto& lock, auto&) {
                    WriteFile(lock, Entry("10:20:00", "BOB") +
                                        Tag("00000000-0000-0000-0000-000000000000", 4242, "10:20:00 BOB"));
                },
                false, true, false, "10:20:00  Locked by BOB - Old lock cleared"},
        Hostile{"TagOfAnotherBootOnAList",
                [](auto& lock, auto&) {
                    WriteFile(lock, Entry("10:20:00", "BOB") +
                                        Tag("00000000-0000-0000-0000-000000000000", 4242, "10:20:00 BOB"));
                },
                true, false, false, "10:20:00  Locked by BOB"},
        // Where flock reaches every host, a free flock proves the holder
        // gone wherever it ran: a valid tag of another boot is taken at once.
        Hostile{"TagOfAnotherBootWhereFlockReachesEveryHost",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(OtherBoot, 4242, "10:29:00 BOB")); },
                false, true, true, "10:29:00  Locked by BOB - Old lock cleared", true},
        Hostile{"TagOfAnotherBootWhereFlockReachesEveryHostOnAList",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(OtherBoot, 4242, "10:29:00 BOB")); },
                true, true, true, "10:29:00  Locked by BOB - Old lock cleared", true},
        // A workstation or an older copy writes no tag: its fresh lock stands.
        Hostile{"NoTagWhereFlockReachesEveryHost", [](auto& lock, auto&) { WriteFile(lock, Bob); }, false, false,
                false, "10:29:00  Locked by BOB", true},
        Hostile{"TagWhoseCopyDoesNotMatchWhereFlockReachesEveryHost",
                [](auto& lock, auto&) { WriteFile(lock, Bob + Tag(OtherBoot, 4242, "10:29:00 BO")); },
                false, false, false, "10:29:00  Locked by BOB", true}),
    [](const auto& info) { return std::string(info.param.What); });

// A live holder keeps its flock: whatever its file holds (a valid tag of
// this boot, garbage), the lock stands and the file is not changed.
TEST_F(HostileLockFile, LiveHolderIsNeverOverridden) {
    const std::string contents[] = {Bob + netware::LockTag(Bob), std::string(60, 'x'), Entry("09:00:00", "BOB")};
    for (const std::string& content : contents) {
        platform::CreatedLock live = platform::CreateLockFile(LockPath(), content);
        ASSERT_EQ(live.Result, platform::LockCreate::Created);
        for (bool leaveStale : {false, true}) {
            Pauses = 0;
            netware::LockMailbox(Target(), leaveStale);
            EXPECT_FALSE(netware::LockHeld);
            EXPECT_EQ(Pauses, netware::LockAttempts - 1);
            EXPECT_EQ(ReadFile(LockPath()), content);
        }
        platform::ReleaseLockFile(LockPath(), std::move(live.Fd));
    }
}

// A directory with something in it cannot be removed: it is swapped out of
// the lock's way and stays, with what it holds, for the administrator.
TEST_F(HostileLockFile, DirectoryThatIsNotEmptyIsSwappedAsideAndKept) {
    fs::create_directory(LockPath());
    WriteFile(LockPath() + "/inside", "kept");
    netware::LockMailbox(Target(), false);
    ASSERT_TRUE(netware::LockHeld);
    EXPECT_EQ(Pauses, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(LockPath())));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(Mail.Path()))
        if (entry.path().extension() == ".LKN" && ReadFile(entry.path().string() + "/inside") == "kept") ++kept;
    EXPECT_EQ(kept, 1);
}

// Where the file system cannot swap, the attempt ends at once with the cause
// kept, and the link stays untouched.
TEST_F(HostileLockFile, LinkWhereNothingCanBeSwappedFailsAtOnce) {
    WriteFile(Outside.Slash() + "victim", "precious");
    fs::create_symlink(Outside.Slash() + "victim", LockPath());
    platform::ScopedFault refused(platform::FaultPoint::LockSwap, EINVAL);
    netware::LockMailbox(Target(), false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(netware::LockFailureCause(), EINVAL);
    EXPECT_EQ(Pauses, 0);
    EXPECT_TRUE(fs::is_symlink(LockPath()));
    EXPECT_EQ(ReadFile(Outside.Slash() + "victim"), "precious");
}

// A lock file that is a second name of a file elsewhere: whatever that file
// holds (garbage, the entry of a run that ended, an empty file), taking it
// over would write the entry into that file. It is swapped out, at once;
// only the lock's name goes, the file keeps its bytes and its other name.
TEST_F(HostileLockFile, HardLinkToAFileOutsideIsSwappedOutNeverWritten) {
    const std::string contents[] = {std::string(60, '\x1b'), Bob + Tag(platform::BootId(), EndedPid(), "10:29:00 BOB"),
                                    Entry("10:00:00", "BOB"), Entry("10:29:00", "FRED"), ""};
    for (const std::string& content : contents) {
        const std::string victim = Outside.Slash() + "victim";
        WriteFile(victim, content);
        fs::create_hard_link(victim, LockPath());
        Pauses = 0;
        netware::LockMailbox(Target(), false);
        EXPECT_TRUE(netware::LockHeld);
        EXPECT_EQ(Pauses, 0);
        EXPECT_EQ(ReadFile(victim), content);
        EXPECT_EQ(fs::hard_link_count(victim), 1u);
        EXPECT_EQ(fs::hard_link_count(LockPath()), 1u);
        const std::string entry = Entry("10:30:00", "FRED");
        EXPECT_EQ(ReadFile(LockPath()).substr(0, entry.size()), entry);
        netware::UnlockMailbox(Target());
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(Mail.Path())) left.push_back(entry.path().filename());
        EXPECT_TRUE(left.empty()) << left.front();
        fs::remove(victim);
    }
}

// Where no unnamed file can be made, a live run's lock has two names for a
// moment, its own and the lock's, and it holds the flock: that lock stands.
TEST_F(HostileLockFile, LockWithTwoNamesWhoseHolderLivesStands) {
    const std::string own = Mail.Slash() + "0000ABCD.LKN";
    const std::string content = Bob + netware::LockTag(Bob);
    WriteFile(own, content);
    platform::UniqueFd holder(::open(own.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    fs::create_hard_link(own, LockPath());
    netware::LockMailbox(Target(), false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(Pauses, netware::LockAttempts - 1);
    EXPECT_EQ(testsupport::Row(1), "10:29:00  Locked by BOB");
    EXPECT_EQ(ReadFile(LockPath()), content);
    EXPECT_EQ(fs::hard_link_count(own), 2u);
}

} // namespace
} // namespace nwtest
