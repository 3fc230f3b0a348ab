#pragma once
// Tests for entries of the shared mail directory that anyone may have put
// there in place of a file.

#include <string>

namespace platform {

// The name itself is a symbolic link (whatever it points to, if anything).
bool IsSymbolicLink(const std::string& path);

} // namespace platform
