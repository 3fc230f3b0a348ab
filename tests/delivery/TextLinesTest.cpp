// Reading a text file into message lines.

#include <gtest/gtest.h>

#include "DeliveryFixture.h"
#include "delivery/Compose.h"
#include "platform/terminal/TermIo.h"

namespace delivery::test {
namespace {

// What reading a file with these bytes as a message's text reports.
TextLimits LimitsOfFile(const std::string& path, const std::string& bytes) {
    testsupport::WriteFile(path, bytes);
    store::LineList head;
    TextLimits limits;
    ReadTextLines(path, head, &limits);
    return limits;
}

std::string Repeat(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

struct LinesCase {
    const char* Name;
    std::string File;
    std::vector<std::string> Lines;
};

class TextLinesTest : public DeliveryTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TextLinesTest, ReadsTheFileIntoLines) {
    const LinesCase& c = GetParam();
    std::string path = Work.Slash() + "file.txt";
    testsupport::WriteFile(path, c.File);
    store::LineList head;
    ReadTextLines(path, head);
    EXPECT_EQ(Lines(head), c.Lines);
}

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

std::string NumberedFile(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextLinesTest,
    ::testing::Values(
        LinesCase{"Empty", "", {}},
        LinesCase{"CrLfAndLf", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
        LinesCase{"LastLineWithoutLineEnd", "one\ntwo", {"one", "two"}},
        LinesCase{"EmptyLinesCount", "\n\nx\n", {"", "", "x"}},
        LinesCase{"ThirtyLinesGiveTwentyThree", NumberedFile(30), Numbered(23)},
        LinesCase{"TwentyThreeExactly", NumberedFile(23), Numbered(23)},
        LinesCase{"LongLineKeeps79", Repeat("x", 100) + "\nnext\n", {Repeat("x", 79), "next"}},
        // Tabs stop at every eighth column; other controls vanish.
        LinesCase{"TabsExpandControlsVanish", std::string("a\tb\x01" "c\x00" "d\t\tx\n", 11),
                  {"a       bcd             x"}},
        LinesCase{"TabAtAStopTakesAWholeStop", "12345678\tx\n\tx\n", {"12345678        x", "        x"}},
        // Spaces from tabs count towards the 79 kept.
        LinesCase{"TabsBeforeTheLengthLimit", Repeat("\t", 9) + "abcdefghij\n", {Repeat(" ", 72) + "abcdefg"}},
        // The rest after 255 bytes is skipped before tabs expand.
        LinesCase{"ReadLimitBeforeCleaning", Repeat("\x01", 250) + "abcdefgh\nz\n", {"abcde", "z"}},
        // A UTF-8 file becomes CP437: letters CP437 has as themselves, the
        // others as their usual ASCII form, "?" where there is none.
        LinesCase{"Utf8Converted", "caf\xC3\xA9 \xE2\x80\x93 na\xC3\xAFve \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC\n",
                  {"caf\x82 - na\x8Bve EUR ??"}},
        LinesCase{"Utf8TabCountsConvertedCharacters", "\xC3\xA9\xC3\xA9\tx\n", {"\x82\x82      x"}},
        // One byte that is no UTF-8 anywhere in what is read: all of it is
        // CP437, the valid-looking pairs too.
        LinesCase{"NotUtf8TakenAsCp437", "\xC3\xA9\n\x82\xE9t\xE9\n", {"\xC3\xA9", "\x82\xE9t\xE9"}},
        LinesCase{"OverlongFormIsNoUtf8", "\xC0\xAF\n", {"\xC0\xAF"}},
        // A character cut by the 255-byte limit is no reason to take the
        // file for CP437; the broken character is dropped.
        LinesCase{"Utf8CutAtTheReadLimit", Repeat("x", 254) + "\xC3\xA9\n\xC3\xA9\n", {Repeat("x", 79), "\x82"}},
        // Only the lines read decide: a bad byte after them does not count.
        LinesCase{"LaterBytesDoNotDecide", "\xC3\xA9\n" + NumberedFile(22) + "\xFF\n",
                  [] { auto l = Numbered(22); l.insert(l.begin(), "\x82"); return l; }()},
        LinesCase{"CtrlZEndsTheData", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        LinesCase{"CtrlZAtLineStart", "one\r\n\x1A\r\n", {"one"}},
        LinesCase{"HighBytesStay", "caf\x82\x7F\n", {"caf\x82\x7F"}},
        // The skipped rest of a long line still ends at a Ctrl-Z, and runs
        // over more than one block of the file.
        LinesCase{"CtrlZInTheSkippedRest", Repeat("x", 300) + "\x1A" + "y\nnext\n", {Repeat("x", 79)}},
        LinesCase{"SkippedRestLongerThanABlock", Repeat("x", 200000) + "\nnext\n" + Repeat("y", 300) + "\n",
                  {Repeat("x", 79), "next", Repeat("y", 79)}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A command-line send must say what it left out: the lines after the 23rd
// or after a Ctrl-Z (a last line without its line end counts; a closing
// Ctrl-Z, with only blanks, line ends and Ctrl-Z bytes after it, counts
// none) and the lines cut to 79 characters.
TEST_F(DeliveryTest, WhatTheLimitsLeftOutIsCounted) {
    struct Case {
        const char* what;
        std::string file;
        int leftOut, cut;
        bool atCtrlZ = false;
    };
    const Case cases[] = {
        {"23 lines", NumberedFile(23), 0, 0},
        {"30 lines", NumberedFile(30), 7, 0},
        {"last line without its end", NumberedFile(24) + "x", 2, 0},
        {"a Ctrl-Z after the 23rd line hides nothing from the count", NumberedFile(25) + "\x1A" + NumberedFile(5), 7, 0},
        {"a Ctrl-Z in line 6 leaves out the lines after it", NumberedFile(5) + "six\x1A\r\n" + NumberedFile(24), 24, 0, true},
        {"the rest of the line a Ctrl-Z cut counts", NumberedFile(5) + "si\x1Ax\r\n" + NumberedFile(2), 3, 0, true},
        {"blank lines between a Ctrl-Z and text count", "one\r\n\x1A\r\n \r\n\x1A\r\nx", 4, 0, true},
        {"a closing Ctrl-Z counts no line", "one\r\n\x1A", 0, 0, true},
        {"nor do blanks and Ctrl-Z bytes after it", "one\x1A \r\n\t\r\n\x1A\x1A\n  ", 0, 0, true},
        {"a closing Ctrl-Z after the 23rd line", NumberedFile(24) + "\x1A\r\n\r\n\x1A", 1, 0},
        {"text before a closing Ctrl-Z on its line counts", NumberedFile(24) + "tail\x1A\r\n", 2, 0},
        {"79 characters and CR LF", Repeat("x", 79) + "\r\n", 0, 0},
        {"80 characters", Repeat("x", 80) + "\n" + Repeat("y", 300) + "\nshort\n", 0, 2},
        {"a tab within the line", "a\tb\n", 0, 0},
        {"tabs that push text past 79", Repeat("\t", 10) + "x\n", 0, 1},
        {"blanks past 79 are no loss", Repeat("x", 79) + "   \t\n", 0, 0},
        {"a cut line after the 23rd is only left out", NumberedFile(23) + Repeat("x", 90) + "\n", 1, 0},
    };
    const std::string path = Work.Slash() + "file.txt";
    for (const auto& c : cases) {
        const TextLimits limits = LimitsOfFile(path, c.file);
        EXPECT_EQ(limits.LinesLeftOut, c.leftOut) << c.what;
        EXPECT_EQ(limits.LinesCut, c.cut) << c.what;
        EXPECT_EQ(limits.EndedAtCtrlZ, c.atCtrlZ) << c.what;
        EXPECT_FALSE(limits.CountStopped) << c.what;
    }
}

// A hangup or break that came while the text was still flowing in ends a
// send's read, however much text is at hand; a file read into the editor
// is not a send and reads on.
TEST_F(DeliveryTest, ASendsReadEndsAtAPendingHangupWithTextAtHand) {
    const std::string path = Work.Slash() + "file.txt";
    testsupport::WriteFile(path, NumberedFile(30));
    store::LineList head;
    TextLimits limits;
    platform::SetHangupPending(true);
    EXPECT_THROW(ReadTextLines(path, head, &limits), platform::Hangup);
    ReadTextLines(path, head);
    platform::SetHangupPending(false);
    EXPECT_EQ(Lines(head), Numbered(23));
}

// Endless input ends the send all the same: the count stops at its bound
// and says so, and so does reading when a line never ends.
TEST_F(DeliveryTest, CountingStopsAtItsBounds) {
    const std::string path = Work.Slash() + "file.txt";
    struct Case {
        const char* what;
        std::string file;
        int leftOut;
        bool countStopped, readStopped;
    };
    const Case cases[] = {
        {"as many lines as the bound", NumberedFile(23) + Repeat("y\n", MaxLeftOutCount), MaxLeftOutCount, false, false},
        {"one more", NumberedFile(23) + Repeat("y\n", MaxLeftOutCount + 1), MaxLeftOutCount, true, false},
        {"blank lines behind a Ctrl-Z past the bound",
         NumberedFile(23) + "\x1A" + Repeat("\n", MaxLeftOutCount) + "x", MaxLeftOutCount, true, false},
        {"a line longer than what is read", "a\n" + std::string(MaxTextRead + 1, 'z'), 0, false, true},
    };
    for (const auto& c : cases) {
        const TextLimits limits = LimitsOfFile(path, c.file);
        EXPECT_EQ(limits.LinesLeftOut, c.leftOut) << c.what;
        EXPECT_EQ(limits.CountStopped, c.countStopped) << c.what;
        EXPECT_EQ(limits.ReadStopped, c.readStopped) << c.what;
    }
}

TEST_F(DeliveryTest, NoLinesFromAMissingFileOrADirectory) {
    store::LineList head;
    ReadTextLines(Work.Slash() + "missing", head);
    EXPECT_TRUE(head.empty());
    ReadTextLines(Work.Path(), head);
    EXPECT_TRUE(head.empty());
}

} // namespace
} // namespace delivery::test
