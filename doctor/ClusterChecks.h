#pragma once
// A mail directory on a cluster or network file system, shared by several
// hosts: which file system it is, which of the program's fallbacks are in
// use there, whether a dead holder on another host is taken over at once,
// and the settings the volume and the mount need (findings where the mount
// can be seen to lack them).

#include <optional>
#include <string>
#include <vector>

#include "doctor/Finding.h"
#include "platform/FileSystemProbe.h"

namespace doctor {

// Lines that describe the file system; nothing on a local one.
using Notes = std::vector<std::string>;

// Can: what the probe of the directory found, when it could be tried.
void CheckClusterFileSystem(const std::string& dir, const std::optional<platform::FileSystemAbilities>& can,
                            Notes& notes, Findings& findings);

} // namespace doctor
