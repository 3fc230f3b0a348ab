#pragma once
// Drawing the current message; showing it marks it read.

#include <string>

namespace screen {

inline std::string SenderName;   // up to 8

// Shows the current message; false when there is none (any more: the first
// view of a message can find that another run of this user deleted it).
bool ShowMessage();

} // namespace screen
