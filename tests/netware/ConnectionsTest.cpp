// Connection lists of users, and broadcast notices to them.

#include "NetWareFixture.h"

namespace nwtest {
namespace {

// Checks how a user name becomes a list of connections and how a notice is sent to them, by
// looking at the raw requests that reach a recording shell. The fixture answers lookups from
// LoggedOn and broadcasts with BroadcastCode, so a test fills these in and then calls
// UserConnections, NotifyUser or BroadcastMessage. NotifyUser looks the name up, drops the
// station's own connection and broadcasts to those that remain. Its outcome is read from
// netware::LockHeld, which is true only when a broadcast was sent and accepted.
class ConnectionsTest : public NetWareTest {
protected:
    void SetUp() override {
        NetWareTest::SetUp();
        // Stands in for the lookup: byte 5 of the request is the name length and the name starts
        // at byte 6. The answer goes back as a count in byte 2 with the connections from byte 3.
        Shell.Bindery[0x15] = [this](std::span<const uint8_t> request, std::span<uint8_t> reply) {
            std::string name(request.begin() + 6, request.begin() + 6 + request[5]);
            auto found = LoggedOn.find(name);
            if (found == LoggedOn.end()) return uint8_t{0xFC};   // fills in nothing
            reply[2] = static_cast<uint8_t>(found->second.size());
            std::copy(found->second.begin(), found->second.end(), reply.begin() + 3);
            return uint8_t{0};
        };
        // Reads the member at the time of the call, so a test can still change the code after
        // SetUp.
        Shell.Message = [this](std::span<const uint8_t>, std::span<uint8_t>) { return BroadcastCode; };
        // The station's own number, which the tests below expect to be left out of notices.
        Shell.Connection = 7;
        StartNetWare();
    }

    std::vector<ShellCall> Broadcasts() const { return Shell.CallsOf(0xE1); }

    // Keys are compared exactly, case included, so a lookup succeeds only if the name arrives as
    // the test expects it.
    std::map<std::string, Bytes> LoggedOn;
    uint8_t BroadcastCode = 0;
};

TEST_F(ConnectionsTest, RequestCarriesUserTypeHighByteFirstAndTheNameUnchanged) {
    LoggedOn["bob"] = {3, 9};
    EXPECT_EQ(netware::UserConnections("bob"), (netware::ConnectionList{2, 3, 9}));

    ASSERT_EQ(Shell.Calls.size(), 1u);
    const ShellCall& call = Shell.Calls[0];
    EXPECT_EQ(call.Function, 0xE3);
    Bytes expected{52, 0, 0x15, 0x00, 0x01, 3, 'b', 'o', 'b'};
    // Two length bytes plus the 52 they announce; the name field is always 48 bytes, filled up
    // with zeros.
    expected.resize(54);
    EXPECT_EQ(call.Request, expected);
    ASSERT_EQ(call.Reply.size(), 103u);
    EXPECT_EQ(call.Reply[0], 101);
    // Still 0 although two connections came back, so the recorded reply shows the buffer as it was
    // before the answer.
    EXPECT_EQ(call.Reply[2], 0);   // count preset to 0
}

TEST_F(ConnectionsTest, UnknownUserGivesTheEmptyList) {
    netware::ConnectionList list = netware::UserConnections("NOBODY");
    EXPECT_EQ(list, netware::ConnectionList{0});
    EXPECT_EQ(netware::ConnectionCount(list), 0);
}

TEST_F(ConnectionsTest, NameIsCutTo48AndTheListTo100) {
    std::string longName(60, 'N');
    // Only the 48-character name is known, so the lookup finds nothing unless the name is cut to
    // exactly that length.
    LoggedOn[std::string(48, 'N')] = Bytes(100, 5);
    netware::ConnectionList list = netware::UserConnections(longName);
    EXPECT_EQ(Shell.Calls[0].Request[5], 48);
    EXPECT_EQ(list.size(), 101u);
    EXPECT_EQ(netware::ConnectionCount(list), 100);
}

TEST_F(ConnectionsTest, ACountAbove100IsTakenAs100) {
    Shell.Bindery[0x15] = [](std::span<const uint8_t>, std::span<uint8_t> reply) {
        // The reply has room for 100 connections after its first three bytes, so a count of 250
        // would lead to reading past its end.
        reply[2] = 250;
        return uint8_t{0};
    };
    EXPECT_EQ(netware::ConnectionCount(netware::UserConnections("X")), 100);
}

TEST_F(ConnectionsTest, BroadcastBufferHasFixedLengthAndTextAfterTheLastConnection) {
    LoggedOn["BOB"] = {3, 9};
    netware::NotifyUser("BOB", "Hi");
    EXPECT_TRUE(netware::LockHeld);

    auto sent = Broadcasts();
    ASSERT_EQ(sent.size(), 1u);
    const ShellCall& call = sent[0];
    // Count, connections, text length, text; the rest of the 158 bytes unset.
    Bytes expected{158, 0, 0x00, 2, 3, 9, 2, 'H', 'i'};
    // 160 bytes are the length word, subfunction, count, room for 100 connections, text length and
    // 55 characters of text. With two connections the text length is at byte 6, not behind the
    // unused room.
    expected.resize(160);
    EXPECT_EQ(call.Request, expected);
    ASSERT_EQ(call.Reply.size(), 103u);
    EXPECT_EQ(call.Reply[0], 101);
}

TEST_F(ConnectionsTest, OwnConnectionIsRemovedEveryTime) {
    // Two 7s in a row catch a removal that skips the element after the one it took out. What
    // remains is 4 and 12, with the text length next at byte 6.
    LoggedOn["FRED"] = {7, 4, 7, 7, 12};
    netware::NotifyUser("FRED", "note");
    auto sent = Broadcasts();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& request = sent[0].Request;
    EXPECT_EQ(Bytes(request.begin() + 3, request.begin() + 6), (Bytes{2, 4, 12}));
    EXPECT_EQ(request[6], 4);
    EXPECT_TRUE(netware::LockHeld);
}

TEST_F(ConnectionsTest, NotifyingOneselfAtThisStationOnlySendsNothing) {
    LoggedOn["FRED"] = {7};
    // Set to true beforehand, so that the false below must come from NotifyUser.
    netware::LockHeld = true;
    netware::NotifyUser("FRED", "note");
    EXPECT_TRUE(Broadcasts().empty());
    EXPECT_FALSE(netware::LockHeld);
}

TEST_F(ConnectionsTest, RefusedBroadcastLeavesLockHeldFalse) {
    LoggedOn["BOB"] = {3};
    BroadcastCode = 0xFF;
    netware::NotifyUser("BOB", "note");
    EXPECT_EQ(Broadcasts().size(), 1u);
    EXPECT_FALSE(netware::LockHeld);
}

TEST_F(ConnectionsTest, TextIsCutTo55AndAnEmptyTextSendsNothing) {
    LoggedOn["BOB"] = {3};
    std::string text(70, 'x');
    netware::NotifyUser("BOB", text);
    auto sent = Broadcasts();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& request = sent[0].Request;
    // With one connection the text length is byte 5 and the text fills bytes 6 to 60, which leaves
    // byte 61 at zero.
    EXPECT_EQ(request[5], 55);
    EXPECT_EQ(std::string(request.begin() + 6, request.begin() + 61), std::string(55, 'x'));
    EXPECT_EQ(request[61], 0);

    netware::NotifyUser("BOB", "");
    EXPECT_EQ(Broadcasts().size(), 1u);
    EXPECT_FALSE(netware::LockHeld);
}

TEST_F(ConnectionsTest, UserNotLoggedOnGetsNothing) {
    netware::NotifyUser("BOB", "note");
    EXPECT_TRUE(Broadcasts().empty());
    EXPECT_FALSE(netware::LockHeld);
}

// The capital form is looked up as SUPERVISOR and reaches connection 2; the lower-case name goes
// out unchanged and reaches 5.
TEST_F(ConnectionsTest, SupervisIsTheSupervisorObjectButOnlyInCapitals) {
    LoggedOn["SUPERVISOR"] = {2};
    LoggedOn["supervis"] = {5};
    netware::NotifyUser("SUPERVIS", "note");
    EXPECT_TRUE(netware::LockHeld);
    netware::NotifyUser("supervis", "note");
    EXPECT_TRUE(netware::LockHeld);

    ASSERT_EQ(Broadcasts().size(), 2u);
    EXPECT_EQ(Broadcasts()[0].Request[4], 2);
    EXPECT_EQ(Broadcasts()[1].Request[4], 5);
    auto lookups = Shell.CallsOf(0xE3);
    EXPECT_EQ(std::string(lookups[0].Request.begin() + 6, lookups[0].Request.begin() + 16), "SUPERVISOR");
}

TEST_F(ConnectionsTest, BroadcastToAnEmptyListSendsNothing) {
    netware::LockHeld = true;
    // Called directly, without a lookup, to show that the empty list is also handled at this
    // level.
    netware::BroadcastMessage(netware::ConnectionList{0}, "note");
    EXPECT_TRUE(Broadcasts().empty());
    EXPECT_FALSE(netware::LockHeld);
}

} // namespace
} // namespace nwtest
