#pragma once
// The mailbox screen: one pass shows the current message, offers the
// commands its flags allow, reads one key and runs the command.

#include <bitset>

namespace screen {

inline char CommandKey = 'N';
inline std::bitset<128> OfferedCommands;

void MailboxScreen();
void NextMessage();
// The commands a pass offers for the current state (after ShowMessage).
std::bitset<128> BuildOfferedCommands();

} // namespace screen
