#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "delivery/TransferNames.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/Console.h"
#include "store/Ring.h"

namespace delivery {

std::string CreateTransferTemp() {
    std::string path = CreateGeneratedFile(frame::MailDir, TransferExtension);
    // The system attribute keeps the copy out of every address search.
    if (!path.empty()) frame::ApplyAttrSpec("+hs", path);
    return path;
}

void SendTransferFile() {
    TransferTemp = CreateTransferTemp();
    if (TransferTemp.empty()) return;
    store::Message& message = store::Current();
    con::Lf();
    con::Cr();
    con::Write("Transferring ");
    WriteHighlighted(TransferName);
    con::Write(" to " + addressing::AddressText);
    con::Lf();
    con::Cr();
    con::WriteLn();
    CopyFileData(TransferName, TransferTemp);
    con::Write("Transfer ");
    if (!netware::LockHeld) {
        con::Write("failed.");
        con::Bell();
        con::WriteLn();
        message.Flags.Remove('T');
        message.TransferField.clear();
        return;
    }
    con::Write("successful.");
    con::Lf();
    con::WriteLn();
    TransferName = BareFileName(TransferName);
    TransferTemp = BareFileName(TransferTemp);
    message.TransferField = frame::Cut(TransferTemp + " " + TransferName, 25);
    netware::NotifyUser(addressing::AddressText, frame::UserId + " has just mailed you the file, " + TransferName);
}

} // namespace delivery
