/*
 * Runs EditField on an emulated screen and checks the text it returns, the cells it paints, the
 * cursor and the text attribute. EditField does not return before it gets an end key, so each test
 * queues its whole key sequence, normally closed by a carriage return, before the call. Rows and
 * columns count from 1, and the box is recognised on the screen by ReverseAttr.
 */
#include "console/FieldEditor.h"

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace console {
namespace {

namespace S = platform::Scan;
using testsupport::Row;

const CharSet Printable = CharRange(' ', '~');
// Starting at '!' instead of a blank keeps blanks out, and the third argument takes out the two
// wildcards as well.
const CharSet FileChars = CharRange('!', '~', "*?");

class FieldEditorTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The background must differ from ReverseAttr, or the tests could not tell box cells from
        // their surroundings.
        term::SetTextAttr(0x17);
    }
    // The characters of row Y from column X on, Count of them.
    static std::string Cells(int x, int y, int count) {
        // Columns count from 1 but string offsets from 0, hence x - 1.
        return platform::TheScreen().RowText(y).substr(static_cast<size_t>(x - 1), static_cast<size_t>(count));
    }
    static uint8_t AttrAt(int x, int y) { return platform::TheScreen().AttrAt(x, y); }
};

TEST_F(FieldEditorTest, EnterAtOnceGivesTheInitialTextCutToWidth) {
    Keys.Type("\r");
    EXPECT_EQ(EditField(10, 5, 4, Printable, "abcdefgh"), "abcd");
    EXPECT_EQ(Cells(10, 5, 5), "abcd ");
    // The box is reverse video; the cursor stands after the text, just
    // right of the full box.
    for (int x = 10; x <= 13; ++x) EXPECT_EQ(AttrAt(x, 5), ReverseAttr);
    EXPECT_EQ(term::WhereX(), 14);
    EXPECT_EQ(term::WhereY(), 5);
}

// The dots are laid down first so the extent of the box can be seen: columns 3 to 7 are blanked,
// while columns 1, 2 and 8 to 10 keep their dots.
TEST_F(FieldEditorTest, EmptyInitialShowsABlankBoxWithTheCursorInItsFirstCell) {
    term::GotoXY(1, 3);
    term::Write("..........");
    term::GotoXY(1, 1);
    Keys.Type("\r");
    EXPECT_EQ(EditField(3, 3, 5, Printable, ""), "");
    EXPECT_EQ(Cells(1, 3, 10), "..     ...");
    for (int x = 3; x <= 7; ++x) EXPECT_EQ(AttrAt(x, 3), ReverseAttr) << x;
    EXPECT_EQ(AttrAt(8, 3), 0x17);
    EXPECT_EQ(term::WhereX(), 3);
}

TEST_F(FieldEditorTest, EveryEndKeyGivesTheSameText) {
    // An extended key is written here in its raw form, a zero followed by the scan code, so one
    // loop can script both kinds of key.
    const std::vector<std::vector<int>> endKeys = {
        {13}, {5}, {24}, {0, S::Up}, {0, S::Down}, {0, S::F1}, {0, S::F1 + 6}, {0, S::F10},
    };
    for (const auto& end : endKeys) {
        Keys.Type("ab");
        for (int k : end) Keys.Key(k);
        EXPECT_EQ(EditField(1, 1, 10, Printable, "x"), "xab") << "end key " << end.back();
    }
}

// Step by step: Home and 12 give 12abc, Right and 3 give 12a3bc, End and 4 give 12a3bc4, and two
// steps left put the cursor on c, where 5 goes in before it.
TEST_F(FieldEditorTest, TypingInsertsAtTheCursorAndNeverOverwrites) {
    Keys.Extended(S::Home);
    Keys.Type("12");
    Keys.Extended(S::Right);
    Keys.Type("3");
    Keys.Extended(S::End);
    Keys.Type("4");
    Keys.Extended(S::Left);
    Keys.Extended(S::Left);
    Keys.Type("5\r");
    EXPECT_EQ(EditField(1, 2, 20, Printable, "abc"), "12a3b5c4");
    EXPECT_EQ(Cells(1, 2, 9), "12a3b5c4 ");
}

TEST_F(FieldEditorTest, ControlLetterFormsOfTheCursorKeys) {
    // Ctrl-A home, Ctrl-F end, Ctrl-S left, Ctrl-D right, Ctrl-G delete.
    Keys.Key(1);
    Keys.Key(7);
    Keys.Key(6);
    Keys.Key(19);
    Keys.Key(19);
    Keys.Key(4);
    Keys.Type("-\r");
    EXPECT_EQ(EditField(1, 1, 20, Printable, "abcd"), "bc-d");
}

// Home and Delete leave bcdef, then codes 8 and 127 each take one character off the end. The
// cursor finishes at column 5 + 3 = 8, and the cells freed by the shorter text must be blank
// again.
TEST_F(FieldEditorTest, DeletionsRepaintTheBoxWithoutLeftovers) {
    Keys.Extended(S::Home);
    Keys.Extended(S::Delete);
    Keys.Extended(S::End);
    Keys.Key(8);
    Keys.Key(127);
    Keys.Type("\r");
    EXPECT_EQ(EditField(5, 4, 8, Printable, "abcdef"), "bcd");
    EXPECT_EQ(Cells(5, 4, 8), "bcd     ");
    EXPECT_EQ(Cells(13, 4, 1), " ");
    EXPECT_EQ(term::WhereX(), 8);
}

TEST_F(FieldEditorTest, BackspaceAtTheStartAndDeleteOnTheEndMarkerDoNothing) {
    Keys.Extended(S::Home);
    Keys.Key(8);
    Keys.Extended(S::End);
    Keys.Extended(S::Delete);
    Keys.Extended(S::Right);   // cannot pass the end marker
    Keys.Type("!\r");
    EXPECT_EQ(EditField(1, 1, 10, Printable, "ab"), "ab!");
}

TEST_F(FieldEditorTest, LeftStopsAtTheFirstPosition) {
    // Two steps reach the first position; the other three must have no effect.
    for (int i = 0; i < 5; ++i) Keys.Extended(S::Left);
    Keys.Type(">\r");
    EXPECT_EQ(EditField(1, 1, 10, Printable, "ab"), ">ab");
}

TEST_F(FieldEditorTest, ClearLineEmptiesTheField) {
    Keys.Key(EditKey::ClearLine);
    Keys.Type("\r");
    EXPECT_EQ(EditField(1, 6, 10, Printable, "hello"), "");
    EXPECT_EQ(Cells(1, 6, 10), std::string(10, ' '));

    Keys.Key(EditKey::ClearLine);
    Keys.Type("new\r");
    EXPECT_EQ(EditField(1, 6, 10, Printable, "hello"), "new");
}

TEST_F(FieldEditorTest, EscapePutsBackTheStartTextAndEditingGoesOn) {
    // The start text is cut to abcde. Five of the six z characters fill the emptied field, and
    // Escape brings back the cut text, not the seven characters passed in. The field is then full
    // again, so the exclamation mark is dropped.
    Keys.Key(EditKey::ClearLine);
    Keys.Type("zzzzzz");
    Keys.Key(27);
    Keys.Type("!\r");
    EXPECT_EQ(EditField(1, 1, 5, Printable, "abcdefg"), "abcde");
    EXPECT_EQ(Cells(1, 1, 5), "abcde");

    Keys.Extended(S::Home);
    Keys.Extended(S::Delete);
    Keys.Key(27);
    Keys.Type("!\r");
    // The cursor is after the restored text, where typing goes on.
    EXPECT_EQ(EditField(1, 2, 10, Printable, "abc"), "abc!");
    EXPECT_EQ(Cells(1, 2, 6), "abc!  ");
}

// With width 3, x fills the field and y is ignored. Backspace therefore removes x, and z takes its
// place.
TEST_F(FieldEditorTest, AFullFieldIgnoresTypingUntilACharacterIsDeleted) {
    Keys.Type("xy");
    Keys.Key(8);
    Keys.Type("z\r");
    EXPECT_EQ(EditField(1, 1, 3, Printable, "ab"), "abz");
    EXPECT_EQ(Cells(1, 1, 3), "abz");
}

TEST_F(FieldEditorTest, OnlyAllowedCharactersAreTyped) {
    Keys.Type("a b*c?d");
    Keys.Key(21);   // Ctrl-U means nothing in a field
    Keys.Type("\r");
    EXPECT_EQ(EditField(1, 1, 20, FileChars, ""), "abcd");
}

TEST_F(FieldEditorTest, BlanksTypedAtTheEndAreKept) {
    Keys.Type("a  \r");
    EXPECT_EQ(EditField(1, 1, 20, Printable, ""), "a  ");
}

// Nine characters leave the cursor at column 10, so the box starts at 11 and its 69 cells end at
// column 79. Row 0 stands for the cursor's row. Further down, column 0 takes the cursor's column
// 30, and row 25 is replaced by the cursor's row 12 in the same way.
TEST_F(FieldEditorTest, PlacementZeroMeansTheCursorsColumnAndRow) {
    term::GotoXY(1, 7);
    term::Write("Subject :");
    Keys.Type("hi\r");
    EXPECT_EQ(EditField(term::WhereX() + 1, 0, 69, Printable, ""), "hi");
    EXPECT_EQ(Row(7), "Subject : hi");
    EXPECT_EQ(AttrAt(11, 7), ReverseAttr);
    EXPECT_EQ(AttrAt(79, 7), ReverseAttr);
    EXPECT_NE(AttrAt(80, 7), ReverseAttr);

    term::GotoXY(30, 9);
    Keys.Type("\r");
    EditField(0, 9, 5, Printable, "q");
    EXPECT_EQ(Cells(30, 9, 1), "q");
    term::GotoXY(4, 12);
    Keys.Type("\r");
    EditField(2, 25, 5, Printable, "r");
    EXPECT_EQ(Cells(2, 12, 1), "r");
}

TEST_F(FieldEditorTest, AWideBoxIsCutToEndAtColumn79) {
    struct Case {
        int X, Width, Cells;
    };
    // Column 13 with width 65 ends at 77 and stays whole. Column 20 with width 65 would end at 84,
    // so it is cut to 79 - 20 + 1 = 60 cells. Width 0 asks for as much as fits, which is also 60.
    for (Case c : {Case{13, 65, 65}, Case{20, 65, 60}, Case{20, 0, 60}, Case{1, 200, 79}}) {
        platform::ResetScreen();
        // Ninety characters exceed the widest possible box, so the length of the result equals the
        // number of cells.
        Keys.Type(std::string(90, 'w') + "\r");
        EXPECT_EQ(EditField(c.X, 3, c.Width, Printable, "").size(), static_cast<size_t>(c.Cells)) << c.X;
        EXPECT_EQ(AttrAt(c.X + c.Cells - 1, 3), ReverseAttr);
        if (c.X + c.Cells <= 80) {
            EXPECT_NE(AttrAt(c.X + c.Cells, 3), ReverseAttr);
        }
    }
}

TEST_F(FieldEditorTest, TheCallersAttributeComesBack) {
    term::SetTextAttr(0x4E);
    Keys.Type("ab\r");
    EditField(1, 1, 10, Printable, "");
    EXPECT_EQ(term::TextAttr(), 0x4E);
}

// The script holds no end key, so the exception leaves EditField in the middle of editing, while
// the reverse attribute is in use for the box.
TEST_F(FieldEditorTest, AHangupPropagatesWithTheAttributeRestored) {
    term::SetTextAttr(0x1E);
    Keys.Type("ab");
    EXPECT_THROW(EditField(1, 1, 10, Printable, ""), platform::Hangup);
    EXPECT_EQ(term::TextAttr(), 0x1E);
}

TEST_F(FieldEditorTest, UserTextIsDrawnAsGlyphs) {
    // A control code in the initial text must not move the cursor.
    Keys.Type("\r");
    // The allowed set filters typed keys but not the initial text: carriage return and code 7 lie
    // outside Printable and still come back.
    EXPECT_EQ(EditField(1, 1, 10, Printable, std::string("a\rb\x07", 4)), std::string("a\rb\x07", 4));
    EXPECT_EQ(platform::TheScreen().CharAt(2, 1), '\r');
    EXPECT_EQ(platform::TheScreen().CharAt(3, 1), 'b');
}

} // namespace
} // namespace console
