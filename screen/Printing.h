#pragma once
// The printout of a message, on the printer or appended to a text file.

#include <string>

namespace screen {

void WritePrintout(std::string& f);
void PrintCommand();
void FileCommand();

} // namespace screen
