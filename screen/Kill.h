#pragma once
// The supervisor's removal of another user's mailbox.

namespace screen {

void KillCommand();

} // namespace screen
