#pragma once
// The full-screen editor for a message body or a distribution list.

#include <string>

#include "store/Message.h"

namespace console {

inline constexpr int MaxBodyLines = 23;
inline std::string EditTitle;
inline std::string DeletedLine;   // the last non-empty line deleted, in any call

// Edits the list in place; on return it is empty when the text is empty.
// Lines beyond MaxBodyLines are not shown and come back unchanged after the
// edited ones. When no key will come (platform::Hangup) the list is left as
// ESCAPE would have left it before the exception goes on.
void EditText(store::LineList& head);

} // namespace console
