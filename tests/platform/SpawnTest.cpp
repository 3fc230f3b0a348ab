// Starting a helper program: what it is given, what it says, and a time
// limit for one that may never answer.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/Spawn.h"
#include "platform/UniqueFd.h"

namespace {

using platform::SpawnAndWait;

std::string Written(const platform::UniqueFd& fd) {
    std::string text(4096, '\0');
    ssize_t n = ::pread(fd.get(), text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Killed but not yet reaped by whoever inherited it counts as ended.
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

int RunScript(const char* script, const platform::SpawnIo& io, char* const envp[] = nullptr, int timeoutMs = 0,
        bool* timedOut = nullptr) {
    char sh[] = "sh", c[] = "-c";
    std::string body = script;
    char* argv[] = {sh, c, body.data(), nullptr};
    platform::SpawnResult run = SpawnAndWait("/bin/sh", argv, io, envp, timeoutMs);
    EXPECT_EQ(run.Err, 0);
    if (timedOut) *timedOut = run.TimedOut;
    return run.Status;
}

TEST(SpawnTest, OutputsGoWhereAskedAndTheEnvironmentIsTheOneGiven) {
    platform::UniqueFd out(::memfd_create("out", MFD_CLOEXEC)), err(::memfd_create("err", MFD_CLOEXEC));
    char lang[] = "LC_ALL=C", path[] = "PATH=/usr/bin:/bin";
    char* envp[] = {lang, path, nullptr};
    EXPECT_EQ(RunScript("echo \"out $LC_ALL\"; echo err >&2; exit 3", {-1, out.get(), err.get()}, envp), 3);
    EXPECT_EQ(Written(out), "out C\n");
    EXPECT_EQ(Written(err), "err\n");
}

TEST(SpawnTest, AProgramPastItsTimeIsKilledWithWhatItStarted) {
    platform::UniqueFd out(::memfd_create("out", MFD_CLOEXEC));
    bool timedOut = false;
    // The child started in the background would keep the session alive
    // were only the program itself killed.
    const int status = RunScript("sleep 60 & echo $!; wait", {-1, out.get(), -1}, nullptr, 200, &timedOut);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(status, 128 + SIGKILL);
    const pid_t background = static_cast<pid_t>(std::stol(Written(out)));
    for (int i = 0; i < 200 && Alive(background); ++i) ::usleep(10'000);
    EXPECT_FALSE(Alive(background)) << "the program's session is killed, not the program alone";
}

TEST(SpawnTest, AProgramThatEndsInTimeIsNotKilled) {
    bool timedOut = true;
    EXPECT_EQ(RunScript("exit 0", {}, nullptr, 5000, &timedOut), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace
