#pragma once
// The Samba configuration of this host as Samba itself reads it: testparm's
// listing with every default filled in, so that the doctor can see how a
// share of the mail directory treats attributes and client caching. testparm
// is found on PATH, or is /usr/bin/testparm in a set-group-ID run, and runs
// without the mail group, as lpr does.

#include <optional>
#include <string>

namespace platform {

struct SambaListing {
    bool Installed = true;   // false: there is no testparm to ask
    int Status = 0;          // testparm's exit status (1: the configuration holds errors)
    std::string Text;        // what it printed on standard output (nothing when it hung)
};

SambaListing ReadSambaConfig();

// The path with every symbolic link resolved; nullopt when it cannot be.
std::optional<std::string> ResolvedPath(const std::string& path);

} // namespace platform
