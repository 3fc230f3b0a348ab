#include "platform/files/Files.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/files/BlockIo.h"
#include "platform/files/Errors.h"
#include "platform/base/Faults.h"
#include "platform/files/MailDirAt.h"
#include "platform/files/Stale.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/WriteAll.h"

namespace platform {
namespace {

// The whole-file operations' writes, with their own fault seam.
int WriteData(int fd, std::string_view data, size_t* done = nullptr) {
    return WriteAll(fd, data, FaultPoint::Write, done);
}

FileId IdFromStat(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size)};
}

void SyncDirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    UniqueFd fd(at::Open(dir, O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

} // namespace


FileKind KindOf(const std::string& path) {
    struct stat st {};
    if (at::Stat(path, st, true) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
}

bool Exists(const std::string& path) { return KindOf(path) != FileKind::Missing; }

int LookUpError(const std::string& path) {
    struct stat st {};
    return at::Stat(path, st, true) == 0 ? 0 : errno;
}

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (at::Stat(path, st, true) != 0) return std::nullopt;
    return IdFromStat(st);
}

namespace {

// Opens a regular file for reading without ever blocking on a FIFO or device.
int OpenRegularForReading(const std::string& path, UniqueFd& out, struct stat& st) {
    if (Faulted(FaultPoint::Read)) return errno;
    // A device is never opened at all (an open alone can act on one), and
    // a FIFO or device on a file system mounted nodev must still be named
    // as what it is, not as a permission refused.
    if (int err = PlainFileError(path, true); err != 0 && err != ENOENT) return err;
    UniqueFd fd(at::Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return NotRegularFileError(st.st_mode);
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    out = std::move(fd);
    return 0;
}

} // namespace

namespace {

ReadResult ReadWholeOnce(const std::string& path) {
    ReadResult result;
    UniqueFd fd;
    struct stat st {};
    result.Error = OpenRegularForReading(path, fd, st);
    if (result.Error) return result;
    result.Id = IdFromStat(st);
    // Read straight into the result, one byte beyond the size the file had,
    // so that a file that grew meanwhile is noticed and read on.
    FileBytes& data = result.Data;
    data = FileBytes(static_cast<size_t>(st.st_size) + 1);
    data.FaultIn();
    for (;;) {
        if (data.size() == data.capacity()) data.Reserve(data.capacity() + data.capacity() / 2 + 65536);
        ssize_t n = ::read(fd.get(), data.data() + data.size(), data.capacity() - data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            result.Error = errno;
            data = {};
            return result;
        }
        if (n == 0) break;
        data.SetSize(data.size() + static_cast<size_t>(n));
    }
    result.Id.Size = data.size();
    return result;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path) {
    // A file replaced meanwhile is read again whole from a fresh open: going
    // on at the old offset would join two versions.
    StaleRetry retry;
    for (;;) {
        ReadResult result = ReadWholeOnce(path);
        if (!retry.Again(result.Error)) return result;
    }
}

int TryOpenForReading(const std::string& path) {
    StaleRetry retry;
    for (;;) {
        UniqueFd fd;
        struct stat st {};
        const int err = OpenRegularForReading(path, fd, st);
        if (!retry.Again(err)) return err;
    }
}

int CreateExclusive(const std::string& path) {
    if (Faulted(FaultPoint::Create)) return errno;
    UniqueFd fd(at::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return fd ? 0 : errno;
}

int AppendToFile(const std::string& path, std::string_view data, bool mayCreate) {
    return AppendWhole(path, data, mayCreate).Error;
}

namespace {

// Cuts the file open as Fd (or, once closed, the same file found again by
// Path) back to Before, when it holds exactly Before plus Written bytes.
// True when nothing of the append is left.
bool CutBack(int fd, const std::string& path, const struct stat& opened, uint64_t before, size_t written) {
    if (written == 0) return true;
    UniqueFd again;
    if (fd < 0) {
        again.reset(at::Open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!again) return false;
        fd = again.get();
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) return false;
    if (static_cast<uint64_t>(now.st_size) != before + written) return false;
    return ::ftruncate(fd, static_cast<off_t>(before)) == 0;
}

} // namespace

Appended AppendWhole(const std::string& path, std::string_view data, bool mayCreate) {
    Appended result;
    UniqueFd fd(at::Open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd && errno == ENOENT && mayCreate) {
        if (Faulted(FaultPoint::Create)) return {errno};
        fd.reset(at::Open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno == EEXIST)   // made meanwhile by someone else: append to theirs
            fd.reset(at::Open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    if (!fd) return {errno};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return {errno};
    if (!S_ISREG(st.st_mode)) return {NotRegularFileError(st.st_mode)};
    const uint64_t before = static_cast<uint64_t>(st.st_size);
    size_t written = 0;
    result.Error = WriteData(fd.get(), data, &written);
    if (result.Error) {
        result.PartLeft = !CutBack(fd.get(), path, st, before, written);
        return result;
    }
    // A close that fails may have lost bytes already counted as written.
    if (::close(fd.release()) != 0) {
        result.Error = errno;
        result.PartLeft = !CutBack(-1, path, st, before, written);
    }
    return result;
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) at::Unlink(temp_);
}

int FileReplacement::Begin(const std::string& path, const std::string& tempPath) {
    path_ = path;
    temp_ = tempPath;
    at::Unlink(temp_);   // a leftover of an earlier run that died
    if (Faulted(FaultPoint::Create)) return error_ = errno;
    fd_ = at::Open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = errno;
    return error_;
}

void FileReplacement::Write(std::string_view data) {
    if (!error_ && fd_ >= 0) error_ = WriteData(fd_, data);
}

void FileReplacement::Write(std::span<const std::string_view> pieces) {
    constexpr size_t MostAtOnce = 1024;   // the system's IOV_MAX
    iovec vec[MostAtOnce];
    size_t next = 0, skip = 0;   // the first piece not yet written whole, and its bytes written
    while (!error_ && fd_ >= 0 && next < pieces.size()) {
        size_t count = 0, total = 0;
        for (size_t i = next; i < pieces.size() && count < MostAtOnce; ++i, ++count) {
            size_t from = i == next ? skip : 0;
            vec[count] = {const_cast<char*>(pieces[i].data()) + from, pieces[i].size() - from};
            total += vec[count].iov_len;
        }
        if (Faulted(FaultPoint::Write)) {
            error_ = errno;
            return;
        }
        ssize_t n = total ? ::writev(fd_, vec, static_cast<int>(count)) : 0;
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        if (n == 0 && total) {
            error_ = EIO;   // a regular file that takes nothing
            return;
        }
        // Moves past what was written, perhaps ending inside a piece.
        size_t done = static_cast<size_t>(n);
        while (next < pieces.size() && done >= pieces[next].size() - skip) {
            done -= pieces[next].size() - skip;
            ++next;
            skip = 0;
        }
        skip += done;
    }
}

int FileReplacement::Finish(void (*beforeRename)(const std::string&, void*), void* ctx) {
    if (error_ || fd_ < 0) return error_ ? error_ : EBADF;
    if (Faulted(FaultPoint::Sync) || ::fsync(fd_) != 0) return error_ = errno;
    struct stat st {};
    if (at::Stat(path_, st, true) == 0) ::fchmod(fd_, st.st_mode & 07777);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return error_ = errno;
    if (beforeRename) beforeRename(temp_, ctx);
    // A rename that met a name another host had replaced did nothing.
    StaleRetry retry;
    for (;;) {
        if (Faulted(FaultPoint::Rename)) return error_ = errno;
        if (at::Rename(temp_, path_) == 0) break;
        if (!retry.Again(errno)) return error_ = errno;
    }
    temp_.clear();
    SyncDirectoryOf(path_);
    return 0;
}

int ReplaceFile(const std::string& path, const std::string& tempPath, std::string_view data,
                void (*beforeRename)(const std::string&, void*), void* ctx) {
    FileReplacement file;
    if (int err = file.Begin(path, tempPath)) return err;
    file.Write(data);
    return file.Finish(beforeRename, ctx);
}

std::optional<FileBytes> ReadRange(const std::string& path, uint64_t offset, uint64_t count, const FileId& of) {
    // Only from the file the caller looked at: another that has taken its
    // name meanwhile (another host's rewrite) is another version, and its
    // bytes at this offset would be joined to what the caller read before.
    UniqueFd fd;
    struct stat st {};
    if (OpenRegularForReading(path, fd, st)) return std::nullopt;
    if (static_cast<uint64_t>(st.st_dev) != of.Device || static_cast<uint64_t>(st.st_ino) != of.Inode)
        return std::nullopt;
    FileBytes data(static_cast<size_t>(count));
    data.SetSize(static_cast<size_t>(count));
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd.get(), data.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<size_t>(n);
    }
    return data;
}

int RemoveFile(const std::string& path) { return at::Unlink(path) == 0 ? 0 : errno; }

int RenameFile(const std::string& from, const std::string& to) {
    if (Faulted(FaultPoint::Rename)) return errno;
    return at::Rename(from, to) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return "/";
    return buffer;
}

int ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

} // namespace platform
