/*
 * Advances through the buffer by however much each write() accepts; empty data returns 0 without a
 * call.
 */
#include "platform/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

int WriteAll(int fd, std::string_view data, FaultPoint point, size_t* done) {
    size_t written = 0;
    int err = 0;
    while (written < data.size()) {
        if (Faulted(point)) {
            err = errno;
            break;
        }
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        // After 300 of 1000 bytes, the next pass offers the 700 from offset 300.
        written += static_cast<size_t>(n);
    }
    if (done) *done = written;
    return err;
}

} // namespace platform
