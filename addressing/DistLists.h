#pragma once
// Creating, editing and deleting distribution lists.

#include <string>
#include <string_view>

#include "store/Message.h"

namespace addressing {

inline store::LineList DistLines;

void DistCommand();
void OpenDistList();
void SaveDistList();
// A list is saved into its name and this extension, then renamed over it.
inline constexpr std::string_view ListSaveExtension = ".$$$";

// The list name OpenDistList makes of a typed one: blanks, "$", "\", "/"
// and "." removed, "$" in front; "$Dist" when nothing is left.
std::string NormalListName(std::string_view typed);
// The list's file: the upper-cased name cut to 8 characters.
std::string ListPath(std::string_view listName);

// A list file's text for the editor: at most 23 lines of at most 79
// characters, control characters removed. Complete is false when the file
// holds more than that, so that editing and saving it would lose the rest.
struct ListText {
    store::LineList Lines;
    bool Complete = true;
};
ListText ReadListForEditing(std::string_view data);

} // namespace addressing
