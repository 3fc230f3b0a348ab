// The logged-in name from the bindery, and the fall-backs to the ID variable.

#include "NetWareFixture.h"

namespace nwtest {
namespace {

// The handlers capture this and read the three fields on each call, so a test changes the server's
// answer by assigning to them after SetUp.
class LoginNameTest : public NetWareTest {
protected:
    void SetUp() override {
        NetWareTest::SetUp();
        Shell.Bindery[0x46] = [this](std::span<const uint8_t>, std::span<uint8_t> reply) {
            reply[2] = 3;   // access level
            std::copy(ObjectId.begin(), ObjectId.end(), reply.begin() + 3);
            return uint8_t{0};
        };
        Shell.Bindery[0x36] = [this](std::span<const uint8_t>, std::span<uint8_t> reply) {
            std::copy(ObjectId.begin(), ObjectId.end(), reply.begin() + 2);
            reply[6] = 0x00;
            reply[7] = 0x01;
            // The name field starts at byte 8 of a 56-byte reply, so Name may hold at most 48
            // bytes; a longer one would be copied past the end.
            std::copy(Name.begin(), Name.end(), reply.begin() + 8);
            return NameCode;
        };
        StartNetWare();
    }

    std::array<uint8_t, 4> ObjectId{0x12, 0x00, 0xAB, 0x01};
    Bytes Name = BytesOf(std::string("ANN") + '\0' + "JUNK");
    uint8_t NameCode = 0;
};

TEST_F(LoginNameTest, AsksForTheAccessLevelThenTheNameOfTheIdentifierReceived) {
    EXPECT_EQ(netware::CurrentUserName(), "ANN");
    ASSERT_EQ(Shell.Calls.size(), 2u);

    const ShellCall& level = Shell.Calls[0];
    EXPECT_EQ(level.Function, 0xE3);
    // The first two bytes are a length, low byte first, that leaves itself out: 1 for the code 46
    // alone, and 5 below for 36 with the four identifier bytes.
    EXPECT_EQ(level.Request, (Bytes{1, 0, 0x46}));
    EXPECT_EQ(level.Reply, (Bytes{5, 0, 0, 0, 0, 0, 0}));   // preset to zeros

    const ShellCall& name = Shell.Calls[1];
    EXPECT_EQ(name.Function, 0xE3);
    EXPECT_EQ(name.Request, (Bytes{5, 0, 0x36, 0x12, 0x00, 0xAB, 0x01}));
    ASSERT_EQ(name.Reply.size(), 56u);
    // The same rule for the reply: 56 less 2 is 54, made up of 4 identifier bytes, 2 more and 48
    // for the name.
    EXPECT_EQ(name.Reply[0], 54);
    EXPECT_EQ(name.Reply[1], 0);
}

TEST_F(LoginNameTest, NameOf48CharactersWithoutNulIsReturnedWhole) {
    std::string full = "SUPERVISOR_OF_THE_WHOLE_NETWORK_AND_ITS_PRINTERS";
    ASSERT_EQ(full.size(), 48u);
    Name = BytesOf(full);
    EXPECT_EQ(netware::CurrentUserName(), full);
}

TEST_F(LoginNameTest, NobodyLoggedInFallsBackToId) {
    ObjectId = {0, 0, 0, 0};
    EXPECT_EQ(netware::CurrentUserName(), "FRED");
    EXPECT_EQ(Shell.Calls.size(), 1u);   // no name lookup for identifier 0
}

TEST_F(LoginNameTest, FailedNameLookupFallsBackToId) {
    // The handler still fills in ANN here, so the code alone must decide that the reply is not
    // used.
    NameCode = 0xFC;
    EXPECT_EQ(netware::CurrentUserName(), "FRED");
}

TEST_F(LoginNameTest, ControlCharactersInTheServersNameAreDropped) {
    Name = BytesOf(std::string("AN\r\nN") + '\0');
    EXPECT_EQ(netware::CurrentUserName(), "ANN");
}

} // namespace
} // namespace nwtest
