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
void PrintCommand();
void FileCommand();

} // namespace screen
