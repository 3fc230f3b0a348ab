/*
 * Turns MAIL_SHELL into the shell installed in the platform layer; one flag remembers that choice,
 * so the banner name and the undo follow it.
 */
#include "app/ShellChoice.h"

#include "frame/FatalError.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "hostshell/HostShell.h"
#include "platform/Environment.h"

namespace app {
namespace {

hostshell::HostShell& TheHostShell() {
    // Built on first use and kept until the process ends, since SetShell is handed its address.
    static hostshell::HostShell shell;
    return shell;
}
bool hostChosen = false;

} // namespace

void ChooseShell() {
    std::string value = platform::GetEnv("MAIL_SHELL").value_or("");
    if (value.empty()) return;
    if (value == "host") {
        platform::SetShell(&TheHostShell());
        hostChosen = true;
        return;
    }
    frame::FatalError(frame::ExitUnknownShell, "Unknown MAIL_SHELL \"" + frame::StripControlChars(value) +
                                                   "\": it must be \"host\" or unset.  Unable to continue");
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
