// A file another host replaced answers ESTALE for a while: reads by name
// are done again from the start and a lock file is opened again, a bounded
// number of times, and only ESTALE is retried.

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/BlockIo.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/LockFiles.h"
#include "platform/Pause.h"
#include "platform/Stale.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {

class StaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPauseHook([this](std::chrono::microseconds length) {
            ++pauses;
            waited += length;
        });
        testsupport::WriteFile(path, "first version of the mailbox\r\n");
    }
    void TearDown() override {
        SetPauseHook({});
        ClearFaults();
    }
    testsupport::TempDir dir;
    std::string path = dir.Slash() + "FRED";
    int pauses = 0;
    std::chrono::microseconds waited{0};
};

TEST_F(StaleTest, AWholeReadIsDoneAgainUntilTheNameReachesTheNewFile) {
    ScopedFault stale(FaultPoint::Read, ESTALE, 0, 3);
    ReadResult read = ReadWholeFile(path);
    EXPECT_EQ(read.Error, 0);
    EXPECT_EQ(read.Data, "first version of the mailbox\r\n");
    EXPECT_EQ(pauses, 3);
}

TEST_F(StaleTest, ARangeIsReadOnlyFromTheFileLookedAt) {
    const FileId seen = *IdOf(path);
    EXPECT_EQ(ReadRange(path, 6, 7, seen), "version");
    // Replaced meanwhile: its bytes at that offset belong to another
    // version, and the caller reads it whole instead.
    testsupport::WriteFile(path + ".NEW", "other version of the mailbox\r\n");
    ASSERT_EQ(RenameFile(path + ".NEW", path), 0);
    EXPECT_EQ(ReadRange(path, 6, 7, seen), std::nullopt);
    EXPECT_EQ(ReadRange(path, 6, 7, *IdOf(path)), "version");
}

TEST_F(StaleTest, ESTALEThatLastsIsAFailureAfterAboutTwoSeconds) {
    ScopedFault stale(FaultPoint::Read, ESTALE, 0, 1000);
    EXPECT_EQ(ReadWholeFile(path).Error, ESTALE);
    EXPECT_EQ(pauses, StaleRetry::Tries - 1);
    EXPECT_GT(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
}

TEST_F(StaleTest, OtherFailuresAreNotRetried) {
    for (int err : {EIO, EACCES, ENOENT}) {
        ScopedFault failure(FaultPoint::Read, err);
        EXPECT_EQ(ReadWholeFile(path).Error, err);
        ClearFaults();
    }
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(ReadWholeFile(dir.Slash() + "NOBODY").Error, ENOENT);
    EXPECT_EQ(pauses, 0);
}

// The flock of a lock file that another host replaced answers ESTALE: the
// file is opened again by name and judged; any other failure of the flock
// leaves the lock file unjudged at once.
TEST_F(StaleTest, ALockFileIsOpenedAgainAfterESTALEFromItsFlock) {
    const std::string lock = dir.Slash() + "FRED.LOK";
    testsupport::WriteFile(lock, "10:30:00  Locked by ANN");
    {
        ScopedFault stale(FaultPoint::LockDenyAll, ESTALE, 0, 2);
        EXPECT_EQ(OpenLockDenyAll(lock).Result, DenyAll::Opened);
        EXPECT_EQ(pauses, 2);
    }
    ScopedFault failure(FaultPoint::LockDenyAll, EIO);
    EXPECT_EQ(OpenLockDenyAll(lock).Result, DenyAll::Failed);
    EXPECT_EQ(pauses, 2);
}

} // namespace
} // namespace platform
