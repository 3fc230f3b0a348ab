#include "platform/Spawn.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/Privilege.h"

extern char** environ;

namespace platform {
namespace {

// A posix_spawn settings object, destroyed when it goes.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnSettings {
public:
    SpawnSettings() { ok_ = Init(&value_) == 0; }
    ~SpawnSettings() {
        if (ok_) Destroy(&value_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    T* Get() { return ok_ ? &value_ : nullptr; }
private:
    T value_{};
    bool ok_ = false;
};

using SpawnActions = SpawnSettings<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                   posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnSettings<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

void Connect(posix_spawn_file_actions_t* actions, int fd, int target) {
    if (fd >= 0)
        ::posix_spawn_file_actions_adddup2(actions, fd, target);
    else
        ::posix_spawn_file_actions_addopen(actions, target, "/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
}

// Waits for the child; with a time limit, polls and kills its session
// (it leads one of its own) once the limit has passed.
int WaitFor(pid_t child, int timeoutMs, int& status, bool& timedOut) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t got = ::waitpid(child, &status, timeoutMs > 0 && !timedOut ? WNOHANG : 0);
        if (got == child) return 0;
        if (got < 0 && errno != EINTR) return errno;
        if (got == 0) {
            if (Clock::now() >= deadline) {
                ::kill(-child, SIGKILL);
                ::kill(child, SIGKILL);
                timedOut = true;
            } else {
                const timespec pause{0, 5'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
    }
}

} // namespace

SpawnResult SpawnAndWait(const char* program, char* const argv[], const SpawnIo& io, char* const envp[],
                         int timeoutMs) {
    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.Get() || !attributes.Get()) return {ENOMEM, 0};
    Connect(actions.Get(), io.Stdin, STDIN_FILENO);
    Connect(actions.Get(), io.Stdout, STDOUT_FILENO);
    Connect(actions.Get(), io.Stderr, STDERR_FILENO);
    // Every descriptor is opened close-on-exec; this closes whatever a
    // library opened without it.
    ::posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);
    // A session of its own: it can never read from or write to the terminal
    // the mailbox screen is drawn on. Signals go back to default, and the
    // ids to the real ones.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_RESETIDS;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    ::posix_spawnattr_setflags(attributes.Get(), flags);
    sigset_t signals;
    sigfillset(&signals);
    ::posix_spawnattr_setsigdefault(attributes.Get(), &signals);
    sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(attributes.Get(), &signals);

    pid_t child = 0;
    int err = ::posix_spawn(&child, program, actions.Get(), attributes.Get(), argv, envp ? envp : environ);
    if (err) return {err, 0};
    int status = 0;
    bool timedOut = false;
    if (int waitErr = WaitFor(child, timeoutMs, status, timedOut)) return {0, waitErr};
    if (WIFEXITED(status)) return {0, WEXITSTATUS(status), timedOut};
    return {0, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0), timedOut};
}

bool IsExecutable(const std::string& path) {
    struct stat st {};
    // The ids it would be started with are the real ones, which access() uses.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindHelper(const std::string& name, const std::string& fixedPath) {
    if (PrivateRun()) return IsExecutable(fixedPath) ? std::optional<std::string>(fixedPath) : std::nullopt;
    std::string path;
    if (auto value = GetEnv("PATH")) {
        path = *value;
    } else {
        path.resize(::confstr(_CS_PATH, nullptr, 0));
        ::confstr(_CS_PATH, path.data(), path.size());
        path.resize(std::strlen(path.c_str()));
    }
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (IsExecutable(candidate)) return candidate;
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

} // namespace platform
