/*
 * Compares the variable that gave the mail directory with a MAIL set beside it, and reports when
 * the shell and mail readers would misread MAIL. CheckVariables tries its cases in order and
 * returns at the first that fits, so a call adds at most one finding or note. Directories are
 * compared by identity on disk, not by spelling.
 */
#include "doctor/VariableChecks.h"

#include "frame/Text.h"
#include "platform/FileStatus.h"

namespace doctor {
namespace {

// Cuts the last character unseen, so dir must end in "/"; the root alone is kept whole.
std::string WithoutSlash(const std::string& dir) { return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir; }

// A missing path and one that is not a directory both give nullopt.
std::optional<platform::FileStatus> DirectoryAt(const std::string& path) {
    auto status = platform::StatusOf(path, true);
    if (!status || status->Kind != platform::FileKind::Directory) return std::nullopt;
    return status;
}

} // namespace

void CheckVariables(const platform::MailDirSetting& setting, const std::string& dir, Findings& findings,
                    std::vector<std::string>& notes) {
    const std::string here = WithoutSlash(dir);
    const auto mailDir = DirectoryAt(here);
    if (setting.Name == "MAIL") {
        if (mailDir)
            notes.push_back("The mail directory is named by MAIL, which the shell and the mail readers take for "
                            "your mailbox file: name it by DIRMAIL instead (export DIRMAIL=" + ShellWord(here) +
                            "; unset MAIL).");
        // With MAIL as the source there is no second variable to compare, whether or not the
        // directory exists.
        return;
    }
    const auto mail = platform::GetEnv("MAIL");
    if (!mail) return;
    const std::string other = frame::MailDirectoryOf(*mail);
    if (other.empty()) return;
    // The cleaned text is for the messages only; the lookup uses the directory worked out from the
    // raw value.
    const std::string shown = frame::StripControlChars(frame::TrimBlanks(*mail));
    const std::string fix = "unset MAIL   (and remove MAIL=" + ShellWord(shown) + " from your login profile)";
    // The same directory by another spelling is the same directory.
    const auto otherDir = DirectoryAt(WithoutSlash(other));
    // Inode numbers are unique only within one file system, so the device must match too.
    if (otherDir && mailDir && otherDir->Device == mailDir->Device && otherDir->Inode == mailDir->Inode) {
        findings.push_back({"MAIL names the mail directory " + here + " as DIRMAIL does, but the shell and the "
                            "mail readers take MAIL for your mailbox file (\"You have new mail\" at every prompt).",
                            fix});
        return;
    }
    // Also reached when DIRMAIL's own directory does not exist.
    if (otherDir) {
        findings.push_back({"DIRMAIL names the mail directory " + here + ", but MAIL names another directory, " +
                                shown + ": this program reads DIRMAIL, while the shell and the mail readers take "
                                "MAIL for your mailbox file.",
                            fix});
        return;
    }
    // Here MAIL names a file or nothing that exists, which does no harm beside DIRMAIL, so it is a
    // note and not a finding.
    notes.push_back("MAIL names " + shown + ", not the mail directory: this program reads DIRMAIL (" + here +
                    ") and leaves MAIL to the shell and the mail readers.");
}

} // namespace doctor
