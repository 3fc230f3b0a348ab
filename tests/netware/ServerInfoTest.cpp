// Get File Server Information: the request, and words versus bytes of the reply.

#include "NetWareFixture.h"

namespace nwtest {
namespace {

// Checks how the server information request is framed and how its reply is read back as single
// bytes or as words. SetUp puts the answer for subfunction 11h in place before StartNetWare, whose
// detection calls are then forgotten, so Shell.Calls holds just what the test itself causes. The
// tests look at the recorded request or at values decoded from the patterned reply.
class ServerInfoTest : public NetWareTest {
protected:
    void SetUp() override {
        NetWareTest::SetUp();
        Shell.Bindery[0x11] = [](std::span<const uint8_t>, std::span<uint8_t> reply) {
            // Each byte holds its own offset, so every field is recognisable.
            for (size_t i = 2; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(i);
            reply[50] = 3;    // major version
            reply[51] = 12;   // minor version
            return uint8_t{0};
        };
        StartNetWare();
    }
};

TEST_F(ServerInfoTest, SendsTheRequestWithItsLengthWords) {
    netware::ServerVersion();
    ASSERT_EQ(Shell.Calls.size(), 1u);
    const ShellCall& call = Shell.Calls[0];
    EXPECT_EQ(call.Function, 0xE3);
    // The length word goes low byte first and counts what follows it: 1, for the subfunction byte
    // 11h.
    EXPECT_EQ(call.Request, (Bytes{1, 0, 0x11}));
    ASSERT_EQ(call.Reply.size(), 130u);
    // The reply's length word leaves itself out too: 130 - 2 = 128.
    EXPECT_EQ(call.Reply[0], 128);
    EXPECT_EQ(call.Reply[1], 0);
}

TEST_F(ServerInfoTest, VersionIsMajorTimes256PlusMinorAsTheBannerShowsIt) {
    uint16_t version = netware::ServerVersion();
    EXPECT_EQ(version, 3 * 256 + 12);
    std::string banner = " (Netware " + std::to_string(version >> 8) + "." + std::to_string(version & 0xFF) + ")";
    EXPECT_EQ(banner, " (Netware 3.12)");
}

TEST_F(ServerInfoTest, OffsetsFiftyToFiftySixAndSixtyOneAreWordsHighByteFirst) {
    struct Case {
        uint8_t Offset;
        uint16_t Expected;
    };
    // At 52 the bytes 52 and 53 join to 52 * 256 + 53 = 13365. The neighbours 49, 57 and 60 stay
    // bytes, and so does 62, though it is also the low half of the word at 61.
    for (Case c : {Case{52, 52 * 256 + 53}, Case{56, 56 * 256 + 57}, Case{61, 61 * 256 + 62}, Case{49, 49},
                   Case{57, 57}, Case{60, 60}, Case{62, 62}, Case{2, 2}, Case{129, 129}})
        EXPECT_EQ(netware::ServerInfoField(c.Offset), c.Expected) << int(c.Offset);
}

TEST_F(ServerInfoTest, OffsetBeyondTheReplyIsZero) {
    // 130 is the first offset past the 130-byte reply, 129 the last one inside it.
    EXPECT_EQ(netware::ServerInfoField(130), 0);
    EXPECT_EQ(netware::ServerInfoField(255), 0);
}

} // namespace
} // namespace nwtest
