#pragma once
// The mailbox screen: each pass shows the current message, offers the
// commands its flags allow, reads one key and runs the command.

#include <bitset>

namespace screen {

inline char CommandKey = 'N';
inline std::bitset<128> OfferedCommands;

// Runs passes until the user quits or goes away (hangup): then CommandKey
// is 'Q', MailboxChanged is set and, after a hangup, frame::HungUp. The first
// pass runs whatever CommandKey holds (a Q left from before new mail came).
void MailboxScreen();
// One pass: save if needed, show, offer, read one key, run the command.
// A hangup while a key is awaited raises platform::Hangup.
void MailboxPass();
void NextMessage();
// The commands a pass offers for the current state (after ShowMessage).
std::bitset<128> BuildOfferedCommands();
// The menu on row 1: the unread count and a label for every offered key.
void ShowMenu();
// Reads keys until one is offered and returns it as its command letter.
char ReadCommandKey();
// Runs the command of Key on a cleared screen.
void RunCommand(char key);

} // namespace screen
