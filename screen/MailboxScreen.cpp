#include "screen/MailboxScreen.h"

#include "addressing/DistLists.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "frame/Program.h"
#include "help/Help.h"
#include "platform/terminal/TermIo.h"
#include "screen/Kill.h"
#include "screen/MailboxLock.h"
#include "screen/MessageView.h"
#include "screen/Printing.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace screen {
namespace {

// Changes reach the file at the start of the next pass. The mailbox is
// locked only for the save; a lock not obtained now is tried next pass.
void SaveIfChanged() {
    if (!store::MailboxChanged) return;
    MailboxLock lock(frame::MailboxPath);
    if (lock.Held()) store::RewriteMailbox();
}

// Whether a command of this screen has drawn on it since the screen began:
// its remains must not stand around the empty mailbox's notice.
bool CommandHasDrawn = false;

void ShowEmptyMailbox() {
    // The first pass keeps the start-up banner; after a command (a listing,
    // Kill, a dialog) the rows below the menu are cleared first.
    if (CommandHasDrawn) term::ClrScr();
    console::SetReverseAttr();
    term::GotoXY(1, 3);
    term::Write(" Your mailbox ");
    term::GotoXY(1, 4);
    term::Write(" is empty.    ");
    console::SetNormalAttr();
}

} // namespace

void NextMessage() {
    if (!store::HasCurrent()) return;
    store::CurrentMessage = store::NextOf(store::CurrentMessage);
    // The ring holds UnreadCount messages with U, so this stops at the next
    // one; the bound only keeps a broken count from looping for ever.
    for (size_t steps = store::Messages.size();
         steps > 0 && store::UnreadCount >= 1 && !store::Current().Flags.Has('U'); --steps)
        store::CurrentMessage = store::NextOf(store::CurrentMessage);
}

void RunCommand(char key) {
    switch (key) {
    case 'A': delivery::AnswerCommand(SenderName); break;
    case 'B':
        if (store::HasCurrent()) store::CurrentMessage = store::PrevOf(store::CurrentMessage);
        break;
    case 'C': delivery::CopyCommand(SenderName); break;
    case 'D':
        if (store::HasCurrent()) {
            store::DeleteCurrentMessage();
            store::MailboxChanged = true;
        }
        break;
    case 'E': delivery::EditCommand(); break;
    case 'F': FileCommand(); break;
    case 'H': help::ShowHelp('M'); break;
    case 'K': KillCommand(); break;
    case 'L': addressing::ListCommand(); break;
    case 'N': NextMessage(); break;
    case 'P':
        // Only a printout that went out keeps Print off the next menu.
        if (!PrintCommand()) CommandKey = ' ';
        break;
    case 'S': delivery::SendCommand(); break;
    case '$': addressing::DistCommand(); break;
    case 'Q':
    case ' ':
        // Q leaves the loop and the main sequence writes the ring back;
        // space saves and redraws in the next pass.
        store::MailboxChanged = true;
        break;
    default: break;
    }
}

void MailboxPass() {
    // Nothing may act for a user who has gone: no message is marked read,
    // no receipt sent and no file offered once input has ended.
    if (term::InputEnded()) throw platform::Hangup{};
    SaveIfChanged();
    if (!ShowMessage()) ShowEmptyMailbox();
    OfferedCommands = BuildOfferedCommands();
    ShowMenu();
    CommandKey = ReadCommandKey();
    term::ClrScr();
    term::WriteLn();   // command output starts on row 2
    RunCommand(CommandKey);
    CommandHasDrawn = true;
}

void MailboxScreen() {
    CommandHasDrawn = false;
    try {
        do {
            MailboxPass();
        } while (CommandKey != 'Q');
    } catch (const platform::Hangup&) {
        // Ends as a Quit would: the main sequence writes the ring back.
        CommandKey = 'Q';
        store::MailboxChanged = true;
        frame::HungUp = true;
    }
}

} // namespace screen
