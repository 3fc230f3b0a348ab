#pragma once
// Putting the current message into every addressee's mailbox, and the
// sending side of a file transfer.

#include <string>

namespace delivery {

inline std::string TransferName;   // the file chosen for transfer; blank = none
inline std::string TransferTemp;   // full path of the transfer copy
// Addressees of the last delivery that did not get the message.
inline int LastDeliveryUnserved = 0;
// Addressees the command-line send did not reach (an unknown word counts):
// what the run's exit code reports. Later deliveries of the same run, such as
// a receipt, leave it alone.
inline int UnservedAddressees = 0;

void DeliverMessage();
void SendTransferFile();
std::string CreateTransferTemp();
void CopyFileData(const std::string& source, const std::string& destination);

} // namespace delivery
