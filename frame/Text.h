#pragma once
// Small text helpers shared by every subsystem.

#include <string>
#include <string_view>

namespace frame {

// A longer value is cut to the limit when it is stored; never an error.
inline std::string Cut(std::string_view text, size_t limit) {
    return std::string(text.substr(0, limit));
}
// A text counts as blank when it does not sort after a single space.
inline bool IsBlank(std::string_view text) { return !(text > std::string_view(" ")); }

// a to z become A to Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
// Removes every "\", "/" and ".", so that a name can never leave the mail
// directory or carry an extension.
std::string StripNameChars(std::string_view text);
// Removes every character below 32 and 127.
std::string StripControlChars(std::string_view text);
// A login name made a User ID: upper case, no control characters, no "\",
// "/" or ".", cut to 8, then no spaces. Every place that compares a login
// name with a mailbox name cleans both with this.
std::string CleanUserId(std::string_view name);
// The text right-aligned in Width columns (longer texts are left as they are).
std::string PadLeft(std::string_view text, size_t width);
// The text without the blanks and tabs around it.
std::string TrimBlanks(std::string_view text);
// The mail directory a DIRMAIL or MAIL value names: blanks and tabs around
// it and trailing "/" dropped, then one "/" appended ("/" stays "/"); empty
// when the value is blank.
std::string MailDirectoryOf(std::string_view mail);
// Code 3 when no directory is named: neither variable set (and the line
// after it), or a DIRMAIL that holds nothing.
inline constexpr std::string_view NoMailVariableText = "No MAIL variable specified.  Unable to continue";
inline constexpr std::string_view SetDirMailHint =
    "Set DIRMAIL to the shared mail directory: dirmail --help shows the environment.";
inline constexpr std::string_view EmptyDirMailText =
    "DIRMAIL is set but empty, so it names no mail directory.  Unable to continue";

} // namespace frame
