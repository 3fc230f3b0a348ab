#pragma once
// The lock around every change of a shared file: NetWare's file locks, or
// lock files beside the target.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace netware {

// Sets LockHeld. LeaveStale: a foreign lock file is never cleared.
void LockMailbox(const std::string& path, bool leaveStale);
void UnlockMailbox(const std::string& path);
// The errno of the failure that ended the last LockMailbox at once because
// no retry could pass it (permission denied, no such directory, ...); 0 when
// the lock was taken or is held by someone else.
int LockFailureCause();
// The lock file of path: its name without extension, and LockExtension.
inline constexpr std::string_view LockExtension = ".LOK";
std::string LockFileName(const std::string& path);
uint16_t MinutesOfDay(std::string_view text);
// The entry of a lock taken now: TimeText, "  Locked by ", CurrentUserName
// and a NUL, at most 79 bytes.
std::string LockEntry();
// Writes LockEntry over the start of the open lock file; sets LockHeld.
void WriteLockEntry(int fd);

// Creates of a lock file are tried this often, paced to span about five
// seconds, as long as a lock on the server takes to be refused.
inline constexpr int LockAttempts = 240;
inline constexpr std::chrono::milliseconds AttemptPause{21};

// The lock-file path on its own, for a shell that locks through lock files:
// the attempts, the takeover of a lock whose holder has ended and the entry
// rules, with the lock file kept open and flocked in Fd while Held. Quiet:
// nothing is shown. Cause as for LockFailureCause.
struct LockFileHold {
    bool Held = false;
    platform::UniqueFd Fd;
    int Cause = 0;
};
LockFileHold TakeLockFile(const std::string& lockName, bool leaveStale, bool quiet);
void DropLockFile(const std::string& lockName, platform::UniqueFd fd);

// Whether this run holds the lock on Path now.
bool HoldsLock(const std::string& path);
// Drops every lock this run holds (hangup, tests).
void ReleaseAllLocks();

} // namespace netware
