#include "screen/Kill.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "platform/Console.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "screen/MailboxLock.h"

namespace screen {
namespace {

constexpr std::string_view SupervisorId = "SUPERVIS";

void Warn() {
    con::WriteLn("As " + frame::UserId + ", you can kill any user's mailbox.  The mailbox");
    con::WriteLn("will not be reinstated until the relevant user uses mail again.");
    con::Write("Use this facility with care, as its effect cannot be undone.");
    con::Lf();
    con::WriteLn();
}

void RefuseSeveral() {
    con::Lf();
    con::WriteLn("The program will not permit you to kill more than one");
    con::Write("mailbox at once.  Please specify a single mailbox name.");
    con::Bell();
    con::Lf();
    con::WriteLn();
}

// Deleted under the mailbox's own lock, so no sender is appending to it.
void DeleteMailbox(const std::string& path) {
    MailboxLock lock(path);
    if (!lock.Held()) {
        con::WriteLn("Mailbox is locked.  Please try later.");
        return;
    }
    frame::ApplyAttrSpec("-rhs", path);
    if (int err = platform::RemoveFile(path)) platform::RaiseIoFailure(err, path);
    con::Write("Mailbox deleted");
    con::Lf();
    con::WriteLn();
}

} // namespace

void KillCommand() {
    // Only offered to the supervisor; checked here too, as it cannot be undone.
    if (frame::UserId != SupervisorId) return;
    Warn();
    addressing::AddressText.clear();
    if (!addressing::PromptAddressees()) return;
    if (addressing::AddresseeCount > 1)
        RefuseSeveral();
    else
        DeleteMailbox(frame::MailDir + addressing::AddresseeTable[1]);
    frame::WaitForKey();
}

} // namespace screen
