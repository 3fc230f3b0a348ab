/*
 * Turns raw key presses into the one set of codes both editors switch on: a leading 0 makes
 * ReadEditKey translate the scan code that follows, and it reads on until Accepted passes a code.
 */
#include "console/FieldEditor.h"

#include "platform/terminal/Keyboard.h"
#include "platform/terminal/TermIo.h"

namespace console {
namespace {

int TranslateExtended(int scan) {
    namespace S = platform::Scan;
    switch (scan) {
    case S::Home: return EditKey::Home;
    case S::Up: return EditKey::Up;
    case S::Left: return EditKey::Left;
    case S::Right: return EditKey::Right;
    case S::End: return EditKey::End;
    case S::Down: return EditKey::Down;
    case S::Delete: return EditKey::Del;
    // F1 to F10 act as ENTER; 0 stands for an unmapped key, which Accepted refuses.
    default: return scan >= S::F1 && scan <= S::F10 ? EditKey::Enter : 0;
    }
}

// Ctrl-C (3) and Ctrl-R (18) are left out, so that a reflexive Ctrl-C never
// lands in a text as a control character.
bool Accepted(int code) {
    switch (code) {
    case EditKey::Home: case EditKey::Right: case EditKey::Up: case EditKey::End:
    case EditKey::Del: case EditKey::Backspace: case EditKey::Enter: case EditKey::Left:
    case EditKey::Restore: case EditKey::Down: case EditKey::ClearLine: case EditKey::Escape:
        return true;
    default:
        return code >= 32 && code <= 255;
    }
}

} // namespace

int ReadEditKey() {
    for (;;) {
        int code = term::ReadKey();
        if (code == 0) code = TranslateExtended(term::ReadKey());
        // Code 127 passes Accepted as part of 32 to 255 and only then becomes Backspace.
        if (Accepted(code)) return code == 127 ? EditKey::Backspace : code;
    }
}

} // namespace console
