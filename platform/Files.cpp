/*
 * Reads, appends to and replaces files through direct system calls. The reading functions share
 * one opening routine, which refuses anything but a regular file, and the writing ones share a
 * loop that finishes partial writes. Replacement goes through a temporary file in a fixed order:
 * write, sync, copy the old mode, close, call the caller's hook, rename, sync the directory.
 * Several steps ask the fault seam first; it sets errno itself, so an injected failure takes the
 * same path as a real one.
 */
#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

// Carries on after a short write from the first unwritten byte: if 4096 of 10000 bytes go out, the
// next call offers the remaining 5904. Empty data returns 0 without a write, and the fault is
// asked about before every attempt, including one repeated after EINTR.
int WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        if (Faulted(FaultPoint::Write)) return errno;
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

FileId IdFromStat(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size)};
}

// Makes a rename in the directory durable. "/a/b" syncs "/a", "/b" syncs "/" and a bare "b" syncs
// the current directory. A failure is ignored, since the rename has already taken place.
void SyncDirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

} // namespace


FileKind KindOf(const std::string& path) {
    struct stat st {};
    // Any failed lookup counts as missing, a dangling link or an unsearchable directory too;
    // LookUpError tells the causes apart.
    if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
}

bool Exists(const std::string& path) { return KindOf(path) != FileKind::Missing; }

int LookUpError(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdFromStat(st);
}

namespace {

// Opens a regular file for reading without ever blocking on a FIFO or device.
int OpenRegularForReading(const std::string& path, UniqueFd& out, struct stat& st) {
    if (Faulted(FaultPoint::Read)) return errno;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EISDIR;
    // O_NONBLOCK was needed only for the open, so that a FIFO without a writer could not stall it;
    // the reads that follow go back to blocking mode.
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    // Handed over only on success; on the earlier returns the local descriptor closes itself.
    out = std::move(fd);
    return 0;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path) {
    ReadResult result;
    UniqueFd fd;
    struct stat st {};
    result.Error = OpenRegularForReading(path, fd, st);
    if (result.Error) return result;
    result.Id = IdFromStat(st);
    // The size is only a hint for the allocation; the loop reads until end of file, so a file that
    // grows meanwhile is still taken in.
    result.Data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.Error = errno;
            // A failed read hands back no partial contents.
            result.Data.clear();
            return result;
        }
        if (n == 0) break;
        result.Data.append(buffer, static_cast<size_t>(n));
    }
    // The size is that of the bytes actually returned: if fstat said 100 and 120 were read, Id
    // holds 120.
    result.Id.Size = result.Data.size();
    return result;
}

int TryOpenForReading(const std::string& path) {
    UniqueFd fd;
    struct stat st {};
    return OpenRegularForReading(path, fd, st);
}

int CreateExclusive(const std::string& path) {
    if (Faulted(FaultPoint::Create)) return errno;
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return fd ? 0 : errno;
}

int AppendToFile(const std::string& path, std::string_view data, bool mayCreate) {
    // Opened without O_CREAT first, so that a missing file shows as ENOENT and mayCreate can
    // decide.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd && errno == ENOENT && mayCreate) {
        if (Faulted(FaultPoint::Create)) return errno;
        fd.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno == EEXIST)   // made meanwhile by someone else: append to theirs
            fd.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    if (!fd) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EISDIR;
    if (int err = WriteAll(fd.get(), data)) return err;
    // Closed by hand because some file systems report a failed write only here; release keeps the
    // destructor from closing the descriptor a second time.
    if (::close(fd.release()) != 0) return errno;
    return 0;
}

int ReplaceFile(const std::string& path, const std::string& tempPath, std::string_view data,
                void (*beforeRename)(const std::string&, void*), void* ctx) {
    // The error arrives by value, so the errno of the unlink cannot replace it.
    auto fail = [&](int err) {
        ::unlink(tempPath.c_str());
        return err;
    };
    ::unlink(tempPath.c_str());   // a leftover of an earlier run that died
    if (Faulted(FaultPoint::Create)) return fail(errno);
    UniqueFd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) return fail(errno);
    if (int err = WriteAll(fd.get(), data)) return fail(err);
    // The contents must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file. An injected fault skips the real fsync.
    if (Faulted(FaultPoint::Sync) || ::fsync(fd.get()) != 0) return fail(errno);
    struct stat st {};
    // Without an existing target the file keeps 0666 less the umask.
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd.get(), st.st_mode & 07777);
    if (::close(fd.release()) != 0) return fail(errno);
    // Runs before the rename, so whatever the hook sets on the file appears under the final name
    // together with the contents.
    if (beforeRename) beforeRename(tempPath, ctx);
    if (Faulted(FaultPoint::Rename) || ::rename(tempPath.c_str(), path.c_str()) != 0) return fail(errno);
    SyncDirectoryOf(path);
    return 0;
}

std::optional<std::string> ReadRange(const std::string& path, uint64_t offset, uint64_t count) {
    UniqueFd fd;
    struct stat st {};
    if (OpenRegularForReading(path, fd, st)) return std::nullopt;
    std::string data(static_cast<size_t>(count), '\0');
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd.get(), data.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file inside the range is a failure, not a short result: 10 bytes asked at offset
        // 95 of a 100-byte file give nullopt.
        if (n <= 0) return std::nullopt;
        done += static_cast<size_t>(n);
    }
    return data;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int RenameFile(const std::string& from, const std::string& to) {
    if (Faulted(FaultPoint::Rename)) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    // Falls back to the root when the directory was removed or its path exceeds the buffer.
    if (!::getcwd(buffer, sizeof buffer)) return "/";
    return buffer;
}

int ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

} // namespace platform
