#pragma once
// Asking for addressees, and the List command.

#include <string>

namespace addressing {

inline std::string AddressText;   // up to 80

bool PromptAddressees();
void ListCommand();

} // namespace addressing
