#pragma once
// The two dialogs the flags screen leads into.

#include <string>

namespace delivery {

// The flag letters the flags screen offers now.
std::string AllowedFlags(bool copying);
// Reads the body of the current message from a text file the user names.
void ReadFromFileDialog();
// Asks for the file to transfer; TransferName is empty when none was chosen.
void TransferDialog();

} // namespace delivery
