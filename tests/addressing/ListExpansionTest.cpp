#include "AddressingFixture.h"

#include "addressing/ListExpansion.h"
#include "platform/Faults.h"
#include "platform/Files.h"

namespace addressing::test {
namespace {

using Names = std::vector<std::string>;

TEST(ListAddressLines, CommentsIndentationAndCuts) {
    const std::string long100 = "ANN " + std::string(96, 'B');
    const std::string data = "ANN BOB\r\n"
                             "   / a comment with ZED in it\r\n"
                             "\t/tabbed comment\r\n"
                             "\r\n\r\n"
                             "   CAROL\r\n"
                             "..\\*\r\n"
                             "*.LOK\r\n"
                             "SUB/DAN\n" +   // a line end of LF alone
                             long100 + "\r\n"
                             "LAST\x1a" "AFTER THE END\r\n";
    const Names expected = {"ANN BOB", "CAROL", "*", "*LOK", "SUBDAN", long100.substr(0, 67), "LAST"};
    EXPECT_EQ(ListAddressLines(data), expected);
}

TEST(ListAddressLines, BinaryBytesNeverCrash) {
    std::string data;
    for (int i = 0; i < 4096; ++i) data += static_cast<char>((i * 37) % 256);
    for (const auto& line : ListAddressLines(data)) {
        EXPECT_LE(line.size(), 67u);
        EXPECT_EQ(line.find_first_of("\\/.\r\n\x1a"), std::string::npos);
    }
}

class ListExpansionTest : public AddressingTest {
protected:
    void SetUp() override {
        AddressingTest::SetUp();
        Mailboxes({"ANN", "BOB", "CAROL", "DAN", "FRED"});
    }
    // Nothing of a list's lock may stay behind.
    void ExpectNoLocksLeft() {
        EXPECT_EQ(FilesWithExtension(), std::vector<std::string>{});
        for (const char* list : {"$STAFF", "$SELF", "$A", "$B"})
            EXPECT_FALSE(netware::HoldsLock(PathOf(list))) << list;
    }
};

TEST_F(ListExpansionTest, ListWordExpandsTheListsMembers) {
    ListFile("$STAFF", "ANN\r\n  / BOB is away\r\n\r\n   CAROL FRED\r\n");
    ExpandAddressList("$STAFF");
    EXPECT_EQ(Table(), (Names{"ANN", "CAROL"}));
    EXPECT_EQ(ListDepth, 0);
    ExpectNoLocksLeft();
}

TEST_F(ListExpansionTest, ListWordWithWildcardExpandsEveryList) {
    ListFile("$A", "ANN\r\n");
    ListFile("$B", "BOB\r\n");
    ExpandAddressList("$*");
    EXPECT_EQ(Table(), (Names{"ANN", "BOB"}));
    ExpectNoLocksLeft();
}

TEST_F(ListExpansionTest, ListsNestOneInsideAnother) {
    ListFile("$A", "ANN $B\r\n");
    ListFile("$B", "BOB\r\n");
    ExpandAddressList("$A");
    EXPECT_EQ(Table(), (Names{"ANN", "BOB"}));
}

TEST_F(ListExpansionTest, UnknownWordInAListIsReported) {
    ListFile("$STAFF", "ANN NOBODY\r\n");
    ExpandAddressList("$STAFF");
    EXPECT_TRUE(UnknownAddressee);
    EXPECT_EQ(testsupport::Row(1), "Addressee, \"NOBODY\", is not known to the mail system.");
}

// A list that names itself is read at every level until 5 are open; the
// sixth attempt is refused once, and each name is entered once.
TEST_F(ListExpansionTest, SelfReferenceStopsAtTheNestingLimit) {
    ListFile("$SELF", "ANN $SELF BOB\r\n");
    Keys.Type("x");
    ExpandAddressList("$SELF");
    EXPECT_EQ(Table(), (Names{"ANN", "BOB"}));
    EXPECT_EQ(testsupport::Row(1), "Distribution list $SELF nested too deeply.");
    EXPECT_EQ(testsupport::ScreenText().find("nested too deeply", 50), std::string::npos);
    EXPECT_EQ(Keys.Remaining(), 0u);   // WaitForKey took its key
    EXPECT_EQ(ListDepth, 0);
    ExpectNoLocksLeft();
}

TEST_F(ListExpansionTest, ChainDeeperThanFiveIsCutThere) {
    // $L1 names $L2 ... $L6 names DAN: only five lists can be open at once.
    for (int i = 1; i <= 5; ++i)
        ListFile("$L" + std::to_string(i), "ANN $L" + std::to_string(i + 1) + "\r\n");
    ListFile("$L6", "DAN\r\n");
    ExpandAddressList("$L1");
    EXPECT_EQ(Table(), (Names{"ANN"}));
    EXPECT_EQ(testsupport::Row(1), "Distribution list $L6 nested too deeply.");
}

TEST_F(ListExpansionTest, OnlyTheFirst67CharactersOfALineCount) {
    // CAROL starts at column 66: only "CA" of it is within the cut.
    ListFile("$STAFF", "ANN" + std::string(62, ' ') + "CAROL BOB\r\n");
    ExpandAddressList("$STAFF");
    EXPECT_EQ(Table(), (Names{"ANN"}));
    EXPECT_EQ(testsupport::Row(1), "Addressee, \"CA\", is not known to the mail system.");
}

TEST_F(ListExpansionTest, PathAndExtensionCharactersInAListAreRemoved) {
    ListFile("$STAFF", "..\\ANN ../BOB SUB/CAROL *.LOK\r\n");
    testsupport::WriteFile(PathOf("ANN.LOK"), "");
    ExpandAddressList("$STAFF");
    // *LOK is a pattern for every name, and never the lock file.
    EXPECT_EQ(Table(), (Names{"$STAFF", "ANN", "BOB", "CAROL", "DAN"}));
    EXPECT_EQ(testsupport::Row(1), "Addressee, \"SUBCAROL\", is not known to the mail system.");
}

TEST_F(ListExpansionTest, ListLockedBySomeoneElseIsNotReadButKnown) {
    ListFile("$STAFF", "ANN\r\n");
    ForeignLock("$STAFF");
    EXPECT_TRUE(ExpandAddressWord("$STAFF"));
    EXPECT_EQ(AddresseeCount, 0);
    EXPECT_FALSE(UnknownAddressee);
    // A foreign lock on a list is never cleared, however old.
    EXPECT_TRUE(testsupport::ReadFile(PathOf("$STAFF.LOK")).starts_with("10:29:00  Locked by BOB"));
    EXPECT_EQ(ListDepth, 0);
    // The sender learns that the list's members are not served.
    EXPECT_EQ(ListsNotRead, std::vector<std::string>{"$STAFF"});
    EXPECT_NE(testsupport::ScreenText().find("- distribution list $STAFF is locked: its addressees"),
              std::string::npos);
}

TEST_F(ListExpansionTest, UnreadableListReleasesItsLock) {
    // The list vanished or cannot be read once its lock is held.
    ListFile("$STAFF", "ANN\r\n");
    {
        platform::ScopedFault fault(platform::FaultPoint::Read, EIO);
        ExpandAddressList("$STAFF BOB");
    }
    EXPECT_EQ(Table(), (Names{"BOB"}));
    ExpectNoLocksLeft();
    EXPECT_EQ(ListsNotRead, std::vector<std::string>{"$STAFF"});
    EXPECT_NE(testsupport::ScreenText().find("- distribution list $STAFF cannot be read (Input/output error)"),
              std::string::npos);
}

TEST_F(ListExpansionTest, ListOfTenThousandLines) {
    std::string data;
    for (int i = 0; i < 10000; ++i) data += (i % 2 ? "ANN\r\n" : "/ comment\r\n");
    ListFile("$STAFF", data);
    ExpandAddressList("$STAFF");
    EXPECT_EQ(Table(), (Names{"ANN"}));
    ExpectNoLocksLeft();
}

} // namespace
} // namespace addressing::test
