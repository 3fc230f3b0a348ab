#include "AddressingFixture.h"

namespace addressing::test {
namespace {

using Names = std::vector<std::string>;

class TableTest : public AddressingTest {};

TEST_F(TableTest, InsertKeepsStrictByteOrder) {
    for (const char* name : {"ZED", "ANN", "$STAFF", "ANNE", "AN", "ANN", "BOB", "ZED"}) InsertName(name);
    // "$" sorts before letters; a prefix sorts before the longer name.
    EXPECT_EQ(Table(), (Names{"$STAFF", "AN", "ANN", "ANNE", "BOB", "ZED"}));
}

TEST_F(TableTest, ClearStartsANewList) {
    InsertName("ANN");
    ListDepth = 3;
    UnknownAddressee = true;
    ClearAddressees();
    EXPECT_EQ(AddresseeCount, 0);
    EXPECT_EQ(ListDepth, 0);
    EXPECT_FALSE(UnknownAddressee);
}

TEST_F(TableTest, NeverHoldsMoreThanTheLimit) {
    for (int i = MaxAddressees + 10; i > 0; --i) InsertName("U" + std::to_string(i));
    EXPECT_EQ(AddresseeCount, MaxAddressees);
    const auto names = Table();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// 301 mailboxes: the 301st name found is refused with its line, and every
// name found while the table is full gives one, the sender's own included.
TEST_F(TableTest, FullTableReportsEveryFurtherName) {
    NumberedMailboxes('A', MaxAddressees);
    Mailboxes({"ZZ", "FRED"});
    ExpandAddressList("*");
    EXPECT_EQ(AddresseeCount, MaxAddressees);
    EXPECT_EQ(AddresseeTable[MaxAddressees], "A300");
    EXPECT_EQ(testsupport::Row(1), "    FRED exceeds maximum 300 addressees.");
    EXPECT_EQ(testsupport::Row(2), "      ZZ exceeds maximum 300 addressees.");
    EXPECT_FALSE(UnknownAddressee);
    EXPECT_EQ(DroppedAddressees, std::set<std::string>{"ZZ"});   // ZZ does not get the message

    // Names already in the table are refused the same way once it is full.
    ExpandAddressWord("A001");
    EXPECT_EQ(testsupport::Row(3), "    A001 exceeds maximum 300 addressees.");
    EXPECT_EQ(AddresseeCount, MaxAddressees);
}

// Only the sender's own name found beyond the limit: nobody is left out.
TEST_F(TableTest, FullTableWithOnlyTheSenderBeyondDropsNobody) {
    NumberedMailboxes('A', MaxAddressees);
    Mailboxes({"FRED"});
    ExpandAddressList("*");
    EXPECT_EQ(AddresseeCount, MaxAddressees);
    EXPECT_TRUE(DroppedAddressees.empty());
    ExpandAddressWord("A001");   // already in the table
    EXPECT_TRUE(DroppedAddressees.empty());
}

} // namespace
} // namespace addressing::test
