/*
 * Deletes one user's mailbox file for the supervisor. KillCommand warns, lets the address prompt
 * fill the shared addressee table, then either refuses several names or hands the mail directory
 * plus the one name to DeleteMailbox. After a refusal or a locked mailbox it still waits for a
 * key, so the notice can be read before the next pass redraws the screen.
 */
#include "screen/Kill.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"
#include "screen/MailboxLock.h"

namespace screen {
namespace {

constexpr std::string_view SupervisorId = "SUPERVIS";

void Warn() {
    term::WriteLn("As " + frame::UserId + ", you can kill any user's mailbox.  The mailbox");
    term::WriteLn("will not be reinstated until the relevant user uses mail again.");
    term::Write("Use this facility with care, as its effect cannot be undone.");
    term::Lf();
    term::WriteLn();
}

void RefuseSeveral() {
    term::ErrorLines error;
    term::Lf();
    term::WriteLn("The program will not permit you to kill more than one");
    term::Write("mailbox at once.  Please specify a single mailbox name.");
    term::Bell();
    term::Lf();
    term::WriteLn();
}

// Deleted under the mailbox's own lock, so no sender is appending to it.
void DeleteMailbox(const std::string& path) {
    MailboxLock lock(path);
    // Without the lock the file is left as it was. Otherwise the lock stays held through the
    // removal and goes when this function returns.
    if (!lock.Held()) {
        term::ErrorLines error;
        term::WriteLn("Mailbox is locked.  Please try later.");
        return;
    }
    frame::ApplyAttrSpec("-rhs", path);
    if (int err = platform::RemoveFile(path)) platform::RaiseIoFailure(err, path);
    term::Write("Mailbox deleted");
    term::Lf();
    term::WriteLn();
}

} // namespace

void KillCommand() {
    // Only offered to the supervisor; checked here too, as it cannot be undone.
    if (frame::UserId != SupervisorId) return;
    Warn();
    addressing::AddressText.clear();
    if (!addressing::PromptAddressees()) return;
    // The table is read from index 1, so with a count of 1 that entry is the name.
    if (addressing::AddresseeCount > 1)
        RefuseSeveral();
    else
        DeleteMailbox(frame::MailDir + addressing::AddresseeTable[1]);
    frame::WaitForKey();
}

} // namespace screen
