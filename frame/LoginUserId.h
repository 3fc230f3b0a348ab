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

// Why a cleaned User ID, however it was found, cannot be a mailbox's name:
// a name beginning with "$" is a distribution list's file; a mailbox is
// reached only by address words, so every character must be one the
// addressee prompt takes ("!" to "~") and none may be a wildcard ("*" or
// "?"). Empty when it can.
std::string UserIdRefusal(std::string_view id);

} // namespace frame
