#pragma once
// DOS and Windows workstations reaching the mail directory through Samba:
// the shares of this host's Samba configuration that reach the directory,
// whose options must keep the attributes in user.DOSATTRIB and let no client
// cache what this program changes on the server, and the clocks of the
// writers of lock files, which every workstation judges by the time of day.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/Finding.h"

namespace doctor {

// A share as testparm lists it, every value it does not set itself taken
// from [global] (testparm -v lists every default there).
struct SambaShare {
    std::string Name;
    std::map<std::string, std::string> Values;   // names in lower case
    std::string Value(const std::string& name) const;
};
std::vector<SambaShare> ParseSambaListing(std::string_view listing);

// Findings about every share of Listing whose path is Dir (ending in "/")
// or a directory above it, and for each such share of the shared-group
// set-up a note of the rule its workstations' clocks must follow.
void CheckSambaShares(const std::string& dir, bool privateSetUp, std::string_view listing, Findings& findings,
                      std::vector<std::string>& notes);
// The same on this host's configuration, when Samba is installed.
void CheckSamba(const std::string& dir, bool privateSetUp, Findings& findings, std::vector<std::string>& notes);

// Lock files whose entry gives a time of day more than a minute from when
// the file was written, by this host's clock: their writer's clock or time
// zone is not the server's.
void CheckLockClocks(const std::string& dir, Findings& findings);

} // namespace doctor
