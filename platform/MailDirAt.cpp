#include "platform/MailDirAt.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Accounts.h"
#include "platform/Privilege.h"
#include "platform/Stale.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

// The private mail directory: its descriptor and the path it was opened by,
// with exactly one "/" at its end, as the program builds its files' paths.
UniqueFd mailDirFd;
std::string mailDirPath;

std::string WithoutSlash(const std::string& dir) {
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

// A file of the private directory opened only to reach its inode (mode,
// attributes): never through a link, never blocking on a FIFO.
int OpenInode(const AtPath& at) {
    return ::openat(at.Dir, at.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Calls Call again while it fails with ESTALE: each call looks the name up
// afresh, and one that failed so changed nothing.
template <class Call> auto ByName(Call call) {
    StaleRetry retry;
    for (;;) {
        auto result = call();
        if (result >= 0 || !retry.Again(errno)) return result;
    }
}

} // namespace

AtPath Locate(const std::string& path) {
    if (!PrivateRun() || HoldingUserRights()) return {AT_FDCWD, path, 0};
    // Before the directory is open nothing is reached with the group's rights.
    if (!mailDirFd) return {-1, path, EACCES};
    if (path == mailDirPath || path == WithoutSlash(mailDirPath)) return {mailDirFd.get(), ".", 0};
    if (path.size() > mailDirPath.size() && path.compare(0, mailDirPath.size(), mailDirPath) == 0) {
        std::string name = path.substr(mailDirPath.size());
        if (name.find('/') == std::string::npos && name != "." && name != "..")
            return {mailDirFd.get(), name, 0};
    }
    // Anything else reached with the group's rights could be a file of the
    // mail directory by another spelling, or a file the group may read
    // elsewhere: only the user's own rights may open it.
    return {-1, path, EACCES};
}

std::string OpenPrivateMailDirectory(const std::string& dir, const std::string& variable) {
    mailDirFd.reset();
    const std::string group = GroupName(::getegid());
    const std::string required = variable + " must name the private mail directory, a directory of owner root and group " +
                                 group + " that others cannot enter (mode 2770)";
    // The path is looked up with the user's own rights, so that no answer
    // tells what lies inside directories only the group may search; the
    // directory found is then opened with the group's.
    UniqueFd found;
    {
        UserRights user;
        found.reset(::open(WithoutSlash(dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!found) return required + ", but " + dir + " cannot be opened";
    struct stat st {};
    if (::fstat(found.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return required + ", but " + dir + " is not one";
    if (st.st_uid != 0) return required + ", but " + dir + " does not belong to root";
    if (st.st_gid != ::getegid()) return required + ", but the group of " + dir + " is " + GroupName(st.st_gid);
    if (st.st_mode & S_IRWXO) return required + ", but others can enter " + dir;
    UniqueFd fd(::openat(found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return required + ", but " + dir + " cannot be opened";
    mailDirFd = std::move(fd);
    mailDirPath = dir;
    return {};
}

bool PrivateMailDirectory() { return static_cast<bool>(mailDirFd); }

void UsePrivateMailDirectoryForTest(const std::string& dir, int fd) {
    mailDirFd.reset(fd);
    mailDirPath = dir;
    SetPrivateRunForTest(fd >= 0);
}

namespace at {

int Open(const std::string& path, int flags, mode_t mode) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    if (at.Dir != AT_FDCWD) flags |= O_NOFOLLOW;
    return ByName([&] { return ::openat(at.Dir, at.Name.c_str(), flags | O_CLOEXEC, mode); });
}

int Stat(const std::string& path, struct stat& st, bool follow) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    const int flags = (follow && at.Dir == AT_FDCWD) ? 0 : AT_SYMLINK_NOFOLLOW;
    return ByName([&] { return ::fstatat(at.Dir, at.Name.c_str(), &st, flags); });
}

int Unlink(const std::string& path) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    return ByName([&] { return ::unlinkat(at.Dir, at.Name.c_str(), 0); });
}

int Rename(const std::string& from, const std::string& to, unsigned flags) {
    const AtPath a = Locate(from), b = Locate(to);
    if (a.Err || b.Err) return errno = EACCES, -1;
    if (flags) return ::renameat2(a.Dir, a.Name.c_str(), b.Dir, b.Name.c_str(), flags);
    return ::renameat(a.Dir, a.Name.c_str(), b.Dir, b.Name.c_str());
}

int Link(const std::string& from, const std::string& to) {
    const AtPath a = Locate(from), b = Locate(to);
    if (a.Err || b.Err) return errno = EACCES, -1;
    return ::linkat(a.Dir, a.Name.c_str(), b.Dir, b.Name.c_str(), 0);
}

int LinkDescriptor(const std::string& source, const std::string& to) {
    const AtPath b = Locate(to);
    if (b.Err) return errno = b.Err, -1;
    return ::linkat(AT_FDCWD, source.c_str(), b.Dir, b.Name.c_str(), AT_SYMLINK_FOLLOW);
}

int RemoveDirectory(const std::string& path) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    return ::unlinkat(at.Dir, at.Name.c_str(), AT_REMOVEDIR);
}

int Chmod(const std::string& path, mode_t mode) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    if (at.Dir == AT_FDCWD) return ::chmod(path.c_str(), mode);
    UniqueFd fd(OpenInode(at));
    return fd ? ::fchmod(fd.get(), mode) : -1;
}

ssize_t GetXattr(const std::string& path, const char* name, void* value, size_t size) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    return ByName([&]() -> ssize_t {
        if (at.Dir == AT_FDCWD) return ::lgetxattr(path.c_str(), name, value, size);
        UniqueFd fd(OpenInode(at));
        return fd ? ::fgetxattr(fd.get(), name, value, size) : -1;
    });
}

int SetXattr(const std::string& path, const char* name, const void* value, size_t size) {
    const AtPath at = Locate(path);
    if (at.Err) return errno = at.Err, -1;
    return ByName([&] {
        if (at.Dir == AT_FDCWD) return ::lsetxattr(path.c_str(), name, value, size, 0);
        UniqueFd fd(OpenInode(at));
        return fd ? ::fsetxattr(fd.get(), name, value, size, 0) : -1;
    });
}

int OpenDirectory(const std::string& path) { return Open(path, O_RDONLY | O_DIRECTORY); }

} // namespace at
} // namespace platform
