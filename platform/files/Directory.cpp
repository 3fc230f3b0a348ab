#include "platform/files/Directory.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/MailDirAt.h"

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::vector<DirEntry> ListDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    const int opened = at::OpenDirectory(dir);
    if (opened < 0) return entries;
    const std::unique_ptr<DIR, DirCloser> handle(fdopendir(opened));
    if (!handle) {
        ::close(opened);
        return entries;
    }
    const int fd = dirfd(handle.get());
    while (const dirent* entry = readdir(handle.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        DirEntry item{name, entry->d_type == DT_REG, entry->d_type == DT_DIR};
        // Not every file system fills in the type; the inode then tells.
        // Asking it of every entry would make a listing of a large mail
        // directory one system call per mailbox.
        struct stat st {};
        if (entry->d_type == DT_UNKNOWN && fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.Regular = S_ISREG(st.st_mode);
            item.Directory = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(item));
    }
    // std::string compares its characters as unsigned bytes.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
    return entries;
}

} // namespace platform
