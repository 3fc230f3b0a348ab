#include "netware/NetWare.h"

#include <algorithm>
#include <span>

#include "frame/Text.h"
#include "netware/ShellCalls.h"
#include "platform/host/Environment.h"
#include "platform/host/Host.h"
#include "platform/host/Privilege.h"
#include "platform/host/Shell.h"

namespace netware {
namespace {

constexpr uint8_t GetServerInfo = 0x11;
constexpr uint8_t GetAccessLevel = 0x46;
constexpr uint8_t GetObjectName = 0x36;

// The lock mode the shell reported at start-up; 1 only with the shell.
uint8_t lockMode = 0;

// The ID variable: a line end in a name would split every stored message
// and lock entry that carries it. A set-group-ID run is the login of the
// real user id, whatever ID says: lock entries name the real holder.
std::string EnvironmentUserName() {
    const auto name = platform::PrivateRun() ? platform::RealLoginName() : platform::GetEnv("ID");
    return frame::Cut(frame::StripControlChars(name.value_or("")), MaxNameLength);
}

} // namespace

void InitNetWare() {
    platform::Shell& shell = platform::TheShell();
    shell.Call(LockModeCall, 0x01, {}, {}, 0);   // extended lock mode
    lockMode = shell.Call(LockModeCall, 0x02, {}, {}, 0);
}

bool NetWarePresent() { return lockMode == 1; }

void ResetNetWare() {
    lockMode = 0;
    LockHeld = false;
}

uint8_t ShellRequest(uint8_t function, std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    return platform::TheShell().Call(function, 0, request, reply, 0);
}

uint16_t ServerInfoField(uint8_t offset) {
    if (!NetWarePresent()) return 0;
    std::vector<uint8_t> request = ShellBuffer(1);
    request[2] = GetServerInfo;
    std::vector<uint8_t> reply = ShellBuffer(128);
    ShellRequest(BinderyCall, request, reply);
    if (offset >= reply.size()) return 0;
    bool word = (offset >= 50 && offset <= 56) || offset == 61;
    if (!word) return reply[offset];
    return static_cast<uint16_t>(reply[offset] << 8 | reply[offset + 1u]);
}

uint16_t ServerVersion() { return ServerInfoField(50); }

uint8_t ConnectionNumber() {
    if (!NetWarePresent()) return 0;
    return platform::TheShell().Call(ConnectionNumberCall, 0x00, {}, {}, 0);
}

std::string CurrentUserName() {
    if (!NetWarePresent()) return EnvironmentUserName();

    std::vector<uint8_t> request = ShellBuffer(1);
    request[2] = GetAccessLevel;
    std::vector<uint8_t> reply = ShellBuffer(5);
    ShellRequest(BinderyCall, request, reply);
    std::span<const uint8_t> id(reply.data() + 3, 4);
    if (std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; }))
        return EnvironmentUserName();

    std::vector<uint8_t> nameRequest = ShellBuffer(5);
    nameRequest[2] = GetObjectName;
    std::copy(id.begin(), id.end(), nameRequest.begin() + 3);
    std::vector<uint8_t> nameReply = ShellBuffer(54);
    if (ShellRequest(BinderyCall, nameRequest, nameReply) != 0) return EnvironmentUserName();

    auto first = nameReply.begin() + 8;
    auto end = std::find(first, first + MaxNameLength, uint8_t{0});
    return frame::StripControlChars(std::string(first, end));
}

} // namespace netware
