/*
 * Puts the cause of the last failed lock attempt into words that name the lock file or its
 * directory; the text is empty when no cause was recorded.
 */
#include "netware/Locking.h"
#include "platform/Errors.h"

namespace netware {

std::string LockFailureText(const std::string& path) {
    const int cause = LockFailureCause();
    if (cause == 0) return {};
    const std::string lockName = LockFileName(path);
    if (LockFailureInLockFile()) return "cannot take over the lock file " + lockName + ": " + platform::SystemWords(cause);
    const size_t slash = lockName.find_last_of('/');
    // A name without a slash lies in the current directory, and a slash at index 0 is the root
    // itself, where cutting before it would leave nothing.
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : lockName.substr(0, slash);
    return "cannot create files in " + dir + ": " + platform::SystemWords(cause);
}

} // namespace netware
