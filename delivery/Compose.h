#pragma once
// Putting a message together: Send, Answer, Copy, Edit, the command-line
// send, the flags dialog, and reading text files into messages.

#include <string>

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

} // namespace delivery
