#pragma once
// "dirmail --doctor": checks the mail directory DIRMAIL (or MAIL) names and says, for
// each thing wrong, what it is and the command that fixes it. It changes
// nothing there but a scratch file of its own, made and removed again;
// with --fix it also removes the transfer copies no message offers.

#include <iosfwd>

namespace doctor {

// A finding was printed.
inline constexpr int ExitDoctorFindings = 1;
// No mail directory named, the code every start ends with then.
inline constexpr int ExitDoctorNoMail = 3;

// The exit status: 0 when nothing is wrong (or all of it was fixed), else
// one of the above.
int RunDoctor(std::ostream& out, std::ostream& err, bool fix = false);

} // namespace doctor
