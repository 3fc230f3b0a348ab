#include "platform/Spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace

SpawnResult SpawnAndWait(const char* program, bool searchPath, char* const argv[], int stdinFd, int stdoutFd) {
    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.Get() || !attributes.Get()) return {ENOMEM, 0};
    if (stdinFd >= 0) ::posix_spawn_file_actions_adddup2(actions.Get(), stdinFd, STDIN_FILENO);
    else ::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) ::posix_spawn_file_actions_adddup2(actions.Get(), stdoutFd, STDOUT_FILENO);
    else ::posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
    int err = searchPath ? ::posix_spawnp(&child, program, actions.Get(), attributes.Get(), argv, environ)
                         : ::posix_spawn(&child, program, actions.Get(), attributes.Get(), argv, environ);
    if (err) return {err, 0};
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {0, errno};
    }
    if (WIFEXITED(status)) return {0, WEXITSTATUS(status)};
    return {0, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

} // namespace platform
