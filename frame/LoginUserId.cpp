/*
 * Decides whether a login may have a mailbox and words the refusal when it may not.
 * UserIdFromLogin turns a login into a User ID and refuses those whose cleaned form another login
 * could share; UserIdRefusal judges a User ID already cleaned. Neither calls the other, so a
 * caller that needs both rules must apply both.
 */
#include "frame/LoginUserId.h"

#include <algorithm>

#include "frame/Text.h"

namespace frame {
namespace {

constexpr std::string_view SupervisorLogin = "supervisor";
constexpr std::string_view SupervisorId = "SUPERVIS";
constexpr std::string_view Unable = ".  Unable to continue";

// Which other logins would reach the same mailbox, said without looking
// them up: the password database is not the user's to list.
std::string SharersOf(const std::string& login) {
    // Mirrors the cleaning short of the cut to 8, so the lengths tell whether characters were
    // dropped.
    const std::string kept = frame::StripNameChars(frame::StripControlChars(login));
    std::string who = kept.size() > 8 ? "any login of the same first 8 characters" : "any login of the same characters";
    if (kept.size() != login.size() || kept.find(' ') != std::string::npos)
        who += " once full stops, backslashes and blanks are left out";
    return who;
}

} // namespace

LoginUserId UserIdFromLogin(const std::optional<std::string>& login) {
    if (!login || login->empty()) return {{}, "Your user id has no login name" + std::string(Unable)};
    const std::string shown = frame::StripControlChars(*login);
    // Must come before the comparison below, which would refuse this login because its cleaned
    // form is cut to 8 characters.
    if (*login == SupervisorLogin) return {std::string(SupervisorId), {}};
    // Upper-casing would hide this difference later: "Bob" and "bob" both become BOB.
    if (std::any_of(login->begin(), login->end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return {{}, "The login name " + shown + " is not all lower case, so it names no mailbox" + std::string(Unable)};
    const std::string id = frame::CleanUserId(*login);
    // "bob" passes as BOB, but "j.smith" cleans to JSMITH, which is not J.SMITH, and is refused.
    if (id != frame::UpperCase(*login))
        return {{}, "The login name " + shown + " could share the mailbox " + id + " with " + SharersOf(*login) +
                        std::string(Unable)};
    // Catches the login "supervis", which passes every test above.
    if (id == SupervisorId)
        return {{}, "The login name " + shown + " would share the supervisor's mailbox " + id + std::string(Unable)};
    return {id, {}};
}

// The id must not be empty, since its first character is read unchecked.
std::string UserIdRefusal(std::string_view id) {
    const std::string shown(id);
    // The rewrite of such a "mailbox" would destroy the list.
    if (id.front() == '$') return "The User ID " + shown + " names a distribution list" + std::string(Unable);
    if (id.find_first_of("*?") != std::string_view::npos)
        return "The User ID " + shown + " holds a wildcard (\"*\" or \"?\"), so no address names its mailbox" +
               std::string(Unable);
    if (std::any_of(id.begin(), id.end(), [](unsigned char c) { return c < '!' || c > '~'; }))
        return "The User ID " + shown + " holds a character that cannot be typed as an address" + std::string(Unable);
    return {};
}

} // namespace frame
