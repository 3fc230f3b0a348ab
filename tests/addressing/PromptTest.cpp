/*
 * Exercises PromptAddressees through its two sources of words: keys typed into the input box and
 * parameters from the command line. Both end in the same shared state, AddressText and the
 * addressee table, which the tests compare along with the return value. FRED is the sender, so his
 * mailbox matches a word without entering the table.
 */
#include "AddressingFixture.h"

#include "frame/Program.h"

namespace addressing::test {
namespace {

using Names = std::vector<std::string>;
constexpr char ClearField = 25;   // Ctrl-Y empties the input box

class PromptTest : public AddressingTest {
protected:
    void SetUp() override {
        AddressingTest::SetUp();
        Mailboxes({"ANN", "JOE", "FRED", "ZED"});
    }
    bool Typed(const std::string& keys) {
        // The box opens with the previous AddressText in it, so it has to be emptied first;
        // otherwise the second case of a loop would be typed into "ANN JOE".
        Keys.Type(std::string(1, ClearField) + keys + "\r");
        return PromptAddressees();
    }
    void CommandLine(std::vector<std::string> params) {
        frame::CommandLineSend = true;
        // FirstArg counts from 1, so it points at Params[0], the file to send; the addressees
        // start one parameter later.
        frame::FirstArg = 1;
        frame::Params = std::move(params);
    }
};

struct TypedCase {
    const char* Keys;
    bool Result;
    const char* Text;   // AddressText afterwards
    Names Table;
};

TEST_F(PromptTest, TypedListsAreCleanedAndExpanded) {
    const std::vector<TypedCase> cases = {
        {"ANN joe", true, "ANN JOE", {"ANN", "JOE"}},
        // Exactly one addressee: the text becomes that name.
        {"joe", true, "JOE", {"JOE"}},
        {"j*", true, "JOE", {"JOE"}},
        {"*.*", true, "**", {"ANN", "JOE", "ZED"}},
        {"..\\ann ../zed", true, "ANN ZED", {"ANN", "ZED"}},
        {"  ", false, "  ", {}},
        {"fred", false, "FRED", {}},
    };
    // The cases share one fixture, so each call finds the text and table of the one before. The
    // empty tables expected for blanks and "fred" hold only if every prompt starts a new list.
    for (const auto& c : cases) {
        EXPECT_EQ(Typed(c.Keys), c.Result) << c.Keys;
        EXPECT_EQ(AddressText, c.Text) << c.Keys;
        EXPECT_EQ(Table(), c.Table) << c.Keys;
    }
}

TEST_F(PromptTest, PromptOffersThePreviousAddressees) {
    AddressText = "ANN ZED";
    Keys.Type("\r");
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(testsupport::Row(1), "Enter the addressee : ANN ZED");
    EXPECT_EQ(term::WhereY(), 2);
    EXPECT_EQ(Table(), (Names{"ANN", "ZED"}));
}

TEST_F(PromptTest, OnlyTheSenderGivesFalseWithoutMessageOrPause) {
    Keys.Type("\x19" "FRED\rX");
    EXPECT_FALSE(PromptAddressees());
    EXPECT_EQ(Keys.Remaining(), 1u);
    EXPECT_EQ(testsupport::Row(2), "");
}

TEST_F(PromptTest, UnknownWordPausesOnce) {
    Keys.Type("\x19" "NOBODY ANN\rXY");
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(testsupport::Row(2), "Addressee, \"NOBODY\", is not known to the mail system.");
    EXPECT_EQ(Keys.Remaining(), 1u);
    // ANN is the only addressee found, so the text becomes that name and NOBODY disappears from
    // it.
    EXPECT_EQ(AddressText, "ANN");
}

TEST_F(PromptTest, CommandLineWordsWithoutDialogue) {
    CommandLine({"MYFILE.TXT", "ann", "ZED"});
    EXPECT_EQ(CommandLineAddresses(), "ann ZED ");
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(AddressText, "ANN ZED ");
    EXPECT_EQ(Table(), (Names{"ANN", "ZED"}));
    EXPECT_EQ(testsupport::ScreenText(), "");
}

TEST_F(PromptTest, CommandLineWordsLoseControlCharacters) {
    // A line end or form feed would split the sender line of every message.
    CommandLine({"MYFILE.TXT", "A\r\nNN", "Z\fE\x7f" "D", "\x1b"});
    // The word made only of a control character becomes empty but still adds its separating blank,
    // hence two at the end.
    EXPECT_EQ(CommandLineAddresses(), "ANN ZED  ");
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(Table(), (Names{"ANN", "ZED"}));
    EXPECT_EQ(AddressText.find_first_of("\r\n\f\x1b\x7f"), std::string::npos);
}

TEST_F(PromptTest, CommandLineCountsEveryWordButKeeps80Characters) {
    std::vector<std::string> params = {"MYFILE.TXT"};
    // Each word takes 8 characters with its blank, so these twenty fill 160. ZED and ANN lie far
    // beyond the 80 characters kept, yet must still reach the table.
    for (int i = 0; i < 20; ++i) params.push_back("NOBODY" + std::to_string(i % 10));
    params.push_back("ZED");
    params.push_back("ANN");
    CommandLine(params);
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(Table(), (Names{"ANN", "ZED"}));
    EXPECT_EQ(AddressText.size(), MaxAddressText);
    EXPECT_TRUE(AddressText.starts_with("NOBODY0 NOBODY1 "));
}

} // namespace
} // namespace addressing::test
