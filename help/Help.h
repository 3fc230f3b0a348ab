#pragma once
// The seven help pages.

namespace help {

// Start is the letter of the first page: 'M' the main instructions page (the
// H command), 'S' the syntax page (the help switch). N shows page 1; any other
// letter counts as M. Returns when the user presses Q or ESCAPE, with the
// screen cleared and the low-intensity form of the caller's attribute in force.
// A hangup while waiting for a key (platform::Hangup) passes through.
void ShowHelp(char start);

} // namespace help
