// The notice helper's refusals: it runs privileged for whoever calls it.

#include <gtest/gtest.h>

#include "notify/Notify.h"

namespace {

// Checks what the notice helper accepts and what it answers. ParseConnections turns the decimal
// arguments into connection numbers, SignedBy compares the start of the text with the caller's
// login, and RunNotify takes the text followed by the connections. A refusal comes with a
// complaint, while a valid notice that reaches no session is NotDelivered without one.
TEST(NotifyHelper, ConnectionNumbersAreOneTo255InDecimal) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(notify::ParseConnections(Args{"1", "17", "255"}), (std::vector<uint8_t>{1, 17, 255}));
    // One bad entry spoils the whole list: "3" followed by "x" yields nothing. "0001" has the
    // value 1 but is still refused, so the form counts as well as the range.
    for (const Args& bad : {Args{"0"}, Args{"256"}, Args{"-3"}, Args{"+3"}, Args{"0x10"}, Args{""}, Args{"1 2"},
                            Args{"0001"}, Args{"3", "x"}})
        EXPECT_FALSE(notify::ParseConnections(bad)) << bad.back();
}

// The login is compared in its User ID form: upper case, without the dot and cut to eight
// characters, so "supervisor" must sign as SUPERVIS. The name must end where the ID ends and have
// text after it. A login that leaves no ID matches nothing, or a text starting with a blank would
// pass.
TEST(NotifyHelper, ANoticeMustNameItsCallerAsTheSender) {
    const struct {
        const char* Text;
        const char* Login;
        bool Allowed;
    } cases[] = {
        {"ANN has sent you an IMMEDIATE E-mail message.", "ann", true},
        {"FRED is reading your IMMEDIATE message.", "fred", true},
        {"JSMITH has just mailed you the file, A.TXT", "j.smith", true},
        {"SUPERVIS has sent you an IMMEDIATE E-mail message.", "supervisor", true},
        {"FRED has sent you an IMMEDIATE E-mail message.", "ann", false},   // forged
        {"ANNA has sent you a message.", "ann", false},                     // a longer name
        {"ann has sent you a message.", "ann", false},                      // not the User ID
        {"ANN", "ann", false},
        {" has sent you a message.", "", false},
        {"ANN has sent you a message.", "\x01\x02", false},
    };
    for (const auto& c : cases) EXPECT_EQ(notify::SignedBy(c.Text, c.Login), c.Allowed) << c.Text << " / " << c.Login;
}

TEST(NotifyHelper, RefusedRunsWriteNothingAndSayWhy) {
    std::vector<platform::SessionRecord> records{{1, true, 1, "fred", "pts/1", 1}};
    using Args = std::vector<std::string>;
    struct Case {
        Args Arguments;
        std::optional<std::string> Login;
    };
    // In order: no arguments, no connection, a bad connection, another user's name as the sender,
    // and an unknown caller.
    const Case cases[] = {
        {{}, "ann"},
        {{"ANN hello"}, "ann"},
        {{"ANN hello", "x"}, "ann"},
        {{"FRED hello", "1"}, "ann"},
        {{"ANN hello", "1"}, std::nullopt},   // a caller without a password entry
    };
    for (const Case& c : cases) {
        std::string complaint;
        EXPECT_EQ(notify::RunNotify(c.Arguments, c.Login, records, complaint), notify::Refused);
        EXPECT_FALSE(complaint.empty());
    }
}

TEST(NotifyHelper, NoSessionMeansNotDelivered) {
    std::string complaint;
    std::vector<std::string> args{"ANN hello", "1", "2"};
    // The notice is properly signed and addressed, so the empty session list alone decides the
    // result.
    EXPECT_EQ(notify::RunNotify(args, "ann", {}, complaint), notify::NotDelivered);
    EXPECT_TRUE(complaint.empty());
}

} // namespace
