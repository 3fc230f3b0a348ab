#pragma once
// Drawing help for the help pages: placed text in the two intensities of the
// attribute the help was opened with, title boxes and ruled headings.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace help {

class PageWriter {
public:
    // Base is the attribute in force when the help was opened.
    explicit PageWriter(uint8_t base) : base_(base) {}

    void High();   // the base with its intensity bit set
    void Low();    // the base with its intensity bit cleared

    // Text at Col of Row, in the attribute in force.
    void At(int row, int col, std::string_view text);
    // Text at the cursor, in the attribute in force.
    void Then(std::string_view text);
    // One line after the other from column 1, starting at Row.
    void Lines(int row, std::initializer_list<std::string_view> lines);
    // The title in a box of double lines on rows 2 to 4 from Col; After
    // continues the top row.
    void TitleBox(int col, std::string_view title, std::string_view after = {});
    // 22 single lines, Label, 22 single lines.
    void Heading(int row, int col, std::string_view label);

private:
    uint8_t base_;
};

// A run of the single horizontal line character.
std::string SingleLine(int count);

} // namespace help
