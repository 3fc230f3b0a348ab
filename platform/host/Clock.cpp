/*
 * Gives the local time from the system, unless SetClock has put another clock in its place.
 */
#include "platform/host/Clock.h"

#include <ctime>

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    LocalTime Now() override {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        // tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
};

SystemClock systemClock;
Clock* installed = nullptr;

} // namespace

Clock& TheClock() { return installed ? *installed : systemClock; }
void SetClock(Clock* clock) { installed = clock; }

} // namespace platform
