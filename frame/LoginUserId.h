#pragma once
// Who the user is in a set-group-ID run: the rules that keep every login to
// a mailbox of its own.

#include <optional>
#include <string>
#include <string_view>

namespace frame {

struct LoginUserId {
    std::string UserId;    // empty when refused
    std::string Refusal;   // why, for the user
};

// The User ID of a login in the private set-up. Accepted only when the
// login is all lower case and cleaning it changes nothing but its case, so
// no two accepted logins share a mailbox; the login supervisor alone is
// SUPERVIS. nullopt: the user id has no login name.
LoginUserId UserIdFromLogin(const std::optional<std::string>& login);

} // namespace frame
