#pragma once
// Who the process runs for, from the host's user accounts.

#include <optional>
#include <string>

namespace platform {

// The login name of the process's real user id from the password database
// (never from the environment); nullopt when the id has no entry.
std::optional<std::string> RealLoginName();

} // namespace platform
