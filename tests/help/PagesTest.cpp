// The quoted lines of every page, the rows they take with NetWare absent and
// present, the title boxes and the two intensities.

#include <optional>
#include <vector>

#include "HelpFixture.h"

namespace helptest {
namespace {

using testsupport::Row;

// Screen columns here count from 1, so callers pass the column less one: text at column 15 needs
// Blanks(14), and text at column 1 needs none. The count must not be negative, because the cast to
// size_t would turn -1 into an enormous length.
std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }
// 0xC4 is the single horizontal line of the PC character set. A heading is two such runs around
// its words, so the ADDRESSING heading takes 22 + 14 + 22 = 58 cells.
std::string Single(int count) { return std::string(static_cast<size_t>(count), '\xC4'); }

// Either marks a row that must read the same with and without NetWare. When handed to Open as a
// setting it acts like Absent, since only Present is tested for there.
enum class Shell { Either, Absent, Present };

// Opens a page by key, as a user would, and gives the tests below access to the attributes of
// single cells.
class PagesTest : public HelpTest {
protected:
    // Page must lie between 1 and 7. An Absent call does not undo an earlier Present one, so a
    // test that wants both layouts views the one without NetWare first.
    void Open(int page, Shell shell = Shell::Absent) {
        if (shell == Shell::Present) WithNetWare();
        // Page 2 has no letter of its own and is reached from page 1 with N. The other pages start
        // directly from their letter: page 3 takes index 2 of the string, which is F. The second M
        // only keeps the index in step.
        if (page == 2) ViewAfter('M', "N");
        else ViewAfter(std::string_view("MMFTDES")[page - 1]);
        // A failed ASSERT returns from Open alone, and the calling test carries on. The failure
        // recorded here then explains the wrong rows reported after it.
        ASSERT_EQ(PageOnView(), page);
    }
    // The column comes first here, while ExpectRun below takes the row first.
    static uint8_t Attr(int col, int row) { return platform::TheScreen().AttrAt(col, row); }
};

// ---- quoted lines ---------------------------------------------------------

struct Quoted {
    // The page number as PageOnView reports it, 1 to 7, not the letter of its key.
    int Page;
    // Which layout the line belongs to. A line that moves when NetWare is present needs one entry
    // for each layout.
    Shell With;
    int Row;
    // Column of the first character of Text, counted from 1.
    int Col;
    // Everything from Col to the end of the row's text. The whole row is compared, so a line known
    // only in part cannot be entered here and needs a test of its own.
    std::string Text;
};

// GoogleTest finds this overload through the namespace of Quoted, so the two must stay in the same
// one. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Quoted& q, std::ostream* os) {
    *os << "page " << q.Page << " row " << q.Row << (q.With == Shell::Present ? " NetWare" : "");
}

// Lines that sit lower on the screen with NetWare appear twice. On page 1 the extra ** line pushes
// the three examples from rows 18 to 20 down to rows 19 to 21.
std::vector<Quoted> QuotedLines() {
    std::vector<Quoted> lines = {
        {1, Shell::Either, 12, 1, "Messages are sent by specifying a list of one or more User Names.  Groups"},
        {1, Shell::Either, 15, 1, "  ?   matches any single character"},
        {1, Shell::Absent, 18, 1, "Thus,  ?ON  matches DON, JON, RON, etc."},
        {1, Shell::Absent, 19, 1, "       M?CK matches MICK, MACK, etc."},
        {1, Shell::Absent, 20, 1, "       M*   matches any name starting with M."},
        {1, Shell::Present, 19, 1, "Thus,  ?ON  matches DON, JON, RON, etc."},
        {1, Shell::Present, 20, 1, "       M?CK matches MICK, MACK, etc."},
        {1, Shell::Present, 21, 1, "       M*   matches any name starting with M."},
        {1, Shell::Either, 11, 12, Single(22) + "  ADDRESSING  " + Single(22)},

        {2, Shell::Either, 6, 1, "Send  - Sends a file.  You are prompted for addressees, and flags may be set to"},
        {2, Shell::Either, 7, 1, "        ensure that the recipients take certain actions on the message."},
        {2, Shell::Either, 9, 1, "Copy  - Copies the current message to another recipient.  Action is much the"},
        {2, Shell::Either, 10, 1, "        same as for Send, except that the message is sent without editing."},
        {2, Shell::Either, 12, 1, "Edit  - Loads the current message into the edit screen so that it can be"},
        {2, Shell::Either, 13, 1, "        altered before copying to another addressee."},
        {2, Shell::Either, 15, 1, "Print - Prints the current message.  Lines are added to the printout to show"},
        {2, Shell::Either, 16, 1, "        the sender and recipient, and other details."},
        {2, Shell::Either, 18, 1, "File  - Files the current message.  The format of the text in the file is"},
        {2, Shell::Either, 19, 1, "        the same as used by the Print option."},
        {2, Shell::Either, 21, 1, "List  - Use this option to list addressees.  This can help to find a name that"},
        {2, Shell::Either, 22, 1, "        has been forgotten, or to find out how many people would be addressed"},
        {2, Shell::Present, 24, 1, "        shown in red letters."},

        {5, Shell::Either, 22, 1, "Lines starting with a / character are comments.  They are ignored."},

        {6, Shell::Either, 6, 32, "Full screen editing"},
        {6, Shell::Either, 8, 10, "When editing messages or distribution lists on the screen, the"},
        {6, Shell::Either, 9, 10, "following keys may be used in addition to the arrow keys:"},
        {6, Shell::Either, 11, 13, "HOME   : Move the cursor to start of line"},
        {6, Shell::Either, 12, 13, "END    : Move the cursor to end of line"},
        {6, Shell::Either, 13, 13, "CTRL-Y : Delete the current line"},
        {6, Shell::Either, 14, 13, "CTRL-U : Restore the last line deleted"},
        {6, Shell::Either, 16, 16, Single(50)},
        {6, Shell::Either, 18, 28, "Editing highlighted entries"},
        {6, Shell::Either, 20, 5, "When editing input in highlighted boxes, the following keys may be used:"},
        {6, Shell::Either, 22, 13, "HOME   : Move the cursor to start of line"},
        {6, Shell::Either, 23, 13, "END    : Move the cursor to end of line"},
        {6, Shell::Either, 24, 13, "CTRL-Y : Clear the input line"},
        {6, Shell::Either, 25, 13, "ESCAPE : Undoes all changes and restores the original line"},

        {7, Shell::Either, 6, 1, "Syntax:  dirmail [/D<PathName>] [ ? | /? | <FileName> <AddressList> ]"},
        {7, Shell::Either, 7, 1, "Where:   <PathName>    = the pathname of directory to change to."},
        {7, Shell::Either, 8, 1, "         <FileName>    = the full pathname of a text file to send."},
        {7, Shell::Either, 9, 1, "         <AddressList> = a list of one or more User Names,"},
        {7, Shell::Either, 10, 1, "                         separated by spaces."},
        {7, Shell::Either, 12, 1, "dirmail                   - by itself runs the mail program unconditionally."},
        {7, Shell::Either, 14, 1, "dirmail '?'               - stays in the program only if there is unread mail."},
        {7, Shell::Either, 16, 1, "dirmail FileName AddressList - sends the message in the file to all the named"},
        {7, Shell::Either, 17, 1, "                               addressees.  The file must be a text file, and"},
        {7, Shell::Either, 18, 1, "                               only the first 23 lines are sent."},
        {7, Shell::Either, 19, 1, "                               Example:  dirmail MYFILE.TXT FRED JIM"},
        {7, Shell::Either, 21, 1, "dirmail /?                - Displays this screen."},
        {7, Shell::Either, 23, 1, "dirmail /D PathName       - Changes the current directory to the PathName"},
        {7, Shell::Either, 24, 1, "                            while running the program."},
    };
    // Without NetWare there are four flags, four rows apart. The std::pair in the first element
    // gives the braced list its element type.
    for (const auto& [flag, row] : {std::pair{'A', 9}, {'L', 13}, {'P', 17}, {'R', 21}})
        lines.push_back({3, Shell::Absent, row, 15, Single(22) + "  Flag " + flag + "  " + Single(22)});
    for (const auto& [flag, row] : {std::pair{'A', 9}, {'I', 12}, {'L', 15}, {'P', 18}, {'R', 21}})
        lines.push_back({3, Shell::Present, row, 15, Single(22) + "  Flag " + flag + "  " + Single(22)});
    return lines;
}

class QuotedLine : public PagesTest, public ::testing::WithParamInterface<Quoted> {};

// An Either line is checked in two passes, an Absent or Present line in one. The line at row 15 of
// page 1 is viewed twice, the one at row 18 once.
TEST_P(QuotedLine, StandsExactlyOnItsRow) {
    const Quoted& q = GetParam();
    // Absent has to come first, because Open can add NetWare but has no step that takes it away.
    for (Shell shell : {Shell::Absent, Shell::Present}) {
        if (q.With != Shell::Either && q.With != shell) continue;
        // For an Either line the parameter does not tell which pass failed; the trace does.
        SCOPED_TRACE(shell == Shell::Present ? "NetWare present" : "NetWare absent");
        Open(q.Page, shell);
        // Comparing the complete row also catches a wrong indent and stray text before or after
        // the line.
        EXPECT_EQ(Row(q.Row), Blanks(q.Col - 1) + q.Text);
    }
}

// GoogleTest wants unique names made of letters, digits and underscores. The index keeps them
// unique even if two entries share page, row and layout. The first entry becomes
// Page1Row12Either_0.
INSTANTIATE_TEST_SUITE_P(AllPages, QuotedLine, ::testing::ValuesIn(QuotedLines()),
    [](const auto& info) { return "Page" + std::to_string(info.param.Page) + "Row" + std::to_string(info.param.Row) + (info.param.With == Shell::Present ? "NetWare" : info.param.With == Shell::Absent ? "NoNetWare" : "Either") + "_" + std::to_string(info.index); });

// ---- rows the layout keeps empty -----------------------------------------

struct EmptyRows {
    // Page and layout together form the test name, which carries no index. More rows for the same
    // pair therefore go into the existing entry, as a second one would repeat its name.
    int Page;
    // Handed straight to Open, so each entry views one layout only. Either would be viewed without
    // NetWare.
    Shell With;
    // Rows on which not a single character may show. They need not be all the blank rows of the
    // page.
    std::vector<int> Rows;
};

// Leaves the row list out, as the failing row is named by the assertion itself.
void PrintTo(const EmptyRows& e, std::ostream* os) {
    *os << "page " << e.Page << (e.With == Shell::Present ? " NetWare" : "");
}

class EmptyRow : public PagesTest, public ::testing::WithParamInterface<EmptyRows> {};

// Complements the quoted lines: text that slips by a row often lands on one of these gaps. The gap
// above the examples on page 1 is row 17 without NetWare and row 18 with it.
TEST_P(EmptyRow, StaysEmpty) {
    Open(GetParam().Page, GetParam().With);
    for (int row : GetParam().Rows) EXPECT_EQ(Row(row), "") << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(AllPages, EmptyRow, ::testing::Values(
    EmptyRows{1, Shell::Absent, {5, 10, 14, 17, 21, 24, 25}},
    EmptyRows{1, Shell::Present, {5, 10, 14, 18, 22, 25}},
    EmptyRows{2, Shell::Absent, {5, 8, 11, 14, 17, 20, 24, 25}},
    EmptyRows{2, Shell::Present, {5, 8, 11, 14, 17, 20, 25}},
    EmptyRows{3, Shell::Absent, {5, 8, 12, 16, 20, 24, 25}},
    EmptyRows{3, Shell::Present, {5, 8, 24, 25}},
    EmptyRows{4, Shell::Absent, {5, 9, 12, 17, 22, 23, 24, 25}},
    EmptyRows{5, Shell::Absent, {5, 9, 13, 17, 21, 23, 24, 25}},
    EmptyRows{6, Shell::Absent, {5, 7, 10, 15, 17, 19, 21}},
    EmptyRows{7, Shell::Absent, {5, 11, 13, 15, 20, 22, 25}}),
    [](const auto& info) { return "Page" + std::to_string(info.param.Page) + (info.param.With == Shell::Present ? "NetWare" : info.param.With == Shell::Absent ? "NoNetWare" : "Either"); });

// ---- lines only partly quoted --------------------------------------------

TEST_F(PagesTest, DoubleStarLineOnlyWithNetWare) {
    // The * line stays on row 16 in both layouts, and only the row below it changes. The first six
    // characters suffice to tell the two entries apart.
    Open(1, Shell::Absent);
    EXPECT_EQ(Row(16).substr(0, 6), "  *   ");
    EXPECT_EQ(Row(17), "");
    Open(1, Shell::Present);
    EXPECT_EQ(Row(16).substr(0, 6), "  *   ");
    EXPECT_EQ(Row(17).substr(0, 6), "  **  ");
}

// Row 23 is printed in both layouts, but with NetWare a further sentence begins on it. That
// sentence runs on to row 24, which the quoted lines check for the Present layout.
TEST_F(PagesTest, ListEntryMentionsRedLettersOnlyWithNetWare) {
    Open(2, Shell::Absent);
    EXPECT_TRUE(Row(23).starts_with(Blanks(8) + "by a particular "));
    EXPECT_TRUE(Row(23).ends_with("\"wildcard\".")) << Row(23);
    Open(2, Shell::Present);
    EXPECT_TRUE(Row(23).ends_with("\"wildcard\".  Users who are actually logged on are")) << Row(23);
}

// Searches for the words instead of fixing their column, because the rest of the row is not
// quoted.
TEST_F(PagesTest, DistributionListOptionIsNamedWithItsDollar) {
    Open(5);
    EXPECT_NE(Row(14).find("$Dist option."), std::string::npos) << Row(14);
}

// ---- title boxes -----------------------------------------------------------

struct Box {
    // Also the test name by itself, so each page can have one box only.
    int Page;
    // Column of the left edge of the frame, not of the title text.
    int Col;
    // Includes the blanks on both sides, since its length sets the length of the frame's top and
    // bottom.
    std::string Title;
    // What follows the upper right corner on row 2, leading blanks included; empty where the page
    // shows no number.
    std::string After;
};

class TitleBox : public PagesTest, public ::testing::WithParamInterface<Box> {};

// The frame uses the double lines of the PC character set and is two cells wider than its title. "
// FLAGS  " has 9 characters, so the box of page 3 is 11 wide and covers columns 36 to 46.
TEST_P(TitleBox, SitsOnRowsTwoToFour) {
    const Box& box = GetParam();
    Open(box.Page);
    const std::string run(box.Title.size(), '\xCD');
    EXPECT_EQ(Row(2), Blanks(box.Col - 1) + "\xC9" + run + "\xBB" + box.After);
    EXPECT_EQ(Row(3), Blanks(box.Col - 1) + "\xBA" + box.Title + "\xBA");
    EXPECT_EQ(Row(4), Blanks(box.Col - 1) + "\xC8" + run + "\xBC");
}

// 49 characters with its blanks, so the box spans columns 16 to 66. Seven blanks and "Page 1" then
// fill columns 67 to 79.
const std::string MainTitle = "  INSTRUCTIONS  FOR  USE  OF  THE  MAIL  SYSTEM  ";

INSTANTIATE_TEST_SUITE_P(AllPages, TitleBox, ::testing::Values(
    Box{1, 16, MainTitle, "       Page 1"},
    Box{2, 16, MainTitle, "       Page 2"},
    Box{3, 36, "  FLAGS  ", ""},
    Box{4, 34, "  TRANSFER  ", ""},
    Box{5, 29, "  DISTRIBUTION  LISTS  ", ""},
    Box{6, 35, "  EDITING  ", ""},
    Box{7, 27, "  NETWORK  MAIL  SYSTEM  ", ""}),
    [](const auto& info) { return "Page" + std::to_string(info.param.Page); });

// Index 73 is column 74, where the six characters of the page number begin.
TEST_F(PagesTest, PageNumberEndsInColumn79) {
    Open(1);
    EXPECT_EQ(Row(2).size(), 79u);
    EXPECT_EQ(Row(2).substr(73), "Page 1");
}

// ---- intensities -----------------------------------------------------------

constexpr uint8_t High = 0x1F, Low = 0x17;

// The two expected attributes differ only in the intensity bit 0x08: 0x17 with that bit set is
// 0x1F.
class Intensity : public PagesTest {
protected:
    // The attribute is set after the base set-up, so that nothing done there can replace it. Tests
    // that need another one set it before opening a page.
    void SetUp() override {
        PagesTest::SetUp();
        term::SetTextAttr(Low);
    }
    // Every non-blank cell of Row from Col for Length columns has Attr.
    void ExpectRun(int row, int col, int length, uint8_t attr) {
        // Compares blanks as well as letters, since each cell has its own attribute. A call with
        // column 43 and length 11 covers columns 43 to 53.
        for (int c = col; c < col + length; ++c)
            EXPECT_EQ(Attr(c, row), attr) << "row " << row << " column " << c;
    }
};

// Page 7 is left out because its box takes the attribute in force, which has its own test below.
TEST_F(Intensity, BoxesOfPagesOneToSixAreHighTextLow) {
    const std::pair<int, int> boxCols[] = {{1, 16}, {2, 16}, {3, 36}, {4, 34}, {5, 29}, {6, 35}};
    for (auto [page, col] : boxCols) {
        SCOPED_TRACE(page);
        Open(page);
        // Three cells from the left edge take in the frame and, on row 3, the two blanks before
        // the title.
        for (int row = 2; row <= 4; ++row) ExpectRun(row, col, 3, High);
        EXPECT_EQ(Attr(1, 8), Low);
    }
}

// The runs meet without a gap, so a highlight one cell too long or too short fails: low to column
// 42, high from 43 to 53, low again from 54.
TEST_F(Intensity, HighlightedWordsOfPageOne) {
    Open(1);
    ExpectRun(12, 1, 42, Low);
    ExpectRun(12, 43, 11, High);   // "one or more"
    ExpectRun(12, 54, 20, Low);
    ExpectRun(11, 12, 58, High);   // the addressing heading
    ExpectRun(15, 1, 20, Low);
}

// Each command word is padded to six cells, so the dash stands in column 7 and is already low. The
// continuation rows are indented by eight blanks and are checked from column 9.
TEST_F(Intensity, CommandWordsOfPageTwo) {
    Open(2);
    for (int row : {6, 9, 12, 15, 18, 21}) {
        ExpectRun(row, 1, 6, High);
        ExpectRun(row, 7, 20, Low);
        ExpectRun(row + 1, 9, 20, Low);
    }
}

// Opened with NetWare to include the heading of flag I. A heading is 22 + 10 + 22 = 54 cells wide,
// and the text on the row below must be back in low.
TEST_F(Intensity, FlagHeadingsAreHigh) {
    Open(3, Shell::Present);
    for (int row : {9, 12, 15, 18, 21}) {
        ExpectRun(row, 15, 54, High);
        ExpectRun(row + 1, 1, 10, Low);
    }
}

TEST_F(Intensity, ContentsAndDollarOfPageFive) {
    Open(5);
    // find counts from 0 and columns from 1, hence the + 1 for the first letter. The + 9 is the
    // cell just after the eight letters, which shows that the highlight ends with the word.
    const size_t contents = Row(12).find("contents");
    ASSERT_NE(contents, std::string::npos);
    ExpectRun(12, static_cast<int>(contents) + 1, 8, High);
    ExpectRun(12, static_cast<int>(contents) + 9, 1, Low);
    // Only the dollar sign is highlighted; the 12 characters after it in the searched text are
    // low.
    const int dollar = static_cast<int>(Row(14).find("$Dist option.")) + 1;
    ExpectRun(14, dollar, 1, High);
    ExpectRun(14, dollar + 1, 12, Low);
    ExpectRun(22, 1, 60, Low);
}

// The lengths 19 and 27 are those of the two headings. The ruled line on row 16 separates the
// sections but stays low like the body text.
TEST_F(Intensity, EditingPageHeadings) {
    Open(6);
    ExpectRun(6, 32, 19, High);
    ExpectRun(18, 28, 27, High);
    ExpectRun(8, 10, 40, Low);
    ExpectRun(16, 16, 50, Low);
    ExpectRun(25, 13, 40, Low);
}

TEST_F(Intensity, SyntaxPageUsesTheAttributeInForce) {
    // Opened by the help switch, the page is drawn in the caller's attribute;
    // reached from another page, in the low intensity the label bar leaves.
    term::SetTextAttr(High);
    // Starting on S draws page 7 without another page before it. High is the telling choice here,
    // as the fixture's Low could not be told from a page that always draws low.
    ViewAfter('S');
    ExpectRun(2, 27, 27, High);
    ExpectRun(6, 1, 60, High);
    ExpectRun(24, 29, 20, High);

    // Set again so that both halves start from the same attribute. Low cells in the second half
    // can then only come from the way through page 1.
    term::SetTextAttr(High);
    ViewAfter('M', "S");
    ASSERT_EQ(PageOnView(), 7);
    ExpectRun(2, 27, 27, Low);
    ExpectRun(6, 1, 60, Low);
}

TEST_F(Intensity, LowIntensityCallerKeepsTwoIntensities) {
    // Monochrome normal attribute: bright white and light grey on black.
    term::SetTextAttr(0x07);
    // Shows that both intensities derive from the caller's attribute and are not fixed values:
    // 0x07 gives 0x0F for the box and stays 0x07 for the text.
    Open(3);
    ExpectRun(3, 36, 11, 0x0F);
    ExpectRun(6, 1, 10, 0x07);
}

} // namespace
} // namespace helptest
