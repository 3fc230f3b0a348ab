// The User ID of a login in the private set-up: no two accepted logins may
// share a mailbox, and only the login supervisor is the supervisor.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frame/LoginUserId.h"

namespace frame {
namespace {

// Turns login names into a User ID or a refusal and checks a table of both outcomes. The id is the
// login in upper case, without dots, spaces and tabs, cut to eight characters. A login that loses
// anything on the way is refused, since another could end at the same id; supervisor is the
// exception.
struct LoginCase {
    std::optional<std::string> Login;
    const char* UserId;    // empty: refused
    const char* Because;   // part of the refusal
};

TEST(LoginUserIdTest, LoginsThatNameAMailboxOfTheirOwn) {
    // supervisor is cut to SUPERVIS and still accepted, so supervis, which would fit without loss,
    // has to be refused. annlee keeps ANNLEE because ann.lee and its like are turned away.
    const LoginCase cases[] = {
        {"ann", "ANN", ""},
        {"w15ann", "W15ANN", ""},
        {"ann-lee", "ANN-LEE", ""},
        {"o_brien", "O_BRIEN", ""},
        {"annlee", "ANNLEE", ""},
        {"supervisor", "SUPERVIS", ""},
        {"ann.lee", "", "The login name ann.lee would share the mailbox ANNLEE with other logins"},
        {"johnsmithson", "", "The login name johnsmithson would share the mailbox JOHNSMIT with other logins"},
        {"ann lee", "", "would share the mailbox ANNLEE"},
        {"ann\tlee", "", "The login name annlee would share the mailbox ANNLEE"},
        {"Ann", "", "The login name Ann is not all lower case"},
        {"ANN", "", "is not all lower case"},
        {"supervis", "", "The login name supervis would share the supervisor's mailbox SUPERVIS"},
        {"supervisor2", "", "would share the mailbox SUPERVIS"},
        {"super.vis", "", "would share the mailbox SUPERVIS"},
        {std::nullopt, "", "Your user id has no login name"},
        {"", "", "Your user id has no login name"},
    };
    for (const auto& c : cases) {
        const LoginUserId got = UserIdFromLogin(c.Login);
        const std::string shown = c.Login.value_or("(none)");
        EXPECT_EQ(got.UserId, c.UserId) << shown;
        // An id and a refusal exclude each other: an accepted login has no refusal text, a refused
        // one has an empty id.
        if (*c.UserId) {
            EXPECT_TRUE(got.Refusal.empty()) << shown;
        } else {
            EXPECT_NE(got.Refusal.find(c.Because), std::string::npos) << shown << ": " << got.Refusal;
            EXPECT_NE(got.Refusal.find(".  Unable to continue"), std::string::npos) << shown;
        }
    }
}

} // namespace
} // namespace frame
