#include "help/Help.h"

#include <array>
#include <string_view>

#include "frame/Shared.h"
#include "help/Pages.h"
#include "platform/terminal/TermIo.h"

namespace help {
namespace {

// Letter number i selects page i; the eighth, N, is the Next command.
constexpr std::string_view HelpKeys = "MMFTDESN";
constexpr char Next = 'N', Quit = 'Q';
constexpr int EscapeKey = 27;

struct Label {
    char Letter;
    std::string_view Text;
};
// The labels of the page letters, in the order of the bar.
constexpr std::array<Label, 6> PageLabels{{
    {'M', "Main"}, {'F', "Flags"}, {'T', "Transfer"}, {'D', "Dist"}, {'E', "Editing"}, {'S', "Syntax"},
}};

bool Accepted(int key) {
    return key == Quit || (key > 0 && key < 256 && HelpKeys.find(static_cast<char>(key)) != std::string_view::npos);
}

int ToUpper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// Keys come one code at a time. An extended key is skipped whole: its scan
// code would otherwise act as a letter (PAGE DOWN, 81, as Q would leave).
char ReadHelpKey() {
    for (;;) {
        int key = term::ReadKey();
        if (key == 0) {
            term::ReadKey();
            continue;
        }
        key = key == EscapeKey ? Quit : ToUpper(key);
        if (Accepted(key)) return static_cast<char>(key);
    }
}

// Every page's label but the one on view (pages 1 and 2 both leave out Main).
void WriteLabelBar(char letter) {
    term::GotoXY(1, 1);
    frame::WriteMenuLabel("Next");
    for (const Label& label : PageLabels)
        if (label.Letter != letter) frame::WriteMenuLabel(label.Text);
    frame::WriteMenuLabel("Quit help");
}

} // namespace

void ShowHelp(char start) {
    const uint8_t base = term::TextAttr();
    char letter = static_cast<char>(ToUpper(static_cast<unsigned char>(start)));
    if (!Accepted(letter) || letter == Quit) letter = 'M';
    int page = PageCount + 1;   // so that a start of N shows page 1
    do {
        term::ClrScr();
        term::GotoXY(1, 2);
        if (letter == Next) {
            if (++page > PageCount) page = 1;
            letter = HelpKeys[page - 1];
        } else {
            page = static_cast<int>(HelpKeys.find(letter)) + 1;
        }
        DrawPage(page, base);
        WriteLabelBar(letter);
        letter = ReadHelpKey();
    } while (letter != Quit);
    term::ClrScr();
}

} // namespace help
