#include "platform/LockProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/MailDirAt.h"
#include "platform/UniqueFd.h"

namespace platform {

LockHolder HolderOf(const std::string& lockPath) {
    // Read-only and never through a link: nothing is written, and a shared
    // flock for an instant is all a waiting run could notice.
    UniqueFd fd(at::Open(lockPath, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return LockHolder::Unknown;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return LockHolder::Unknown;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return LockHolder::Ended;
    return errno == EWOULDBLOCK ? LockHolder::Alive : LockHolder::Unknown;
}

} // namespace platform
