#include "platform/terminal/ShortView.h"

namespace platform {
namespace {

// Cells that look empty on a cleared screen: a space, NUL or 0xFF (both
// drawn as a space) whose background is that of the cleared screen.
bool BlankCell(uint8_t ch, uint8_t attr, uint8_t clearAttr) {
    return (ch == ' ' || ch == 0 || ch == 0xFF) && (attr & 0x70) == (clearAttr & 0x70);
}

} // namespace

ShortView ChooseShortView(const std::array<bool, Screen::Rows>& blank, int cursorRow, bool otherEnd) {
    for (int row = Screen::Rows; row >= 1; --row)
        if (blank[row - 1] && row != cursorRow) return {row, false};
    const bool lastIsFarther = Screen::Rows - cursorRow >= cursorRow - 1;
    const int hidden = lastIsFarther != otherEnd ? Screen::Rows : 1;
    return {hidden, true};
}

std::array<bool, Screen::Rows> BlankRows(const Screen& screen) {
    std::array<bool, Screen::Rows> blank{};
    for (int row = 1; row <= Screen::Rows; ++row) {
        bool empty = true;
        for (int col = 1; col <= Screen::Cols && empty; ++col)
            empty = BlankCell(screen.CharAt(col, row), screen.AttrAt(col, row), screen.ClearAttr());
        blank[row - 1] = empty;
    }
    return blank;
}

} // namespace platform
