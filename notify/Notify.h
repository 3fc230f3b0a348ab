#pragma once
// dirmail-notify: writes one notice of the mail system to the terminals of
// given login sessions. It runs set-group-ID tty so that it can reach other
// users' terminals, so it trusts nothing it is given: it reads the session
// records itself, writes only to terminals their users opened to messages,
// and only a notice that names its caller as the sender.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace notify {

// Exit statuses.
inline constexpr int Delivered = 0;     // at least one terminal took the notice
inline constexpr int NotDelivered = 1;
inline constexpr int Refused = 2;       // bad arguments, or a notice not signed by its caller

// Connection numbers in decimal, each 1 to 255; nullopt when one is not.
std::optional<std::vector<uint8_t>> ParseConnections(std::span<const std::string> args);
// Every notice of the system begins with its sender's User ID and a blank:
// that must be the caller's own, cleaned from the login name.
bool SignedBy(std::string_view text, std::string_view loginName);

// The whole run on arguments TEXT CONNECTION..., for the caller's login
// name (nullopt without a password entry) and the host's session records.
int RunNotify(std::span<const std::string> args, const std::optional<std::string>& loginName,
              const std::vector<platform::SessionRecord>& records, std::string& complaint);

} // namespace notify
