#pragma once
// "dirmail --doctor": checks the mail directory MAIL names and says, for
// each thing wrong, what it is and the command that fixes it. It changes
// nothing there but a scratch file of its own, made and removed again.

#include <iosfwd>

namespace doctor {

// The exit status: 0 when nothing is wrong, 1 when a finding was printed,
// 3 without MAIL.
int RunDoctor(std::ostream& out, std::ostream& err);

} // namespace doctor
