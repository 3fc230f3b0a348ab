#include "platform/PendingFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Directory.h"
#include "platform/Faults.h"
#include "platform/LockFiles.h"
#include "platform/MailDirAt.h"
#include "platform/WriteAll.h"

namespace platform {
namespace {

constexpr time_t SweepAge = 60;   // seconds: a writer's own name changes with every block
constexpr int NameTries = 64;

std::string NewPendingName() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name(PendingPrefix);
    for (int i = 0; i < 8; ++i) name += Digits[digit(generator)];
    return name + std::string(PendingExtension);
}

std::string Listed(const std::string& dir) { return dir.empty() ? "." : dir; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether Path (never followed) names the file open as Fd.
bool Names(const std::string& path, int fd) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && at::Stat(path, named, false) == 0 && SameFile(held, named);
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void SyncDirectory(const std::string& dir) {
    UniqueFd fd(at::Open(Listed(dir), O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

} // namespace

bool IsPendingName(std::string_view name) {
    if (name.size() != PendingPrefix.size() + 8 + PendingExtension.size()) return false;
    if (!name.starts_with(PendingPrefix) || !name.ends_with(PendingExtension)) return false;
    for (char c : name.substr(PendingPrefix.size(), 8))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

int PendingFile::Begin(const std::string& directory) {
    Discard();
    dir_ = directory.empty() || directory.ends_with('/') ? directory : directory + "/";
    SweepPendingFiles(dir_);
    int err = 0;
    if (Faulted(FaultPoint::TmpFile)) err = errno;
    else fd_.reset(at::Open(Listed(dir_), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd_ && !err) err = errno;
    // Without /proc an unnamed file could never be given a name.
    if (fd_ && ::access(FdPath(fd_.get()).c_str(), F_OK) != 0) {
        fd_.reset();
        err = EOPNOTSUPP;
    }
    // A file system without unnamed files says so (an old kernel opens the
    // directory itself); any other failure is the directory's.
    if (!fd_ && err != EOPNOTSUPP && err != EISDIR) return err;
    for (int tries = 0; !fd_ && tries < NameTries; ++tries) {
        name_ = dir_ + NewPendingName();
        fd_.reset(at::Open(name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd_ && errno != EEXIST) break;
    }
    if (!fd_) {
        err = errno;
        name_.clear();
        return err;
    }
    // Held while written and until it has its name: a sweeping run never
    // takes a file a live run is writing.
    ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    return 0;
}

int PendingFile::Write(std::string_view data) { return WriteAll(fd_.get(), data, FaultPoint::BlockWrite); }

int PendingFile::Commit(const std::string& target) {
    if (!fd_) return EBADF;
    struct stat old {};
    if (at::Stat(target, old, true) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_.get(), old.st_mode & 07777);
    if (Faulted(FaultPoint::Sync) || ::fsync(fd_.get()) != 0) return errno;
    if (name_.empty()) {
        if (at::LinkDescriptor(FdPath(fd_.get()), target) == 0) {
            SyncDirectory(dir_);
            fd_.reset();
            return 0;
        }
        if (errno != EEXIST) return errno;
        // A link never replaces a file: a name of its own first, then the
        // one rename that puts it in the target's place.
        for (int tries = 0; name_.empty() && tries < NameTries; ++tries) {
            std::string name = dir_ + NewPendingName();
            if (at::LinkDescriptor(FdPath(fd_.get()), name) == 0) name_ = name;
            else if (errno != EEXIST) return errno;
        }
        if (name_.empty()) return EEXIST;
    }
    if (Faulted(FaultPoint::Rename) || at::Rename(name_, target) != 0) return errno;
    name_.clear();
    SyncDirectory(dir_);
    fd_.reset();
    return 0;
}

void PendingFile::Discard() {
    if (!name_.empty() && fd_ && Names(name_, fd_.get())) at::Unlink(name_);
    name_.clear();
    fd_.reset();
}

void SweepPendingFiles(const std::string& directory) {
    const std::string dir = directory.empty() || directory.ends_with('/') ? directory : directory + "/";
    const time_t now = ::time(nullptr);
    for (const DirEntry& entry : ListDirectory(Listed(dir))) {
        if (!entry.Regular || !IsPendingName(entry.Name)) continue;
        const std::string path = dir + entry.Name;
        struct stat st {};
        if (at::Stat(path, st, false) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < SweepAge) continue;
        // A live writer holds the flock.
        UniqueFd fd = OpenToFlock(path);
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !Names(path, fd.get())) continue;
        at::Unlink(path);
    }
}

} // namespace platform
