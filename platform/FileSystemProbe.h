#pragma once
// What the file system of a mail directory can do, tried on scratch files of
// the probe's own (made and removed again; nothing else is touched).

#include <string>
#include <string_view>

namespace platform {

// The extension of the probe's scratch files; one left behind by a probe
// that was killed is an ordinary leftover.
inline constexpr std::string_view ProbeExtension = ".DOC";

struct FileSystemAbilities {
    int CreateError = 0;           // errno when no scratch file could be made; then nothing else was tried
    bool ExtendedAttributes = false;
    bool RenameOver = false;       // a rename replaces an existing file
    bool HardLinks = false;
    bool Flock = false;            // an exclusive flock keeps a second one out
    bool UnnamedFiles = false;     // O_TMPFILE: lock files are made without a name first
    bool Exchange = false;         // RENAME_EXCHANGE: a link or directory at a lock's name can be swapped out
};

FileSystemAbilities ProbeFileSystem(const std::string& directory);

} // namespace platform
