#pragma once
// Reading a distribution list's address lines during expansion.

#include <string>
#include <string_view>
#include <vector>

namespace addressing {

// The address lines of a list file's data, in order: leading blanks and
// control characters (empty lines too) skipped, each cut to its first 67
// characters, comment lines (first character "/") left out, and every "\",
// "/" and "." removed. A Ctrl-Z ends the data.
std::vector<std::string> ListAddressLines(std::string_view data);

// Expands the list file Name of the mail directory one level deeper, under
// the list's lock; too deep a nesting is reported instead.
void ExpandDistList(const std::string& name);

// Holds the lock on a shared file for one scope; released however the scope
// is left. Held() is LockHeld straight after the attempt.
class ListLock {
public:
    explicit ListLock(std::string path);
    ~ListLock();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool Held() const { return held_; }
    // Gives the lock up now.
    void Release();
private:
    std::string path_;
    bool held_;
};

} // namespace addressing
