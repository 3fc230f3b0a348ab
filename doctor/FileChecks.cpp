#include "doctor/FileChecks.h"

#include <array>
#include <set>
#include <string_view>

#include "addressing/DistLists.h"
#include "delivery/TransferNames.h"
#include "doctor/PrivateChecks.h"
#include "frame/Text.h"
#include "netware/Locking.h"
#include "platform/Accounts.h"
#include "platform/Directory.h"
#include "platform/Errors.h"
#include "platform/FileSystemProbe.h"
#include "platform/Files.h"
#include "platform/LockFiles.h"
#include "platform/LockProbe.h"
#include "platform/MountInfo.h"
#include "platform/PendingFile.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"

namespace doctor {
namespace {

// Other is whatever the program does not recognise; outside the private set-up such a file is left
// without a word.
enum class Kind { Mailbox, List, Lock, Transfer, Leftover, Other };

// From the last dot on, in upper case, so the extensions compared with it must be upper case too.
// "a.b.tmp" gives ".TMP"; a name without a dot gives an empty string.
std::string ExtensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : frame::UpperCase(name.substr(dot));
}

// The temporary files of the program's own steps; one that outlived its
// run by a day belongs to a run that ended half-way.
constexpr std::array<std::string_view, 5> TemporaryExtensions = {
    store::RewriteExtension, addressing::ListSaveExtension, platform::UniqueLockExtension,
    platform::PendingExtension, platform::ProbeExtension};

Kind KindOf(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    // Mailboxes and lists carry no extension; a leading "$" tells the list from the mailbox.
    if (extension.empty()) return name[0] == '$' ? Kind::List : Kind::Mailbox;
    if (extension == netware::LockExtension) return Kind::Lock;
    // The whole name must fit, not just the extension: "0A1B2C3D.TMF" is a transfer copy,
    // "NOTES.TMF" falls through to Other.
    if (delivery::IsGeneratedTransferName(name)) return Kind::Transfer;
    for (std::string_view temporary : TemporaryExtensions)
        if (extension == temporary) return Kind::Leftover;
    return Kind::Other;
}

// The default stands for locks, the one further kind CheckShared is called with.
std::string_view Called(Kind kind) {
    switch (kind) {
    case Kind::Mailbox: return "The mailbox ";
    case Kind::List: return "The distribution list ";
    default: return "The lock file ";
    }
}

// Every user must read and write each shared file, through the group.
void CheckShared(const std::string& path, Kind kind, const platform::FileStatus& file,
                 const platform::FileStatus& directory, Findings& findings) {
    // The directory's group is the measure, whatever it is; whether that group suits is a question
    // for the directory check.
    const std::string group = platform::GroupName(directory.Group);
    if (file.Group != directory.Group)
        findings.push_back({std::string(Called(kind)) + path + " belongs to the group " +
                                platform::GroupName(file.Group) + ", not to " + group + ".",
                            "chgrp " + group + " " + ShellWord(path)});
    // Both bits are needed: mode 0640 leaves 040 of 060 and is reported.
    if ((file.Mode & 060) != 060)
        findings.push_back({std::string(Called(kind)) + path + " cannot be read and written by its group.",
                            "chmod g+rw " + ShellWord(path)});
}

// The transfer copies the messages of every mailbox still offer; nullopt
// when some mailbox cannot be read, so that none is taken for forgotten.
// The reader goes past a Ctrl-Z that has messages behind it, as the
// owner's program does.
std::optional<std::set<std::string>> OfferedCopies(const std::string& dir, const std::vector<std::string>& mailboxes) {
    std::set<std::string> offered;
    for (const std::string& name : mailboxes) {
        platform::ReadResult file = platform::ReadWholeFile(dir + name);
        if (file.Error) return std::nullopt;
        store::MailboxReader reader(file.Data);
        store::MessageView view;
        while (reader.Next(view)) {
            // A message without this flag offers nothing, so its field is not looked at.
            if (!view.Flags.Has('T')) continue;
            std::string_view field = view.TransferField;
            // The field holds the copy's name, a blank and the original name: "0A1B2C3D.TMF
            // REPORT.TXT" yields "0A1B2C3D.TMF". Upper case on both sides makes the later lookup
            // ignore case. The set keeps strings of its own, as the mailbox data is gone after
            // each round.
            offered.insert(frame::UpperCase(std::string(field.substr(0, field.find(' ')))));
        }
    }
    return offered;
}

// A copy nobody can collect any more is removed only while it is still an
// old plain file: what stands under its name now is what was judged.
Finding Forgotten(const std::string& path, bool fix) {
    Finding finding{"The transfer copy " + path + " is offered by no message any more.", "rm " + ShellWord(path)};
    if (!fix) return finding;
    const auto file = platform::StatusOf(path);
    if (!file || file->Kind != platform::FileKind::Regular || file->AgeSeconds <= LeftoverAge) return finding;
    if (int err = platform::RemoveFile(path))
        finding.Problem += " It could not be removed (" + platform::SystemWords(err) + ").";
    else
        finding.Fixed = true;
    return finding;
}

} // namespace

void CheckFiles(const std::string& dir, const platform::FileStatus& directory, bool privateSetUp, bool fix,
                Findings& findings) {
    std::vector<std::string> mailboxes, transfers;
    // A free flock on a network file system whose flock stays on each host
    // says nothing of a holder on another host.
    const std::optional<platform::MountEntry> mount = platform::MountOf(dir);
    for (const platform::DirEntry& entry : platform::ListDirectory(dir)) {
        const std::string path = dir + entry.Name;
        const auto file = platform::StatusOf(path);
        if (!file || file->Kind != platform::FileKind::Regular) continue;
        const Kind kind = KindOf(entry.Name);
        if (privateSetUp) CheckPrivateFile(path, *file, directory, findings);
        switch (kind) {
        case Kind::Mailbox:
            mailboxes.push_back(entry.Name);
            [[fallthrough]];
        case Kind::List:
            if (!privateSetUp) CheckShared(path, kind, *file, directory, findings);
            break;
        case Kind::Lock:
            if (!privateSetUp) CheckShared(path, kind, *file, directory, findings);
            if (platform::HolderOf(path) == platform::LockHolder::Ended &&
                !(mount && netware::HolderMayLiveElsewhere(platform::ReadWholeFile(path).Data, *mount)))
                findings.push_back({"The lock file " + path + " was left by a run that has ended.",
                                    "rm " + ShellWord(path)});
            break;
        case Kind::Leftover:
            if (file->AgeSeconds > LeftoverAge)
                findings.push_back({path + " is left over from a run that ended half-way.", "rm " + ShellWord(path)});
            break;
        case Kind::Transfer:
            if (file->AgeSeconds > LeftoverAge) transfers.push_back(entry.Name);
            break;
        case Kind::Other:
            break;
        }
    }
    if (transfers.empty()) return;
    const auto offered = OfferedCopies(dir, mailboxes);
    if (!offered) return;
    for (const std::string& name : transfers)
        if (!offered->count(frame::UpperCase(name))) findings.push_back(Forgotten(dir + name, fix));
}

} // namespace doctor
