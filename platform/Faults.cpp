/*
 * Keeps one armed fault for the whole process: arming overwrites the slot, and a matching check
 * either counts down or sets errno and disarms the point.
 */
#include "platform/Faults.h"

#include <cerrno>

namespace platform {
namespace {

struct Fault {
    FaultPoint point = FaultPoint::None;
    int err = 0;
    int after = 0;
} fault;

} // namespace

void InjectFault(FaultPoint point, int err, int afterCount) { fault = {point, err, afterCount}; }
void ClearFaults() { fault = {}; }

bool Faulted(FaultPoint point) {
    if (point == FaultPoint::None || fault.point != point) return false;
    // With after at 2, two matching calls pass and the third fails.
    if (fault.after > 0) {
        --fault.after;
        return false;
    }
    errno = fault.err;
    fault.point = FaultPoint::None;
    return true;
}

} // namespace platform
