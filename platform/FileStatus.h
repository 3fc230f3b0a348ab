#pragma once
// What the administrator's checks need to know about one file, without
// following a symbolic link.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace platform {

struct FileStatus {
    FileKind Kind = FileKind::Missing;
    bool Link = false;          // a symbolic link (Kind is then Other)
    uint32_t Mode = 0;          // permission bits with set-group-ID and sticky
    uint32_t Owner = 0;
    uint32_t Group = 0;
    int64_t AgeSeconds = 0;     // since its last modification, by the system clock
    uint64_t Device = 0;        // with Inode: the same file by any spelling of its path
    uint64_t Inode = 0;
};

// nullopt when the file cannot be examined (missing included). A symbolic
// link is followed only when asked to.
std::optional<FileStatus> StatusOf(const std::string& path, bool followLink = false);

} // namespace platform
