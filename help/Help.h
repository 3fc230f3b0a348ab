#pragma once
// The seven help pages.

namespace help {

// Start: 'M' for the main page, 'S' for the syntax page.
void ShowHelp(char start);

} // namespace help
