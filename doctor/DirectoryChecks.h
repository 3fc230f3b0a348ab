#pragma once
// The mail directory itself: what it is, its file system, its group and
// permissions, and whether this user's group and umask fit it; in the
// private set-up its owner, group and mode, the program's mode and the logins.

#include <optional>
#include <string>

#include "doctor/Finding.h"
#include "platform/FileStatus.h"
#include "platform/FileSystemProbe.h"

namespace doctor {

struct DirectoryLook {
    platform::FileStatus Status;   // the file checks need its group
    bool Private = false;          // the private set-up
    bool FilesVisible = true;      // false: a user of the private set-up, who cannot look inside
    std::optional<platform::FileSystemAbilities> FileSystem;   // what its file system was found to do
};

// Dir ends in "/". What was found out about the directory when it is one;
// nullopt when it is missing or not a directory, which is then the one
// finding. Variable is the environment variable that named it.
std::optional<DirectoryLook> CheckDirectory(const std::string& dir, const std::string& variable, Findings& findings);

} // namespace doctor
