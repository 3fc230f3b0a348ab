#pragma once
// Lock, open, test for new mail, load, run the mailbox screen or the
// command-line send, then write the mailbox back and end.

namespace app {

[[noreturn]] void MainSequence();

} // namespace app
