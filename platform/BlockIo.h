#pragma once
// Block-wise file access for delivery: copying a transferred file in blocks,
// appending one message to a mailbox in a single write after looking at the
// mailbox's last bytes, and the few checks a transfer copy needs. Failures
// are errno values, never raised.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/UniqueFd.h"

namespace platform {

// Reads a regular file from its start; a directory, FIFO or device is
// refused (EISDIR) without ever blocking on it.
class BlockReader {
public:
    int Open(const std::string& path);
    // Reads standard input instead (a pipe, a file or a terminal), through
    // a copy of it: closing the reader leaves standard input open.
    int OpenStandardInput();
    // From now on a pending hangup or break fails every read with EINTR,
    // also while data keeps coming: text still flowing in must not keep a
    // run alive that was asked to end.
    void StopAtHangup() { stopAtHangup_ = true; }
    // Fills Buffer up to Size bytes, short only at the end of the file.
    // The byte count, or minus the errno of a failed read.
    long Read(char* buffer, size_t size);
    void Close() { fd_.reset(); }
private:
    UniqueFd fd_;
    bool stopAtHangup_ = false;
};

// Writes a regular file from its start (an existing file is not shortened),
// or appends to it. A file that does not exist is created exclusively with
// the process's umask; an existing one is never truncated. A file another
// host replaced meanwhile (ESTALE) is opened again by name.
class BlockWriter {
public:
    enum class Mode { Write, Append };
    int Open(const std::string& path, Mode mode);
    // The file's size when it was opened.
    uint64_t SizeAtOpen() const { return size_; }
    // The last Count bytes before SizeAtOpen (fewer when the file is shorter;
    // none when it cannot be read).
    std::string Tail(size_t count);
    // Shortens the file to Size (no longer than at open); 0 or errno.
    int CutAt(uint64_t size);
    // Every byte in one write call where the system allows; 0 or errno.
    int Write(std::string_view data);
    // 0 or the errno of a failed close (data that never reached the file).
    int Close();
    // Cuts the file back to its size before the writes (after CutAt), open
    // or already closed, so that a failed write leaves no part of its data;
    // 0 or errno.
    int Undo();
private:
    int OpenOnce(const std::string& path, Mode mode);
    UniqueFd fd_;
    uint64_t size_ = 0;
    std::string path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// A regular file itself, not a symbolic link to one.
bool IsPlainFile(const std::string& path);
// 0 for such a file; otherwise why not: the errno of the look, or
// NotRegularFileError (a link included, unless FollowLink, where links
// are followed as a path outside the private mail directory is).
int PlainFileError(const std::string& path, bool followLink = false);
// Gives To the permission bits of From when From exists.
void CopyPermissions(const std::string& from, const std::string& to);


} // namespace platform
