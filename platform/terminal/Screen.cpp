/*
 * Keeps the text screen as character and attribute pairs in cells_, with a cursor that writing,
 * line feeds and positioning move. Changes land in the cells first; the display, if one is set,
 * then hears of glyphs and row changes. Clearing, inserting and deleting lines and copies to video
 * memory alter cells without a hook of their own, so a display that needs them must read the
 * screen at Refresh.
 */
#include "platform/terminal/Screen.h"

#include <algorithm>
#include <cstring>

namespace platform {

Screen::Screen() {
    for (int r = 1; r <= Rows; ++r) blankRow(r);
    other_.fill(0);
}

void Screen::moveTo(int col, int row) {
    int oldRow = row_;
    col_ = std::clamp(col, 1, Cols);
    row_ = std::clamp(row, 1, Rows);
    // A move within the row is not reported, so it ends no line in a text stream.
    if (row_ != oldRow && display_) display_->RowChanged(row_);
}

void Screen::GotoXY(int col, int row) {
    // A position off the screen is ignored as a whole, not clamped.
    if (col < 1 || col > Cols || row < 1 || row > Rows) return;
    moveTo(col, row);
}

void Screen::blankRow(int row) {
    for (int c = 1; c <= Cols; ++c) {
        uint8_t* p = cell(c, row);
        p[0] = ' ';
        p[1] = attr_;
    }
}

void Screen::scrollUp() {
    // Moves 24 rows, 3840 bytes, up by 160; the ranges overlap, hence memmove.
    std::memmove(&cells_[0], &cells_[Cols * 2], static_cast<size_t>(Cols) * (Rows - 1) * 2);
    blankRow(Rows);
}

void Screen::Write(std::string_view glyphs) {
    markErrorLine();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto ch = static_cast<unsigned char>(glyphs[i]);
        uint8_t* p = cell(col_, row_);
        p[0] = ch;
        p[1] = attr_;
        if (display_) display_->Glyph(col_, row_, ch, attr_);
        if (col_ < Cols) {
            ++col_;
            continue;
        }
        // The cursor leaves column 80 at once, so a glyph in the last cell of row 25 scrolls the
        // screen straight away.
        if (row_ < Rows) ++row_;
        else scrollUp();
        col_ = 1;
        if (!display_) continue;
        // A text that goes on past the row is one line that the screen
        // wraps; one that just fills the row leaves the cursor on the next.
        if (i + 1 < glyphs.size()) display_->Wrapped(row_);
        else display_->RowChanged(row_);
        // Marked again for the new row, since a display may drop the mark when the row changes, as
        // the headless one does.
        markErrorLine();
    }
}

void Screen::CarriageReturn() { col_ = 1; }

void Screen::LineFeed() {
    markErrorLine();   // the line it ends
    if (row_ < Rows) {
        moveTo(col_, row_ + 1);
    } else {
        scrollUp();
        // The row number stays 25, so moveTo would report nothing; the display is told directly.
        if (display_) display_->RowChanged(row_);
    }
}

void Screen::Backspace() {
    // Moves the cursor only: the glyph stays, and column 1 is the limit.
    if (col_ > 1) --col_;
}

void Screen::Bell() {
    if (display_) display_->Bell();
}

void Screen::ClrScr() {
    clearAttr_ = attr_;
    for (int r = 1; r <= Rows; ++r) blankRow(r);
    moveTo(1, 1);
}

void Screen::ClrEol() {
    for (int c = col_; c <= Cols; ++c) {
        uint8_t* p = cell(c, row_);
        p[0] = ' ';
        p[1] = attr_;
    }
}

void Screen::InsLine() {
    // From the bottom up, so that each row is copied before it is overwritten; the last row is
    // lost.
    for (int r = Rows; r > row_; --r)
        std::memcpy(cell(1, r), cell(1, r - 1), Cols * 2);
    blankRow(row_);
}

void Screen::DelLine() {
    // From the cursor down, for the same reason in the other direction.
    for (int r = row_; r < Rows; ++r)
        std::memcpy(cell(1, r), cell(1, r + 1), Cols * 2);
    blankRow(Rows);
}

std::string Screen::RowText(int row) const {
    std::string text(Cols, ' ');
    for (int c = 1; c <= Cols; ++c) text[c - 1] = static_cast<char>(CharAt(c, row));
    return text;
}

bool Screen::showsSegment(uint16_t segment) const {
    // With no usable screen neither segment matches, so reads give the zeros of other_ and writes
    // are dropped.
    if (!usable_) return false;
    return segment == (videoMode_ == 7 ? MonoSegment : ColourSegment);
}

uint8_t Screen::VideoByte(uint16_t segment, int offset) const {
    // Offsets run from 0 to 3999, even for characters and odd for attributes: 160 is the first
    // character of row 2.
    if (offset < 0 || offset >= static_cast<int>(cells_.size())) return 0;
    return showsSegment(segment) ? cells_[offset] : other_[offset];
}

void Screen::CopyFromVideo(uint16_t segment, uint8_t* dest, int count) const {
    // Capped at the 4000 bytes of the buffer; whatever dest has beyond that is left as it was.
    count = std::min<int>(count, static_cast<int>(cells_.size()));
    std::memcpy(dest, showsSegment(segment) ? cells_.data() : other_.data(), count);
}

void Screen::CopyToVideo(uint16_t segment, const uint8_t* src, int count) {
    if (!showsSegment(segment)) return;
    count = std::min<int>(count, static_cast<int>(cells_.size()));
    std::memcpy(cells_.data(), src, count);
}

} // namespace platform
