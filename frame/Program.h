#pragma once
// Who the user is, where the mailboxes are, and how the program was started:
// the values start-up works out once for the whole run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

inline constexpr std::string_view VersionText = "4.2";

inline std::string UserId;          // up to 8: upper case, no blanks, "\", "/" or "."
inline std::string MailDir;         // the mail directory, ending in exactly one "/"
inline std::string MailboxPath;     // MailDir + UserId
inline std::string StartDirectory;  // the working directory at start
inline int FirstArg = 1;            // the first parameter that is not a switch
inline bool CommandLineSend = false;
// --quiet: a command-line send writes nothing to standard output.
inline bool QuietRun = false;
// --check: only tell, by the exit status, whether new mail is waiting.
inline bool CheckOnly = false;
// The user has gone (hangup, terminal lost, headless input used up while a
// key was needed): no further pass starts, the mailbox is written back.
inline bool HungUp = false;
// The text attribute found on the screen at start-up, to return to.
inline uint8_t StartAttr = 0x07;

// The command-line parameters, numbered from 1 as on the command line.
inline std::vector<std::string> Params;
std::string ParamStr(int index);    // empty when there is no such parameter
int ParamCount();

// Exit codes this port adds above the original 1 to 9.
inline constexpr int ExitNoExtendedAttributes = 10;
inline constexpr int ExitNotAllServed = 11;
// A command-line send that reached every addressee, but whose copy in the
// sender's own mailbox could not be kept.
inline constexpr int ExitOwnCopyNotKept = 12;
inline constexpr int ExitUnknownShell = 13;
// --check when no new mail is waiting.
inline constexpr int ExitNoNewMail = 1;
// An unexpected input/output failure (the usual code for I/O errors); also
// the group rights of a set-group-ID run that cannot be given up or taken
// back.
inline constexpr int ExitIoFailure = 74;

} // namespace frame
