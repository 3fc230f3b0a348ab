#include "platform/Printer.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/UniqueFd.h"

extern char** environ;

namespace platform {
namespace {

// The job's bytes in an anonymous file: lpr reads them at its own pace,
// with no pipe to fill up and no SIGPIPE when it stops reading early.
int JobFile(std::string_view data, UniqueFd& out) {
    UniqueFd fd(::memfd_create("printout", MFD_CLOEXEC));
    if (!fd) return errno;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) return errno;
    out = std::move(fd);
    return 0;
}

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

PrintResult PrintRaw(std::string_view data) {
    using Outcome = PrintResult::Outcome;
    UniqueFd job;
    if (int err = JobFile(data, job)) return {Outcome::NotStarted, err};

    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.Get() || !attributes.Get()) return {Outcome::NotStarted, ENOMEM};
    ::posix_spawn_file_actions_adddup2(actions.Get(), job.get(), STDIN_FILENO);
    ::posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A session of its own: lpr can never read from or write to the
    // terminal the mailbox screen is drawn on. Signals go back to default.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    ::posix_spawnattr_setflags(attributes.Get(), flags);
    sigset_t signals;
    sigfillset(&signals);
    ::posix_spawnattr_setsigdefault(attributes.Get(), &signals);
    sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(attributes.Get(), &signals);

    char program[] = "lpr";
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    if (int err = ::posix_spawnp(&child, program, actions.Get(), attributes.Get(), argv, environ))
        return {Outcome::NotStarted, err};

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {Outcome::Failed, errno};
    }
    if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        return code == 0 ? PrintResult{} : PrintResult{Outcome::Failed, code};
    }
    return {Outcome::Failed, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

} // namespace platform
