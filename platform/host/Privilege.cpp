#include "platform/host/Privilege.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Faults.h"

namespace platform {
namespace {

constexpr mode_t MailDirUmask = 007;
mode_t userUmask = 022;   // the umask the user started the program with
mode_t heldUmask = 0;     // the umask outside the outermost scope
int depth = 0;
bool privateRun = false;

gid_t SavedGroup() {
    gid_t real = 0, effective = 0, saved = 0;
    ::getresgid(&real, &effective, &saved);
    return saved;
}

} // namespace

bool SetGroupIdRun() { return ::getegid() != ::getgid(); }

void HardenSetGroupIdRun() {
    if (!SetGroupIdRun()) return;
    privateRun = true;
    // A core file of this process would hold other users' mail.
    struct rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The terminal library must parse only the system's own descriptions.
    ::unsetenv("TERMINFO");
    ::unsetenv("TERMINFO_DIRS");
    ::unsetenv("TERMCAP");
    userUmask = ::umask(MailDirUmask);
}

int SetEffectiveGroup(gid_t gid) {
    if (::setegid(gid) != 0) return errno;
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return 0;
}

bool PrivateRun() { return privateRun; }
void SetPrivateRunForTest(bool on) { privateRun = on; }

UserRights::UserRights() {
    if (!privateRun || depth++ > 0) return;
    if (Faulted(FaultPoint::DropGroup) || SetEffectiveGroup(::getgid()) != 0) {
        int err = errno;
        --depth;
        throw PrivilegeFailure{err};
    }
    heldUmask = ::umask(userUmask);
}

UserRights::~UserRights() noexcept(false) {
    if (!privateRun || --depth > 0) return;
    ::umask(heldUmask);
    // The saved set-group-ID still holds the mail group. Without it back the
    // run can reach nothing in the mail directory; a failure already on its
    // way out is left to travel.
    if (Faulted(FaultPoint::TakeGroup) || SetEffectiveGroup(SavedGroup()) != 0) {
        int err = errno;
        if (std::uncaught_exceptions() == 0) throw PrivilegeFailure{err};
    }
}

int GiveUpGroupForGood() {
    if (!SetGroupIdRun()) return 0;
    const gid_t real = ::getgid();
    if (Faulted(FaultPoint::DropGroup) || ::setresgid(real, real, real) != 0) return errno;
    ::umask(userUmask);
    privateRun = false;
    return 0;
}

bool HoldingUserRights() { return depth > 0 && privateRun; }

} // namespace platform
