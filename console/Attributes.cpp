#include "console/FieldEditor.h"

#include "platform/terminal/TermIo.h"

namespace console {

bool ColourMode() {
    // Modes 0 to 3 are the colour-capable text modes; the screen always has
    // 25 rows here, so the row count never rules colour out.
    int mode = platform::TheScreen().VideoMode();
    return mode >= 0 && mode <= 3;
}

uint8_t NormalAttr() { return ColourMode() ? 0x17 : 0x07; }

void SetNormalAttr() { term::SetTextAttr(NormalAttr()); }

void SetReverseAttr() { term::SetTextAttr(ReverseAttr); }

} // namespace console
