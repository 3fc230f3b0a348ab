#pragma once
// The state of one call of the full-screen editor and the line editor that
// works on its current line (internal to the console).

#include <cstdint>

#include "store/Message.h"

namespace console {

enum class LineAction {
    None,
    Finish,
    Up,
    Down,
    JoinWithPrevious,
    JoinWithNext,
    DeleteLine,
    InsertLine,      // ENTER: split the line at the wanted column
    InsertDeleted,   // CTRL-U: bring back the last deleted line
};

struct EditorState {
    store::LineList& Lines;
    store::LineList::iterator Current;
    int LineNo = 1;         // line N is shown on screen row N
    int WantedColumn = 1;   // 1 to 79, kept across line moves
    int LineCount = 0;
    uint8_t SavedAttr = 0;
};

// Edits the current line until the user asks for something that concerns
// other lines (or for the end); the line's trailing blanks are gone then,
// except after a join with the next line.
LineAction EditLine(EditorState& state);

// Removes blanks from the end of a line's text.
void TrimEnd(std::string& text);

} // namespace console
