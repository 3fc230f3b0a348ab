/*
 * Recognises the private set-up and checks what it rests on: the directory, the program file, the
 * files in the directory and the login names. PrivateSetUpOf comes first, and the group it settles
 * on is what directory and program are held to, while files are compared with the directory's own
 * group. Modes must match exactly, so a bit too many is reported as well as a bit missing. Logins
 * are judged by the user id they reduce to, since two with the same id would share a mailbox.
 */
#include "doctor/PrivateChecks.h"

#include <map>
#include <sys/stat.h>
#include <vector>

#include "frame/LoginUserId.h"
#include "frame/Text.h"
#include "platform/host/Accounts.h"

namespace doctor {
namespace {

// The leading 2, here and in ProgramMode, is the set-group-ID bit: on the directory it hands its
// group to new files, on the program it makes the process run with the program file's group.
constexpr uint32_t DirectoryMode = 02770;
constexpr uint32_t FileMode = 0660;
constexpr uint32_t ProgramMode = 02755;
constexpr std::string_view InstalledProgram = "/usr/bin/dirmail";
constexpr std::string_view StatOverride = "/usr/bin/dpkg-statoverride";
// Debian's range of ordinary users; system accounts never run the program.
constexpr uint32_t FirstLoginUid = 1000;
// Both ends belong to the range: 1000 and 59999 are checked, 999 and 60000 are not.
constexpr uint32_t LastLoginUid = 59999;

std::string UserName(uint32_t uid) { return uid == 0 ? "root" : "user " + std::to_string(uid); }

// The refusal without the start's closing words, as one sentence.
std::string Reason(std::string refusal) {
    constexpr std::string_view unable = ".  Unable to continue";
    if (const auto at = refusal.find(unable); at != std::string::npos) refusal.erase(at);
    return refusal + ".";
}

} // namespace

// Two signs are tried in turn. A running program whose file has the set-group-ID bit settles it,
// and that file's group is the one to hold to. Otherwise a directory owned by root with the
// private group is enough, so the set-up is still known when the program has lost its bit, and
// CheckPrivateProgram can then report that.
std::optional<PrivateSetUp> PrivateSetUpOf(const platform::FileStatus& directory) {
    const std::string program = platform::RunningProgramPath();
    const auto status = program.empty() ? std::nullopt : platform::StatusOf(program, true);
    if (status && (status->Mode & S_ISGID)) return PrivateSetUp{program, status, status->Group};
    if (directory.Owner == 0 && platform::GroupName(directory.Group) == PrivateGroupName)
        return PrivateSetUp{program, status, directory.Group};
    return std::nullopt;
}

void CheckPrivateDirectory(const std::string& dir, const std::string& word, const platform::FileStatus& status,
                           const PrivateSetUp& setUp, Findings& findings) {
    const std::string group = platform::GroupName(setUp.Group);
    if (status.Owner != 0)
        findings.push_back({dir + " belongs to " + UserName(status.Owner) +
                                "; in the private set-up only root may own the mail directory.",
                            "chown root " + word});
    if (status.Group != setUp.Group)
        findings.push_back({dir + " belongs to the group " + platform::GroupName(status.Group) +
                                ", not to the program's group " + group + ".",
                            "chgrp " + group + " " + word});
    // For mode 02775 the last digit leaves 5, so the finding adds that others can reach the
    // directory; 0770 lacks only the set-group-ID bit and is reported without those words.
    if (status.Mode != DirectoryMode)
        findings.push_back({dir + " has mode " + Octal(status.Mode) +
                                (status.Mode & 07 ? ", so others can reach it" : "") +
                                "; the private set-up needs 2770 (the group alone, new files in its group).",
                            "chmod 2770 " + word});
}

void CheckPrivateProgram(const PrivateSetUp& setUp, Findings& findings) {
    const auto& status = setUp.ProgramFile;
    if (!status) return;
    const std::string group = platform::GroupName(setUp.Group);
    if (status->Owner == 0 && status->Group == setUp.Group && status->Mode == ProgramMode) return;
    const std::string word = ShellWord(setUp.Program);
    // A package's file keeps its mode over upgrades only through an override.
    const bool packaged = setUp.Program == InstalledProgram && platform::StatusOf(std::string(StatOverride), true);
    // In the plain command chmod comes last because on Linux a change of owner or group clears the
    // set-group-ID bit of an executable file.
    findings.push_back(
        {"The program " + setUp.Program + " belongs to " + UserName(status->Owner) + " and the group " +
             platform::GroupName(status->Group) + " with mode " + Octal(status->Mode) +
             "; the private set-up needs it root's, set-group-ID " + group + ", mode 2755.",
         packaged ? "dpkg-statoverride --update --add root " + group + " 2755 " + word
                  : "chown root:" + group + " " + word + " && chmod 2755 " + word});
}

void CheckPrivateFile(const std::string& path, const platform::FileStatus& file,
                      const platform::FileStatus& directory, Findings& findings) {
    const std::string group = platform::GroupName(directory.Group);
    if (file.Group != directory.Group)
        findings.push_back({"The file " + path + " belongs to the group " + platform::GroupName(file.Group) +
                                ", not to " + group + ".",
                            "chgrp " + group + " " + ShellWord(path)});
    if (file.Mode != FileMode)
        findings.push_back({"The file " + path + " has mode " + Octal(file.Mode) +
                                (file.Mode & 07 ? ", so others can reach it" : "") + "; it must be 0660.",
                            "chmod 0660 " + ShellWord(path)});
}

void CheckLogins(Findings& findings) {
    std::vector<platform::LoginAccount> logins;
    for (const platform::LoginAccount& account : platform::LoginAccounts())
        if (account.Uid >= FirstLoginUid && account.Uid <= LastLoginUid) logins.push_back(account);
    // All logins are grouped by their cleaned user id before any is judged, so the finding for a
    // refused login can name the others that share its id, wherever they stand in the account
    // list.
    std::map<std::string, std::vector<std::string>> byId;
    for (const platform::LoginAccount& login : logins) byId[frame::CleanUserId(login.Name)].push_back(login.Name);
    for (const platform::LoginAccount& login : logins) {
        const frame::LoginUserId got = frame::UserIdFromLogin(login.Name);
        if (!got.Refusal.empty()) {
            std::string problem = Reason(got.Refusal);
            std::string others;
            for (const std::string& name : byId[frame::CleanUserId(login.Name)])
                if (name != login.Name) others += (others.empty() ? "" : ", ") + frame::StripControlChars(name);
            if (!others.empty()) problem += " Its mailbox would be shared with: " + others + ".";
            findings.push_back({problem + " The program refuses it.",
                                "usermod -l <new login> " + ShellWord(login.Name) +
                                    "   (as root; at most 8 characters, lower case, no \\ / . or blank)"});
        }
    }
}

} // namespace doctor
