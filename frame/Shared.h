#pragma once
// Console helpers that many commands share.

#include <string>
#include <string_view>

namespace frame {

// "Strike a key when ready . . . ", one key, the row cleared again, and every
// key still waiting discarded. Returns at once when no key can come.
void WaitForKey();
// The current working directory (Linux has no drives; Drive is ignored).
std::string DriveDirectory(int drive = 0);
// DriveDirectory with exactly one "/" at its end.
std::string DirectoryWithSlash();
// The label's first character in high intensity, the rest normal, a blank.
void WriteMenuLabel(std::string_view label);

} // namespace frame
