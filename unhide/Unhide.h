#pragma once
// The unhide program: lists the files of the mail directory that match a mask
// and clears their read-only, hidden and system attributes.

#include <optional>
#include <ostream>
#include <string_view>

namespace unhide {

inline constexpr std::string_view MailNotSetText = "Environment variable MAIL is not set.";
inline constexpr std::string_view SetGroupIdText =
    "dirmail-unhide is the administrator's tool: it does not run set-group-ID.";

// mail is the MAIL variable (nullopt when unset), parameter the first
// command-line parameter. Writes one line per file to out; failures to read or
// change a file's attributes are not reported.
void RunUnhide(std::optional<std::string_view> mail, std::optional<std::string_view> parameter,
               std::ostream& out);

} // namespace unhide
