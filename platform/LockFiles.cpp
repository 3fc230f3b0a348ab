#include "platform/LockFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string UniqueName(const std::string& dir) {
    static std::atomic<unsigned> counter{0};
    char name[32];
    std::snprintf(name, sizeof name, "/%04X%04X", static_cast<unsigned>(::getpid()) & 0xFFFF,
                  counter.fetch_add(1) & 0xFFFF);
    return (dir == "/" ? std::string() : dir) + name + std::string(UniqueLockExtension);
}

} // namespace

bool LockFailureIsFinal(int err) {
    switch (err) {
    case EACCES: case EPERM: case EROFS: case ENOENT: case ENOTDIR:
    case ENAMETOOLONG: case ELOOP: case EMFILE: case ENFILE:
        return true;
    default:
        return false;
    }
}

CreatedLock CreateLockFile(const std::string& lockPath, std::string_view entry) {
    CreatedLock result;
    std::string dir = DirectoryOf(lockPath);
    std::string temp;
    UniqueFd fd;
    for (int tries = 0; tries < 64 && !fd; ++tries) {
        temp = UniqueName(dir);
        fd.reset(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) {
        result.Err = errno;
        result.Result = LockFailureIsFinal(result.Err) ? LockCreate::Final : LockCreate::Failed;
        return result;
    }
    // A file that cannot be marked held must never be handed over: another
    // run would take it for one left by a run that has ended.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        ::unlink(temp.c_str());
        return result;
    }
    WriteLockBytes(fd.get(), entry);
    int linked = ::link(temp.c_str(), lockPath.c_str());
    int err = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        result.Err = err;
        result.Result = err == EEXIST ? LockCreate::Exists
                      : LockFailureIsFinal(err) ? LockCreate::Final
                                                : LockCreate::Failed;
        return result;
    }
    result.Result = LockCreate::Created;
    result.Fd = std::move(fd);
    return result;
}

DenyAllOpen OpenLockDenyAll(const std::string& lockPath) {
    DenyAllOpen result;
    // Never through a symbolic link: the entry would be written into
    // whatever file the link names.
    UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return result;
    struct stat opened {}, named {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return result;
    bool flocked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!flocked && errno != EWOULDBLOCK) return result;
    // A name that no longer names the file opened: its holder has just
    // released it, or another run has just replaced it.
    if (::lstat(lockPath.c_str(), &named) != 0) return result;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return result;
    result.Result = flocked ? DenyAll::Opened : DenyAll::Held;
    result.Fd = std::move(fd);
    return result;
}

void ReleaseLockFile(const std::string& lockPath, UniqueFd fd) {
    // The name goes first and the flock last, so that no other run can take
    // the file over while it still carries the lock's name.
    struct stat held {}, named {};
    if (fd && ::fstat(fd.get(), &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(lockPath.c_str());
    fd.reset();
}

std::optional<std::string> ReadLockBytes(int fd, size_t max) {
    std::string data(max, '\0');
    ssize_t n;
    do n = ::pread(fd, data.data(), max, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    data.resize(static_cast<size_t>(n));
    return data;
}

void WriteLockBytes(int fd, std::string_view entry) {
    // The outcome is not examined: the lock counts once the file is held.
    [[maybe_unused]] ssize_t n = ::pwrite(fd, entry.data(), entry.size(), 0);
}

} // namespace platform
