#include "netware/Locking.h"

#include <map>

#include "datetime/DateTime.h"
#include "netware/NetWare.h"
#include "netware/ShellCalls.h"
#include "platform/LockFiles.h"
#include "platform/Pause.h"
#include "platform/Shell.h"
#include "platform/TermIo.h"

namespace netware {
namespace {

constexpr uint16_t LogFileTimeoutTicks = 90;   // about five seconds
constexpr size_t EntryReadLimit = 79;
constexpr size_t ShortestEntry = 18;   // a file of no more counts as the user's own
// Why the last attempt ended at once (LockFailureCause).
int failureCause = 0;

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

// The entry in the bytes read from a lock file: up to and including the
// first NUL (empty without one); nullopt when the read failed or gave too
// few bytes to hold an entry.
std::optional<std::string> EntryOf(const std::optional<std::string>& bytes) {
    if (!bytes || bytes->size() <= ShortestEntry) return std::nullopt;
    size_t nul = bytes->find('\0');
    return nul == std::string::npos ? std::string() : bytes->substr(0, nul + 1);
}

// A foreign entry is shown through its NUL, which shows as a blank.
void ShowEntry(std::string entry, bool quiet) {
    if (quiet) return;
    if (!entry.empty()) entry.back() = ' ';
    term::Write(entry);
}

// Judges a lock file whose holder has ended (its flock is gone) by its
// entry; true when it is now this run's.
bool TakeOver(int fd, bool leaveStale, bool quiet) {
    std::string name = CurrentUserName();
    // A file that cannot be read or is too short to hold an entry counts as
    // the user's own.
    std::optional<std::string> bytes = platform::ReadLockBytes(fd, EntryReadLimit);
    std::string entry = EntryOf(bytes).value_or("  " + name + '\0');

    std::string own = " " + name + '\0';
    if (entry.find(own, 1) != std::string::npos) {
        WriteLockEntry(fd);
        return true;
    }

    // Foreign from here on, so the read gave more than 18 bytes.
    ShowEntry(entry, quiet);
    if (leaveStale || (*bytes)[2] != ':') return false;
    int held = MinutesOfDay(entry);
    int now = MinutesOfDay(datetime::TimeText());
    if (now >= held - 5 && now <= held + 5) return false;
    if (!quiet) term::Write("- Old lock cleared");
    WriteLockEntry(fd);
    return true;
}

void LockWithFile(const std::string& path, bool leaveStale) {
    std::string lockName = LockFileName(path);
    LockFileHold taken = TakeLockFile(lockName, leaveStale, false);
    failureCause = taken.Cause;
    LockHeld = taken.Held;
    if (taken.Held) Hold(lockName, HeldLock::InFile(lockName, std::move(taken.Fd)));
}

} // namespace

LockFileHold TakeLockFile(const std::string& lockName, bool leaveStale, bool quiet) {
    LockFileHold taken;
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        if (attempt > 0) platform::Pause(AttemptPause);
        platform::CreatedLock created = platform::CreateLockFile(lockName, LockEntry());
        switch (created.Result) {
        case platform::LockCreate::Created:
            taken.Held = true;
            taken.Fd = std::move(created.Fd);
            return taken;
        case platform::LockCreate::Final:
            taken.Cause = created.Err;
            return taken;
        case platform::LockCreate::Exists:
        case platform::LockCreate::Failed:
            break;
        }
    }

    platform::DenyAllOpen opened = platform::OpenLockDenyAll(lockName);
    switch (opened.Result) {
    case platform::DenyAll::Opened:
        if (TakeOver(opened.Fd.get(), leaveStale, quiet)) {
            taken.Held = true;
            taken.Fd = std::move(opened.Fd);
        }
        break;
    case platform::DenyAll::Held:
        // A live holder keeps its flock, so the lock stands whoever holds it;
        // its entry still tells the user who that is.
        if (auto entry = EntryOf(platform::ReadLockBytes(opened.Fd.get(), EntryReadLimit)))
            ShowEntry(*entry, quiet);
        break;
    case platform::DenyAll::Failed:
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

bool HoldsLock(const std::string& path) { return HeldLocks().contains(KeyOf(path)); }

void ReleaseAllLocks() {
    for (auto& [key, lock] : HeldLocks()) Release(lock);
    HeldLocks().clear();
}

} // namespace netware
