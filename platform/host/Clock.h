#pragma once
// The local clock, replaceable so that tests can fix the time.

namespace platform {

struct LocalTime {
    int Year = 1900;   // full year, such as 2026
    int Month = 1;     // 1 to 12
    int Day = 1;       // 1 to 31
    int Hour = 0;      // 0 to 23
    int Minute = 0;
    int Second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
};

// The clock every subsystem reads. The system clock unless a test installed another.
Clock& TheClock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void SetClock(Clock* clock);

} // namespace platform
