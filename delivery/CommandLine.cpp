#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery {

int CommandLineSendMessage() {
    if (!addressing::PromptAddressees()) frame::FatalError(5, "Addressees cannot be found");
    // Names left out of a full table did not get the message either.
    const bool someUnknown = addressing::UnknownAddressee || addressing::AddresseesDropped;
    store::NewMessage();
    TransferName.clear();
    const std::string file = frame::ParamStr(frame::FirstArg);
    ReadTextLines(file, store::Current().Body.Lines());
    if (store::Current().Body.empty()) frame::FatalError(4, file + " does not exist, or is empty");
    store::StampMessage();
    const int unserved = DeliverMessage();
    frame::CommandLineSend = false;
    // An unknown word is an addressee who did not get the message: the exit
    // code must tell a script so.
    return unserved + (someUnknown ? 1 : 0);
}

} // namespace delivery
