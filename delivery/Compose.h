#pragma once
// Putting a message together: Send, Answer, Copy, Edit, the command-line
// send, the flags dialog, and reading text files into messages.

#include <cstdint>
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
// The errno behind the last TryOpenFile's code (0 when the file opened).
int LastOpenFailure();
// What a file-name dialog says of a file that did not open for reading,
// after its name: the DOS text of Code where it is true of the cause Err,
// the cause's own words in its place where it is not, and the cause.
std::string OpenFailureWords(int code, int err);
// What reading a text file into a message had to leave out.
struct TextLimits {
    int LinesLeftOut = 0;        // lines after the text sent (the first MaxBodyLines, or up to a Ctrl-Z)
    int LinesCut = 0;            // lines cut to 79 characters
    bool CountStopped = false;   // more lines than LinesLeftOut were left out: the count has a bound
    bool EndedAtCtrlZ = false;   // a Ctrl-Z ended the text before MaxBodyLines
    bool ReadStopped = false;    // the input went on past what is read of it at most
};
// Endless input (`yes |`, a device behind a pipe) must not keep a send from
// ending: the lines left out are counted up to MaxLeftOutCount, and no more
// than MaxTextRead bytes are read in all.
inline constexpr int MaxLeftOutCount = 100000;
inline constexpr uint64_t MaxTextRead = 64ull << 20;
void ReadTextLines(const std::string& path, store::LineList& head, TextLimits* limits = nullptr);
// The same from standard input ("-" as the file of a command-line send).
void ReadStandardInputLines(store::LineList& head, TextLimits* limits = nullptr);

// The file-name field: 65 columns of "!" to "~" without "*" and "?".
inline constexpr int FileNameWidth = 65;
console::CharSet FileNameChars();
// The current directory with "/" and Name, or Name alone when that text
// would not fit the file-name field.
std::string StartingFileName(std::string_view name = {});

} // namespace delivery
