#pragma once
// The lock around every change of a shared file: NetWare's file locks, or
// lock files beside the target.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/MountInfo.h"
#include "platform/UniqueFd.h"

namespace netware {

// Sets LockHeld. LeaveStale: a foreign lock file is never cleared.
void LockMailbox(const std::string& path, bool leaveStale);
void UnlockMailbox(const std::string& path);
// The errno of the failure that ended the last LockMailbox at once because
// no retry could pass it (permission denied, no such directory, ...), or
// that kept it, once the attempts were over, from taking over a lock file
// no live run holds (one it may not write); 0 when the lock was taken or is
// held by someone else.
int LockFailureCause();
// Whether that cause kept an existing lock file from being taken over.
bool LockFailureInLockFile();
// The same in words, naming where the lock file could not be made ("cannot
// create files in /srv/mail: Permission denied") or which one could not be
// taken over ("cannot take over the lock file /srv/mail/BOB.LOK: Permission
// denied"); empty when the cause is 0.
std::string LockFailureText(const std::string& path);
// The lock file of path: its name without extension, and LockExtension.
inline constexpr std::string_view LockExtension = ".LOK";
std::string LockFileName(const std::string& path);
uint16_t MinutesOfDay(std::string_view text);
// The entry of a lock taken now: TimeText, "  Locked by ", CurrentUserName
// and a NUL, at most 79 bytes.
std::string LockEntry();
// The tag this run writes after an entry's NUL: this kernel's boot id, the
// process id and a copy of the entry's time and name, then a NUL. Empty
// when the boot id cannot be read: a tag must never prove a holder dead on
// another host. Readers of the entry ignore it.
std::string LockTag(std::string_view entry);
// Who wrote the tag after the entry ending at Nul in a lock file's first
// bytes, when it is a valid one whose copy matches the entry: a run on this
// kernel (where a live holder always keeps its flock), or one on another
// host or before a reboot. None: no valid tag (a DOS or Windows
// workstation, an older copy of the program, a damaged file).
enum class TagOrigin { None, ThisBoot, OtherBoot };
TagOrigin OriginOfTag(std::string_view bytes, size_t nul);
// Whether a lock file whose flock is free, with these first bytes, may still
// have a live holder that this host cannot see: one tagged on another host,
// on a network file system (Mount) whose flock stays on each host.
bool HolderMayLiveElsewhere(std::string_view bytes, const platform::MountEntry& mount);
// LockEntry followed by its tag: what this run writes into a lock file.
std::string TaggedLockEntry();
// Whether Entry (up to and including its NUL) is a lock of the user Name:
// " Name" and the NUL after its first character, or a holder that names the
// same mailbox in another spelling (ID=FRED and the login fred), as runs
// that name users by ID and by login write them into one directory.
bool OwnEntry(std::string_view entry, std::string_view name);
// Writes TaggedLockEntry over the start of the open lock file; sets LockHeld.
void WriteLockEntry(int fd);

// Creates of a lock file are tried this often, paced to span about five
// seconds, as long as a lock on the server takes to be refused.
inline constexpr int LockAttempts = 240;
// The pause before attempt Attempt (1 to 239): 50 microseconds at first,
// 3.47 % longer each time. A lock is held for well under a millisecond, so
// a waiter learns of its release almost at once through the first forty
// milliseconds of its wait, while the 239 pauses still add up to the 5.02
// seconds that 239 fixed pauses of 21 ms gave.
constexpr std::chrono::microseconds AttemptPause(int attempt) {
    double pause = 50.0;
    for (int i = 1; i < attempt; ++i) pause *= 1.0347165;
    return std::chrono::microseconds(static_cast<long>(pause + 0.5));
}
// A lock file that finds no room (platform::LockFailureIsNoRoom) is tried
// this often, through the first forty milliseconds: long enough for a run
// that holds the last free inode to let its lock go, short enough that a
// full file system is named at once.
inline constexpr int LockAttemptsWithoutRoom = 100;
// All the pauses of one lock that cannot be had.
constexpr std::chrono::microseconds AllAttemptPauses() {
    std::chrono::microseconds total{0};
    for (int attempt = 1; attempt < LockAttempts; ++attempt) total += AttemptPause(attempt);
    return total;
}
static_assert(AllAttemptPauses() > std::chrono::milliseconds(4950) && AllAttemptPauses() < std::chrono::milliseconds(5100));
constexpr std::chrono::microseconds PausesWithoutRoom() {
    std::chrono::microseconds total{0};
    for (int attempt = 1; attempt < LockAttemptsWithoutRoom; ++attempt) total += AttemptPause(attempt);
    return total;
}
static_assert(PausesWithoutRoom() > std::chrono::milliseconds(30) && PausesWithoutRoom() < std::chrono::milliseconds(60));

// The lock-file path on its own, for a shell that locks through lock files:
// the attempts, the takeover of a lock whose holder has ended and the entry
// rules, with the lock file kept open and flocked in Fd while Held. Quiet:
// nothing is shown. Cause as for LockFailureCause.
struct LockFileHold {
    bool Held = false;
    platform::UniqueFd Fd;
    int Cause = 0;
    bool CauseInLockFile = false;   // the cause stopped a takeover, not a create
};
LockFileHold TakeLockFile(const std::string& lockName, bool leaveStale, bool quiet);
void DropLockFile(const std::string& lockName, platform::UniqueFd fd);

// Whether this run holds the lock on Path now.
bool HoldsLock(const std::string& path);
// Drops every lock this run holds (every end of the run, hangup, tests).
void ReleaseAllLocks();
// Forgets which directories this run has swept of unique names (tests).
void ResetLockSweeps();

} // namespace netware
