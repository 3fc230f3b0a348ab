// testparm is found as lpr is: on PATH in an ordinary run, and only at its
// fixed place in a set-group-ID run, whatever PATH says; its standard output
// is the listing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/Privilege.h"
#include "platform/SambaConfig.h"

namespace platform {
namespace {

class SambaConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) SavedPath = path;
        testsupport::WriteFile(Bin.Slash() + "testparm",
                               "#!/bin/sh\necho \"[planted] $*\"\necho 'on standard error' >&2\nexit 1\n");
        ::chmod((Bin.Slash() + "testparm").c_str(), 0755);
        ::setenv("PATH", (Bin.Slash() + ":" + SavedPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", SavedPath.c_str(), 1);
        SetPrivateRunForTest(false);
    }
    testsupport::TempDir Bin;
    std::string SavedPath;
};

TEST_F(SambaConfigTest, AnOrdinaryRunAsksTheTestparmOnPath) {
    const SambaListing listing = ReadSambaConfig();
    EXPECT_TRUE(listing.Installed);
    EXPECT_EQ(listing.Status, 1);
    EXPECT_EQ(listing.Text, "[planted] -s -v\n");
}

TEST_F(SambaConfigTest, ASetGroupIdRunNeverTakesOneFromPath) {
    SetPrivateRunForTest(true);
    const SambaListing listing = ReadSambaConfig();
    EXPECT_EQ(listing.Text.find("[planted]"), std::string::npos);
    struct stat fixed{};
    if (::stat("/usr/bin/testparm", &fixed) != 0) {
        EXPECT_FALSE(listing.Installed);
    }
}

TEST_F(SambaConfigTest, NoTestparmAtAllIsNoSamba) {
    ::setenv("PATH", Bin.Slash().c_str(), 1);
    ::unlink((Bin.Slash() + "testparm").c_str());
    EXPECT_FALSE(ReadSambaConfig().Installed);
}

} // namespace
} // namespace platform
