/*
 * Carries out the interactive Send, Answer, Copy and Edit commands on the ring's current message.
 * Send and Answer compose a new message through ComposeNewMessage, then stamp and deliver it; Copy
 * delivers the existing message without stamping it anew, and Edit stamps without delivering.
 * Addressees must stand in the addressing tables before DeliverMessage runs, since it counts
 * AddresseeCount down to zero. A hangup in a dialog or the editor undoes the unfinished work and
 * is thrown on.
 */
#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "platform/terminal/TermIo.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery {
namespace {

// A message being composed when the user goes is dropped, never half
// delivered: the new message leaves the ring and the one the command started
// from is current again.
template <typename Compose>
void ComposeNewMessage(Compose compose) {
    // Saved before NewMessage, which makes the new message current; the hangup path needs it to go
    // back.
    store::MessageRef started = store::CurrentMessage;
    store::NewMessage();
    TransferName.clear();
    try {
        compose();
    } catch (const platform::Hangup&) {
        store::DeleteCurrentMessage();
        store::CurrentMessage = started;
        TransferName.clear();
        throw;
    }
}

void StampAndDeliver() {
    store::StampMessage();
    DeliverMessage();
}

} // namespace

void SendCommand() {
    if (!addressing::PromptAddressees()) return;
    ComposeNewMessage([] {
        store::Message& message = store::Current();
        term::Lf();
        term::Cr();
        term::Write("Subject :");
        message.Subject = console::EditField(term::WhereX() + 1, term::WhereY(), 69, console::CharRange(' ', '~'), "");
        ChooseMessageFlags();
        console::EditTitle = frame::Cut("New message for " + addressing::AddressText, 80);
        console::EditText(message.Body.Lines());
    });
    StampAndDeliver();
    // An empty body here means that nothing was sent or that only a file went; either way the new
    // message leaves the ring.
    if (store::Current().Body.empty()) store::DeleteCurrentMessage();
}

void AnswerCommand(std::string_view senderName) {
    store::MessageRef answered = store::CurrentMessage;
    std::string author = frame::StripNameChars(answered->From);
    addressing::AddressText = author;
    // The table is filled from index 1, because DeliverMessage walks from AddresseeCount down to
    // 1; this takes the place of PromptAddressees.
    addressing::AddresseeTable[1] = author;
    addressing::AddresseeCount = 1;
    bool fromSomeoneElse = senderName != frame::UserId;
    ComposeNewMessage([&] {
        store::Message& message = store::Current();
        ChooseMessageFlags();
        if (!frame::IsBlank(answered->Subject)) {
            // An existing prefix is not doubled: "Reply: Lunch" stays as it is, while "Lunch"
            // becomes "Reply: Lunch". A 78-character subject grows to 85 and loses its last 5.
            message.Subject = answered->Subject.starts_with("Reply: ")
                                  ? answered->Subject.str()
                                  : frame::Cut("Reply: " + answered->Subject.str(), 80);
        }
        console::EditTitle = frame::Cut("Answer to " + addressing::AddressText, 80);
        console::EditText(message.Body.Lines());
    });
    StampAndDeliver();
    if (store::Current().Body.empty()) {
        store::DeleteCurrentMessage();
        store::CurrentMessage = answered;
    } else if (fromSomeoneElse) {
        answered->Flags.Remove('A');   // answering satisfies "must answer"
    }
}

void CopyCommand(std::string_view senderName) {
    if (!addressing::PromptAddressees()) return;
    TransferName.clear();
    store::Message& message = store::Current();
    const store::MessageFlags before = message.Flags;
    try {
        ChooseMessageFlags(true);
    } catch (const platform::Hangup&) {
        message.Flags = before;
        TransferName.clear();
        throw;
    }
    // Assigned on every copy, so copying one's own message clears a name left by an earlier copy.
    message.CopiedBy = senderName != frame::UserId ? frame::UserId : std::string();
    DeliverMessage();
}

void EditCommand() {
    store::Message& message = store::Current();
    console::EditTitle = frame::Cut("Editing message from " + message.From.str(), 80);
    if (!message.Recipients.empty()) console::EditTitle = frame::Cut(console::EditTitle + " to " + message.Recipients.str(), 80);
    const store::MessageBody before = message.Body;
    try {
        console::EditText(message.Body.Lines());
    } catch (const platform::Hangup&) {
        message.Body = before;   // an edit the user did not finish changes nothing
        throw;
    }
    message.Recipients.clear();
    store::StampMessage();
    store::MailboxChanged = true;
}

} // namespace delivery
