/*
 * Answers questions about the process and its accounts from system calls, the user and group
 * databases and /proc/self, keeping no results here between calls. CurrentUserName asks the
 * installed host, while CurrentUid asks the process itself. An id without a name comes back as its
 * number in text.
 */
#include "platform/host/Accounts.h"

#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <vector>

#include "platform/host/Host.h"

namespace platform {

uint32_t CurrentUid() { return ::getuid(); }

std::string CurrentUserName() { return RealLoginName().value_or(std::to_string(::getuid())); }

bool CurrentUserInGroup(uint32_t gid) {
    // Asked apart, since the supplementary list need not contain the effective group.
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid) return true;
    return false;
}

std::string GroupName(uint32_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

uint32_t CurrentUmask() {
    // The kernel reports it in the process status; only where that is
    // missing is it read by setting it and setting it back.
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value is octal text after a tab: "Umask:\t0022" gives 18, which is 022.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<uint32_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::vector<LoginAccount> LoginAccounts() {
    std::vector<LoginAccount> accounts;
    ::setpwent();
    while (const passwd* entry = ::getpwent()) accounts.push_back({entry->pw_name, entry->pw_uid});
    ::endpwent();
    return accounts;
}

std::string RunningProgramPath() {
    char path[PATH_MAX];
    const ssize_t got = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator, and a result that fills the buffer may be cut short, so it
    // counts as unknown.
    return got > 0 && static_cast<size_t>(got) < sizeof path ? std::string(path, static_cast<size_t>(got)) : std::string();
}

} // namespace platform
