#pragma once
// Highlighted text: the bright bit of the current attribute on for the text
// and off again afterwards.

#include <string_view>

namespace delivery {

void WriteHighlighted(std::string_view text);
void HighlightOn();
void HighlightOff();

} // namespace delivery
