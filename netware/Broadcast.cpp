/*
 * Sends short notices to users through shell requests: a name becomes a list of connection
 * numbers, and the text goes to those connections except the sender's own. The outcome is left in
 * LockHeld, the flag the lock code also sets, so it must be read before the next lock or notice.
 */
#include "netware/NetWare.h"

#include <algorithm>

#include "netware/ShellCalls.h"

namespace netware {
namespace {

constexpr uint8_t GetConnectionNumbers = 0x15;
constexpr uint8_t SendBroadcast = 0x00;

} // namespace

ConnectionList UserConnections(std::string_view name) {
    if (!NetWarePresent()) return ConnectionList{0};
    name = name.substr(0, MaxNameLength);

    // The 52 bytes are the subfunction, two of object type, the length byte and up to 48 of name.
    std::vector<uint8_t> request = ShellBuffer(52);
    request[2] = GetConnectionNumbers;
    request[3] = 0x00;   // object type 0001h (user), high byte first
    request[4] = 0x01;
    request[5] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), request.begin() + 6);
    std::vector<uint8_t> reply = ShellBuffer(101);
    reply[2] = 0;   // a shell that fills in nothing leaves the list empty
    ShellRequest(BinderyCall, request, reply);

    // Capping the reported count at 100 keeps the copy below inside the 103-byte reply.
    size_t count = std::min<size_t>(reply[2], MaxConnections);
    ConnectionList list{static_cast<uint8_t>(count)};
    list.insert(list.end(), reply.begin() + 3, reply.begin() + 3 + static_cast<long>(count));
    return list;
}

void BroadcastMessage(ConnectionList list, std::string_view text) {
    LockHeld = false;
    text = text.substr(0, MaxTextLength);
    std::vector<uint8_t> connections = ConnectionsOf(list);
    // No notice goes to the sending station.
    std::erase(connections, ConnectionNumber());
    if (connections.empty() || text.empty()) return;

    // Sized for the fullest request: 1 + 1 + 100 connections + 1 + 55 of text = 158; a smaller one
    // ends in zeros.
    std::vector<uint8_t> request = ShellBuffer(158);
    request[2] = SendBroadcast;
    request[3] = static_cast<uint8_t>(connections.size());
    // The text's length byte directly follows the last connection, so with 3 connections it lands
    // at index 7.
    auto at = std::copy(connections.begin(), connections.end(), request.begin() + 4);
    *at++ = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), at);
    std::vector<uint8_t> reply = ShellBuffer(101);
    LockHeld = ShellRequest(MessageCall, request, reply) == 0;
}

void NotifyUser(std::string_view name, std::string_view text) {
    LockHeld = false;
    if (!NetWarePresent()) return;
    name = name.substr(0, MaxNameLength);
    // Mailbox names have at most 8 characters; the supervisor's login
    // object is longer.
    if (name == "SUPERVIS") name = "SUPERVISOR";
    BroadcastMessage(UserConnections(name), text);
}

} // namespace netware
