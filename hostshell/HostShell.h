#pragma once
// The host shell: the NetWare shell's requests answered byte for byte from
// a multi-user host. Who am I is the real user's login name, the logged-on
// users are the login sessions of the session records (their slot numbers
// are the connection numbers), a broadcast is a notice line on their
// terminals, and the server's version is the kernel's. Locks are the lock
// files of the path without the shell, so runs with and without it exclude
// each other on one directory.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/Shell.h"
#include "platform/base/UniqueFd.h"

namespace hostshell {

class HostShell : public platform::Shell {
public:
    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request, std::span<uint8_t> reply,
                 uint16_t timeoutTicks) override;
    int FailureCause() const override { return failureCause_; }
    // The host's system name for the banner ("Linux").
    std::string SystemName();
    // Lets go of every lock file this shell holds.
    void ReleaseAll();

private:
    struct HeldFile {
        int Depth = 1;
        platform::UniqueFd Fd;
    };
    uint8_t Bindery(std::span<const uint8_t> request, std::span<uint8_t> reply);
    uint8_t Broadcast(std::span<const uint8_t> request);
    uint8_t LogFile(std::span<const uint8_t> request);
    void ClearFile(std::span<const uint8_t> request);

    // By lock file name, so LIST and LIST.TXT are one lock as without the shell.
    std::map<std::string, HeldFile> held_;
    int failureCause_ = 0;
};

// The connection number of the session on Terminal (a device number): the
// slot of the live record whose line is that terminal; 0 when none is.
uint8_t ConnectionOn(const std::vector<platform::SessionRecord>& records, uint64_t terminal);
// The connections of the live sessions whose login name cleans to the same
// User ID as Name; at most 100.
std::vector<uint8_t> ConnectionsOfUser(const std::vector<platform::SessionRecord>& records,
                                       std::string_view name);

} // namespace hostshell
