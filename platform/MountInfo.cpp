/*
 * Finds the mount that holds a path and judges from its type and options whether a flock taken
 * there is seen by other hosts. The mount table's text is cut into lines and fields, the deepest
 * mount point above the resolved path is picked, and its entry then goes through the
 * classification by type and, for NFS, a look at the options. Answers are kept per directory for
 * the rest of the run, so a later change of mounts goes unnoticed until they are cleared.
 * Separately, /proc is searched for the process that serves a FUSE mount, matched by program name,
 * mount point and mount namespace.
 */
#include "platform/MountInfo.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

#include "platform/UniqueFd.h"

namespace platform {
namespace {

// Blanks, tabs, line ends and backslashes in a field are written as \ooo.
std::string Unescape(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. A
        // backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// The fields are views into the line, so its text must outlive them. Blanks in a row yield no
// empty field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// Whether Point is Path itself or a directory above it.
bool Holds(const std::string& point, const std::string& path) {
    // The root needs its own case: the test below wants a "/" right after the point, which "/"
    // already contains.
    if (point == "/") return true;
    // The character after the prefix decides: "/srv/mail" holds "/srv/mail/a" but not
    // "/srv/mailbox", where a "b" follows.
    return path.compare(0, point.size(), point) == 0 && (path.size() == point.size() || path[point.size()] == '/');
}

std::string ReadAll(const char* path) {
    std::string text;
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd) return text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Where a symbolic link points; empty when it cannot be read (a process of
// another user).
std::string LinkText(const std::string& path) {
    char target[256];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no ending NUL, so the length comes from its result.
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::map<std::string, bool>& Answers() {
    static std::map<std::string, bool> answers;
    return answers;
}

} // namespace

std::optional<MountEntry> MountOf(std::string_view mountinfo, const std::string& resolvedPath) {
    std::optional<MountEntry> found;
    size_t at = 0;
    while (at < mountinfo.size()) {
        size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) end = mountinfo.size();
        const std::vector<std::string_view> fields = Fields(mountinfo.substr(at, end - at));
        at = end + 1;
        // The optional fields end at a lone "-"; three fields follow it.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // In "36 35 98:0 / /srv/mail rw - nfs4 server:/export rw,vers=4.2" the dash is field 6,
        // the type 7 and the source 8. A line without a dash, or cut short after it, is skipped
        // here, which also keeps the fixed indexes 4 and 5 in range.
        if (dash + 3 > fields.size()) continue;
        MountEntry entry;
        entry.MountPoint = Unescape(fields[4]);
        if (!Holds(entry.MountPoint, resolvedPath)) continue;
        entry.Type = Unescape(fields[dash + 1]);
        entry.Source = Unescape(fields[dash + 2]);
        entry.Options = Unescape(fields[5]);
        if (dash + 3 < fields.size()) entry.Options += "," + Unescape(fields[dash + 3]);
        // Later lines are mounted over earlier ones at the same point.
        if (!found || entry.MountPoint.size() >= found->MountPoint.size()) found = std::move(entry);
    }
    return found;
}

std::optional<MountEntry> MountOf(const std::string& path) {
    char resolved[PATH_MAX];
    // Mount points are compared as text, so links and ".." must be resolved first. A path that
    // does not exist gets no answer.
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    const std::string table = ReadAll("/proc/self/mountinfo");
    if (table.empty()) return std::nullopt;
    return MountOf(table, resolved);
}

std::optional<std::string> MountOption(const MountEntry& mount, std::string_view name) {
    std::string_view options = mount.Options;
    std::optional<std::string> value;
    size_t at = 0;
    while (at <= options.size()) {
        size_t end = options.find(',', at);
        if (end == std::string_view::npos) end = options.size();
        std::string_view option = options.substr(at, end - at);
        // The "=" must follow the name directly, so a bare flag has no value here. A later match
        // replaces an earlier one, which lets the file system's options, appended last, win over
        // the mount's.
        if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=')
            value = std::string(option.substr(name.size() + 1));
        at = end + 1;
    }
    return value;
}

ClusterKind KindOfMount(const MountEntry& mount) {
    const std::string& type = mount.Type;
    if (type == "fuse.glusterfs" || type == "glusterfs") return ClusterKind::GlusterFs;
    if (type == "nfs" || type == "nfs4") return ClusterKind::Nfs;
    if (type == "ceph" || type == "fuse.ceph-fuse" || type == "fuse.ceph") return ClusterKind::CephFs;
    for (std::string_view remote : {"cifs", "smb3", "smbfs", "9p", "afs", "fuse.sshfs", "ocfs2", "gfs2", "lustre",
                                    "beegfs", "fuse.s3fs", "fuse.moosefs", "fuse.lizardfs"})
        if (type == remote) return ClusterKind::OtherNetwork;
    // A type not listed above counts as local; FlockReachesEveryHost answers false for it just as
    // for OtherNetwork.
    return ClusterKind::Local;
}

bool FlockReachesEveryHost(const MountEntry& mount) {
    switch (KindOfMount(mount)) {
    case ClusterKind::GlusterFs:
    case ClusterKind::CephFs:
        return true;
    case ClusterKind::Nfs: {
        // Version 3 keeps flock through a lock manager of its own, with no
        // lease to end a lost holder's lock: only version 4 is trusted.
        if (mount.Type != "nfs4" && !MountOption(mount, "vers").value_or("").starts_with("4")) return false;
        // Without the option the locks go to the server. "posix" passes too, as it keeps only the
        // POSIX locks local.
        const std::string local = MountOption(mount, "local_lock").value_or("none");
        return local != "flock" && local != "all";
    }
    default:
        return false;
    }
}

std::optional<std::vector<std::string>> FuseClientArguments(const MountEntry& mount, std::string_view program) {
    const int opened = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(opened), ::closedir);
    // closedir closes the descriptor only once fdopendir has taken it over; after a failure it
    // must be closed by hand.
    if (!listing) {
        ::close(opened);
        return std::nullopt;
    }
    // Mounts of the same point in other mount namespaces have clients of
    // their own: one seen in another namespace is not this mount's.
    const std::string ownNamespace = LinkText("/proc/self/ns/mnt");
    std::optional<std::vector<std::string>> unsure;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        const std::string text = ReadAll(("/proc/" + std::string(name) + "/cmdline").c_str());
        std::vector<std::string> arguments;
        // Each argument ends with a NUL, so the last one leaves no empty argument behind it. A
        // process that ended meanwhile reads as empty and is dropped by the size check.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\0', at);
            if (end == std::string::npos) end = text.size();
            arguments.emplace_back(text.substr(at, end - at));
            at = end + 1;
        }
        if (arguments.size() < 2 || arguments.back() != mount.MountPoint) continue;
        const std::string& first = arguments.front();
        // Without a "/" the search gives npos, and adding 1 wraps to 0: the whole name is kept.
        const std::string base = first.substr(first.find_last_of('/') + 1);
        if (base != program) continue;
        const std::string space = LinkText("/proc/" + std::string(name) + "/ns/mnt");
        if (!space.empty() && space == ownNamespace) return arguments;
        // The first match whose namespace cannot be read is kept as second choice, returned only
        // if no later process proves to share ours.
        if (space.empty() && !unsure) unsure = std::move(arguments);
    }
    return unsure;
}

bool FlockReachesEveryHostFor(const std::string& dir) {
    auto known = Answers().find(dir);
    if (known != Answers().end()) return known->second;
    const std::optional<MountEntry> mount = MountOf(dir);
    // A mount that cannot be determined counts as not reaching, and that answer is remembered as
    // well.
    const bool reaches = mount && FlockReachesEveryHost(*mount);
    Answers().emplace(dir, reaches);
    return reaches;
}

void ForgetMountAnswers() { Answers().clear(); }

// Replaces an answer already kept, where emplace would leave the old one.
void KnowMountAnswerForTest(const std::string& dir, bool reaches) { Answers().insert_or_assign(dir, reaches); }

} // namespace platform
