#pragma once
// A file that another host has replaced answers ESTALE, for a while, through
// every descriptor and cached name of the old one; a fresh open by name
// reaches the new file. An operation that can be done again by name (an
// open, a whole read from the start, a flock of a reopened file) is done
// again, a few times over about two seconds, before ESTALE counts as a
// failure.

namespace platform {

class StaleRetry {
public:
    // True, after a short pause, when Err is ESTALE and another try remains.
    bool Again(int err);

    static constexpr int Tries = 12;

private:
    int tried_ = 1;
};

} // namespace platform
