#pragma once
// The process's user and groups, and the names of users and groups, for the
// administrator's checks of a shared directory.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

uint32_t CurrentUid();
// The login name of the process's real user; its number when it has none.
std::string CurrentUserName();
// Whether the process has gid as its effective or a supplementary group.
bool CurrentUserInGroup(uint32_t gid);
// The group's name, or its number when it has none.
std::string GroupName(uint32_t gid);
// The process's file-creation mask, read without changing it.
uint32_t CurrentUmask();

struct LoginAccount {
    std::string Name;
    uint32_t Uid = 0;
};
// Every account of the password database, in its order.
std::vector<LoginAccount> LoginAccounts();

// The file of the running program, links resolved; empty when unknown.
std::string RunningProgramPath();

} // namespace platform
