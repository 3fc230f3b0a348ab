/*
 * Takes one stat or lstat snapshot of a path and translates it into the program's own file kinds,
 * permission bits, ownership, age and identity.
 */
#include "platform/FileStatus.h"

#include <ctime>
#include <sys/stat.h>

namespace platform {

std::optional<FileStatus> StatusOf(const std::string& path, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::nullopt;
    FileStatus status;
    // True only without followLink, since stat describes the link's target.
    status.Link = S_ISLNK(st.st_mode);
    status.Kind = S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
    status.Mode = st.st_mode & 07777;
    status.Owner = st.st_uid;
    status.Group = st.st_gid;
    // Negative when the modification time lies ahead of the clock.
    status.AgeSeconds = static_cast<int64_t>(std::time(nullptr)) - static_cast<int64_t>(st.st_mtime);
    status.Device = st.st_dev;
    status.Inode = st.st_ino;
    return status;
}

} // namespace platform
