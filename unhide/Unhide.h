#pragma once
// The unhide program: lists the files of the mail directory that match a mask
// and clears their read-only, hidden and system attributes.

#include <optional>
#include <ostream>
#include <string_view>

namespace unhide {

inline constexpr std::string_view MailNotSetText = "Environment variable MAIL is not set.";
// The exit status without a MAIL variable, as the mail program has it.
inline constexpr int ExitNoMailVariable = 3;

// mail is the MAIL variable (nullopt when unset), parameter the first
// command-line parameter. Writes one line per file to out; failures to read or
// change a file's attributes are not reported. Without MAIL the message goes
// to err. Returns the exit status.
int RunUnhide(std::optional<std::string_view> mail, std::optional<std::string_view> parameter,
              std::ostream& out, std::ostream& err);

// The plain usage text of --help.
std::string_view UsageText();

} // namespace unhide
