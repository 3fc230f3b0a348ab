#include "app/MainSequence.h"

#include "addressing/Prompt.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/AttrSpec.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"
#include "screen/MailboxScreen.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace app {

using namespace frame;
namespace {

void RefuseUnlockable() {
    std::string cause = netware::LockFailureText(MailboxPath);
    if (!cause.empty()) FatalError(1, "Unable to open mailbox file " + MailboxPath + " (" + cause + ")");
}

void LockAtStart() {
    netware::LockMailbox(MailboxPath, false);
    // A hangup while the lock was awaited: nothing is loaded yet, so the run
    // just ends, leaving the mailbox and its new-mail signal untouched.
    if (platform::HangupPending()) {
        if (netware::LockHeld) netware::UnlockMailbox(MailboxPath);
        FatalError(0, "");
    }
    if (netware::LockHeld) return;
    // A lock that could not even be made: what the user must learn is that
    // the mailbox cannot be opened, and why, not that it is locked.
    RefuseUnlockable();
    if (platform::KindOf(MailDir) != platform::FileKind::Directory) store::OpenMailbox();
    FatalError(8, UserId + "'" + "s mailbox is locked.");
}

void RunMailboxScreen() {
    if (store::UnreadCount > 0) screen::NextMessage();
    while (term::KeyPressed()) screen::CommandKey = static_cast<char>(term::ReadKey());
    // The screen runs its passes until Quit; it runs again when new mail
    // brought the user back, although CommandKey is still 'Q' from then.
    try {
        if (!HungUp) screen::MailboxScreen();
    } catch (const platform::Hangup&) {
        HungUp = true;
    }
    term::SetTextAttr(StartAttr);
    term::ClrScr();
}

// How a command-line send went; once it has delivered, its exit code tells
// a script whether the message went out, whatever becomes of the sender's
// own copy, so that a retry never sends it twice.
enum class Sent { Nothing, ToEveryone, NotToEveryone };

[[noreturn]] void OwnCopyNotKept(Sent sent) {
    std::string cause = netware::LockFailureText(MailboxPath);
    if (!cause.empty()) cause = " (" + cause + ")";
    if (sent == Sent::NotToEveryone)
        FatalError(ExitNotAllServed,
                   "The message did not reach every addressee, and the sender's copy could not be kept." + cause);
    FatalError(ExitOwnCopyNotKept,
               "The message reached every addressee, but the sender's copy could not be kept." + cause);
}

void LockAtEnd(Sent sent) {
    netware::LockMailbox(MailboxPath, false);
    if (netware::LockHeld) return;
    // A lock file that cannot be made at all will not be made a moment later.
    if (netware::LockFailureCause() == 0) {
        {
            term::ErrorLines error;   // on the line of the holder's entry
            term::WriteLn("Mailbox locked - trying again . . .");
        }
        netware::LockMailbox(MailboxPath, false);
        if (netware::LockHeld) return;
    }
    if (sent != Sent::Nothing) OwnCopyNotKept(sent);
    RefuseUnlockable();
    FatalError(8, "Unable to write to mailbox");
}

// New mail arrived during the run when the archive signal is set and the
// file really differs from what this run last read or wrote; an archive bit
// this run cannot clear (someone else's file) must not bring the user back
// again and again.
bool NewMailArrived(uint8_t found) {
    return (found & AttrArchive) && store::MailboxReplacedSinceLastSeen() && !HungUp;
}

} // namespace

FatalExit MainSequence() {
    screen::CommandKey = 'N';
    store::ResetRing();
    addressing::AddressText.clear();
    Sent sent = Sent::Nothing;

    LockAtStart();
    store::OpenMailbox();
    uint8_t found = ApplyAttrSpec("-sa", MailboxPath);
    if (!(found & AttrArchive) && ParamStr(FirstArg) == "?") {
        netware::UnlockMailbox(MailboxPath);
        return {0, "", ""};
    }

    for (;;) {
        store::LoadMailbox(store::MessageCount);
        netware::UnlockMailbox(MailboxPath);
        if (CommandLineSend) {
            // Taken now: a later send from the mailbox screen counts afresh.
            sent = delivery::CommandLineSendMessage() > 0 ? Sent::NotToEveryone : Sent::ToEveryone;
            CommandLineSend = false;
        } else {
            RunMailboxScreen();
        }
        // A hangup outside the mailbox screen (a signal during a command-line
        // send) also ends the run at the rewrite.
        if (platform::HangupPending()) HungUp = true;
        LockAtEnd(sent);
        found = ApplyAttrSpec("+rh", MailboxPath);
        if (!NewMailArrived(found)) break;
        term::Write("You have more new messages waiting.");
        term::Bell();
        term::WriteLn();
        WaitForKey();
    }

    if (sent == Sent::Nothing) store::RewriteMailbox(store::RewriteUse::RunEnds);
    else if (!store::TryRewriteMailbox(store::RewriteUse::RunEnds)) OwnCopyNotKept(sent);
    if (store::UnreadCount > 0) ApplyAttrSpec("+arh", MailboxPath);
    netware::UnlockMailbox(MailboxPath);
    if (HungUp) netware::ReleaseAllLocks();
    // The sender's copy is kept either way; a script must still learn that
    // not every addressee got the message.
    if (sent == Sent::NotToEveryone)
        FatalError(ExitNotAllServed, "The message did not reach every addressee.");
    return {0, "", ""};
}

} // namespace app
