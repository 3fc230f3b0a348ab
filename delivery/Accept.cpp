#include <cerrno>
#include <optional>

#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "delivery/FirstView.h"
#include "delivery/Highlight.h"
#include "delivery/TransferNames.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/files/DosAttrib.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/files/PendingFile.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace delivery {
namespace {

// NotMade: why no new file could be begun beside the target (0 when none
// was tried): a full disk, a quota or a directory the reader may not write
// must be named, or the reader can only guess at another name.
std::string StatusText(int code, int notMade) {
    switch (code) {
    case -1: return "- press ENTER to accept.";
    case 0: return "already exists.  Press ENTER to overwrite it.";
    case 6: return "- no name given.";
    // A name that is free but where no file could be made.
    case 2:
        if (notMade) return "- error opening file. (" + platform::SystemWords(notMade) + ")";
        if (LastOpenFailure() == ENOENT) return "- error opening file.";
        [[fallthrough]];
    default: return OpenFailureWords(code, LastOpenFailure());
    }
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

void ShowSubject(const std::string& subject) {
    HighlightOn();
    term::Lf();
    term::Write(console::Replicate(80, "\xCD"));
    term::Write(frame::PadLeft(subject, subject.size() / 2 + 40));
    term::Lf();
    term::Cr();
    term::Write(console::Replicate(80, "\xCD"));
    HighlightOff();
}

// The reader names the target until a new file can be made beside it; the
// target itself is not touched yet. Returns that new file.
// A status line about a long path wraps onto the next row: both rows are
// cleared before each new status, and the field is always found again two
// rows above where the status starts, however long the last one was.
void ClearStatusRows(int statusRow) {
    for (int row = statusRow + 1; row >= statusRow; --row) {
        term::GotoXY(1, row);
        term::ClrEol();
    }
}

// Returns once the new file has been begun in the target's directory.
void ChooseTarget(std::string& target, platform::PendingFile& fresh) {
    std::string lastName;
    int code = -1;
    int notMade = 0;
    const int statusRow = term::WhereY();
    for (;;) {
        ClearStatusRows(statusRow);
        {
            // A name that cannot be used is a failure; the offer and the
            // warning about an existing file are questions.
            std::optional<term::ErrorLines> error;
            if (code > 0) error.emplace();
            WriteHighlighted(target);
            term::Write(" ");
            term::Bell();
            term::Write(StatusText(code, notMade));
            term::ClrEol();
        }
        term::GotoXY(1, statusRow - 2);
        code = AskFileName(target);
        notMade = 0;
        if (code == 0 && target == lastName) code = 2;   // ENTER twice on a name: overwrite it
        lastName = target;
        if (code != 2) continue;
        // The target is the reader's own file: reached with the reader's
        // rights only, never the mail directory's.
        platform::UserRights user;
        platform::FileKind kind = platform::KindOf(target);
        if (kind != platform::FileKind::Missing && kind != platform::FileKind::Regular) continue;
        notMade = fresh.Begin(DirectoryOf(target));
        if (notMade == 0) return;
    }
}

// Copies into the new file and gives it the target's name only when the
// copy is complete, so a failure or a kill leaves an existing target as it
// was and no part of the file anywhere.
bool ReceiveInto(const std::string& copyPath, platform::PendingFile& fresh, const std::string& target) {
    ReceiveFileData(copyPath, fresh, target);
    if (!netware::LockHeld) return false;
    platform::UserRights user;
    if (fresh.Commit(target) == 0) return true;
    fresh.Discard();
    return false;
}

// The reader's file goes with the reader's rights, however the dialog ends.
void DiscardAsUser(platform::PendingFile& fresh) {
    platform::UserRights user;
    fresh.Discard();
}

} // namespace

// Only a transfer copy is ever read and deleted here: a bare name in the
// mail directory, of the generated form or carrying the system attribute,
// and a plain file. Anyone can append a message to a mailbox; without these
// tests its owner could be made to copy out and delete another user's
// mailbox, a lock file or a list.
bool IsTransferCopy(const std::string& name) {
    if (frame::IsBlank(name) || name == "." || name == "..") return false;
    if (name.find_first_of("\\:/") != std::string::npos) return false;
    const std::string path = frame::MailDir + name;
    if (!platform::IsPlainFile(path)) return false;
    if (IsGeneratedTransferName(name)) return true;
    auto attr = platform::GetDosAttributes(path);
    return attr && (*attr & frame::AttrSystem);
}

void AcceptTransferFile(std::string_view senderName) {
    store::Message& message = store::Current();
    message.Flags.Remove('T');   // offered once only
    const std::string field = message.TransferField.str();
    const auto blank = field.find(' ');
    const std::string copyName = field.substr(0, blank);
    const std::string offered = blank == std::string::npos ? std::string() : BareFileName(frame::Cut(field.substr(blank + 1), 67));
    if (frame::IsBlank(offered) || !IsTransferCopy(copyName)) return;
    const std::string copyPath = frame::MailDir + copyName;

    platform::PendingFile fresh;
    try {
        if (!frame::IsBlank(message.Subject)) ShowSubject(message.Subject.str());
        term::Lf();
        term::Write(std::string(senderName) + " has sent the file ");
        WriteHighlighted(offered);
        term::WriteLn(" to you.");
        term::Write("You may change the name if you wish, including the path specification.");
        term::Lf();
        term::Lf();
        term::Lf();
        term::WriteLn();
        std::string target = StartingFileName(offered);
        const int statusRow = term::WhereY();
        ChooseTarget(target, fresh);
        ClearStatusRows(statusRow);
        term::Write("Transferring now ");
        term::ClrEol();
        if (ReceiveInto(copyPath, fresh, target)) {
            frame::ApplyAttrSpec("-RHSA", copyPath);
            platform::RemoveFile(copyPath);
            return;
        }
    } catch (const platform::Hangup&) {
        DiscardAsUser(fresh);
        message.Flags.Add('T');   // the reader has gone: the file waits for the next run
        throw;
    }
    DiscardAsUser(fresh);
    {
        term::ErrorLines error;
        term::Write("Transfer failed.");
        term::Bell();
        term::WriteLn();
    }
    frame::WaitForKey();
}

} // namespace delivery
