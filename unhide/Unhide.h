#pragma once
// The unhide program: lists the files of the mail directory that match a mask
// and clears their read-only, hidden and system attributes.

#include <optional>
#include <ostream>
#include <string_view>

namespace unhide {

// Without DIRMAIL and MAIL; the line after it says which one to set.
inline constexpr std::string_view MailNotSetText = "Environment variable MAIL is not set.";
inline constexpr std::string_view SetDirMailText = "Set DIRMAIL to the mail directory.";
// A DIRMAIL that is set but holds nothing (MAIL is not read then).
inline constexpr std::string_view DirMailEmptyText = "Environment variable DIRMAIL is empty.";
// The exit status without a mail directory, as the mail program has it.
inline constexpr int ExitNoMailVariable = 3;
inline constexpr std::string_view SetGroupIdText =
    "dirmail-unhide is the administrator's tool: it does not run set-group-ID.";

// variable is the name of the variable that names the mail directory
// (DIRMAIL, or MAIL when DIRMAIL is unset) and mail its value (nullopt when
// unset), parameter the first command-line parameter. Writes one line per
// file to out; failures to read or change a file's attributes are not
// reported. Without a mail directory the message goes to err. Returns the
// exit status.
int RunUnhide(std::string_view variable, std::optional<std::string_view> mail,
              std::optional<std::string_view> parameter, std::ostream& out, std::ostream& err);

// The plain usage text of --help.
std::string_view UsageText();

} // namespace unhide
