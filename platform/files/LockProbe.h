#pragma once
// Whether a lock file still has a live holder, asked without taking it over:
// a holder keeps its flock for as long as it runs.

#include <string>

namespace platform {

enum class LockHolder {
    Alive,     // its flock is held
    Ended,     // nobody holds its flock: the run that made it has ended
    Unknown,   // not a regular file, or it cannot be opened
};

LockHolder HolderOf(const std::string& lockPath);

} // namespace platform
