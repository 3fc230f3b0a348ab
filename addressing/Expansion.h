#pragma once
// Address lists into the sorted table of mailbox names.

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace addressing {

inline constexpr int MaxAddressees = 300;
inline constexpr int MaxListDepth = 5;
// Only this much of an address word, and of a list line, is used.
inline constexpr size_t MaxWordLength = 67;

// Slots 1 to AddresseeCount in use (index 0 unused), strictly ascending.
inline std::array<std::string, MaxAddressees + 1> AddresseeTable;
inline int AddresseeCount = 0;
inline int ListDepth = 0;
inline bool UnknownAddressee = false;
// The names that should have been addressees but were left out because the
// table was full: they do not get the message.
inline std::set<std::string> DroppedAddressees;
// The distribution lists that were found but could not be locked or read:
// their members do not get the message.
inline std::vector<std::string> ListsNotRead;

void ExpandAddressList(std::string_view text);
bool ExpandAddressWord(std::string_view word);
// Whether a mail-directory name matches an address word as a name pattern
// without extension (first 8 characters, "?" and "*", case ignored).
bool MatchesWord(std::string_view word, std::string_view name);
// Whether a word's first 8 characters hold "?" or "*".
bool IsNamePattern(std::string_view word);
// A word that is no pattern matches exactly the addressable names with the
// same key: the first 8 characters in upper case, trailing blanks dropped.
std::string MatchKey(std::string_view text);
// Whether a directory name can be an addressee at all: 1 to 8 characters,
// no full stop, no control character.
bool AddressableName(std::string_view name);
// The names of the mail directory that Word matches, in listing order:
// regular files only (no directories, no symbolic links), none with the
// system attribute, none that is not addressable.
std::vector<std::string> SearchMailDir(std::string_view word);
// While one lives, the searches share one listing of the mail directory,
// taken at the first of them: a list of N names would otherwise read the
// whole directory N times. What each search finds is still checked on the
// file itself (the system attribute), so a mailbox gone meanwhile is no
// addressee.
class OneListing {
public:
    OneListing();
    ~OneListing();
    OneListing(const OneListing&) = delete;
    OneListing& operator=(const OneListing&) = delete;
};
// Enters a name into the sorted table (no duplicates, no limit check).
void InsertName(const std::string& name);
// Starts a new address list: count, depth, the unknown flag and what was
// left out back to nothing.
void ClearAddressees();
// Whether a user counts as logged on (NetWare only).
bool LoggedOn(std::string_view name);

} // namespace addressing
