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
void AnswerCommand();
void CopyCommand();
void EditCommand();
void CommandLineSendMessage();

void ChooseMessageFlags();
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
