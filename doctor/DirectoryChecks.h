#pragma once
// The mail directory itself: what it is, its file system, its group and
// permissions, and whether this user's group and umask fit it.

#include <optional>
#include <string>

#include "doctor/Finding.h"
#include "platform/FileStatus.h"

namespace doctor {

// Dir ends in "/". The directory's status when it is one (the file checks
// need its group); nullopt when it is missing or not a directory, which is
// then the one finding.
std::optional<platform::FileStatus> CheckDirectory(const std::string& dir, Findings& findings);

} // namespace doctor
