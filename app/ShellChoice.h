#pragma once
// Which shell stands behind the NetWare calls for this run, as MAIL_SHELL
// says.

#include <string>

namespace app {

// "host": the host shell. "none": the shell stays as it is (absent, unless a
// test put one there). Unset or empty: "none" when ID names the user, "host"
// otherwise. Any other value ends the start with code 13.
// A set-group-ID run always has the host shell, whatever MAIL_SHELL says.
void ChooseShell();
// What the banner calls the server: the host's system name with the host
// shell, Netware otherwise.
std::string ServerName();
// Back to no choice (tests).
void ForgetShellChoice();

} // namespace app
