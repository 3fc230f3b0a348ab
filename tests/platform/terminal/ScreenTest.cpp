// The virtual text screen: writes, the console's own control characters,
// scrolling, row insertion and deletion, and the video buffers it stands for.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/Screen.h"

namespace platform {
namespace {

// What the screen told its display.
class Recorder : public Display {
public:
    // The attribute is left out of the event text, so expectations built on Events check only
    // position, character and order.
    void Glyph(int col, int row, uint8_t ch, uint8_t) override {
        Events += std::to_string(col) + "," + std::to_string(row) + ":" + static_cast<char>(ch) + " ";
    }
    void RowChanged(int row) override { Events += "row" + std::to_string(row) + " "; }
    void Wrapped(int row) override { Events += "wrap" + std::to_string(row) + " "; }
    void ErrorLine() override { Events += "error "; }
    // Counted apart from Events, so a bell never shows up in an expected event string.
    void Bell() override { ++Bells; }
    std::string Events;
    int Bells = 0;
};

// Only trailing blanks go; leading ones stay, as in "    abc" for text begun at column 5.
// Attributes are lost too, so a row of coloured spaces compares as empty and needs AttrAt to tell
// it apart.
std::string Trimmed(const Screen& screen, int row) {
    std::string text = screen.RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { S.SetDisplay(&Shown); }
    // Fills every row with its own letter, A to Y.
    void FillRows() {
        for (int row = 1; row <= Screen::Rows; ++row) {
            S.GotoXY(1, row);
            // Row 1 gets 'A' and row 25 gets 'Y'. One letter per row never reaches column 80, so
            // filling the screen does not scroll it.
            S.Write(std::string(1, static_cast<char>('A' + row - 1)));
        }
    }
    Screen S;
    Recorder Shown;
};

// From column 79, x and y take the last two cells and z goes to column 1 of row 2, which leaves
// the cursor at 2,2. Filling cell 80,25 scrolls at once, without waiting for another character:
// the "!" is then found on row 24 and the cursor at the start of row 25.
TEST_F(ScreenTest, WritingWrapsAtColumn80AndScrollsPastRow25) {
    S.GotoXY(79, 1);
    S.Write("xyz");
    EXPECT_EQ(S.CharAt(80, 1), 'y');
    EXPECT_EQ(S.CharAt(1, 2), 'z');
    EXPECT_EQ(S.WhereX(), 2);
    EXPECT_EQ(S.WhereY(), 2);

    FillRows();
    S.SetTextAttr(0x1E);
    S.GotoXY(80, 25);
    S.Write("!");   // the last cell: everything moves up one row
    EXPECT_EQ(Trimmed(S, 1), "B");
    EXPECT_EQ(S.CharAt(1, 24), 'Y');
    EXPECT_EQ(S.CharAt(80, 24), '!');
    EXPECT_EQ(Trimmed(S, 25), "");
    EXPECT_EQ(S.AttrAt(1, 25), 0x1E);   // the new row is blank in the current attribute
    EXPECT_EQ(S.WhereX(), 1);
    EXPECT_EQ(S.WhereY(), 25);
}

// These movements have calls of their own because Write draws the same bytes as glyphs.
TEST_F(ScreenTest, TheConsolesControlCharacters) {
    S.GotoXY(5, 3);
    S.Write("abc");
    S.CarriageReturn();
    EXPECT_EQ(S.WhereX(), 1);
    EXPECT_EQ(S.WhereY(), 3);

    S.GotoXY(5, 3);
    S.LineFeed();   // down one row, same column
    EXPECT_EQ(S.WhereX(), 5);
    EXPECT_EQ(S.WhereY(), 4);

    S.GotoXY(3, 3);
    S.Backspace();   // moves back, erases nothing
    EXPECT_EQ(S.WhereX(), 2);
    EXPECT_EQ(Trimmed(S, 3), "    abc");
    // At column 1 there is nowhere to go back to: the cursor stays instead of climbing to the end
    // of the row above.
    S.GotoXY(1, 3);
    S.Backspace();
    EXPECT_EQ(S.WhereX(), 1);

    std::string before = S.RowText(3);
    S.Bell();
    EXPECT_EQ(Shown.Bells, 1);
    EXPECT_EQ(S.RowText(3), before);

    FillRows();
    S.GotoXY(7, 25);
    S.LineFeed();   // at the bottom: the screen scrolls, the column stays
    EXPECT_EQ(Trimmed(S, 1), "B");
    EXPECT_EQ(S.WhereX(), 7);
    EXPECT_EQ(S.WhereY(), 25);
}

// All nine bytes take a cell each, so the cursor ends at column 10. The ESC at column 6 starts no
// sequence, and the "[2J" after it clears nothing.
TEST_F(ScreenTest, ControlBytesInTextAreDrawnAsGlyphs) {
    S.GotoXY(1, 5);
    S.Write(std::string("a\r\n\b\a\x1b[2J", 9));
    EXPECT_EQ(S.WhereX(), 10);
    EXPECT_EQ(S.WhereY(), 5);
    EXPECT_EQ(S.CharAt(2, 5), '\r');
    EXPECT_EQ(S.CharAt(5, 5), '\a');
    EXPECT_EQ(S.CharAt(6, 5), 0x1B);
    EXPECT_EQ(Shown.Bells, 0);
}

// A full row reports a wrap, while GotoXY and NewLine report a row change; a display can thus tell
// long text running on from a real line end. The 'a' at column 80 gives "wrap2" before 'b' is
// drawn at 1,2.
TEST_F(ScreenTest, TheDisplayHearsOfGlyphsAndRowChanges) {
    S.GotoXY(80, 1);
    S.Write("ab");
    S.GotoXY(3, 2);   // same row: nothing to tell
    S.GotoXY(3, 4);
    S.NewLine();
    EXPECT_EQ(Shown.Events, "80,1:a wrap2 1,2:b row4 row5 ");
}

// The error mark comes ahead of what it applies to: once before 'b', and again before the row
// change made by NewLine. The 'c' written after EndErrorText has none.
TEST_F(ScreenTest, BetweenBeginAndEndOfErrorTextEveryRowWrittenOrEndedIsAnErrorLine) {
    S.Write("a");
    S.BeginErrorText();
    S.Write("b");
    S.NewLine();
    S.EndErrorText();
    S.Write("c");
    EXPECT_EQ(Shown.Events, "1,1:a error 2,1:b error row2 1,2:c ");
}

// Inserting at row 3 pushes C to X down to rows 4 to 25. Deleting brings them back up, but Y is
// gone for good, so row 25 is left blank. Both blank rows take the current attribute, not that of
// their neighbours.
TEST_F(ScreenTest, InsertAndDeleteARow) {
    FillRows();
    S.SetTextAttr(0x70);
    S.GotoXY(10, 3);
    S.InsLine();
    EXPECT_EQ(Trimmed(S, 2), "B");
    EXPECT_EQ(Trimmed(S, 3), "");
    EXPECT_EQ(S.AttrAt(40, 3), 0x70);
    EXPECT_EQ(Trimmed(S, 4), "C");
    EXPECT_EQ(Trimmed(S, 25), "X");   // Y fell off the bottom
    EXPECT_EQ(S.WhereX(), 10);

    S.DelLine();
    EXPECT_EQ(Trimmed(S, 3), "C");
    EXPECT_EQ(Trimmed(S, 24), "X");
    EXPECT_EQ(Trimmed(S, 25), "");
    EXPECT_EQ(S.AttrAt(1, 25), 0x70);
}

// The cursor's own cell is cleared as well: "keep this" fills columns 1 to 9, and column 10
// already has the new attribute. ClrEol leaves the cursor where it was; ClrScr sends it to 1,1.
TEST_F(ScreenTest, ClearingTheScreenAndTheRestOfARow) {
    S.GotoXY(1, 2);
    S.Write("keep this part");
    S.SetTextAttr(0x17);
    S.GotoXY(10, 2);
    S.ClrEol();
    EXPECT_EQ(Trimmed(S, 2), "keep this");
    EXPECT_EQ(S.AttrAt(9, 2), 0x07);
    EXPECT_EQ(S.AttrAt(10, 2), 0x17);
    EXPECT_EQ(S.AttrAt(80, 2), 0x17);
    EXPECT_EQ(S.WhereX(), 10);

    S.ClrScr();
    EXPECT_EQ(Trimmed(S, 2), "");
    EXPECT_EQ(S.AttrAt(1, 1), 0x17);
    EXPECT_EQ(S.WhereX(), 1);
    EXPECT_EQ(S.WhereY(), 1);
}

// Each pair is one step beyond one edge. The whole move is dropped, not clamped: starting from
// 4,6, even the coordinate that is in range must not change.
TEST_F(ScreenTest, ACursorMoveOffTheScreenIsIgnored) {
    S.GotoXY(4, 6);
    for (auto [col, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        S.GotoXY(col, row);
        EXPECT_EQ(S.WhereX(), 4);
        EXPECT_EQ(S.WhereY(), 6);
    }
}

TEST_F(ScreenTest, OnlyTheAdapterInUseShowsTheScreen) {
    S.Write("Hi");
    // Mode 7 has to come last, because the copies below count on the mono segment being the one
    // shown. Each cell is two bytes, the character first and then its attribute, so 'i' in the
    // second cell is at offset 2.
    for (int mode : {3, 7}) {
        S.SetVideoMode(mode);
        uint16_t shown = mode == 7 ? Screen::MonoSegment : Screen::ColourSegment;
        uint16_t other = mode == 7 ? Screen::ColourSegment : Screen::MonoSegment;
        EXPECT_EQ(S.VideoByte(shown, 0), 'H');
        EXPECT_EQ(S.VideoByte(shown, 1), 0x07);
        EXPECT_EQ(S.VideoByte(shown, 2), 'i');
        EXPECT_EQ(S.VideoByte(other, 0), 0);
    }
    // 80 columns by 25 rows at two bytes a cell make 4000 bytes, the whole screen.
    uint8_t cells[4000];
    S.CopyFromVideo(Screen::MonoSegment, cells, 4000);
    cells[0] = 'Z';
    S.CopyToVideo(Screen::ColourSegment, cells, 4000);   // shows nothing: ignored
    EXPECT_EQ(S.CharAt(1, 1), 'H');
    S.CopyToVideo(Screen::MonoSegment, cells, 4000);
    EXPECT_EQ(S.CharAt(1, 1), 'Z');

    S.SetUsable(false);   // no text screen at all: the probe finds nothing
    EXPECT_EQ(S.VideoByte(Screen::MonoSegment, 0), 0);
    EXPECT_EQ(S.VideoByte(Screen::ColourSegment, 0), 0);
}

} // namespace
} // namespace platform
