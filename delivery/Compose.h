#pragma once
// Putting a message together: Send, Answer, Copy, Edit, the command-line
// send, the flags dialog, and reading text files into messages.

#include <string>
#include <string_view>

#include "console/FieldEditor.h"
#include "store/Message.h"

namespace delivery {

inline std::string FileNameText;   // up to 67

void SendCommand();
// SenderName: the author of the message on screen.
void AnswerCommand(std::string_view senderName);
void CopyCommand(std::string_view senderName);
void EditCommand();
// Returns how many addressees did not get the message (an unknown word
// counts as one).
int CommandLineSendMessage();

// A Copy passes on a message that exists already, so F is not offered.
void ChooseMessageFlags(bool copying = false);
void ShowYesNo(bool on);
int AskFileName(std::string& name);
int TryOpenFile(const std::string& name);
void ReadTextLines(const std::string& path, store::LineList& head);

// The file-name field: 65 columns of "!" to "~" without "*" and "?".
inline constexpr int FileNameWidth = 65;
console::CharSet FileNameChars();
// The current directory with "/" and Name, or Name alone when that text
// would not fit the file-name field.
std::string StartingFileName(std::string_view name = {});

} // namespace delivery
