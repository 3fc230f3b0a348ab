#pragma once
// What a message's T, R and I flags do when its recipient first sees it.

namespace delivery {

void FirstViewEffects();
void SendReceipt();
void AcceptTransferFile();

} // namespace delivery
