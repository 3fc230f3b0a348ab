#include "delivery/FirstView.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "delivery/TransferNames.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/files/LockFiles.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery {
namespace {

// Another run of this user may be offering the same file at this moment:
// the run that offers it holds the transfer copy flocked until the dialog
// and the copy are over. Held by another: not offered now (T stays, for a
// later showing); gone meanwhile: the dialog finds nothing to accept. A run
// that is killed lets the flock go, so the next run offers the file again.
enum class CopyHold { Mine, Others, None };
CopyHold HoldTransferCopy(const std::string& field, platform::UniqueFd& held) {
    const std::string name = field.substr(0, field.find(' '));
    if (!IsTransferCopy(name)) return CopyHold::None;
    platform::DenyAllOpen copy = platform::OpenLockDenyAll(frame::MailDir + name);
    if (copy.Result == platform::DenyAll::Held) return CopyHold::Others;
    if (copy.Result == platform::DenyAll::Failed) return CopyHold::None;
    held = std::move(copy.Fd);
    return CopyHold::Mine;
}

} // namespace

void FirstViewEffects(std::string_view senderName) {
    store::Message& message = store::Current();
    const bool acts = message.Flags.Has('T') || message.Flags.Has('R') || message.Flags.Has('I');
    if (message.Flags.Has('T')) {
        platform::UniqueFd held;
        if (HoldTransferCopy(message.TransferField.str(), held) != CopyHold::Others) AcceptTransferFile(senderName);
    }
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
    receipt.Body = {store::MessageLine{frame::Cut("Your " + received->DateStamp.str() + ", received at above time and date.", 80)}};
    receipt.Subject = received->Subject;
    DeliverMessage();
    store::DeleteCurrentMessage();   // the reader keeps no copy of the receipt
    store::CurrentMessage = received;
}

} // namespace delivery
