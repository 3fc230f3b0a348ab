/*
 * Judges the mail directory itself and adds a finding, with its remedy, for each thing wrong. The
 * path must first exist and be a directory; failing that, one finding is added and the look ends
 * with nullopt. Then the set-up decides the rules: the private one is checked for owner, group,
 * modes and logins, the shared one for group permissions and this user's membership and umask. The
 * file system is probed last, and not at all for an ordinary user of the private set-up.
 */
#include "doctor/DirectoryChecks.h"

#include <cstring>
#include <sys/stat.h>

#include "doctor/PrivateChecks.h"
#include "platform/Accounts.h"
#include "platform/FileSystemProbe.h"

namespace doctor {
namespace {

platform::FileSystemAbilities CheckFileSystem(const std::string& dir, const std::string& word, Findings& findings) {
    const platform::FileSystemAbilities can = platform::ProbeFileSystem(dir);
    // Without its file the probe has nothing to try the abilities on, so the flags below are not
    // read. The advice speaks of findings above, which holds because CheckDirectory runs this
    // after the permission checks.
    if (can.CreateError) {
        findings.push_back({"No file can be created in " + dir + " (" + std::strerror(can.CreateError) +
                                "), so its file system could not be tried.",
                            "put right the findings above, then run dirmail --doctor again"});
        return can;
    }
    const std::string move = "put the mail directory on a local file system that can (ext4, xfs, btrfs, tmpfs)";
    if (!can.ExtendedAttributes)
        findings.push_back({"The file system of " + dir +
                                " keeps no user extended attributes, where mailboxes keep their attributes.",
                            "mount -o remount,user_xattr \"$(findmnt -no TARGET -T " + word + ")\", or " + move});
    if (!can.RenameOver)
        findings.push_back({"The file system of " + dir + " cannot rename a file over another, as every rewrite does.",
                            move});
    if (!can.HardLinks)
        findings.push_back({"The file system of " + dir + " keeps no hard links, which lock files are made with.", move});
    if (!can.Flock)
        findings.push_back({"The file system of " + dir + " keeps no flock locks, which tell live locks from dead ones.",
                            move});
    return can;
}

void CheckPermissions(const std::string& dir, const std::string& word, const platform::FileStatus& status,
                      Findings& findings) {
    const std::string group = platform::GroupName(status.Group);
    if (status.Group == 0)
        findings.push_back({dir + " belongs to the group root, not to a group of the mail users.",
                            "chgrp mail-users " + word + "   (mail-users: the group every mail user is in)"});
    // All three group bits are needed: mode 0750 leaves 050 after the mask and is reported, while
    // 0770 passes.
    if ((status.Mode & 070) != 070)
        findings.push_back({"The group " + group + " cannot read, write and search " + dir + " (mode " +
                                Octal(status.Mode) + ").",
                            "chmod g+rwx " + word});
    if (!(status.Mode & S_ISGID))
        findings.push_back({dir + " lacks the set-group-ID bit, so new mailboxes get their creator's group.",
                            "chmod g+s " + word});
    if (status.Mode & S_ISVTX)
        findings.push_back({dir + " has the sticky bit, so users cannot remove each other's lock files.",
                            "chmod -t " + word});
}

// Root skips only the membership test; its umask is judged like any other user's.
void CheckUser(const std::string& dir, const platform::FileStatus& status, Findings& findings) {
    const std::string user = platform::CurrentUserName();
    const std::string group = platform::GroupName(status.Group);
    // Root can write there whatever the group; its files take the
    // directory's group from the set-group-ID bit.
    if (platform::CurrentUid() != 0 && !platform::CurrentUserInGroup(status.Group))
        findings.push_back({"You (" + user + ") are not in the group " + group + " of " + dir + ".",
                            "usermod -aG " + group + " " + ShellWord(user) + "   (as root; then log in again)"});
    // Only the group's read and write bits count: 022 & 060 is 020 and is reported, 002 & 060 is 0
    // and passes.
    const uint32_t mask = platform::CurrentUmask();
    if (mask & 060)
        findings.push_back({"Your umask " + Octal(mask) +
                                " takes group read or write from the files you create, so others cannot deliver to them.",
                            "umask 002   (in your login profile, such as ~/.profile)"});
}

} // namespace

std::optional<DirectoryLook> CheckDirectory(const std::string& dir, const std::string& variable, Findings& findings) {
    // Dir comes with its closing slash, which is dropped for the messages and commands: /srv/mail/
    // becomes /srv/mail. A single "/" stays as it is, or nothing would be left to name.
    const std::string bare = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    const std::string word = ShellWord(bare);
    // The directory may be reached through a link; what is in it never is.
    auto status = platform::StatusOf(bare, true);
    if (!status) {
        findings.push_back({"The mail directory " + bare + " does not exist.",
                            "mkdir " + word + " && chgrp mail-users " + word + " && chmod 2770 " + word});
        return std::nullopt;
    }
    if (status->Kind != platform::FileKind::Directory) {
        findings.push_back({variable + " names " + bare + ", which is not a directory.",
                            "export DIRMAIL=<the shared mail directory>   (in your login profile)"});
        return std::nullopt;
    }
    // The private set-up must be recognised before the shared checks run, since CheckUser would
    // otherwise tell users to join the very group that keeps them out.
    if (const auto setUp = PrivateSetUpOf(*status)) {
        CheckPrivateDirectory(dir, word, *status, *setUp, findings);
        CheckPrivateProgram(*setUp, findings);
        CheckLogins(findings);
        // Users are kept out of the directory; only root can look inside.
        if (platform::CurrentUid() != 0) return DirectoryLook{*status, true, false, std::nullopt};
        return DirectoryLook{*status, true, true, CheckFileSystem(dir, word, findings)};
    }
    CheckPermissions(dir, word, *status, findings);
    CheckUser(dir, *status, findings);
    return DirectoryLook{*status, false, true, CheckFileSystem(dir, word, findings)};
}

} // namespace doctor
