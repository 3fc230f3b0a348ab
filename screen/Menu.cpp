/*
 * Draws the menu row and turns keystrokes into command letters. Both halves go by OfferedCommands,
 * which must be built before they run: ShowMenu writes a label for an offered key, and
 * ReadCommandKey waits until a key maps to an offered letter. Space can be on offer without having
 * a label, so it works although the menu does not show it.
 */
#include "screen/MailboxScreen.h"

#include <string_view>

#include "console/FieldEditor.h"
#include "frame/Shared.h"
#include "platform/terminal/Keyboard.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace screen {
namespace {

struct MenuLabel {
    char Key;
    std::string_view Label;
};

// In character order, as the menu shows them.
constexpr MenuLabel MenuLabels[] = {
    {'$', "$Dist"}, {'A', "Answer"}, {'B', "Back"}, {'C', "Copy"}, {'D', "Delete"},
    {'E', "Edit"},  {'F', "File"},   {'H', "Help"}, {'K', "Kill"}, {'L', "List"},
    {'N', "Next"},  {'P', "Print"},  {'Q', "Quit"}, {'S', "Send"},
};

char ExtendedCommand(int scan) {
    namespace Scan = platform::Scan;
    switch (scan) {
    case Scan::F1: return 'H';
    case Scan::Up: case Scan::Left: return 'B';
    case Scan::Down: case Scan::Right: return 'N';
    case Scan::Insert: return 'S';
    case Scan::Delete: return 'D';
    default: return 0;
    }
}

constexpr int EscapeKey = 27;

// The command letter a key stands for; 0 for none.
char CommandOfKey() {
    int key = term::ReadKey();
    // A zero announces an extended key whose scan code follows; if nothing is waiting it counts as
    // no key, instead of blocking in a second read.
    if (key == 0) return term::KeyPressed() ? ExtendedCommand(term::ReadKey()) : 0;
    if (key == EscapeKey) return 'Q';
    // Small letters count as capitals: 'd' is 100, and 100 - 97 + 65 gives 68, 'D'.
    if (key >= 'a' && key <= 'z') return static_cast<char>(key - 'a' + 'A');
    // OfferedCommands has 128 bits and its test() throws beyond them, so higher codes become 0,
    // which ReadCommandKey ignores.
    return key < 128 ? static_cast<char>(key) : 0;
}

} // namespace

void ShowMenu() {
    term::GotoXY(1, 1);
    if (store::UnreadCount > 0) {
        console::SetReverseAttr();
        term::Write(" ");
        term::WriteNum(store::UnreadCount);
        term::Write(" more ");
        console::SetNormalAttr();
    }
    term::ClrEol();
    for (const MenuLabel& item : MenuLabels)
        if (OfferedCommands.test(static_cast<unsigned char>(item.Key))) frame::WriteMenuLabel(item.Label);
}

char ReadCommandKey() {
    // PAGE UP and PAGE DOWN have no command here.
    term::PageKeysFree pageKeys;
    for (;;) {
        char command = CommandOfKey();
        // Keys not offered are ignored without a sound.
        if (command > 0 && OfferedCommands.test(static_cast<unsigned char>(command))) return command;
    }
}

} // namespace screen
