// Lock files on a real directory: made without ever showing a unique name
// where the file system allows, swept of the unique names killed runs left,
// and swapped in for a link that several runs clear at once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/base/Faults.h"
#include "platform/files/LockFiles.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string Contents = std::string("10:30:00  Locked by FRED\0TAG x 1 10:30:00 FRED\0", 48);

std::set<std::string> NamesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

class LockFilesTest : public ::testing::Test {
protected:
    void TearDown() override { ClearFaults(); }
    std::string LockPath() const { return Dir.Slash() + "FRED.LOK"; }
    testsupport::TempDir Dir;
};

// The directory sees only the lock's own name come into being: the file was
// filled and flocked before it had any name.
TEST_F(LockFilesTest, NoUniqueNameEverAppearsOnTheUsualPath) {
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, Dir.Path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    CreatedLock lock = CreateLockFile(LockPath(), Contents);
    ASSERT_EQ(lock.Result, LockCreate::Created);
    std::set<std::string> created;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len) created.insert(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(created, std::set<std::string>{"FRED.LOK"});
    EXPECT_EQ(ReadFile(LockPath()), Contents);
}

// Where the unnamed open is not supported (NFS, CIFS: EOPNOTSUPP; an old
// kernel: EISDIR), a named unique file is made, and removed once linked.
TEST_F(LockFilesTest, WithoutUnnamedFilesANamedOneIsUsedAndRemoved) {
    for (int err : {EOPNOTSUPP, EISDIR}) {
        ScopedFault unsupported(FaultPoint::LockTmpFile, err);
        CreatedLock lock = CreateLockFile(LockPath(), Contents);
        ASSERT_EQ(lock.Result, LockCreate::Created) << err;
        EXPECT_EQ(ReadFile(LockPath()), Contents);
        EXPECT_EQ(NamesIn(Dir.Path()), std::set<std::string>{"FRED.LOK"});
        EXPECT_EQ(OpenLockDenyAll(LockPath()).Result, DenyAll::Held);
        ReleaseLockFile(LockPath(), std::move(lock.Fd));
        EXPECT_TRUE(NamesIn(Dir.Path()).empty());
    }
}

TEST_F(LockFilesTest, FailuresNoRetryPassesAreFinalOthersAreNot) {
    for (int err : {EACCES, EPERM, EROFS, ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP, EMFILE, ENFILE, EINVAL})
        EXPECT_TRUE(LockFailureIsFinal(err)) << err;
    for (int err : {EEXIST, EAGAIN, EBUSY, EINTR, EIO, ENOSPC}) EXPECT_FALSE(LockFailureIsFinal(err)) << err;

    CreatedLock lock = CreateLockFile(Dir.Slash() + "nowhere/FRED.LOK", Contents);
    EXPECT_EQ(lock.Result, LockCreate::Final);
    EXPECT_EQ(lock.Err, ENOENT);
    std::string longName(300, 'N');
    lock = CreateLockFile(Dir.Slash() + longName + "/FRED.LOK", Contents);
    EXPECT_EQ(lock.Result, LockCreate::Final);
    EXPECT_EQ(lock.Err, ENAMETOOLONG);
}

void Age(const std::string& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(LockFilesTest, SweepRemovesOnlyOldUniqueNamesNobodyHolds) {
    testsupport::TempDir outside;
    WriteFile(outside.Slash() + "victim", "precious");
    const std::string d = Dir.Slash();
    WriteFile(d + "0000AAAA.LKN", "old, left by a killed run");
    WriteFile(d + "0000BBBB.LKN", "fresh: a run is making its lock");
    WriteFile(d + "0000CCCC.LKN", "old but flocked");
    fs::create_directory(d + "0000DDDD.LKN");
    fs::create_directory(d + "0000EEEE.LKN");
    WriteFile(d + "0000EEEE.LKN/inside", "for the administrator");
    fs::create_symlink(outside.Slash() + "victim", d + "0000FFFF.LKN");
    WriteFile(d + "0000abcd.LKN", "not a name of the form");
    WriteFile(d + "FRED", "a mailbox");
    for (const char* name : {"0000AAAA.LKN", "0000CCCC.LKN", "0000DDDD.LKN", "0000EEEE.LKN", "0000FFFF.LKN",
                             "0000abcd.LKN", "FRED"})
        Age(d + name, 120);
    Age(d + "0000BBBB.LKN", 30);
    int held = ::open((d + "0000CCCC.LKN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    SweepUniqueLockFiles(LockPath());
    ::close(held);

    EXPECT_EQ(NamesIn(Dir.Path()),
              (std::set<std::string>{"0000BBBB.LKN", "0000CCCC.LKN", "0000EEEE.LKN", "0000abcd.LKN", "FRED"}));
    EXPECT_EQ(ReadFile(d + "0000EEEE.LKN/inside"), "for the administrator");
    EXPECT_EQ(ReadFile(outside.Slash() + "victim"), "precious");
}

// Two runs clear the same symbolic link while a third creates the lock, over
// and over: at no moment do two runs hold it, each gets it in turn, and the
// file the link names is never touched.
TEST_F(LockFilesTest, RunsRacingToClearALinkNeverHoldTogether) {
    struct Shared {
        std::atomic<int> Go, Holders, Most, Got;
    };
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{};
    testsupport::TempDir outside;
    WriteFile(outside.Slash() + "victim", "precious");
    constexpr int Rounds = 150, Runs = 3;
    for (int round = 0; round < Rounds; ++round) {
        fs::create_symlink(outside.Slash() + "victim", LockPath());
        shared->Go = 0;
        pid_t children[Runs];
        for (int run = 0; run < Runs; ++run) {
            children[run] = ::fork();
            if (children[run] != 0) continue;
            while (!shared->Go) {
            }
            // The third run comes a moment later, when the link may be gone.
            if (run == Runs - 1) ::usleep(static_cast<useconds_t>(round % 50));
            for (int attempt = 0; attempt < 20000; ++attempt) {
                CreatedLock lock = CreateLockFile(LockPath(), Contents);
                if (lock.Result == LockCreate::Final) ::_exit(2);
                if (lock.Result != LockCreate::Created) continue;
                int now = ++shared->Holders;
                for (int most = shared->Most; now > most && !shared->Most.compare_exchange_weak(most, now);) {
                }
                ::usleep(100);
                --shared->Holders;
                ++shared->Got;
                ReleaseLockFile(LockPath(), std::move(lock.Fd));
                ::_exit(0);
            }
            ::_exit(1);
        }
        shared->Go = 1;
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        ASSERT_EQ(shared->Most.load(), 1) << "round " << round;
        ASSERT_FALSE(fs::exists(fs::symlink_status(LockPath()))) << "round " << round;
        ASSERT_TRUE(NamesIn(Dir.Path()).empty()) << "round " << round;
    }
    EXPECT_EQ(shared->Got.load(), Rounds * Runs);
    EXPECT_EQ(ReadFile(outside.Slash() + "victim"), "precious");
    ::munmap(memory, sizeof(Shared));
}

} // namespace
} // namespace platform
