#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "delivery/TransferNames.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/terminal/TermIo.h"
#include "store/MailboxReader.h"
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
    term::Lf();
    term::Cr();
    term::Write("Transferring ");
    WriteHighlighted(TransferName);
    term::Write(" to " + addressing::AddressText);
    term::Lf();
    term::Cr();
    term::WriteLn();
    CopyFileData(TransferName, TransferTemp, UsersFile::Source);
    term::Write("Transfer ");
    if (!netware::LockHeld) {
        term::ErrorLines error;
        term::Write("failed.");
        term::Bell();
        term::WriteLn();
        message.Flags.Remove('T');
        message.TransferField.clear();
        return;
    }
    term::Write("successful.");
    TransferTemp = BareFileName(TransferTemp);
    // The transfer line holds the copy's name, a blank and the file's name:
    // what does not fit is said now, not found out by the addressee.
    const std::string sentName = BareFileName(TransferName);
    const size_t used = TransferTemp.size() + 1;
    TransferName = OfferedTransferName(sentName, used < store::TransferFieldWidth ? store::TransferFieldWidth - used : 0);
    if (TransferName != sentName) {
        term::Lf();
        term::Cr();
        term::Write("The file will be offered to " + addressing::AddressText + " as ");
        WriteHighlighted(TransferName);
        term::Write(": its name is too long.");
    }
    term::Lf();
    term::WriteLn();
    message.TransferField = frame::Cut(TransferTemp + " " + TransferName, store::TransferFieldWidth);
    // The addressee is told once the message is in the mailbox (delivery).
}

} // namespace delivery
