#include "platform/BlockIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Faults.h"
#include "platform/MailDirAt.h"
#include "platform/Stale.h"
#include "platform/TermIo.h"
#include "platform/WriteAll.h"

namespace platform {
namespace {

// Only a regular file is used. O_NONBLOCK kept the open from hanging on a
// FIFO; on a regular file it changes nothing, so it may stay.
int CheckRegular(UniqueFd& fd, struct stat& st) {
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return NotRegularFileError(st.st_mode);
    return 0;
}

} // namespace

int BlockReader::Open(const std::string& path) {
    // A device is never opened at all: an open alone can act on one.
    if (int err = PlainFileError(path, true); err != 0 && err != ENOENT) return err;
    fd_.reset(at::Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_) return errno;
    struct stat st {};
    if (int err = CheckRegular(fd_, st)) {
        fd_.reset();
        return err;
    }
    return 0;
}

int BlockReader::OpenStandardInput() {
    fd_.reset(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    return fd_ ? 0 : errno;
}

long BlockReader::Read(char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (Faulted(FaultPoint::BlockRead)) return -errno;
        if (stopAtHangup_ && HangupPending()) return -EINTR;
        ssize_t n = ::read(fd_.get(), buffer + done, size - done);
        if (n < 0) {
            // A hangup or a break while standard input is awaited stops
            // the read: nothing half read may be sent.
            if (errno == EINTR && !HangupPending()) continue;
            return -errno;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

int BlockWriter::Open(const std::string& path, Mode mode) {
    StaleRetry retry;
    for (;;) {
        const int err = OpenOnce(path, mode);
        if (!retry.Again(err)) return err;
    }
}

int BlockWriter::OpenOnce(const std::string& path, Mode mode) {
    // An append reads the file's last bytes too; a file this user may only
    // write to is still appended to, its end unseen. Appends go to mailboxes,
    // whose names come from other users' messages: a symbolic link in the
    // mail directory must not lead the write out of it.
    int flags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK |
                (mode == Mode::Append ? O_APPEND | O_RDWR | O_NOFOLLOW : O_WRONLY);
    fd_.reset(at::Open(path, flags));
    if (!fd_ && errno == EACCES && mode == Mode::Append) {
        flags = (flags & ~O_RDWR) | O_WRONLY;
        fd_.reset(at::Open(path, flags));
    }
    if (!fd_ && errno == ENOENT) {
        fd_.reset(at::Open(path, flags | O_CREAT | O_EXCL, 0666));
        if (!fd_ && errno == EEXIST)   // made meanwhile by someone else: use theirs
            fd_.reset(at::Open(path, flags));
    }
    if (!fd_) return errno;
    struct stat st {};
    if (int err = CheckRegular(fd_, st)) {
        fd_.reset();
        return err;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    path_ = path;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return 0;
}

std::string BlockWriter::Tail(size_t count) {
    if (count > size_) count = static_cast<size_t>(size_);
    std::string data(count, '\0');
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_.get(), data.data() + done, count - done,
                            static_cast<off_t>(size_ - count + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
}

int BlockWriter::CutAt(uint64_t size) {
    if (size >= size_) return 0;
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) return errno;
    size_ = size;
    return 0;
}

int BlockWriter::Write(std::string_view data) { return WriteAll(fd_.get(), data, FaultPoint::BlockWrite); }

int BlockWriter::Close() {
    if (!fd_) return 0;
    int fd = fd_.release();
    bool injected = Faulted(FaultPoint::BlockClose);
    int err = injected ? errno : 0;
    if (::close(fd) != 0 && !injected) err = errno;
    return err;
}

int BlockWriter::Undo() {
    if (Faulted(FaultPoint::BlockUndo)) return errno;
    if (fd_) return ::ftruncate(fd_.get(), static_cast<off_t>(size_)) == 0 ? 0 : errno;
    // Closed already (the close reported the failure): the same file again,
    // never another that has taken its name.
    UniqueFd fd(at::Open(path_, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (st.st_dev != dev_ || st.st_ino != ino_) return ESTALE;
    return ::ftruncate(fd.get(), static_cast<off_t>(size_)) == 0 ? 0 : errno;
}

int PlainFileError(const std::string& path, bool followLink) {
    struct stat st {};
    if (at::Stat(path, st, followLink) != 0) return errno;
    return S_ISREG(st.st_mode) ? 0 : NotRegularFileError(st.st_mode);
}

bool IsPlainFile(const std::string& path) { return PlainFileError(path) == 0; }

void CopyPermissions(const std::string& from, const std::string& to) {
    struct stat st {};
    if (at::Stat(from, st, true) == 0) at::Chmod(to, st.st_mode & 07777);
}

} // namespace platform
