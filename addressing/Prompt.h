#pragma once
// Asking for addressees, and the List command.

#include <string>
#include <string_view>

namespace addressing {

inline constexpr size_t MaxAddressText = 80;
inline std::string AddressText;   // up to 80

bool PromptAddressees();
void ListCommand();

// The command-line address words after parameter FirstArg, each followed by
// one blank, without control characters: all of them, uncut.
std::string CommandLineAddresses();
// Upper case, without "\", "/" and ".".
std::string CleanAddressList(std::string_view text);

} // namespace addressing
