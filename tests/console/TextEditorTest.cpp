/*
 * Drives EditText with scripted keys and compares the edited list, the screen and the bell count
 * with what is expected. Keys must be queued before Edit is called, because EditText runs until
 * Escape or until the script is used up. Edit copies the start lines into the fixture's Text,
 * edits them there and returns them as strings, and ExpectScreenShows then checks that the rows
 * mirror that result. EditTitle and DeletedLine are globals that last from one call to the next.
 */
#include "console/TextEditor.h"

#include <string>
#include <vector>

#include "console/FieldEditor.h"
#include "tests/support/TestSupport.h"

namespace console {
namespace {

namespace S = platform::Scan;
using testsupport::Row;
using Lines = std::vector<std::string>;

const std::string Rule(1, '\xC4');
const std::string BarEnd = " Press ESCAPE when finished";
// 52 rule characters and the 27 of the closing message make 79, so the bar leaves column 80 free.
const std::string PlainBar = std::string(52, '\xC4') + BarEnd;

class BellCounter : public platform::Display {
public:
    void Bell() override { ++Rings; }
    int Rings = 0;
};

class TextEditorTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Both globals outlive a test, so a title or a remembered line from an earlier one would
        // change the bar or what Ctrl-U inserts.
        EditTitle.clear();
        DeletedLine.clear();
        term::SetTextAttr(0x17);
        platform::TheScreen().SetDisplay(&Bells);
    }
    void TearDown() override {
        // Bells is a member of the fixture and is destroyed with it, while the screen lives on.
        // The pointer must be taken back first.
        platform::TheScreen().SetDisplay(nullptr);
        ProgramTest::TearDown();
    }

    static store::LineList Make(const Lines& lines) {
        store::LineList list;
        for (const auto& text : lines) list.push_back({text});
        return list;
    }
    static Lines Texts(const store::LineList& list) {
        Lines out;
        for (const auto& line : list) out.push_back(line.Text);
        return out;
    }
    // Edits Start with the keys already scripted and gives the result.
    Lines Edit(const Lines& start) {
        // The list is a member rather than a local so that a test can still look at it after
        // EditText has thrown.
        Text = Make(start);
        EditText(Text);
        return Texts(Text);
    }
    // The screen must mirror the list: one line per row, the bar right below.
    static void ExpectScreenShows(const Lines& lines, const std::string& bar = PlainBar) {
        // Index i belongs to row i + 1, so n lines put the bar on row n + 1. The rows below it,
        // down to 25, must be blank, which catches leftovers when the text gets shorter.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(Row(static_cast<int>(i) + 1), lines[i]) << "row " << i + 1;
        EXPECT_EQ(Row(static_cast<int>(lines.size()) + 1), bar) << "bar row";
        for (int r = static_cast<int>(lines.size()) + 2; r <= 25; ++r) EXPECT_EQ(Row(r), "") << "row " << r;
    }
    void Esc() { Keys.Key(27); }
    void Ext(int scan, int times = 1) {
        for (int i = 0; i < times; ++i) Keys.Extended(scan);
    }

    BellCounter Bells;
    store::LineList Text;
};

// The user is given one empty line to type in, but it must not remain in the list when nothing was
// typed.
TEST_F(TextEditorTest, AnEmptyTextShowsOneEmptyLineAndStaysEmpty) {
    Esc();
    EXPECT_EQ(Edit({}), Lines{});
    ExpectScreenShows({""});
    EXPECT_EQ(term::WhereX(), 1);
    EXPECT_EQ(term::WhereY(), 1);
}

TEST_F(TextEditorTest, TypedLinesAreKeptAndShown) {
    Keys.Type("Dear Ann,\r\rSee you.");
    Esc();
    EXPECT_EQ(Edit({}), (Lines{"Dear Ann,", "", "See you."}));
    ExpectScreenShows({"Dear Ann,", "", "See you."});
}

TEST_F(TextEditorTest, TheTextIsDrawnInTheCallersAttribute) {
    term::SetTextAttr(0x1E);
    Esc();
    Edit({"abc"});
    EXPECT_EQ(platform::TheScreen().AttrAt(1, 1), 0x1E);
    EXPECT_EQ(platform::TheScreen().AttrAt(1, 2), 0x1E);
    // Without a title the whole bar, here on row 2, takes the caller's attribute up to its last
    // column, 79.
    EXPECT_EQ(platform::TheScreen().AttrAt(79, 2), 0x1E);
}

TEST_F(TextEditorTest, TheBarCarriesTheTitleInReverseVideo) {
    struct Case {
        size_t TitleLength;
        std::string Bar;
    };
    // The title gets a blank on each side and the rule fills what is left of 79 columns. A title
    // of 2 leaves 79 - 4 - 27 = 48, a title of 49 leaves 1, and a title of 50 leaves none.
    const std::vector<Case> cases = {
        {2, " tt " + std::string(48, '\xC4') + BarEnd},
        {49, " " + std::string(49, 't') + " " + Rule + BarEnd},
        {50, " " + std::string(50, 't') + " " + BarEnd},
    };
    for (const auto& c : cases) {
        platform::ResetScreen();
        term::SetTextAttr(0x17);
        EditTitle = std::string(c.TitleLength, 't');
        Esc();
        Edit({"x"});
        EXPECT_EQ(Row(2), c.Bar) << c.TitleLength;
        EXPECT_EQ(Row(2).size(), 79u);
        auto& screen = platform::TheScreen();
        for (int x = 1; x <= static_cast<int>(c.TitleLength) + 2; ++x) EXPECT_EQ(screen.AttrAt(x, 2), ReverseAttr);
        // Reverse video covers the title and its two blanks, so the next column must be back in
        // the caller's attribute.
        EXPECT_EQ(screen.AttrAt(static_cast<int>(c.TitleLength) + 3, 2), 0x17);
    }
}

TEST_F(TextEditorTest, ALongTitleRunsOntoTheNextRow) {
    EditTitle = std::string(60, 't');
    Esc();
    Edit({"x"});
    // 62 columns of title and 27 of message make 89, so 80 stand on row 2 and the remaining 9 on
    // row 3.
    std::string bar = " " + EditTitle + " " + BarEnd;
    EXPECT_EQ(Row(2), bar.substr(0, 80));
    EXPECT_EQ(Row(3), bar.substr(80));
}

TEST_F(TextEditorTest, TrailingBlanksGoWhenTheCursorLeavesTheLine) {
    Keys.Type("ab   ");
    Ext(S::Down);
    Keys.Type("cd  ");
    // Going back up and pressing End shows that the blanks were cut when the cursor left, not at
    // the end of the edit: the exclamation mark lands directly after ab.
    Ext(S::Up);
    Ext(S::End);
    Keys.Type("!");
    Esc();
    EXPECT_EQ(Edit({"", "x"}), (Lines{"ab!", "xcd"}));
}

// Empty lines between or before text are kept; just the run after the last non-empty line goes. A
// text of nothing but empty lines becomes an empty list.
TEST_F(TextEditorTest, EmptyLinesAtTheEndAreRemovedAndOthersStay) {
    Esc();
    EXPECT_EQ(Edit({"a", "", "", "b", "", "", ""}), (Lines{"a", "", "", "b"}));
    Esc();
    EXPECT_EQ(Edit({"", "", ""}), Lines{});
}

TEST_F(TextEditorTest, EnterSplitsTheLineAtTheCursor) {
    Ext(S::Right, 3);
    Keys.Type("\r");
    Keys.Type("X");   // typing goes on at column 1 of the rest, one row down
    Esc();
    EXPECT_EQ(Edit({"abcdef", "next"}), (Lines{"abc", "Xdef", "next"}));
    ExpectScreenShows({"abc", "Xdef", "next"});
}

TEST_F(TextEditorTest, EnterAtTheStartOrEndOpensAnEmptyLine) {
    // Enter at column 1 pushes the whole line down and the cursor goes with it, so End and the
    // second Enter work on abc and open a line below it.
    Keys.Type("\r");
    Ext(S::End);
    Keys.Type("\rZ");
    Esc();
    EXPECT_EQ(Edit({"abc"}), (Lines{"", "abc", "Z"}));
    ExpectScreenShows({"", "abc", "Z"});
}

TEST_F(TextEditorTest, FunctionKeysActAsEnter) {
    // F1 splits between a and b and leaves the cursor at column 1 of b. F10 then opens the empty
    // line before it.
    Ext(S::Right);
    Ext(S::F1);
    Ext(S::F10);
    Esc();
    EXPECT_EQ(Edit({"ab"}), (Lines{"a", "", "b"}));
}

// The limit is 23 lines. In a full list Enter neither splits nor inserts but moves to column 1 of
// the next line. On the last line there is no next one, so the cursor goes to column 1 of that
// same line and B lands in front of it.
TEST_F(TextEditorTest, AFullListMovesDownInsteadOfGrowing) {
    Lines full;
    for (int i = 1; i <= MaxBodyLines; ++i) full.push_back("line " + std::to_string(i));
    Ext(S::End);
    Keys.Type("\r");         // to column 1 of line 2
    Keys.Type("A");
    Keys.Key(21);            // CTRL-U does nothing
    Ext(S::Down, 30);        // to the last line
    Ext(S::End);
    Keys.Type("\rB");        // column 1 of the last line
    Esc();
    Lines want = full;
    want[1] = "Aline 2";
    want.back() = "Bline 23";
    EXPECT_EQ(Edit(full), want);
    ExpectScreenShows(want);
}

TEST_F(TextEditorTest, TheLastFreeLineCanStillBeAdded) {
    Lines start(MaxBodyLines - 1, "l");
    Ext(S::End);
    Keys.Type("\r\r");   // the second ENTER finds the list full and moves down
    Keys.Type("x");
    Esc();
    Lines want(MaxBodyLines, "l");
    want[1] = "";
    want[2] = "xl";
    EXPECT_EQ(Edit(start), want);
    ExpectScreenShows(want);
}

TEST_F(TextEditorTest, AFullLineOnlyRingsTheBell) {
    std::string full(78, 'f');
    Ext(S::Home);
    Keys.Type("xy");
    Esc();
    EXPECT_EQ(Edit({full}), Lines{full});
    // The bell rings once for each refused character, not once for the whole line.
    EXPECT_EQ(Bells.Rings, 2);
    ExpectScreenShows({full});
}

TEST_F(TextEditorTest, ALineGrowsTo78Characters) {
    // Two characters more than the limit of 78, which accounts for the two rings below.
    Keys.Type(std::string(80, 'g'));
    Esc();
    EXPECT_EQ(Edit({}), Lines{std::string(78, 'g')});
    EXPECT_EQ(Bells.Rings, 2);
}

TEST_F(TextEditorTest, BackspaceJoinsWithThePreviousLine) {
    Ext(S::Down);
    Keys.Key(8);
    Keys.Type("+");   // the cursor stands at the join point
    Esc();
    EXPECT_EQ(Edit({"abc", "def", "ghi"}), (Lines{"abc+def", "ghi"}));
    ExpectScreenShows({"abc+def", "ghi"});
}

TEST_F(TextEditorTest, BackspaceDeletesBeforeTheCursor) {
    Ext(S::End);
    // This puts the cursor on e, so codes 8 and 127 remove d and then c.
    Ext(S::Left);
    Keys.Key(8);
    Keys.Key(127);
    Esc();
    EXPECT_EQ(Edit({"abcde"}), Lines{"abe"});
    ExpectScreenShows({"abe"});
}

TEST_F(TextEditorTest, BackspaceJoinsOnlyWhatFits) {
    // Line 1 at column 1, and two lines of 79 characters together.
    Keys.Key(8);
    Ext(S::Down);
    Keys.Key(8);
    Keys.Type("|");
    Esc();
    Lines start = {std::string(40, 'a'), std::string(39, 'b')};
    Lines want = {start[0], "|" + start[1]};
    EXPECT_EQ(Edit(start), want);
    ExpectScreenShows(want);

    Ext(S::Down);
    Keys.Key(8);
    Esc();
    start = {std::string(40, 'a'), std::string(38, 'b')};
    EXPECT_EQ(Edit(start), Lines{start[0] + start[1]});
}

// The joined line must also disappear from the screen, with the lines below it and the bar each
// moving up a row.
TEST_F(TextEditorTest, DeleteOnTheEndMarkerJoinsWithTheNextLine) {
    Ext(S::End);
    Ext(S::Delete);
    Keys.Type("+");   // the cursor stays at the join point
    Esc();
    EXPECT_EQ(Edit({"abc", "def", "ghi"}), (Lines{"abc+def", "ghi"}));
    ExpectScreenShows({"abc+def", "ghi"});
}

// Trailing blanks are cut when the cursor leaves a line. Joining with Delete keeps the cursor on
// it, so the two typed blanks end up between ab and cd.
TEST_F(TextEditorTest, BlanksTypedBeforeAJoinWithTheNextLineStay) {
    Ext(S::End);
    Keys.Type("  ");
    Ext(S::Delete);
    Esc();
    EXPECT_EQ(Edit({"ab", "cd"}), Lines{"ab  cd"});
}

TEST_F(TextEditorTest, DeleteJoinsOnlyWhatFitsAndDoesNothingOnTheLastLine) {
    Ext(S::End);
    // Refused, since 40 + 39 is over 78. The later Delete has no line below to join, and the
    // exclamation mark shows that the cursor stayed at the end marker.
    Ext(S::Delete);
    Ext(S::Down);
    Ext(S::End);
    Ext(S::Delete);
    Keys.Type("!");
    Esc();
    Lines start = {std::string(40, 'a'), std::string(39, 'b')};
    Lines want = {start[0], start[1] + "!"};
    EXPECT_EQ(Edit(start), want);
    ExpectScreenShows(want);
}

TEST_F(TextEditorTest, DeleteRemovesTheCharacterUnderTheCursor) {
    Ext(S::Right);
    Ext(S::Delete);
    // Ctrl-G acts as Delete here too. The first deletion moved c under the cursor, so this one
    // removes c.
    Keys.Key(7);
    Esc();
    EXPECT_EQ(Edit({"abcde"}), Lines{"ade"});
    ExpectScreenShows({"ade"});
}

TEST_F(TextEditorTest, CtrlYRemovesALineAndRemembersIt) {
    Ext(S::Down);
    Keys.Key(25);
    Keys.Type("*");   // the next line has moved up under the cursor
    Esc();
    EXPECT_EQ(Edit({"one", "two", "three"}), (Lines{"one", "*three"}));
    EXPECT_EQ(DeletedLine, "two");
    ExpectScreenShows({"one", "*three"});
}

TEST_F(TextEditorTest, CtrlYOnTheFirstLineMakesTheNextTheHead) {
    Keys.Key(25);
    Esc();
    EXPECT_EQ(Edit({"one", "two"}), Lines{"two"});
    EXPECT_EQ(DeletedLine, "one");
}

// With no following line to move up, the line is emptied in place and stays available for typing.
// Its old text is remembered all the same.
TEST_F(TextEditorTest, CtrlYOnTheLastLineClearsButKeepsIt) {
    Ext(S::Down);
    Keys.Key(25);
    Ext(S::Up);   // leaving it: the empty last line must still be there
    Ext(S::Down);
    Keys.Type("new");
    Esc();
    EXPECT_EQ(Edit({"one", "two"}), (Lines{"one", "new"}));
    EXPECT_EQ(DeletedLine, "two");
    ExpectScreenShows({"one", "new"});
}

// Ctrl-Y still removes the empty line, but an empty text does not replace what DeletedLine holds,
// so the earlier line can still be brought back.
TEST_F(TextEditorTest, CtrlYOnAnEmptyLineKeepsTheRememberedLine) {
    DeletedLine = "earlier";
    Keys.Key(25);
    Esc();
    EXPECT_EQ(Edit({"", "x"}), Lines{"x"});
    EXPECT_EQ(DeletedLine, "earlier");
}

// The first call deletes the line and the second one inserts it, so DeletedLine has to survive the
// return from EditText.
TEST_F(TextEditorTest, CtrlUBringsBackADeletedLineInALaterCall) {
    Keys.Key(25);
    Esc();
    Edit({"secret", "other"});

    Ext(S::Down);
    Ext(S::End);
    // Each Ctrl-U inserts above the current line and leaves the remembered text in place, so
    // pressing it twice gives two copies.
    Keys.Key(21);
    Keys.Key(21);
    Keys.Type("^");   // the cursor moved down with the current line to column 1
    Esc();
    EditTitle = "Second";
    EXPECT_EQ(Edit({"a", "b"}), (Lines{"a", "secret", "secret", "^b"}));
    EXPECT_EQ(DeletedLine, "secret");
    ExpectScreenShows({"a", "secret", "secret", "^b"}, " Second " + std::string(44, '\xC4') + BarEnd);
}

TEST_F(TextEditorTest, CtrlUWithNothingDeletedInsertsAnEmptyLine) {
    // DeletedLine is empty after SetUp, so what goes in above the current line is an empty line.
    Keys.Key(21);
    Esc();
    EXPECT_EQ(Edit({"a"}), (Lines{"", "a"}));
}

TEST_F(TextEditorTest, LeftAndRightWrapToTheNeighbouringLines) {
    Ext(S::Down);
    Ext(S::Left);     // to the end of line 1
    Keys.Type("1");
    Ext(S::Right);    // past the end marker: column 1 of line 2
    Keys.Type("2");
    Esc();
    EXPECT_EQ(Edit({"ab", "cd"}), (Lines{"ab1", "2cd"}));
}

TEST_F(TextEditorTest, AtTheEdgesOfTheTextLeftAndRightStayOnTheLine) {
    Ext(S::Left);     // line 1, column 1: to its end
    Keys.Type("<");
    Ext(S::Down);
    Ext(S::End);
    Ext(S::Right);    // past the last end marker: column 1 of the last line
    Keys.Type(">");
    Ext(S::Up);       // from column 2 of line 2
    Keys.Type("^");
    Esc();
    EXPECT_EQ(Edit({"ab", "cd"}), (Lines{"a^b<", ">cd"}));
}

// The wanted column is remembered while short lines hold the cursor at their end marker. It is 6
// on the way down; typing L moves it to 7, which is where T goes in on the first line. After T it
// is 8, too far for xy, so s is added at its end.
TEST_F(TextEditorTest, UpAndDownKeepTheWantedColumn) {
    Ext(S::Right, 5);   // column 6 of the long line
    Ext(S::Down);       // a short line: at its end marker
    Ext(S::Down);       // a shorter one
    Ext(S::Down);       // the long line below: back at column 6
    Keys.Type("L");     // typing moves the wanted column on
    Ext(S::Up, 3);
    Keys.Type("T");
    Ext(S::Down);
    Keys.Type("s");
    Esc();
    EXPECT_EQ(Edit({"abcdefgh", "xy", "x", "12345678"}), (Lines{"abcdefTgh", "xys", "x", "12345L678"}));
}

TEST_F(TextEditorTest, UpOnTheFirstLineAndDownOnTheLastDoNothing) {
    Ext(S::Up);
    Keys.Type("a");
    Ext(S::Down);
    Ext(S::Down);
    Keys.Type("b");
    Esc();
    EXPECT_EQ(Edit({"1", "2"}), (Lines{"a1", "2b"}));
}

TEST_F(TextEditorTest, ControlLetterFormsMoveTheCursor) {
    Keys.Key(24);   // CTRL-X down
    Keys.Key(6);    // CTRL-F end
    Keys.Type("e");
    Keys.Key(5);    // CTRL-E up
    Keys.Key(1);    // CTRL-A home
    Keys.Type("h");
    Esc();
    EXPECT_EQ(Edit({"ab", "cd"}), (Lines{"hab", "cde"}));
}

TEST_F(TextEditorTest, CtrlCAndCtrlRNeverReachTheText) {
    Keys.Key(3);
    Keys.Key(18);
    Keys.Type("a");
    Esc();
    EXPECT_EQ(Edit({}), Lines{"a"});
}

TEST_F(TextEditorTest, LinesBeyondTheScreenAreKeptUnseen) {
    Lines start;
    for (int i = 1; i <= 30; ++i) start.push_back("line " + std::to_string(i));
    Ext(S::Down, 40);
    Ext(S::End);
    Keys.Type("!");
    Esc();
    Lines got = Edit(start);
    Lines want = start;
    want[22] += "!";
    EXPECT_EQ(got, want);
    Lines shown(want.begin(), want.begin() + MaxBodyLines);
    ExpectScreenShows(shown);
}

// The blanks after abc and the empty lines below are cut before the exception reaches the caller.
// Edit returns nothing in this case, so the result is read from Text.
TEST_F(TextEditorTest, AHangupLeavesTheTextAsEscapeWould) {
    Keys.Type("abc  ");
    EXPECT_THROW(Edit({"", "", ""}), platform::Hangup);
    EXPECT_EQ(Texts(Text), Lines{"abc"});
}

TEST_F(TextEditorTest, MessageTextIsDrawnAsGlyphs) {
    Esc();
    // The carriage return, backspace and bell codes must each take one cell. If the screen acted
    // on them, the cursor would move and row 1 would differ from the text.
    std::string odd("a\rb\x08\x07z", 6);
    EXPECT_EQ(Edit({odd}), Lines{odd});
    EXPECT_EQ(Row(1), odd);
    EXPECT_EQ(Row(2), PlainBar);
}

} // namespace
} // namespace console
