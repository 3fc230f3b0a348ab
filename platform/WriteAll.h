#pragma once
// Writing every byte of a buffer through one descriptor.

#include <cstddef>
#include <string_view>

#include "platform/Faults.h"

namespace platform {

// Goes on after interrupted and short writes; 0 or the errno of the write
// that failed. Done: how many bytes reached the file, also on failure.
// Point: the injected-fault seam asked before each write.
int WriteAll(int fd, std::string_view data, FaultPoint point, size_t* done = nullptr);

} // namespace platform
