#pragma once
// The one test seam for injected failures: the next matching file or block
// operation fails with a chosen errno after a number of successful ones (a
// few points may be armed at once).
// ScopedFault clears itself, so a fault never outlives the test that set it.

namespace platform {

enum class FaultPoint {
    None,
    // Whole-file operations (Files.h).
    Write, Sync, Rename, Create, Read,
    // Block reads and writes (BlockIo.h).
    BlockRead, BlockWrite, BlockClose, BlockUndo,
    // Lock files (LockFiles.h): the unnamed open, the swap of a lock name,
    // and the flock of the deny-all open.
    LockTmpFile, LockSwap, LockDenyAll,
    // The unnamed open of a new file written before it is named (PendingFile.h).
    TmpFile,
    // Giving up and taking back the mail group (Privilege.h).
    DropGroup, TakeGroup,
};

// Fails Times operations in a row once AfterCount have passed.
void InjectFault(FaultPoint point, int err, int afterCount = 0, int times = 1);
void ClearFaults();
// True, with errno set, when an injected fault hits this operation; the
// fault is then used up.
bool Faulted(FaultPoint point);

class ScopedFault {
public:
    ScopedFault(FaultPoint point, int err, int afterCount = 0, int times = 1) {
        InjectFault(point, err, afterCount, times);
    }
    ~ScopedFault() { ClearFaults(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

} // namespace platform
