#pragma once
// Putting the current message into every addressee's mailbox, and the
// sending side of a file transfer.

#include <string>

namespace delivery {

inline std::string TransferName;   // the file chosen for transfer; blank = none
inline std::string TransferTemp;   // full path of the transfer copy
// Puts the current message into every addressee's mailbox; returns how many
// addressees did not get it.
int DeliverMessage();
void SendTransferFile();
std::string CreateTransferTemp();
void CopyFileData(const std::string& source, const std::string& destination);

} // namespace delivery
