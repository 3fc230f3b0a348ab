#pragma once
// The printout of a message, on the printer or appended to a text file.

#include <string>
#include <string_view>

namespace screen {

void WritePrintout(std::string& f);
// The printout as Linux text, as File and the printer get it: its visible
// lines in the locale's character set, each ending in one LF.
std::string LinuxPrintout();
// The same for any layout: CR LF, LF CR and a lone CR or LF each end one
// line, so LF CR CR LF is a line end and an empty line.
std::string LayoutAsLinuxText(std::string_view layout, const std::string& codeset);
// Whether the current message must be printed by this user: it carries P
// and came from someone else (one's own P never binds oneself).
bool MustPrint();
// True when the printout went out; a failed print is told and leaves Print
// on offer.
bool PrintCommand();
void FileCommand();

} // namespace screen
