#include "delivery/FirstView.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery {

void FirstViewEffects(std::string_view senderName) {
    store::Message& message = store::Current();
    const bool acts = message.Flags.Has('T') || message.Flags.Has('R') || message.Flags.Has('I');
    if (message.Flags.Has('T')) AcceptTransferFile(senderName);
    if (message.Flags.Has('R')) {
        SendReceipt(senderName);
        if (message.Flags.Has('I'))
            netware::NotifyUser(senderName, frame::UserId + " is reading your IMMEDIATE message.");
    }
    message.Flags.Remove('I');
    // Saved at the next pass, so that nothing is offered or sent twice.
    if (acts) store::MailboxChanged = true;
}

void SendReceipt(std::string_view senderName) {
    store::MessageRef received = store::CurrentMessage;
    addressing::AddressText.clear();
    addressing::AddresseeTable[1] = frame::StripNameChars(senderName);
    addressing::AddresseeCount = 1;
    received->Flags.Remove('R');   // never a second receipt, whatever happens below
    store::NewMessage();
    TransferName.clear();
    store::StampMessage();
    store::Message& receipt = store::Current();
    receipt.Body = {{frame::Cut("Your " + received->DateStamp + ", received at above time and date.", 80)}};
    receipt.Subject = received->Subject;
    DeliverMessage();
    store::DeleteCurrentMessage();   // the reader keeps no copy of the receipt
    store::CurrentMessage = received;
}

} // namespace delivery
