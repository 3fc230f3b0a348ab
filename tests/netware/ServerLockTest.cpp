// Locks with NetWare: the file server logs and clears the file by name.

#include <filesystem>

#include "NetWareFixture.h"

namespace nwtest {
namespace {

// Checks that mailbox locks go through the shell: LockMailbox sends function EBh and UnlockMailbox
// sends EDh, both with the full file name and a closing NUL. StartNetWare in SetUp routes the
// calls to the recording shell and empties its list, so the tests can count them exactly. They
// compare those calls with LockHeld and HoldsLock for a plain lock, a refusal, nesting and a
// release of everything.
class ServerLockTest : public NetWareTest {
protected:
    void SetUp() override {
        NetWareTest::SetUp();
        StartNetWare();
    }
    std::string Target() const { return Mail.Slash() + "BOB"; }
    Bytes TargetWithNul() const {
        Bytes bytes = BytesOf(Target());
        bytes.push_back(0);
        return bytes;
    }
};

TEST_F(ServerLockTest, LogFileLocksWithATimeOutAndMakesNoLockFile) {
    netware::LockMailbox(Target(), false);
    EXPECT_TRUE(netware::LockHeld);
    ASSERT_EQ(Shell.Calls.size(), 1u);
    const ShellCall& call = Shell.Calls[0];
    EXPECT_EQ(call.Function, 0xEB);
    EXPECT_EQ(call.Sub, 0x01);
    EXPECT_EQ(call.Request, TargetWithNul());
    EXPECT_EQ(call.TimeoutTicks, 90);
    EXPECT_FALSE(std::filesystem::exists(Target() + ".LOK"));
    EXPECT_EQ(testsupport::ScreenText(), "");

    netware::UnlockMailbox(Target());
    ASSERT_EQ(Shell.Calls.size(), 2u);
    EXPECT_EQ(Shell.Calls[1].Function, 0xED);
    EXPECT_EQ(Shell.Calls[1].Sub, 0xFF);
    EXPECT_EQ(Shell.Calls[1].Request, TargetWithNul());
    EXPECT_FALSE(netware::HoldsLock(Target()));
}

TEST_F(ServerLockTest, RefusedLogFileLeavesLockHeldFalse) {
    // The recording shell returns this code for function EBh, which the program must take as a
    // refusal.
    Shell.LogFileCode = 0xFE;
    netware::LockMailbox(Target(), true);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(netware::HoldsLock(Target()));
    netware::UnlockMailbox(Target());
    // No lock was granted, so the unlock must not ask the server to clear one.
    EXPECT_TRUE(Shell.CallsOf(0xED).empty());
}

TEST_F(ServerLockTest, NestedLockIsClearedOnlyByTheOutermostUnlock) {
    netware::LockMailbox(Target(), true);
    netware::LockMailbox(Target(), true);
    EXPECT_TRUE(netware::LockHeld);
    // The second lock on the same file is counted in the program and sends no second log request.
    // The first unlock below therefore sends nothing either, and the next one sends the single
    // clear.
    EXPECT_EQ(Shell.CallsOf(0xEB).size(), 1u);
    netware::UnlockMailbox(Target());
    EXPECT_TRUE(Shell.CallsOf(0xED).empty());
    netware::UnlockMailbox(Target());
    EXPECT_EQ(Shell.CallsOf(0xED).size(), 1u);
}

TEST_F(ServerLockTest, ReleaseAllLocksClearsEveryFile) {
    netware::LockMailbox(Target(), false);
    netware::LockMailbox(Mail.Slash() + "ANN", false);
    netware::ReleaseAllLocks();
    // One clear call goes out for each logged file, BOB and ANN.
    EXPECT_EQ(Shell.CallsOf(0xED).size(), 2u);
    EXPECT_FALSE(netware::HoldsLock(Target()));
}

} // namespace
} // namespace nwtest
