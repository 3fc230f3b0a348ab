// Start-up detection of the shell, and what every operation does without it.

#include "NetWareFixture.h"
#include "platform/Host.h"
#include "platform/Privilege.h"

namespace nwtest {
namespace {

using DetectionTest = NetWareTest;

// The order matters: subfunction 1 sets the mode and subfunction 2 asks which one is in force, and
// that answer decides. The ASSERT on the count guards the indexing after it.
TEST_F(DetectionTest, SetsExtendedLockModeThenRecordsTheModeReported) {
    platform::SetShell(&Shell);
    netware::InitNetWare();
    ASSERT_EQ(Shell.Calls.size(), 2u);
    EXPECT_EQ(Shell.Calls[0].Function, 0xC6);
    EXPECT_EQ(Shell.Calls[0].Sub, 0x01);
    EXPECT_EQ(Shell.Calls[1].Function, 0xC6);
    EXPECT_EQ(Shell.Calls[1].Sub, 0x02);
    EXPECT_TRUE(netware::NetWarePresent());
}

TEST_F(DetectionTest, OnlyLockModeOneMeansNetWare) {
    for (uint8_t mode : {0, 2, 0xFF}) {
        // Detection outlasts a single call, so each pass clears the earlier result before it tries
        // the next mode.
        netware::ResetNetWare();
        Shell.LockMode = mode;
        platform::SetShell(&Shell);
        netware::InitNetWare();
        // The cast prints the mode as a number; a uint8_t would be streamed as a character.
        EXPECT_FALSE(netware::NetWarePresent()) << int(mode);
    }
}

TEST_F(DetectionTest, AbsentShellMeansNoNetWare) {
    netware::InitNetWare();
    EXPECT_FALSE(netware::NetWarePresent());
}

// Setting a shell does not repeat the detection; only another InitNetWare would. The connection
// number therefore stays 0, meaning none.
TEST_F(DetectionTest, StateIsDecidedOnceAtStartUp) {
    netware::InitNetWare();
    platform::SetShell(&Shell);   // a shell loaded later is not noticed
    EXPECT_FALSE(netware::NetWarePresent());
    EXPECT_EQ(netware::ConnectionNumber(), 0);
}

TEST_F(DetectionTest, WithoutNetWareEveryOperationFallsBackWithoutCallingTheShell) {
    // Must come before the start-up, which reads the mode. The shell is there and would answer, so
    // an operation that ignored the detection would show up in Calls.
    Shell.LockMode = 0;
    StartNetWare();
    // Starts as true so that NotifyUser is seen to clear it.
    netware::LockHeld = true;

    EXPECT_EQ(netware::ConnectionNumber(), 0);
    // The first element is the number of connections, so a list holding just 0 means the user has
    // none.
    EXPECT_EQ(netware::UserConnections("FRED"), netware::ConnectionList{0});
    netware::NotifyUser("BOB", "hello");
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(netware::CurrentUserName(), "FRED");
    EXPECT_TRUE(Shell.Calls.empty());
}

struct IdCase {
    const char* Id;
    std::string Expected;
};

class UserNameFromId : public NetWareTest, public ::testing::WithParamInterface<IdCase> {};

// No shell is set, so the name comes from ID. Bytes above 0x7F are kept, while 0x7F itself goes.
// The 52 letters of the long case are cut to 26 capitals and a to v, 48 in all.
TEST_P(UserNameFromId, IsTheIdVariableWithoutControlCharactersCutTo48) {
    SetId(GetParam().Id);
    netware::InitNetWare();
    EXPECT_EQ(netware::CurrentUserName(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserNameFromId,
    ::testing::Values(IdCase{"fred", "fred"}, IdCase{"FR\r\nED", "FRED"}, IdCase{"\tBOB\x7f\x1b", "BOB"},
                      IdCase{"..\\x", "..\\x"},   // the start-up cleans names further
                      IdCase{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
                      IdCase{"\x01\x02", ""},
                      IdCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"},
                      // cut after cleaning, so control characters do not use up the 48
                      IdCase{"\n\n\n\n\n\nABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"}),
    [](const auto& info) { return testsupport::ReadableName(info.index, info.param.Id); });

// The name is fetched first and the switch put back before anything is compared, so the setting
// does not outlive the call it is for.
TEST_F(DetectionTest, ASetGroupIdRunIsTheRealUsersLoginWhateverIdSays) {
    SetId("SOMEONE");
    platform::SetPrivateRunForTest(true);
    netware::InitNetWare();
    const std::string name = netware::CurrentUserName();
    platform::SetPrivateRunForTest(false);
    // An account without a login name is expected to give an empty name, not the value of ID.
    EXPECT_EQ(name, platform::RealLoginName().value_or(""));
    EXPECT_NE(name, "SOMEONE");
}

// An unset variable has no string at all, unlike an empty one, and must still lead to an empty
// name.
TEST_F(DetectionTest, UnsetIdGivesAnEmptyName) {
    ::unsetenv("ID");
    netware::InitNetWare();
    EXPECT_EQ(netware::CurrentUserName(), "");
}

} // namespace
} // namespace nwtest
