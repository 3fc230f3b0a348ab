#pragma once
// Which file system a path lies on, as this process's own mount table
// (/proc/self/mountinfo) says: only the kernel writes it, so no user of a
// shared directory can change what the program decides from it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string MountPoint;
    std::string Type;      // "ext4", "nfs4", "fuse.glusterfs", ...
    std::string Source;    // "server:/export", "127.0.0.2:mail", ...
    std::string Options;   // the mount's options, then the file system's, comma-separated
};

// The mount that holds Path (the longest mount point on its resolved path,
// the last one mounted there); nullopt when the table cannot be read.
std::optional<MountEntry> MountOf(const std::string& path);
// The same from the text of a mountinfo file (tests).
std::optional<MountEntry> MountOf(std::string_view mountinfo, const std::string& resolvedPath);

enum class ClusterKind { Local, GlusterFs, Nfs, CephFs, OtherNetwork };
ClusterKind KindOfMount(const MountEntry& mount);

// Whether a flock taken on this mount is seen by every host that mounts
// the same file system, so that a free flock proves a holder gone wherever
// it ran: GlusterFS, CephFS, and NFSv4 unless mounted with local_lock=flock
// or local_lock=all.
bool FlockReachesEveryHost(const MountEntry& mount);
// The value of Name=value among the options, or nullopt.
std::optional<std::string> MountOption(const MountEntry& mount, std::string_view name);

// The arguments of the process that serves a FUSE mount (a GlusterFS
// client: its own options, not the mount's, say how it caches): the first
// process of that name in /proc whose last argument is the mount point;
// nullopt when none can be seen.
std::optional<std::vector<std::string>> FuseClientArguments(const MountEntry& mount, std::string_view program);

// The same for the lock files of Dir, asked once a run for each directory.
bool FlockReachesEveryHostFor(const std::string& dir);
// Forgets the answers (tests).
void ForgetMountAnswers();
// Tests only: the answer for Dir, as if its mount had given it.
void KnowMountAnswerForTest(const std::string& dir, bool reaches);

} // namespace platform
