#pragma once
// The group rights of a set-group-ID run (the private set-up). The program
// holds the mail group's rights only for the mail directory: every file the
// user names is opened inside a UserRights scope, with the user's own
// group and umask, and every program it starts runs without the group.

#include <sys/types.h>

namespace platform {

// The effective group differs from the real one: the program was started
// set-group-ID. Decided from the process's ids, never from the environment.
bool SetGroupIdRun();

// The first step of a set-group-ID run, before the terminal or any file:
// no core dumps, no terminal description taken from the environment, and
// the umask 007 so that every file made in the mail directory is 0660
// whatever the user's umask. Nothing happens in any other run.
void HardenSetGroupIdRun();

// True from HardenSetGroupIdRun on in a set-group-ID run (or in a test that
// asked for it): the group's rights reach only the private mail directory.
bool PrivateRun();
void SetPrivateRunForTest(bool on);

// Setegid, then no core dump again: every change of the effective group
// gives the process back the system's dump setting. 0 or errno.
int SetEffectiveGroup(gid_t gid);

// Giving up or taking back the group failed: the run must end (code 74)
// with its locks released.
struct PrivilegeFailure {
    int Err;
};

// For its lifetime the process has the user's own group and umask, so a
// file the user names is opened with the user's rights only, and every path
// is a plain path again. Nothing changes outside the private set-up.
// Scopes nest; the outermost one changes the ids.
class UserRights {
public:
    UserRights();
    ~UserRights() noexcept(false);
    UserRights(const UserRights&) = delete;
    UserRights& operator=(const UserRights&) = delete;
};

// Drops the mail group for the rest of the run (real, effective and saved
// group alike); from then on every path is a plain path. 0 or errno.
int GiveUpGroupForGood();

// True inside a UserRights scope of a private run.
bool HoldingUserRights();

} // namespace platform
