#pragma once
// Putting the current message into every addressee's mailbox, and the
// sending side of a file transfer.

#include <cstdint>
#include <string>

namespace platform {
class PendingFile;
}

namespace delivery {

inline std::string TransferName;   // the file chosen for transfer; blank = none
inline std::string TransferTemp;   // full path of the transfer copy
// Puts the current message into every addressee's mailbox; returns how many
// addressees did not get it.
int DeliverMessage();
void SendTransferFile();
std::string CreateTransferTemp();
// Which end of a copy is the user's own file (the other lies in the mail
// directory): that one is opened with the user's rights only.
enum class UsersFile { Source, Destination };
// In the private set-up a transfer carries at most this many bytes: the
// mail directory's disk is shared by everyone.
inline constexpr uint64_t PrivateTransferLimit = 64ull << 20;
void CopyFileData(const std::string& source, const std::string& destination, UsersFile users);
// The same from a transfer copy into the reader's file, begun and not yet
// named; Shown is the name a write error gives. A copy that fails discards
// the file.
void ReceiveFileData(const std::string& source, platform::PendingFile& destination, const std::string& shown);

} // namespace delivery
