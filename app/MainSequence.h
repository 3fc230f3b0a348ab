#pragma once
// Lock, open, test for new mail, load, run the mailbox screen or the
// command-line send, then write the mailbox back and end.

#include "frame/FatalError.h"

namespace app {

// Returns the normal end (code 0); every other end is raised.
frame::FatalExit MainSequence();

} // namespace app
