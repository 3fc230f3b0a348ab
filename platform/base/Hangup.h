#pragma once
// The user has gone: set by the SIGHUP/SIGTERM handlers and by a failing
// terminal, read by every wait that must stop then (a key, a slow read).
// It lives below the terminal so that file code can ask it too.

namespace platform {

bool HangupPending();
void SetHangupPending(bool pending);

} // namespace platform
