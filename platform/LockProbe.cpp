#include "platform/LockProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/MailDirAt.h"
#include "platform/Stale.h"
#include "platform/UniqueFd.h"

namespace platform {

namespace {

LockHolder HolderOnce(const std::string& lockPath, int& err) {
    err = 0;
    // Read-only and never through a link: nothing is written, and a shared
    // flock for an instant is all a waiting run could notice.
    UniqueFd fd(at::Open(lockPath, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return err = errno, LockHolder::Unknown;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return err = errno, LockHolder::Unknown;
    if (!S_ISREG(st.st_mode)) return LockHolder::Unknown;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return LockHolder::Ended;
    if (errno == EWOULDBLOCK) return LockHolder::Alive;
    err = errno;
    return LockHolder::Unknown;
}

} // namespace

LockHolder HolderOf(const std::string& lockPath) {
    // A lock file another host replaced meanwhile is opened again by name.
    StaleRetry retry;
    for (;;) {
        int err = 0;
        const LockHolder holder = HolderOnce(lockPath, err);
        if (holder != LockHolder::Unknown || !retry.Again(err)) return holder;
    }
}

} // namespace platform
