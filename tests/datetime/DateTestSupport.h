#pragma once
// Shared helpers for the date tests: dates written with full years, readable
// failure output, and a fixed clock installed for one test's lifetime.

#include "datetime/DateTime.h"
#include "TestDoubles.h"
#include "platform/host/Clock.h"

#include <ostream>

namespace datetime {

inline void PrintTo(const CalendarDate& d, std::ostream* os) {
    *os << int{d.Day} << '.' << int{d.Month} << '.' << (1900 + d.Year);
}

} // namespace datetime

namespace datetime_test {

inline datetime::CalendarDate Date(int year, int month, int day) {
    return {static_cast<uint8_t>(year - 1900), static_cast<uint8_t>(month),
            static_cast<uint8_t>(day)};
}

// Installs a fixed clock and puts the system clock back afterwards.
class FixedClockScope {
public:
    explicit FixedClockScope(platform::LocalTime t) : clock_(t) { platform::SetClock(&clock_); }
    ~FixedClockScope() { platform::SetClock(nullptr); }
    FixedClockScope(const FixedClockScope&) = delete;
    FixedClockScope& operator=(const FixedClockScope&) = delete;
    void Set(platform::LocalTime t) { clock_.Set(t); }

private:
    testsupport::FixedClock clock_;
};

} // namespace datetime_test
