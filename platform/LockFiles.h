#pragma once
// Lock files. A new lock file is handed over complete and already held: it
// is made unnamed (or, where the file system cannot, under a unique name),
// locked with flock, given its entry, and only then linked to the lock's
// name. A holder keeps it open and flocked, so a live lock can always be
// told from one left by a run that has ended.

#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace platform {

// Final: a failure no retry can pass (see LockFailureIsFinal); Failed: one
// that may clear up while the attempts go on.
enum class LockCreate { Created, Exists, Final, Failed };

struct CreatedLock {
    LockCreate Result = LockCreate::Failed;
    UniqueFd Fd;   // open and flocked when Created
    int Err = 0;   // the errno behind Final or Failed
};

// Failures to create a lock file that no retry can pass: on Linux these do
// not clear up while a run waits, unlike the sharing conflicts the retries
// are for. Every lock uses this one table.
bool LockFailureIsFinal(int err);
// No room for a lock file: no free inode or block, or the user's quota used
// up. A run that lets its lock go gives its room back at once, so these are
// retried only briefly (LockAttemptsWithoutRoom), then final.
bool LockFailureIsNoRoom(int err);

// The extension of the unique name a lock file is made under before it is
// linked to the lock's name.
inline constexpr std::string_view UniqueLockExtension = ".LKN";

// Creates the lock file with Contents. Where the lock's name holds a
// symbolic link, directory or anything else that is not a regular file, it
// is never followed: this run's file is swapped in for it and what came out
// is removed (a non-empty directory stays, under a unique name). A regular
// file there is Exists.
CreatedLock CreateLockFile(const std::string& lockPath, std::string_view contents);

// Removes the unique names in the lock's directory that runs killed while
// making a lock left behind: older than a minute, and not flocked.
void SweepUniqueLockFiles(const std::string& lockPath);

// Opens Path (never through a link, never blocking) so that an exclusive
// flock can be asked of it: for writing where the file allows, as NFS keeps
// flock as a lock the server holds, which a file opened only for reading
// cannot take exclusively; for reading otherwise. Nothing is written.
UniqueFd OpenToFlock(const std::string& path);

// What tells this kernel's runs apart from those of another host or of an
// earlier boot: the kernel's boot id (empty when it cannot be read).
const std::string& BootId();
long ProcessId();

enum class DenyAll {
    Opened,   // open and flocked: its holder has ended, the file is this run's to judge
    Held,     // a live holder keeps its flock: the lock stands
    Failed,   // gone, replaced, or not a regular file
};

struct DenyAllOpen {
    DenyAll Result = DenyAll::Failed;
    // Opened: open and flocked. Held: open only, so that the holder's entry
    // can be read and shown; nothing is ever written through it.
    UniqueFd Fd;
    int Err = 0;   // Failed: the errno when the open itself failed
};

// The deny-all open of an existing lock file: open it and take its flock
// without waiting, then check that the name still names the file opened.
DenyAllOpen OpenLockDenyAll(const std::string& lockPath);

// Ends a held lock: removes the lock's name while it still names the file
// held, then closes the file (which drops its flock).
void ReleaseLockFile(const std::string& lockPath, UniqueFd fd);

// Reads up to Max bytes from the start; nullopt when the read fails.
std::optional<std::string> ReadLockBytes(int fd, size_t max);
// Writes the bytes from offset 0 without shortening the file.
void WriteLockBytes(int fd, std::string_view bytes);

} // namespace platform
