#pragma once
// The private set-up: the program set-group-ID to a group no user is in,
// the mail directory root's and that group's with mode 2770, its files 0660
// in the group, and every ordinary login a mailbox of its own.

#include <cstdint>
#include <optional>
#include <string>

#include "doctor/Finding.h"
#include "platform/files/FileStatus.h"

namespace doctor {

// The group the private set-up is known by when the program that looks is
// not set-group-ID itself (root asking about the directory).
inline constexpr std::string_view PrivateGroupName = "dirmail";

struct PrivateSetUp {
    std::string Program;                           // the running program; empty when unknown
    std::optional<platform::FileStatus> ProgramFile;   // its owner, group and mode
    uint32_t Group = 0;                            // the program's group, which the directory must have
};

// Private when the running program is set-group-ID (to its file's group),
// or when the directory is root's and the group dirmail's; else nullopt.
std::optional<PrivateSetUp> PrivateSetUpOf(const platform::FileStatus& directory);

// Word is dir as one shell word.
void CheckPrivateDirectory(const std::string& dir, const std::string& word, const platform::FileStatus& status,
                           const PrivateSetUp& setUp, Findings& findings);
void CheckPrivateProgram(const PrivateSetUp& setUp, Findings& findings);
// Any file of the directory: it must be 0660 in the directory's group, or
// mail leaks to others or stays out of the program's reach.
void CheckPrivateFile(const std::string& path, const platform::FileStatus& file,
                      const platform::FileStatus& directory, Findings& findings);
// Ordinary logins (user ids 1000 to 59999) the program would refuse, and
// the logins each would otherwise share a mailbox with.
void CheckLogins(Findings& findings);

} // namespace doctor
