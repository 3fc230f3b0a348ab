#include <filesystem>
#include <sys/xattr.h>
#include <unistd.h>

#include "AddressingFixture.h"

#include "platform/files/DosAttrib.h"

namespace addressing::test {
namespace {

using Names = std::vector<std::string>;

class ExpansionTest : public AddressingTest {
protected:
    void SetUp() override {
        AddressingTest::SetUp();
        Mailboxes({"ANN", "DON", "FRED", "JO", "JOE", "JOEY", "JON", "M", "MARY", "SUPERVIS", "ZED"});
        ListFile("$STAFF", "ANN\r\n");
    }
};

struct WordCase {
    const char* Text;
    Names Expected;
};

TEST_F(ExpansionTest, WordsGiveSortedNamesWithoutTheSender) {
    const std::vector<WordCase> cases = {
        {"", {}},
        {"     ", {}},
        {"ZED ANN", {"ANN", "ZED"}},
        {"ANN ANN A*", {"ANN"}},
        {"JO?", {"JO", "JOE", "JON"}},
        {"?ON", {"DON", "JON"}},
        {"M*", {"M", "MARY"}},
        {"SUPERVISOR", {"SUPERVIS"}},
        {"SUPERVIS", {"SUPERVIS"}},
        {"zed", {"ZED"}},
        {"FRED", {}},
        {"F*", {}},
        // A list name found by a word without "$" is entered as a name.
        {"*", {"$STAFF", "ANN", "DON", "JO", "JOE", "JOEY", "JON", "M", "MARY", "SUPERVIS", "ZED"}},
    };
    for (const auto& c : cases) {
        ClearAddressees();
        ExpandAddressList(c.Text);
        EXPECT_EQ(Table(), c.Expected) << '"' << c.Text << '"';
        EXPECT_FALSE(UnknownAddressee) << '"' << c.Text << '"';
    }
    EXPECT_EQ(testsupport::ScreenText(), "");
}

TEST_F(ExpansionTest, WithoutNetWareTheLoggedOnWordIsEveryone) {
    ExpandAddressList("**");
    const Names all = Table();
    ClearAddressees();
    ExpandAddressList("*");
    EXPECT_EQ(all, Table());
}

TEST_F(ExpansionTest, WithNetWareTheLoggedOnWordTakesOnlyLoggedOnUsers) {
    LoggedOnShell shell;
    shell.LoggedOn = {"ANN", "SUPERVISOR", "FRED"};
    StartNetWare(shell);
    ExpandAddressList("**");
    // SUPERVIS is asked for as the directory holds it; no list is a user
    // who is logged on, and the sender is never taken.
    EXPECT_EQ(Table(), (Names{"ANN"}));
}

TEST_F(ExpansionTest, UnknownWordsAreReportedAndTheOthersStillExpanded) {
    ExpandAddressList("NOBODY ANN X.Y\tZ");
    EXPECT_TRUE(UnknownAddressee);
    EXPECT_EQ(Table(), (Names{"ANN"}));
    EXPECT_EQ(testsupport::Row(1), "Addressee, \"NOBODY\", is not known to the mail system.");
    // A tab is part of the word, not a separator.
    EXPECT_EQ(testsupport::Row(2), "Addressee, \"X.Y\tZ\", is not known to the mail system.");
}

TEST_F(ExpansionTest, WordThatMatchesOnlyTheSenderCountsAsKnown) {
    EXPECT_TRUE(ExpandAddressWord("FRED"));
    EXPECT_EQ(AddresseeCount, 0);
    EXPECT_FALSE(ExpandAddressWord("NOBODY"));
}

TEST_F(ExpansionTest, ListNameWithoutDollarIsAMailboxName) {
    EXPECT_FALSE(ExpandAddressWord("STAFF"));
    Mailbox("STAFF");
    EXPECT_TRUE(ExpandAddressWord("STAFF"));
    EXPECT_EQ(Table(), (Names{"STAFF"}));
}

TEST_F(ExpansionTest, OnlyRegularFilesWithoutSystemAttributeAreFound) {
    namespace fs = std::filesystem;
    fs::create_directory(PathOf("BOXDIR"));
    ASSERT_EQ(::symlink("/etc/passwd", PathOf("PASSWD").c_str()), 0);
    ASSERT_EQ(::symlink(PathOf("ANN").c_str(), PathOf("ANNLINK").c_str()), 0);
    Mailbox("XFER", frame::AttrHidden | frame::AttrSystem);   // a transfer copy after unhide
    Mailbox("PLAIN", 0);
    Mailbox("ARCH", frame::AttrArchive | frame::AttrReadOnly | frame::AttrHidden);
    testsupport::WriteFile(PathOf("ANN.LOK"), "");
    testsupport::WriteFile(PathOf("1A2B3C4D.TMF"), "");
    testsupport::WriteFile(PathOf("LONGNAME9"), "");

    for (const char* word : {"BOXDIR", "PASSWD", "ANNLINK", "XFER", "LONGNAME9"}) {
        EXPECT_FALSE(ExpandAddressWord(word)) << word;
    }
    ClearAddressees();
    ExpandAddressList("*");
    for (const char* name : {"BOXDIR", "PASSWD", "ANNLINK", "XFER", "ANN.LOK", "1A2B3C4D.TMF", "LONGNAME"}) {
        EXPECT_EQ(std::find(AddresseeTable.begin() + 1, AddresseeTable.begin() + 1 + AddresseeCount, name),
                  AddresseeTable.begin() + 1 + AddresseeCount)
            << name;
    }
    EXPECT_TRUE(ExpandAddressWord("PLAIN"));
    EXPECT_TRUE(ExpandAddressWord("ARCH"));
}

// Attribute values as other writers leave them: the old hex text, and a
// binary value longer than usual, whose system bit must still count.
TEST_F(ExpansionTest, SystemAttributeInEveryStoredForm) {
    const auto store = [&](const char* name, const std::string& value) {
        testsupport::WriteFile(PathOf(name), "");
        ASSERT_EQ(::setxattr(PathOf(name).c_str(), platform::DosAttribXattrName, value.data(), value.size(), 0), 0);
    };
    store("TEXTSYS", std::string("0x06") + '\0');
    store("TEXTHID", std::string("0x22") + '\0');
    std::string longValue = platform::EncodeDosAttrib({}, frame::AttrSystem | frame::AttrHidden);
    longValue += std::string(400, 'x');
    store("LONGSYS", longValue);
    EXPECT_FALSE(ExpandAddressWord("TEXTSYS"));
    EXPECT_FALSE(ExpandAddressWord("LONGSYS"));
    EXPECT_TRUE(ExpandAddressWord("TEXTHID"));
}

TEST_F(ExpansionTest, NamesAreEnteredAsTheDirectoryHoldsThem) {
    Mailbox("kim");
    ExpandAddressList("KIM");
    EXPECT_EQ(Table(), (Names{"kim"}));
}

// Words as the prompt leaves them after cleaning: none of them may name a
// file outside the mail directory, a lock file or a transfer copy.
TEST_F(ExpansionTest, CleanedUnsafeWordsStayInsideTheMailDirectory) {
    namespace fs = std::filesystem;
    fs::create_directory(PathOf("SUB"));
    testsupport::WriteFile(PathOf("SUB/X"), "");
    testsupport::WriteFile(PathOf("ANN.LOK"), "");
    Mailbox("1A2B3C4D.TMF", frame::AttrHidden | frame::AttrSystem);
    const std::vector<WordCase> cases = {
        {"../X", {}},
        {"..\\X", {}},
        {"SUB/X", {}},
        {"/ETC/PASSWD", {}},
        // *.LOK becomes *LOK, a pattern for every mailbox, never a lock file.
        {"*.LOK", {"$STAFF", "ANN", "DON", "JO", "JOE", "JOEY", "JON", "M", "MARY", "SUPERVIS", "ZED"}},
        {"*.TMF", {"$STAFF", "ANN", "DON", "JO", "JOE", "JOEY", "JON", "M", "MARY", "SUPERVIS", "ZED"}},
    };
    for (const auto& c : cases) {
        ClearAddressees();
        ExpandAddressList(CleanAddressList(c.Text));
        EXPECT_EQ(Table(), c.Expected) << c.Text;
    }
}

} // namespace
} // namespace addressing::test
