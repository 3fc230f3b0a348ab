#pragma once
// Drawing the current message; showing it marks it read.

#include <string>

namespace screen {

inline std::string SenderName;   // up to 8

void ShowMessage();

} // namespace screen
