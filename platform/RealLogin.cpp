/*
 * Looks up the real user id in the password database, enlarging the buffer until the entry fits.
 */
#include "platform/RealLogin.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::optional<std::string> RealLoginName() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 4096);
    for (;;) {
        passwd entry {};
        passwd* found = nullptr;
        int err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // From 4096 bytes the buffer doubles up to 1 MiB; an entry too big even for that gives
        // nullopt.
        if (err == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || !found || !found->pw_name) return std::nullopt;
        return std::string(found->pw_name);
    }
}

} // namespace platform
