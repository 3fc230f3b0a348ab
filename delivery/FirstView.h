#pragma once
// What a message's T, R and I flags do when its recipient first sees it.

#include <string_view>

namespace delivery {

// SenderName: the author of the message being seen.
void FirstViewEffects(std::string_view senderName);
void SendReceipt(std::string_view senderName);
void AcceptTransferFile(std::string_view senderName);

} // namespace delivery
