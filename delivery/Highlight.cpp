#include "delivery/Highlight.h"

#include "platform/Console.h"

namespace delivery {

void HighlightOn() { con::SetTextAttr(con::TextAttr() | 0x08); }
void HighlightOff() { con::SetTextAttr(con::TextAttr() & ~0x08); }

void WriteHighlighted(std::string_view text) {
    HighlightOn();
    con::Write(text);
    HighlightOff();
}

} // namespace delivery
