#pragma once
// Every program-wide value back to what a fresh process has: no keyboard,
// the system clock, no shell, no hangup, no fault, no locks, no mailbox,
// no addressees, no user.

namespace testsupport {

void ResetProgramState();

} // namespace testsupport
