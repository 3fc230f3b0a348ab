#include "platform/Stale.h"

#include <cerrno>

#include "platform/Pause.h"

namespace platform {

bool StaleRetry::Again(int err) {
    if (err != ESTALE || tried_ >= Tries) return false;
    // 1 ms, doubling: 2 s in all, as long as a cluster client was seen to
    // keep answering ESTALE after a replacement.
    Pause(std::chrono::milliseconds(1 << (tried_ - 1)));
    ++tried_;
    return true;
}

} // namespace platform
