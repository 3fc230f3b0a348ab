#pragma once
// Listing the entries of one directory.

#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string Name;
    bool Regular = false;   // a regular file, not a symbolic link to one
    bool Directory = false; // a directory, not a symbolic link to one
};

// The entries of dir without "." and "..", sorted by name in byte order;
// empty when the directory cannot be opened.
std::vector<DirEntry> ListDirectory(const std::string& dir);

} // namespace platform
