/*
 * Uses lstat, which does not follow links; a missing name gives false.
 */
#include "platform/Adversarial.h"

#include <sys/stat.h>

namespace platform {

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace platform
