#include "platform/base/Faults.h"

#include <array>
#include <cerrno>

namespace platform {
namespace {

struct Fault {
    FaultPoint point = FaultPoint::None;
    int err = 0;
    int after = 0;
    int times = 1;
};

// A few at once, so that a failure and the failure of its undo can meet;
// one per point.
std::array<Fault, 4> faults;

} // namespace

void InjectFault(FaultPoint point, int err, int afterCount, int times) {
    for (Fault& fault : faults)
        if (fault.point == point || fault.point == FaultPoint::None) {
            fault = {point, err, afterCount, times};
            return;
        }
}
void ClearFaults() { faults = {}; }

bool Faulted(FaultPoint point) {
    if (point == FaultPoint::None) return false;
    for (Fault& fault : faults) {
        if (fault.point != point) continue;
        if (fault.after > 0) {
            --fault.after;
            return false;
        }
        errno = fault.err;
        if (--fault.times <= 0) fault.point = FaultPoint::None;
        return true;
    }
    return false;
}

} // namespace platform
