/*
 * Explains what to expect of a mail directory on a network or cluster file system. The mount found
 * for the directory decides: with none, or a local one, nothing is written. Otherwise a describing
 * note comes first, then notes on fallbacks and dead lock holders, drawn from the probe and the
 * mount, and last the details for GlusterFS or NFS. Only the GlusterFS part adds a finding, and
 * only where the client's own arguments show that an option is lacking; the rest stays advice in
 * the notes.
 */
#include "doctor/ClusterChecks.h"

#include <algorithm>

#include "platform/MountInfo.h"

namespace doctor {
namespace {

// The client's options that keep every host's reads fresh and its appends
// whole; the mount passes them to the client process.
constexpr std::string_view GlusterMountOptions =
    "direct-io-mode=enable,entry-timeout=0,attribute-timeout=0,negative-timeout=0";

std::string Describe(const platform::MountEntry& mount, std::string_view name) {
    return "The mail directory is on " + std::string(name) + " (" + mount.Type + ", " + mount.Source +
           ", mounted at " + mount.MountPoint + ").";
}

// Can is empty where the directory was not probed, as for an ordinary user of the private set-up.
// A CreateError means the probe could not make its file, so its other answers say nothing.
void Fallbacks(const std::optional<platform::FileSystemAbilities>& can, Notes& notes) {
    if (!can || can->CreateError) {
        notes.push_back("  Which fallbacks are in use could not be tried here.");
        return;
    }
    notes.push_back(can->UnnamedFiles ? "  Lock files are made unnamed (O_TMPFILE) and then linked to their name."
                                      : "  It makes no unnamed files (O_TMPFILE): lock files are made under a unique "
                                        "name (.LKN) and then linked to theirs.");
    if (!can->Exchange)
        notes.push_back("  It cannot swap two names (RENAME_EXCHANGE): a link or directory at a lock's name makes "
                        "that lock fail at once instead of being swapped out.");
}

// Where flock stays on one host, a free lock proves nothing about a holder on another, so the note
// then speaks of the five-minute wait alone.
void DeadHolders(const platform::MountEntry& mount, Notes& notes) {
    if (platform::FlockReachesEveryHost(mount))
        notes.push_back("  Its flock reaches every host: a lock file whose holder has ended on another host is taken "
                        "over at once (one without this program's tag, as from a DOS or Windows workstation, after "
                        "five minutes).");
    else
        notes.push_back("  Its flock is not known to reach every host: a lock file left on another host is cleared "
                        "after five minutes.");
}

// The value of --Name=value (or --Name value) among a client's arguments.
std::optional<std::string> ArgumentValue(const std::vector<std::string>& arguments, const std::string& name) {
    const std::string key = "--" + name;
    // Index 0 is the client program's own name and is passed over. The "=" is part of the match,
    // so a longer option that merely begins the same is not taken; --entry-timeout=0 gives "0". A
    // bare option at the very end has no value and counts as not given.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].starts_with(key + "=")) return arguments[i].substr(key.size() + 1);
        if (arguments[i] == key && i + 1 < arguments.size()) return arguments[i + 1];
    }
    return std::nullopt;
}

// A timeout may be written with decimals, so 0 and 0.0 both count as zero while 0.5 does not. A
// missing or empty value is not zero, so Gluster lists an entry or attribute timeout that was left
// out as lacking.
bool IsZero(const std::optional<std::string>& value) {
    return value && !value->empty() &&
           std::all_of(value->begin(), value->end(), [](char c) { return c == '0' || c == '.'; });
}

void Gluster(const std::string& dir, const platform::MountEntry& mount, Notes& notes, Findings& findings) {
    // Keeps what follows the first colon: host1:mail gives mail. Without a colon, find returns
    // npos and npos + 1 wraps round to 0, so the whole source is used.
    const std::string volume = mount.Source.substr(mount.Source.find(':') + 1);
    notes.push_back("  The volume needs, on a server (its settings cannot be seen from a client): gluster volume set " +
                    volume + " performance.quick-read off; the same for performance.open-behind and "
                    "performance.stat-prefetch.");
    const std::string remount = "umount " + ShellWord(mount.MountPoint) + " && mount -t glusterfs -o " +
                                std::string(GlusterMountOptions) + " " + ShellWord(mount.Source) + " " +
                                ShellWord(mount.MountPoint) + "   (as root; the same in /etc/fstab)";
    const auto arguments = platform::FuseClientArguments(mount, "glusterfs");
    // With no arguments to judge by, the options are only recommended; a finding would claim
    // something that was not seen.
    if (!arguments) {
        notes.push_back("  Its client process cannot be seen from here; the mount needs -o " +
                        std::string(GlusterMountOptions) + ".");
        return;
    }
    std::vector<std::string> lacking;
    const auto direct = ArgumentValue(*arguments, "direct-io-mode");
    if (!direct || (*direct != "enable" && *direct != "on" && *direct != "yes" && *direct != "true" && *direct != "1"))
        lacking.push_back("direct-io-mode=enable");
    // Entries and attributes are kept for a second unless told otherwise;
    // negative entries are not kept unless told to be.
    for (const char* timeout : {"entry-timeout", "attribute-timeout"})
        if (!IsZero(ArgumentValue(*arguments, timeout))) lacking.push_back(std::string(timeout) + "=0");
    // Lacking only when it is given with a value other than zero; left out it passes, unlike the
    // two timeouts above.
    if (auto negative = ArgumentValue(*arguments, "negative-timeout"); negative && !IsZero(negative))
        lacking.push_back("negative-timeout=0");
    if (lacking.empty()) {
        notes.push_back("  Its client runs with " + std::string(GlusterMountOptions) + ".");
        return;
    }
    std::string list;
    for (const std::string& option : lacking) list += (list.empty() ? "" : ", ") + option;
    findings.push_back({"The GlusterFS client of " + dir + " runs without " + list +
                            ": another host may read a stale mailbox, or have its appends split.",
                        remount});
}

void Nfs(const platform::MountEntry& mount, Notes& notes) {
    // The vers option wins where the mount shows one; otherwise the type decides, 4 for nfs4 and 3
    // for the rest.
    const std::string version = mount.Type == "nfs4" ? platform::MountOption(mount, "vers").value_or("4")
                                                     : platform::MountOption(mount, "vers").value_or("3");
    notes.push_back("  NFS version " + version + "; local_lock=" +
                    platform::MountOption(mount, "local_lock").value_or("none") +
                    ". Untested here: user extended attributes need version 4.2 and Linux 5.9 or later on server "
                    "and client, and a mount with lookupcache=none,actimeo=0 keeps every host's reads fresh.");
}

} // namespace

void CheckClusterFileSystem(const std::string& dir, const std::optional<platform::FileSystemAbilities>& can,
                            Notes& notes, Findings& findings) {
    const std::optional<platform::MountEntry> mount = platform::MountOf(dir);
    if (!mount) return;
    const platform::ClusterKind kind = platform::KindOfMount(*mount);
    switch (kind) {
    case platform::ClusterKind::Local:
        return;
    case platform::ClusterKind::GlusterFs:
        notes.push_back(Describe(*mount, "GlusterFS"));
        break;
    case platform::ClusterKind::Nfs:
        notes.push_back(Describe(*mount, "NFS"));
        break;
    case platform::ClusterKind::CephFs:
        notes.push_back(Describe(*mount, "CephFS"));
        break;
    case platform::ClusterKind::OtherNetwork:
        notes.push_back(Describe(*mount, "a network file system this program was not tried on"));
        break;
    }
    // The notes from here on are indented to hang under the description pushed above, so they must
    // follow it.
    Fallbacks(can, notes);
    DeadHolders(*mount, notes);
    if (kind == platform::ClusterKind::GlusterFs) Gluster(dir, *mount, notes, findings);
    if (kind == platform::ClusterKind::Nfs) Nfs(*mount, notes);
}

} // namespace doctor
