#pragma once
// A new file written in full before it gets its name, so that a run killed
// while writing leaves no part of it anywhere. It is made unnamed in its
// directory; where the file system cannot make unnamed files (network and
// cluster file systems, FAT) it is made under a name only this program
// makes, held with flock while it is written, so that a later run can tell
// such a name left by a killed run and remove it, and nothing else.

#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace platform {

// The form of those names: ".dirmail-", eight upper-case hex digits, ".TMP".
inline constexpr std::string_view PendingPrefix = ".dirmail-";
inline constexpr std::string_view PendingExtension = ".TMP";
bool IsPendingName(std::string_view name);

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // A file not given its name goes: unnamed, it simply ends; a name of
    // its own is removed while it still names this file.
    ~PendingFile() { Discard(); }

    // Starts the file in Directory ("" is the current one), with the
    // process's umask; first removes the names killed runs left there.
    // 0 or errno.
    int Begin(const std::string& directory);
    bool Started() const { return static_cast<bool>(fd_); }
    // Every byte, at the end of what was written; 0 or errno.
    int Write(std::string_view data);
    // Gives the complete file the name Target, in the directory it was
    // begun in: flushed to stable storage, with the permission bits of the
    // file Target names when there is one, linked to Target when no file
    // has that name, otherwise put in its place by one rename. 0 or errno;
    // on failure Target is as it was.
    int Commit(const std::string& target);
    void Discard();

private:
    UniqueFd fd_;
    std::string dir_;    // with its trailing "/", or empty for the current one
    std::string name_;   // the file's own name while it has one
};

// Removes from Directory the names of the pending form that no run holds
// and that have not changed for a minute.
void SweepPendingFiles(const std::string& directory);

} // namespace platform
