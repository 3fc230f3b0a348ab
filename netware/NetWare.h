#pragma once
// The program's only window onto NetWare. Every call goes through the shell
// seam of the platform; without the shell each has a fixed fallback.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netware {

// Count byte and up to 100 connection numbers.
using ConnectionList = std::vector<uint8_t>;

// The count byte of a list; 0 for a list without one.
inline uint8_t ConnectionCount(const ConnectionList& list) { return list.empty() ? 0 : list[0]; }
// The connection numbers the count byte announces (no more than the list holds).
inline std::vector<uint8_t> ConnectionsOf(const ConnectionList& list) {
    if (list.empty()) return {};
    size_t count = list[0] < list.size() ? list[0] : list.size() - 1;
    return {list.begin() + 1, list.begin() + 1 + static_cast<long>(count)};
}

// The last lock or notice succeeded.
inline bool LockHeld = false;

void InitNetWare();
bool NetWarePresent();
uint8_t ShellRequest(uint8_t function, std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
uint16_t ServerInfoField(uint8_t offset);
uint16_t ServerVersion();
uint8_t ConnectionNumber();
ConnectionList UserConnections(std::string_view name);
void BroadcastMessage(ConnectionList list, std::string_view text);
void NotifyUser(std::string_view name, std::string_view text);
std::string CurrentUserName();

// Forgets the recorded NetWare state (tests).
void ResetNetWare();

} // namespace netware
