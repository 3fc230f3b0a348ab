// Which row a 24-row terminal leaves out of the 25-row screen.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/ShortView.h"

namespace platform {
namespace {

using Blank = std::array<bool, Screen::Rows>;

// Rows given as a string of 25 characters: "." blank, "x" not.
Blank Rows(const std::string& map) {
    Blank blank{};
    for (int r = 0; r < Screen::Rows; ++r) blank[r] = map.at(r) == '.';
    return blank;
}

struct ViewCase {
    const char* Name;
    std::string Map;
    int CursorRow;
    bool OtherEnd;
    int Hidden;
    bool Marked;
};

class ShortViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ShortViewTest, LeavesOutTheRightRow) {
    const ViewCase& c = GetParam();
    ShortView view = ChooseShortView(Rows(c.Map), c.CursorRow, c.OtherEnd);
    EXPECT_EQ(view.Hidden, c.Hidden);
    EXPECT_EQ(view.Marked, c.Marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortViewTest,
    ::testing::Values(
        // The mailbox screen with a short message: the lowest blank row goes,
        // so the subject bar on row 25 is on the terminal's last row.
        ViewCase{"LowestBlankRow", "xxxxx...................x", 1, false, 24, false},
        // The editor's empty row 25 is simply not shown.
        ViewCase{"EditorRowTwentyFive", "xxxx.....................", 3, false, 25, false},
        // The cursor on the lowest blank row keeps it: the next one up goes.
        ViewCase{"NeverTheCursorsBlankRow", "xxxx...................xx", 23, false, 22, false},
        // PAGE keys change nothing while a blank row can go.
        ViewCase{"OtherEndIgnoredWhenABlankRowGoes", "xxxx...................xx", 1, true, 23, false},
        // Nothing blank: the end farther from the cursor, marked.
        ViewCase{"FullCursorOnTop", std::string(25, 'x'), 1, false, 25, true},
        ViewCase{"FullCursorLow", std::string(25, 'x'), 23, false, 1, true},
        ViewCase{"FullCursorInTheMiddle", std::string(25, 'x'), 13, false, 25, true},
        ViewCase{"FullCursorJustBelowTheMiddle", std::string(25, 'x'), 14, false, 1, true},
        // The only blank row holds the cursor: it stays, and an end goes.
        ViewCase{"OnlyBlankRowIsTheCursors", "xxxxxxxxxxxxxxxxxxxxxxx.x", 24, false, 1, true},
        // PAGE UP or PAGE DOWN shows the other end.
        ViewCase{"OtherEndFromTheTop", std::string(25, 'x'), 1, true, 1, true},
        ViewCase{"OtherEndFromBelow", std::string(25, 'x'), 23, true, 25, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ShortViewMapping, RowsBelowTheGapMoveUpAndTheMarkSitsBesideIt) {
    ShortView middle{12, false};
    EXPECT_EQ(middle.ScreenRow(11), 11);
    EXPECT_EQ(middle.ScreenRow(12), 13);
    EXPECT_EQ(middle.ScreenRow(24), 25);
    EXPECT_EQ(middle.TerminalRow(12), 0);
    EXPECT_EQ(middle.TerminalRow(25), 24);
    ShortView top{1, true};
    EXPECT_EQ(top.ScreenRow(1), 2);
    EXPECT_EQ(top.MarkRow(), 1);
    ShortView bottom{25, true};
    EXPECT_EQ(bottom.ScreenRow(24), 24);
    EXPECT_EQ(bottom.TerminalRow(25), 0);
    EXPECT_EQ(bottom.MarkRow(), 24);
    ShortView none;
    EXPECT_EQ(none.ScreenRow(24), 24);
    EXPECT_EQ(none.TerminalRow(25), 25);
}

// Blank means spaces in the attribute of a cleared screen: reverse or
// coloured spaces are something to see.
TEST(ShortViewBlankRows, OnlySpacesOnTheClearedBackground) {
    Screen screen;
    screen.SetTextAttr(0x17);
    screen.ClrScr();
    screen.GotoXY(1, 2);
    screen.Write("text");
    screen.SetTextAttr(0x70);
    screen.GotoXY(1, 3);
    screen.Write("   ");
    screen.SetTextAttr(0x1F);   // another foreground on the same background
    screen.GotoXY(1, 4);
    screen.Write("   ");
    screen.SetTextAttr(0x40);
    screen.GotoXY(80, 5);
    screen.Write(" ");
    Blank blank = BlankRows(screen);
    EXPECT_TRUE(blank[0]);
    EXPECT_FALSE(blank[1]);
    EXPECT_FALSE(blank[2]) << "reverse spaces";
    EXPECT_TRUE(blank[3]);
    EXPECT_FALSE(blank[4]) << "one coloured space at the end";
    EXPECT_TRUE(blank[24]);
}

} // namespace
} // namespace platform
