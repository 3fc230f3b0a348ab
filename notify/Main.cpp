// dirmail-notify TEXT CONNECTION...: see Notify.h.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "notify/Notify.h"
#include "platform/host/Host.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak checker stops the process like a debugger, which a set-group-ID
// process does not allow; a sanitizer build checks everything else.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

int main(int argc, char** argv) {
    // The group this program may be installed with (tty) is needed only to
    // open a terminal; it is put down until then.
    if (::setegid(::getgid()) != 0) return notify::Refused;
    // Nothing the caller sets may steer a privileged program.
    ::clearenv();

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    platform::SystemHost host;
    std::string complaint;
    int status = notify::RunNotify(args, host.LoginName(::getuid()),
                                   platform::ReadSessionRecords(platform::SessionRecordsPath), complaint);
    if (!complaint.empty()) std::fprintf(stderr, "dirmail-notify: %s\n", complaint.c_str());
    return status;
}
