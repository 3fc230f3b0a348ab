#include "platform/LockFiles.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/MailDirAt.h"
#include "platform/Stale.h"

namespace platform {
namespace {

constexpr time_t SweepAge = 60;   // seconds; no lock takes that long to make

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

long cachedPid = 0;   // none read yet

std::string UniqueName(const std::string& dir) {
    static std::atomic<unsigned> counter{0};
    char name[32];
    std::snprintf(name, sizeof name, "/%04X%04X%s", static_cast<unsigned>(ProcessId()) & 0xFFFF,
                  counter.fetch_add(1) & 0xFFFF, UniqueLockExtension.data());
    return (dir == "/" ? std::string() : dir) + name;
}

bool IsUniqueName(std::string_view name) {
    if (name.size() != 8 + UniqueLockExtension.size() || !name.ends_with(UniqueLockExtension)) return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether Path names the file open as Fd.
bool Names(const std::string& path, int fd) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && at::Stat(path, named, false) == 0 && SameFile(held, named);
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file open as Fd the name Path. Through /proc, as the
// form on the descriptor itself needs a privilege ordinary users lack.
int LinkUnnamed(int fd, const std::string& path) {
    return at::LinkDescriptor(FdPath(fd), path) == 0 ? 0 : errno;
}

// This run's lock file before it has the lock's name: open, flocked and
// filled. Name stays empty while the file has no name at all.
struct Prepared {
    UniqueFd Fd;
    std::string Name;
    int Err = 0;

    Prepared() = default;
    Prepared(Prepared&&) = default;
    Prepared& operator=(Prepared&&) = default;
    ~Prepared() { Forget(); }
    // Removes the unique name, if it still names this file.
    void Forget() {
        if (!Name.empty() && Fd && Names(Name, Fd.get())) at::Unlink(Name);
        Name.clear();
    }
};

UniqueFd OpenUnnamed(const std::string& dir, int& err) {
    UniqueFd fd;
    // Without O_EXCL, so that the file may be given a name.
    if (!Faulted(FaultPoint::LockTmpFile)) fd.reset(at::Open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    err = fd ? 0 : errno;
    return fd;
}

UniqueFd CreateNamed(const std::string& dir, std::string& name, int& err) {
    UniqueFd fd;
    for (int tries = 0; tries < 64 && !fd; ++tries) {
        name = UniqueName(dir);
        fd.reset(at::Open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST) break;
    }
    err = fd ? 0 : errno;
    if (!fd) name.clear();
    return fd;
}

// Unnamed where the file system allows (NFS and CIFS do not, and an old
// kernel opens the directory itself), so that a run killed meanwhile
// leaves nothing; otherwise under a unique name.
Prepared Prepare(const std::string& dir, std::string_view contents, bool unnamed) {
    Prepared file;
    if (unnamed) {
        file.Fd = OpenUnnamed(dir, file.Err);
        if (!file.Fd && file.Err != EOPNOTSUPP && file.Err != EISDIR) return file;
    }
    if (!file.Fd) file.Fd = CreateNamed(dir, file.Name, file.Err);
    if (!file.Fd) return file;
    // A file that cannot be marked held must never be handed over: another
    // run would take it for one left by a run that has ended.
    if (::flock(file.Fd.get(), LOCK_EX | LOCK_NB) != 0) {
        file.Forget();
        file.Fd.reset();
        file.Err = 0;
        return file;
    }
    // Made by this very call, unnamed or under a name just made exclusively:
    // no other name can have been given to it since anyone judged it, which
    // is what WriteLockBytes looks at first for a file taken over.
    [[maybe_unused]] ssize_t n = ::pwrite(file.Fd.get(), contents.data(), contents.size(), 0);
    return file;
}

// The swap needs the file under a name of its own.
int GiveUniqueName(Prepared& file, const std::string& dir) {
    for (int tries = 0; tries < 64 && file.Name.empty(); ++tries) {
        std::string name = UniqueName(dir);
        int err = LinkUnnamed(file.Fd.get(), name);
        if (err == 0) file.Name = name;
        else if (err != EEXIST) return err;
    }
    return file.Name.empty() ? EEXIST : 0;
}

int Exchange(const std::string& a, const std::string& b) {
    if (Faulted(FaultPoint::LockSwap)) return errno;
    if (at::Rename(a, b, RENAME_EXCHANGE) == 0) return 0;
    // A kernel without the call cannot swap either.
    return errno == ENOSYS ? EINVAL : errno;
}

CreatedLock Outcome(LockCreate result, int err = 0) {
    CreatedLock created;
    created.Result = result;
    created.Err = err;
    return created;
}

CreatedLock FailedWith(int err) {
    return Outcome(err == EEXIST ? LockCreate::Exists
                   : LockFailureIsFinal(err) ? LockCreate::Final
                                             : LockCreate::Failed,
                   err);
}

// Something that is not a regular file stands at the lock's name. It is
// swapped out, never removed by name: two runs could each remove the
// other's fresh lock and both hold it. Runs that swap take the directory's
// flock first, so that a swap back always undoes the swap it follows.
// Linked: the regular file with further links found there, open and
// flocked by this run (nobody else holds it), or -1.
CreatedLock SwapIn(Prepared& file, const std::string& dir, const std::string& lockPath, int linked = -1) {
    UniqueFd dirFd(at::Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) return FailedWith(errno);
    if (::flock(dirFd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return Outcome(LockCreate::Failed);
    struct stat standing {};
    if (at::Stat(lockPath, standing, false) != 0) return Outcome(LockCreate::Failed);
    if (S_ISREG(standing.st_mode) && !(linked >= 0 && Names(lockPath, linked))) return Outcome(LockCreate::Exists);
    if (int err = GiveUniqueName(file, dir)) return FailedWith(err);
    if (int err = Exchange(file.Name, lockPath)) {
        // Gone meanwhile: the next attempt simply creates the lock.
        if (err == ENOENT) return Outcome(LockCreate::Failed);
        return Outcome(LockFailureIsFinal(err) ? LockCreate::Final : LockCreate::Failed, err);
    }
    struct stat out {};
    if (at::Stat(file.Name, out, false) == 0 && S_ISREG(out.st_mode) && !(linked >= 0 && Names(file.Name, linked))) {
        // Another run's lock got there first: it goes back, and stands.
        if (Exchange(file.Name, lockPath) != 0)
            at::Rename(file.Name, lockPath, RENAME_NOREPLACE);
        return Outcome(LockCreate::Exists);
    }
    // The link itself goes, never what it points to (nor the file's other
    // names); a directory that is not empty stays under the unique name for
    // the administrator.
    if (at::Unlink(file.Name) != 0 && errno == EISDIR) at::RemoveDirectory(file.Name);
    file.Name.clear();
    return Outcome(Names(lockPath, file.Fd.get()) ? LockCreate::Created : LockCreate::Failed);
}

// A regular file at the lock's name that has other names too: what is
// written into it would land in a file elsewhere as well. Such a file is
// only ever a lock of this program for the moment a run that could make no
// unnamed file links its own under the lock's name, and that run holds its
// flock throughout. Returns the file open and flocked when nobody holds it
// (it is to be swapped out), otherwise nothing: a held one stands, and so
// does one that cannot be opened to be told.
UniqueFd FreeLinkedFile(const std::string& lockPath, const struct stat& standing) {
    if (!S_ISREG(standing.st_mode) || standing.st_nlink <= 1) return {};
    UniqueFd fd = OpenToFlock(lockPath);
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !SameFile(opened, standing)) return {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return {};
    return fd;
}

} // namespace

bool LockFailureIsFinal(int err) {
    switch (err) {
    case EACCES: case EPERM: case EROFS: case ENOENT: case ENOTDIR:
    case ENAMETOOLONG: case ELOOP: case EMFILE: case ENFILE:
    case EINVAL:   // the file system cannot swap a lock name
        return true;
    default:
        return false;
    }
}

bool LockFailureIsNoRoom(int err) { return err == ENOSPC || err == EDQUOT; }

CreatedLock CreateLockFile(const std::string& lockPath, std::string_view contents) {
    const std::string dir = DirectoryOf(lockPath);
    Prepared file = Prepare(dir, contents, true);
    int err = file.Err;
    if (file.Fd) {
        err = file.Name.empty() ? LinkUnnamed(file.Fd.get(), lockPath)
                                : (at::Link(file.Name, lockPath) == 0 ? 0 : errno);
        if (err == ENOENT && file.Name.empty() && ::access(FdPath(file.Fd.get()).c_str(), F_OK) != 0) {
            // No /proc to name an unnamed file through: a named one then.
            file = Prepare(dir, contents, false);
            err = file.Err;
            if (file.Fd) err = at::Link(file.Name, lockPath) == 0 ? 0 : errno;
        }
    }
    if (!file.Fd) return err ? FailedWith(err) : Outcome(LockCreate::Failed);
    if (err == EEXIST) {
        struct stat standing {};
        if (at::Stat(lockPath, standing, false) == 0 && !S_ISREG(standing.st_mode)) {
            CreatedLock swapped = SwapIn(file, dir, lockPath);
            if (swapped.Result == LockCreate::Created) swapped.Fd = std::move(file.Fd);
            return swapped;
        }
        if (UniqueFd linked = FreeLinkedFile(lockPath, standing)) {
            CreatedLock swapped = SwapIn(file, dir, lockPath, linked.get());
            if (swapped.Result == LockCreate::Created) swapped.Fd = std::move(file.Fd);
            return swapped;
        }
    }
    if (err) return FailedWith(err);
    file.Forget();
    CreatedLock created = Outcome(LockCreate::Created);
    created.Fd = std::move(file.Fd);
    return created;
}

void SweepUniqueLockFiles(const std::string& lockPath) {
    const std::string dir = DirectoryOf(lockPath);
    const int opened = at::OpenDirectory(dir);
    if (opened < 0) return;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(opened), ::closedir);
    if (!listing) {
        ::close(opened);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!IsUniqueName(entry->d_name)) continue;
        const std::string path = (dir == "/" ? std::string() : dir) + "/" + entry->d_name;
        struct stat st {};
        if (at::Stat(path, st, false) != 0 || now - st.st_mtime < SweepAge) continue;
        if (S_ISDIR(st.st_mode)) {
            at::RemoveDirectory(path);   // only when empty
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            // A run that is still making its lock holds the flock.
            UniqueFd fd = OpenToFlock(path);
            if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !Names(path, fd.get())) continue;
        }
        at::Unlink(path);
    }
}

UniqueFd OpenToFlock(const std::string& path) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(at::Open(path, O_RDWR | flags));
    if (!fd && errno == EACCES) fd.reset(at::Open(path, O_RDONLY | flags));
    return fd;
}

const std::string& BootId() {
    static const std::string id = [] {
        std::string text;
        UniqueFd fd(::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC));
        char buffer[64];
        ssize_t n = fd ? ::read(fd.get(), buffer, sizeof buffer) : -1;
        if (n > 0) text.assign(buffer, static_cast<size_t>(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }();
    return id;
}

long ProcessId() {
    // Read once, as every lock names it twice; a child made by fork forgets
    // its parent's.
    if (cachedPid == 0) {
        static const int forgetInChild = ::pthread_atfork(nullptr, nullptr, [] { cachedPid = 0; });
        (void)forgetInChild;
        cachedPid = static_cast<long>(::getpid());
    }
    return cachedPid;
}

namespace {

// One try of the deny-all open; Stale is set when the file opened was
// replaced by another host before it could be flocked.
DenyAllOpen OpenDenyAllOnce(const std::string& lockPath, bool& stale) {
    DenyAllOpen result;
    stale = false;
    // Never through a symbolic link: the entry would be written into
    // whatever file the link names.
    UniqueFd fd(at::Open(lockPath, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) {
        result.Err = errno;
        stale = errno == ESTALE;
        return result;
    }
    struct stat opened {}, named {};
    if (::fstat(fd.get(), &opened) != 0) {
        stale = errno == ESTALE;
        return result;
    }
    if (!S_ISREG(opened.st_mode)) return result;
    bool flocked = !Faulted(FaultPoint::LockDenyAll) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!flocked && errno != EWOULDBLOCK) {
        stale = errno == ESTALE;
        return result;
    }
    // A name that no longer names the file opened: its holder has just
    // released it, or another run has just replaced it.
    if (at::Stat(lockPath, named, false) != 0) return result;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return result;
    // A file with other names is never judged or written: a run swaps it out
    // (CreateLockFile) unless its holder keeps the flock.
    if (flocked && named.st_nlink > 1) return result;
    result.Result = flocked ? DenyAll::Opened : DenyAll::Held;
    result.Fd = std::move(fd);
    return result;
}

} // namespace

DenyAllOpen OpenLockDenyAll(const std::string& lockPath) {
    StaleRetry retry;
    for (;;) {
        bool stale = false;
        DenyAllOpen result = OpenDenyAllOnce(lockPath, stale);
        if (result.Result != DenyAll::Failed || !stale || !retry.Again(ESTALE)) return result;
    }
}

void ReleaseLockFile(const std::string& lockPath, UniqueFd fd) {
    // The name goes first and the flock last, so that no other run can take
    // the file over while it still carries the lock's name.
    if (fd && Names(lockPath, fd.get())) at::Unlink(lockPath);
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

void WriteLockBytes(int fd, std::string_view bytes) {
    // A lock file that has gained a name elsewhere since it was judged is
    // not written: the bytes would land in that file too.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink > 1) return;
    // The outcome is not examined: the lock counts once the file is held.
    [[maybe_unused]] ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), 0);
}

} // namespace platform
