/*
 * Turns the drawing requests of the help pages into terminal calls; High and Low set the attribute
 * that later writes use, so they come before the text they are meant for.
 */
#include "help/PageWriter.h"

#include "console/FieldEditor.h"
#include "platform/terminal/TermIo.h"

namespace help {
namespace {

// The box and line characters of the PC character set.
constexpr char DoubleTopLeft = '\xC9', DoubleTopRight = '\xBB', DoubleBottomLeft = '\xC8',
               DoubleBottomRight = '\xBC', DoubleHorizontal = '\xCD', DoubleVertical = '\xBA';
constexpr std::string_view SingleHorizontal = "\xC4";
constexpr uint8_t Intensity = 0x08;
constexpr int HeadingRun = 22;

} // namespace

std::string SingleLine(int count) { return console::Replicate(count, SingleHorizontal); }

// Only bit 3 changes, so the rest of the base stays: from a base of 0x17, High sets 0x1F and Low
// sets 0x17.
void PageWriter::High() { term::SetTextAttr(base_ | Intensity); }

void PageWriter::Low() { term::SetTextAttr(base_ & ~Intensity); }

void PageWriter::At(int row, int col, std::string_view text) {
    // GotoXY takes the column first, the reverse of this method's order.
    term::GotoXY(col, row);
    term::Write(text);
}

void PageWriter::Then(std::string_view text) { term::Write(text); }

void PageWriter::Lines(int row, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) At(row++, 1, line);
}

void PageWriter::TitleBox(int col, std::string_view title, std::string_view after) {
    // As long as the title, so that the corners stand above and below the side lines.
    const std::string run(title.size(), DoubleHorizontal);
    At(2, col, DoubleTopLeft + run + DoubleTopRight);
    // Has to come before row 3 is placed, as it goes on from the cursor at the end of the top row.
    Then(after);
    At(3, col, DoubleVertical + std::string(title) + DoubleVertical);
    At(4, col, DoubleBottomLeft + run + DoubleBottomRight);
}

void PageWriter::Heading(int row, int col, std::string_view label) {
    At(row, col, SingleLine(HeadingRun) + std::string(label) + SingleLine(HeadingRun));
}

} // namespace help
