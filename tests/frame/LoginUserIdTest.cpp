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
    const LoginCase cases[] = {
        {"ann", "ANN", ""},
        {"w15ann", "W15ANN", ""},
        {"ann-lee", "ANN-LEE", ""},
        {"o_brien", "O_BRIEN", ""},
        {"annlee", "ANNLEE", ""},
        {"supervisor", "SUPERVIS", ""},
        // Said without listing the password database: what could share it.
        {"ann.lee", "",
         "The login name ann.lee could share the mailbox ANNLEE with any login of the same characters once full "
         "stops, backslashes and blanks are left out."},
        {"johnsmithson", "",
         "The login name johnsmithson could share the mailbox JOHNSMIT with any login of the same first 8 "
         "characters."},
        {"john.smithson", "", "JOHNSMIT with any login of the same first 8 characters once full stops"},
        {"ann lee", "", "could share the mailbox ANNLEE with any login of the same characters once"},
        {"ann\tlee", "", "The login name annlee could share the mailbox ANNLEE"},
        {"Ann", "", "The login name Ann is not all lower case"},
        {"ANN", "", "is not all lower case"},
        {"supervis", "", "The login name supervis would share the supervisor's mailbox SUPERVIS"},
        {"supervisor2", "", "could share the mailbox SUPERVIS"},
        {"super.vis", "", "could share the mailbox SUPERVIS"},
        {std::nullopt, "", "Your user id has no login name"},
        {"", "", "Your user id has no login name"},
    };
    for (const auto& c : cases) {
        const LoginUserId got = UserIdFromLogin(c.Login);
        const std::string shown = c.Login.value_or("(none)");
        EXPECT_EQ(got.UserId, c.UserId) << shown;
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
