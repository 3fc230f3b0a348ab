#pragma once
// The lock around every change of a shared file: NetWare's file locks, or
// lock files beside the target.

#include <cstdint>
#include <string>
#include <string_view>

namespace netware {

// Sets LockHeld. LeaveStale: a foreign lock file is never cleared.
void LockMailbox(const std::string& path, bool leaveStale);
void UnlockMailbox(const std::string& path);
std::string LockFileName(const std::string& path);
uint16_t MinutesOfDay(std::string_view text);
// Whether this run holds the lock on Path now.
bool HoldsLock(const std::string& path);
// Drops every lock this run holds (hangup, tests).
void ReleaseAllLocks();

} // namespace netware
