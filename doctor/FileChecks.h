#pragma once
// The files in the mail directory: shared files the group cannot use, lock
// files left by ended runs, leftovers of ended runs, forgotten transfer copies.

#include <string>

#include "doctor/Finding.h"
#include "platform/FileStatus.h"

namespace doctor {

// Leftovers and transfer copies are reported only when older than this.
inline constexpr int64_t LeftoverAge = 24 * 60 * 60;

// Dir ends in "/"; Directory is its status. In the private set-up every file
// is held to its rules instead of the shared group's. Fix: a transfer copy
// that no message offers is removed, not only reported.
void CheckFiles(const std::string& dir, const platform::FileStatus& directory, bool privateSetUp, bool fix,
                Findings& findings);

} // namespace doctor
