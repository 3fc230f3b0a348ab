#include "netware/Locking.h"

#include <cerrno>
#include <map>
#include <set>

#include "datetime/DateTime.h"
#include "netware/NetWare.h"
#include "netware/ShellCalls.h"
#include "platform/LockFiles.h"
#include "platform/LockProbe.h"
#include "platform/MountInfo.h"
#include "platform/Pause.h"
#include "platform/Shell.h"
#include "platform/TermIo.h"

namespace netware {
namespace {

constexpr uint16_t LogFileTimeoutTicks = 90;   // about five seconds
constexpr size_t EntryReadLimit = 79;
constexpr size_t TagReadLimit = 256;   // the entry and the tag after it
constexpr size_t ShortestEntry = 18;   // a file of no more counts as the user's own
// Why the last attempt ended at once (LockFailureCause), and whether it was
// the takeover of a lock file that failed.
int failureCause = 0;
bool failureInLockFile = false;

struct HeldLock {
    int Depth = 1;
    bool ViaShell = false;
    std::string Name;         // the path the server locked, or the lock file
    platform::UniqueFd Fd;    // the lock file, open and flocked while held

    static HeldLock OnServer(const std::string& path) { return {1, true, path, {}}; }
    static HeldLock InFile(const std::string& lockName, platform::UniqueFd fd) {
        return {1, false, lockName, std::move(fd)};
    }
};

// Every lock this run holds, by the name that identifies it: the lock file
// (so LIST and LIST.TXT are one lock), or the path on the server.
std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

std::string KeyOf(const std::string& path) {
    return NetWarePresent() ? path : LockFileName(path);
}

std::vector<uint8_t> WithNul(const std::string& path) {
    std::vector<uint8_t> bytes(path.begin(), path.end());
    bytes.push_back(0);
    return bytes;
}

void Release(HeldLock& lock) {
    if (lock.ViaShell)
        platform::TheShell().Call(ClearFileCall, 0xFF, WithNul(lock.Name), {}, 0);
    else
        platform::ReleaseLockFile(lock.Name, std::move(lock.Fd));
}

void Hold(const std::string& key, HeldLock lock) { HeldLocks().insert_or_assign(key, std::move(lock)); }

void LockOnServer(const std::string& path) {
    platform::Shell& shell = platform::TheShell();
    uint8_t code = shell.Call(LogFileCall, 0x01, WithNul(path), {}, LogFileTimeoutTicks);
    LockHeld = code == 0;
    if (!LockHeld) failureCause = shell.FailureCause();
    if (LockHeld) Hold(path, HeldLock::OnServer(path));
}

// A foreign entry is shown through its NUL, which shows as a blank.
void ShowEntry(std::string entry, bool quiet) {
    if (quiet) return;
    if (!entry.empty()) entry.back() = ' ';
    term::Write(entry);
}

// What a lock file's first bytes say about the run that wrote them.
struct LockContents {
    bool Short = true;       // unreadable, or too short to hold an entry
    bool NoEntry = false;    // no NUL in the first 79 bytes, or no ":" as the third byte
    bool DeadHolder = false; // a tag that proves the writer gone now that nobody keeps its flock
    std::string Entry;       // up to and including the first NUL; empty without one
};

// A valid tag of this boot proves its writer gone once the flock is free.
// One of another host or boot does so only where flock reaches every host
// that mounts the directory: otherwise a live holder there keeps a flock
// this host cannot see, and the entry rules judge the lock.
bool TagProvesHolderGone(std::string_view bytes, size_t nul, const std::string& lockName) {
    switch (OriginOfTag(bytes, nul)) {
    case TagOrigin::ThisBoot:
        return true;
    case TagOrigin::OtherBoot:
        return platform::FlockReachesEveryHostFor(lockName.substr(0, lockName.find_last_of('/') + 1));
    case TagOrigin::None:
        return false;
    }
    return false;
}

LockContents Inspect(int fd, const std::string& lockName) {
    LockContents found;
    std::optional<std::string> bytes = platform::ReadLockBytes(fd, TagReadLimit);
    if (!bytes) return found;
    std::string_view head = std::string_view(*bytes).substr(0, EntryReadLimit);
    if (head.size() <= ShortestEntry) return found;
    found.Short = false;
    size_t nul = head.find('\0');
    if (nul != std::string_view::npos) found.Entry = std::string(head.substr(0, nul + 1));
    // No copy of the system ever writes such a file: it is no lock entry.
    found.NoEntry = nul == std::string_view::npos || head[2] != ':';
    found.DeadHolder = !found.NoEntry && TagProvesHolderGone(*bytes, nul, lockName);
    return found;
}

// Judges a lock file whose flock is free; true when it is now this run's.
// Before the attempts are over only a file that proves its holder gone is
// taken: one whose tag proves it, or one that is no lock entry at all.
bool TakeOver(int fd, const std::string& lockName, bool leaveStale, bool attemptsOver, bool quiet) {
    LockContents found = Inspect(fd, lockName);
    const bool atOnce = !found.Short && (found.NoEntry || found.DeadHolder);
    if (!attemptsOver && !atOnce) return false;
    std::string name = CurrentUserName();
    // A file that cannot be read or is too short to hold an entry counts as
    // the user's own.
    std::string entry = found.Short ? "  " + name + '\0' : found.Entry;
    if (OwnEntry(entry, name)) {
        WriteLockEntry(fd);
        return true;
    }

    ShowEntry(entry, quiet);
    if (!atOnce) {
        if (leaveStale) return false;
        int held = MinutesOfDay(entry);
        int now = MinutesOfDay(datetime::TimeText());
        if (now >= held - 5 && now <= held + 5) return false;
    }
    if (!quiet) term::Write("- Old lock cleared");
    WriteLockEntry(fd);
    return true;
}

bool TakeoverRefused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// The unique names that killed runs left are swept once a run for each
// directory, at its first lock there, not at every attempt.
std::set<std::string>& SweptDirectories() {
    static std::set<std::string> swept;
    return swept;
}

void SweepOnce(const std::string& lockName) {
    std::string dir = lockName.substr(0, lockName.find_last_of('/') + 1);
    if (SweptDirectories().insert(dir).second) platform::SweepUniqueLockFiles(lockName);
}

void LockWithFile(const std::string& path, bool leaveStale) {
    std::string lockName = LockFileName(path);
    LockFileHold taken = TakeLockFile(lockName, leaveStale, false);
    failureCause = taken.Cause;
    failureInLockFile = taken.CauseInLockFile;
    LockHeld = taken.Held;
    if (taken.Held) Hold(lockName, HeldLock::InFile(lockName, std::move(taken.Fd)));
}

// The lock file standing at LockName, judged during the attempts: true,
// with Taken holding it, when it is now this run's. Stands: whether a lock
// file that may be judged stands there at all.
bool TakeStanding(const std::string& lockName, bool leaveStale, bool quiet, LockFileHold& taken,
                  bool* stands = nullptr) {
    platform::DenyAllOpen opened = platform::OpenLockDenyAll(lockName);
    if (stands) *stands = opened.Result != platform::DenyAll::Failed;
    if (opened.Result != platform::DenyAll::Opened || !TakeOver(opened.Fd.get(), lockName, leaveStale, false, quiet))
        return false;
    taken.Held = true;
    taken.Fd = std::move(opened.Fd);
    return true;
}

} // namespace

LockFileHold TakeLockFile(const std::string& lockName, bool leaveStale, bool quiet) {
    LockFileHold taken;
    SweepOnce(lockName);
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        if (attempt > 0) platform::Pause(AttemptPause(attempt));
        platform::CreatedLock created = platform::CreateLockFile(lockName, TaggedLockEntry());
        switch (created.Result) {
        case platform::LockCreate::Created:
            taken.Held = true;
            taken.Fd = std::move(created.Fd);
            return taken;
        case platform::LockCreate::Final:
            taken.Cause = created.Err;
            return taken;
        case platform::LockCreate::Exists:
            if (TakeStanding(lockName, leaveStale, quiet, taken)) return taken;
            break;
        case platform::LockCreate::Failed:
            if (!platform::LockFailureIsNoRoom(created.Err)) break;
            // No room for a new lock file; one that stands at the lock's
            // name needs none to be taken over from a run that has ended, or
            // to be waited for while its holder lives.
            if (bool stands = false; TakeStanding(lockName, leaveStale, quiet, taken, &stands) || stands) {
                if (taken.Held) return taken;
                break;
            }
            if (attempt + 1 >= LockAttemptsWithoutRoom) {
                taken.Cause = created.Err;
                return taken;
            }
            break;
        }
    }

    platform::DenyAllOpen opened = platform::OpenLockDenyAll(lockName);
    switch (opened.Result) {
    case platform::DenyAll::Opened:
        if (TakeOver(opened.Fd.get(), lockName, leaveStale, true, quiet)) {
            taken.Held = true;
            taken.Fd = std::move(opened.Fd);
        }
        break;
    case platform::DenyAll::Held:
        // A live holder keeps its flock, so the lock stands whoever holds it;
        // its entry still tells the user who that is.
        if (LockContents found = Inspect(opened.Fd.get(), lockName); !found.Entry.empty())
            ShowEntry(found.Entry, quiet);
        break;
    case platform::DenyAll::Failed:
        // A lock file nobody holds that this user may not write (made with a
        // umask that left out group write) stays whatever the wait: the
        // user must learn why, not just that the mailbox is locked.
        if (TakeoverRefused(opened.Err) && platform::HolderOf(lockName) != platform::LockHolder::Alive) {
            taken.Cause = opened.Err;
            taken.CauseInLockFile = true;
        }
        break;
    }
    return taken;
}

void DropLockFile(const std::string& lockName, platform::UniqueFd fd) {
    platform::ReleaseLockFile(lockName, std::move(fd));
}

void LockMailbox(const std::string& path, bool leaveStale) {
    LockHeld = false;
    failureCause = 0;
    failureInLockFile = false;
    auto held = HeldLocks().find(KeyOf(path));
    if (held != HeldLocks().end()) {
        // Already this run's (a list that names itself): only the outermost
        // unlock lets it go.
        ++held->second.Depth;
        LockHeld = true;
        return;
    }
    if (NetWarePresent())
        LockOnServer(path);
    else
        LockWithFile(path, leaveStale);
}

void UnlockMailbox(const std::string& path) {
    // A lock this run does not hold is left alone: it may be another run's
    // live lock.
    auto held = HeldLocks().find(KeyOf(path));
    if (held == HeldLocks().end()) return;
    if (--held->second.Depth > 0) return;
    Release(held->second);
    HeldLocks().erase(held);
}

int LockFailureCause() { return failureCause; }

bool LockFailureInLockFile() { return failureInLockFile; }

void ResetLockSweeps() { SweptDirectories().clear(); }

bool HoldsLock(const std::string& path) { return HeldLocks().contains(KeyOf(path)); }

void ReleaseAllLocks() {
    for (auto& [key, lock] : HeldLocks()) Release(lock);
    HeldLocks().clear();
}

} // namespace netware
