#pragma once
// --check: whether new mail is waiting, told by the exit status alone.

namespace app {

// Ends with 0 when the archive attribute of the user's mailbox is set, 1
// when it is not or there is no mailbox. Takes no lock, creates nothing and
// changes no attribute.
[[noreturn]] void CheckForNewMail();

} // namespace app
