/*
 * Sets and clears bit 0x08 of the text attribute; WriteHighlighted leaves it clear even if it was
 * set before.
 */
#include "delivery/Highlight.h"

#include "platform/terminal/TermIo.h"

namespace delivery {

void HighlightOn() { term::SetTextAttr(term::TextAttr() | 0x08); }
void HighlightOff() { term::SetTextAttr(term::TextAttr() & ~0x08); }

void WriteHighlighted(std::string_view text) {
    HighlightOn();
    term::Write(text);
    HighlightOff();
}

} // namespace delivery
