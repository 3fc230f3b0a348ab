#include "app/ShellChoice.h"

#include "frame/FatalError.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "hostshell/HostShell.h"
#include "platform/Environment.h"
#include "platform/Privilege.h"

namespace app {
namespace {

hostshell::HostShell& TheHostShell() {
    // Built on first use and kept until the process ends, since SetShell is handed its address.
    static hostshell::HostShell shell;
    return shell;
}
bool hostChosen = false;

// On a Linux host the login says who the user is: only a run that names
// its user by ID keeps the shared directory's own way, without the host.
std::string ShellByDefault() {
    const bool idSet = !frame::TrimBlanks(platform::GetEnv("ID").value_or("")).empty();
    return idSet ? "none" : "host";
}

} // namespace

void ChooseShell() {
    // A set-group-ID run always asks the host who the user is: with the
    // shell absent, ID would name anyone.
    std::string value = platform::PrivateRun() ? "host" : platform::GetEnv("MAIL_SHELL").value_or("");
    if (value.empty()) value = ShellByDefault();
    if (value == "none") return;
    if (value == "host") {
        platform::SetShell(&TheHostShell());
        hostChosen = true;
        return;
    }
    frame::FatalError(frame::ExitUnknownShell, "Unknown MAIL_SHELL \"" + frame::StripControlChars(value) +
                                                   "\": it must be \"host\", \"none\" or unset.  Unable to continue");
}

std::string ServerName() { return hostChosen ? TheHostShell().SystemName() : "Netware"; }

void ForgetShellChoice() {
    // Without a host choice, a shell installed by other means stays in place.
    if (!hostChosen) return;
    TheHostShell().ReleaseAll();
    platform::SetShell(nullptr);
    hostChosen = false;
}

} // namespace app
