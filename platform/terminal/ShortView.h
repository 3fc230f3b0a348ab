#pragma once
// The 25-row screen on a terminal of 24 rows: which row is left out.
// Kept apart from the terminal so that the choice can be tested alone.

#include <array>

#include "platform/terminal/Screen.h"

namespace platform {

struct ShortView {
    int Hidden = 0;        // the screen row left out; 0: none
    bool Marked = false;   // a row with something on it is left out

    // The screen row shown on terminal row TermRow (1 to 24).
    int ScreenRow(int termRow) const { return Hidden && termRow >= Hidden ? termRow + 1 : termRow; }
    // The terminal row that shows screen row Row; 0 when it is the one left out.
    int TerminalRow(int row) const {
        if (row == Hidden) return 0;
        return Hidden && row > Hidden ? row - 1 : row;
    }
    // The terminal row beside the gap, where the mark stands.
    int MarkRow() const { return Hidden == 1 ? 1 : Screen::Rows - 1; }
};

// Blank[r - 1]: row r holds nothing but spaces in the attribute of a cleared
// screen. The lowest blank row goes, except the cursor's; when none is blank,
// row 1 or row 25, whichever is farther from the cursor (row 25 when they
// are as far), and OtherEnd leaves out the other one instead.
ShortView ChooseShortView(const std::array<bool, Screen::Rows>& blank, int cursorRow, bool otherEnd);

// Which rows of the screen are blank in that sense.
std::array<bool, Screen::Rows> BlankRows(const Screen& screen);

} // namespace platform
