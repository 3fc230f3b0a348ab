/*
 * Checks the addressee listing on the in-memory screen: the names it prints, their colours and the
 * keys it takes. Each test queues its keys before ListCommand runs, first those for the prompt,
 * then those for pauses. Screen rows and cell attributes are read back afterwards, and the number
 * of keys left shows how often the listing paused.
 */
#include "AddressingFixture.h"

#include "console/FieldEditor.h"
#include "platform/terminal/TermIo.h"

namespace addressing::test {
namespace {

constexpr int NameRow = 7;   // three lines, an empty one, the prompt, then the names

class ListingTest : public AddressingTest {
protected:
    void SetUp() override {
        AddressingTest::SetUp();
        console::SetNormalAttr();
    }
    // Names are right-aligned in cells 10 wide, so the last column holds a letter of even the
    // shortest name; cell 2 is read at column 29.
    uint8_t AttrOfCell(int index, int row = NameRow) {   // the cell's last column
        return platform::TheScreen().AttrAt(index * 10 + 9, row);
    }
};

TEST_F(ListingTest, EmptyAddressTextListsEveryoneWithListsHighlighted) {
    Mailboxes({"ANN", "FRED", "ZED"});
    ListFile("$STAFF", "ANN\r\n");
    Keys.Type("\rk");
    ListCommand();
    EXPECT_EQ(testsupport::Row(1), "You can specify which addressees you want listed.  Wildcard characters");
    EXPECT_EQ(testsupport::Row(2), "? and * may be used.  (* by itself would list ALL addressees).  You can");
    EXPECT_EQ(testsupport::Row(3), "list the addressees in a distribution list by giving its name.");
    EXPECT_EQ(testsupport::Row(4), "");
    EXPECT_EQ(testsupport::Row(5), "Enter the addressee : *");
    EXPECT_EQ(testsupport::Row(NameRow), "   $STAFF       ANN       ZED");
    EXPECT_EQ(AttrOfCell(0), console::NormalAttr() | 0x08);
    EXPECT_EQ(AttrOfCell(1), console::NormalAttr());
    EXPECT_EQ(AttrOfCell(2), console::NormalAttr());
    EXPECT_EQ(term::TextAttr(), console::NormalAttr());
    EXPECT_EQ(Keys.Remaining(), 0u);
}

TEST_F(ListingTest, ListWordListsTheMembers) {
    Mailboxes({"ANN", "BOB", "ZED"});
    ListFile("$STAFF", "ANN ZED\r\n");
    Keys.Type("\x19$staff\rk");
    ListCommand();
    EXPECT_EQ(testsupport::Row(NameRow), "      ANN       ZED");
}

TEST_F(ListingTest, NothingToListReturnsAtOnce) {
    Mailbox("FRED");
    // The literal is split because F is a hex digit and would otherwise be taken into the \x19
    // escape.
    Keys.Type("\x19" "FRED\rk");
    ListCommand();
    EXPECT_EQ(Keys.Remaining(), 1u);
    EXPECT_EQ(testsupport::Row(NameRow), "");
}

TEST_F(ListingTest, A176NamePageEndsWithOnePause) {
    NumberedMailboxes('U', 176);
    // Enter answers the prompt and "a" the single pause, which leaves "b" and "c".
    Keys.Type("\rabc");
    ListCommand();
    EXPECT_EQ(Keys.Remaining(), 2u);
}

TEST_F(ListingTest, A177thNamePausesAgainAfterTheLast) {
    NumberedMailboxes('U', 177);
    // Now "a" goes to the pause after name 176 and "b" to the one after name 177, so just "c" is
    // left.
    Keys.Type("\rabc");
    ListCommand();
    EXPECT_EQ(Keys.Remaining(), 1u);
}

TEST_F(ListingTest, NeverTheLoggedOnColourWithoutNetWare) {
    NumberedMailboxes('U', 8);
    Keys.Type("\rk");
    ListCommand();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AttrOfCell(i), console::NormalAttr()) << i;
}

TEST_F(ListingTest, LoggedOnUsersInRedWithNetWare) {
    Mailboxes({"ANN", "ZED"});
    LoggedOnShell shell;
    // ANN stays out of the logged-on set, so one row shows both colours.
    shell.LoggedOn = {"ZED"};
    StartNetWare(shell);
    AddressText = "*";
    Keys.Type("\rk");
    ListCommand();
    EXPECT_EQ(testsupport::Row(NameRow), "      ANN       ZED");
    EXPECT_EQ(AttrOfCell(0), console::NormalAttr());
    EXPECT_EQ(AttrOfCell(1), 0x1C);
    EXPECT_EQ(term::TextAttr(), console::NormalAttr());
}

} // namespace
} // namespace addressing::test
