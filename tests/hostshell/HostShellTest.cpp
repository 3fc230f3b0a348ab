// The host shell behind the NetWare calls: the requests the program sends,
// in the layouts the recording shell checks, answered from a host the test
// sets up; and requests it cannot trust.

#include <filesystem>

#include "FakeHost.h"
#include "hostshell/HostShell.h"
#include "tests/netware/NetWareFixture.h"

namespace nwtest {
namespace {

// Hands every call on to the host shell and keeps the reply it filled in.
class TapShell : public platform::Shell {
public:
    explicit TapShell(platform::Shell& inner) : inner_(inner) {}
    std::vector<ShellCall> Calls;
    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request, std::span<uint8_t> reply,
                 uint16_t timeoutTicks) override {
        uint8_t code = inner_.Call(function, sub, request, reply, timeoutTicks);
        Calls.push_back({function, sub, Bytes(request.begin(), request.end()), Bytes(reply.begin(), reply.end()),
                         timeoutTicks});
        return code;
    }
    int FailureCause() const override { return inner_.FailureCause(); }
private:
    platform::Shell& inner_;
};

class HostShellTest : public NetWareTest {
protected:
    void SetUp() override {
        NetWareTest::SetUp();
        platform::SetHost(&Host);
        platform::SetShell(&Tap);
        netware::InitNetWare();
        Tap.Calls.clear();
    }
    void TearDown() override {
        netware::ReleaseAllLocks();
        Shell.ReleaseAll();
        NetWareTest::TearDown();
    }

    testsupport::FakeHost Host;
    hostshell::HostShell Shell;
    TapShell Tap{Shell};
};

TEST_F(HostShellTest, TheLockModeMakesNetWarePresent) {
    EXPECT_TRUE(netware::NetWarePresent());
    EXPECT_EQ(Shell.Call(0xC6, 0x02, {}, {}, 0), 1);
}

TEST_F(HostShellTest, TheUserIsTheLoginOfTheRealUidWhateverIdSays) {
    SetId("SOMEONE");
    Host.Uid = 1000;
    EXPECT_EQ(netware::CurrentUserName(), "fred");

    ASSERT_EQ(Tap.Calls.size(), 2u);
    // Access level, then the object identifier 1001 high byte first.
    EXPECT_EQ(Tap.Calls[0].Request, (Bytes{1, 0, 0x46}));
    EXPECT_EQ(Tap.Calls[0].Reply, (Bytes{5, 0, 0x31, 0x00, 0x00, 0x03, 0xE9}));
    EXPECT_EQ(Tap.Calls[1].Request, (Bytes{5, 0, 0x36, 0x00, 0x00, 0x03, 0xE9}));
    Bytes name = Tap.Calls[1].Reply;
    ASSERT_EQ(name.size(), 56u);
    EXPECT_EQ(Bytes(name.begin() + 2, name.begin() + 8), (Bytes{0x00, 0x00, 0x03, 0xE9, 0x00, 0x01}));
    EXPECT_EQ(std::string(name.begin() + 8, name.begin() + 13), std::string("fred\0", 5));
}

TEST_F(HostShellTest, TheSuperuserIsObjectOneAndAUidWithoutEntryHasAnEmptyName) {
    Host.Uid = 0;
    Host.Logins = {{0, "root"}};
    EXPECT_EQ(netware::CurrentUserName(), "root");
    EXPECT_EQ(Tap.Calls[0].Reply[6], 1);   // never the identifier 0, which means nobody

    // An empty name, not the ID variable: the start-up ends with code 2.
    Host.Uid = 4242;
    EXPECT_EQ(netware::CurrentUserName(), "");
}

TEST_F(HostShellTest, ALoginOf48OrMoreCharactersIsCutTo48WithoutNul) {
    Host.Logins[1000] = std::string(60, 'x');
    EXPECT_EQ(netware::CurrentUserName(), std::string(48, 'x'));
}

TEST_F(HostShellTest, TheOwnConnectionIsTheSlotOfTheControllingTerminal) {
    Host.LogOn("ann", 0x8801);
    Host.LogOn("fred", 0x8802);
    Host.Tty = 0x8802;
    EXPECT_EQ(netware::ConnectionNumber(), 2);
    EXPECT_EQ(Tap.Calls.back().Function, 0xDC);

    // No terminal of its own, or one that wrote no session record.
    Host.Tty = 0;
    EXPECT_EQ(netware::ConnectionNumber(), 0);
    Host.Tty = 0x8899;
    EXPECT_EQ(netware::ConnectionNumber(), 0);
}

TEST_F(HostShellTest, ConnectionsAreTheSessionsWhoseLoginCleansToTheNameAsked) {
    Host.LogOn("ann", 0x8801);
    Host.LogOn("fred", 0x8802);
    Host.LogOn("Ann", 0x8803);
    Host.LogOn("supervisor", 0x8804);
    Host.LogOn("annabel", 0x8805);

    EXPECT_EQ(netware::UserConnections("ANN"), (netware::ConnectionList{2, 1, 3}));
    const ShellCall& call = Tap.Calls.back();
    Bytes expected{52, 0, 0x15, 0x00, 0x01, 3, 'A', 'N', 'N'};
    expected.resize(54);
    EXPECT_EQ(call.Request, expected);
    EXPECT_EQ(Bytes(call.Reply.begin(), call.Reply.begin() + 5), (Bytes{101, 0, 2, 1, 3}));

    // SUPERVIS and the login supervisor clean to the same User ID.
    EXPECT_EQ(netware::UserConnections("SUPERVIS"), (netware::ConnectionList{1, 4}));
    EXPECT_EQ(netware::UserConnections("SUPERVISOR"), (netware::ConnectionList{1, 4}));
    EXPECT_EQ(netware::UserConnections("BOB"), netware::ConnectionList{0});
    EXPECT_EQ(netware::UserConnections(""), netware::ConnectionList{0});
}

TEST_F(HostShellTest, OnlyLiveSessionsOnTerminalsInTheFirst255SlotsAreConnections) {
    Host.LogOn("ann", 0x8801);
    Host.LogOn("ann", 0, ":0");                 // a display, no terminal device
    Host.LogOn("ann", 0x8803);
    Host.Records.back().Live = false;           // a session that has ended
    while (Host.Records.size() < 256) Host.LogOn("zed", 0x9000 + Host.Records.size());
    Host.LogOn("ann", 0x8900);                  // slot 257: no connection number
    EXPECT_EQ(netware::UserConnections("ANN"), (netware::ConnectionList{1, 1}));

    Host.Tty = 0x8900;
    EXPECT_EQ(netware::ConnectionNumber(), 0);
}

TEST_F(HostShellTest, AtMostAHundredConnections) {
    for (int i = 0; i < 120; ++i) Host.LogOn("ann", 0x8000 + i);
    netware::ConnectionList list = netware::UserConnections("ANN");
    EXPECT_EQ(netware::ConnectionCount(list), 100);
    EXPECT_EQ(list.back(), 100);
}

TEST_F(HostShellTest, OddLoginNamesAreCleanedNeverTrusted) {
    Host.LogOn(std::string(40, 'q'), 0x8801);
    Host.LogOn("j.smith", 0x8802);
    Host.LogOn("an\x1b[2Jn", 0x8803);
    EXPECT_EQ(netware::UserConnections("QQQQQQQQ"), (netware::ConnectionList{1, 1}));
    EXPECT_EQ(netware::UserConnections("JSMITH"), (netware::ConnectionList{1, 2}));
    EXPECT_EQ(netware::UserConnections("AN[2JN"), (netware::ConnectionList{1, 3}));
}

TEST_F(HostShellTest, TheServerVersionIsTheKernels) {
    Host.Version = {"Linux", 6, 18};
    EXPECT_EQ(netware::ServerVersion(), 6 * 256 + 18);
    EXPECT_EQ(Tap.Calls.back().Request, (Bytes{1, 0, 0x11}));
    EXPECT_EQ(Shell.SystemName(), "Linux");
}

TEST_F(HostShellTest, ANoticeGoesToTheOtherSessionsNotTheOneItIsSentFrom) {
    int here = Host.LogOn("fred", 0x8801);
    int elsewhere = Host.LogOn("fred", 0x8802);
    Host.LogOn("ann", 0x8803);
    Host.Tty = 0x8801;
    netware::NotifyUser("FRED", "ANN has sent you an IMMEDIATE E-mail message.");
    EXPECT_TRUE(netware::LockHeld);
    ASSERT_EQ(Host.Notices.size(), 1u);
    EXPECT_EQ(Host.Notices[0].Connections, (Bytes{static_cast<uint8_t>(elsewhere)}));
    EXPECT_EQ(Host.Notices[0].Text, "ANN has sent you an IMMEDIATE E-mail message.");
    EXPECT_NE(here, elsewhere);

    // Only this session: nothing is sent, and the notice counts as not gone out.
    Host.Records.erase(Host.Records.begin() + 1, Host.Records.end());
    netware::NotifyUser("FRED", "note");
    EXPECT_EQ(Host.Notices.size(), 1u);
    EXPECT_FALSE(netware::LockHeld);
}

TEST_F(HostShellTest, LockHeldFollowsWhetherATerminalTookTheNotice) {
    Host.LogOn("ann", 0x8803);
    Host.NotifyAnswer = false;
    netware::NotifyUser("ANN", "FRED is reading your IMMEDIATE message.");
    EXPECT_EQ(Host.Notices.size(), 1u);
    EXPECT_FALSE(netware::LockHeld);
}

TEST_F(HostShellTest, RequestsThatDoNotHoldWhatTheyAnnounceAreRefused) {
    Bytes reply(200, 0);
    struct Case {
        uint8_t Function;
        Bytes Request;
    };
    const Case cases[] = {
        {0xE3, {}},
        {0xE3, {1, 0}},
        {0xE3, {5, 0, 0x36, 0}},                 // identifier cut short
        {0xE3, {5, 0, 0x36, 0, 0, 0, 0}},        // identifier 0
        {0xE3, {1, 0, 0x99}},                    // unknown subfunction
        {0xE1, {158, 0, 0x00, 9, 1}},            // nine connections announced, one given
        {0xE1, {158, 0, 0x01, 1, 1, 1, 'x'}},    // not Send Broadcast Message
        {0xE1, {158, 0, 0x00, 0, 1, 'x'}},       // nobody to send to
        {0xE1, {158, 0, 0x00, 1, 1, 0}},         // no text
        {0xEB, {0}},                             // no path
    };
    for (const Case& c : cases) EXPECT_NE(Shell.Call(c.Function, 0, c.Request, reply, 0), 0) << int(c.Function);
    EXPECT_TRUE(Host.Notices.empty());

    // A name length beyond the request is cut to what the request holds.
    Host.LogOn("ab", 0x8801);
    Bytes shortName{52, 0, 0x15, 0x00, 0x01, 48, 'A', 'B'};
    EXPECT_EQ(Shell.Call(0xE3, 0, shortName, reply, 0), 0);
    EXPECT_EQ(reply[2], 1);
    // Replies too small for their answer are left alone.
    Bytes small(3, 0);
    EXPECT_NE(Shell.Call(0xE3, 0, Bytes{1, 0, 0x46}, small, 0), 0);
    EXPECT_NE(Shell.Call(0xE3, 0, Bytes{1, 0, 0x11}, small, 0), 0);
}

// Locks with the host shell are the lock files of the path without the
// shell, taken without a word on the screen.
TEST_F(HostShellTest, ALockIsTheLockFileWithTheLoginNameAndShowsNothing) {
    std::string box = Mail.Slash() + "BOB";
    netware::LockMailbox(box, false);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(Tap.Calls.back().Function, 0xEB);
    std::string entry = testsupport::ReadFile(box + ".LOK");
    EXPECT_EQ(entry.substr(8, entry.find('\0') - 8), "  Locked by fred");
    EXPECT_EQ(testsupport::ScreenText(), "");

    // Another run on the same directory, with or without the host shell,
    // finds the lock live (its flock) and stays out.
    platform::SetShell(nullptr);
    netware::ResetNetWare();
    netware::LockMailbox(box, false);
    EXPECT_FALSE(netware::LockHeld);
    platform::SetShell(&Tap);
    netware::InitNetWare();

    netware::UnlockMailbox(box);
    EXPECT_FALSE(std::filesystem::exists(box + ".LOK"));
}

TEST_F(HostShellTest, AListsDeadForeignLockStaysWhileAMailboxsIsCleared) {
    for (const char* name : {"$STAFF", "BOB"}) {
        std::string target = Mail.Slash() + name;
        testsupport::WriteFile(target + ".LOK", std::string("01:00:00  Locked by ANN") + '\0');
        netware::LockMailbox(target, false);
        EXPECT_EQ(netware::LockHeld, std::string(name) == "BOB") << name;
        netware::UnlockMailbox(target);
    }
    EXPECT_EQ(testsupport::ScreenText(), "");
    // Both waited the lock's five seconds in attempts.
    EXPECT_EQ(Paused, 2 * netware::AllAttemptPauses());
}

TEST_F(HostShellTest, ALockFileThatCannotBeMadeAnswersAtOnceWithItsCause) {
    netware::LockMailbox(Mail.Slash() + "missing/BOB", false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(netware::LockFailureCause(), ENOENT);
    EXPECT_EQ(Pauses, 0);

    // A lock someone holds is no such failure.
    std::string box = Mail.Slash() + "ANN";
    testsupport::WriteFile(box + ".LOK", std::string("10:29:00  Locked by ANN") + '\0');
    netware::LockMailbox(box, false);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(netware::LockFailureCause(), 0);
}

TEST_F(HostShellTest, ListAndListDotTxtAreOneLockAndNestedLocksAreClearedLast) {
    std::string list = Mail.Slash() + "$LIST";
    netware::LockMailbox(list, true);
    netware::LockMailbox(list + ".TXT", true);
    EXPECT_TRUE(netware::LockHeld);
    netware::UnlockMailbox(list + ".TXT");
    EXPECT_TRUE(std::filesystem::exists(list + ".LOK"));
    netware::UnlockMailbox(list);
    EXPECT_FALSE(std::filesystem::exists(list + ".LOK"));
}

} // namespace
} // namespace nwtest
