// A lock file whose flock is free, as the doctor judges it: only where flock
// stays on each host of a network file system can a run tagged on another
// host still hold it.

#include <gtest/gtest.h>

#include "netware/Locking.h"
#include "platform/LockFiles.h"
#include "platform/MountInfo.h"

namespace nwtest {
namespace {

using namespace std::string_literals;

TEST(HolderElsewhere, OnlyATagOfAnotherHostWhereFlockStaysOnEachHost) {
    const std::string entry = "10:29:00  Locked by BOB\0"s;
    const std::string otherHost = entry + "TAG 0f0e0d0c-0000-4000-8000-000000000001 4242 10:29:00 BOB\0"s;
    const std::string thisHost = entry + netware::LockTag(entry);
    const std::string badCopy = entry + "TAG 0f0e0d0c-0000-4000-8000-000000000001 4242 10:28:00 BOB\0"s;
    const platform::MountEntry localFlock{"/srv/mail", "nfs4", "files:/mail", "rw,vers=4.2,local_lock=flock"};
    const platform::MountEntry sharedFlock{"/srv/mail", "nfs4", "files:/mail", "rw,vers=4.2,local_lock=none"};
    const platform::MountEntry gluster{"/srv/mail", "fuse.glusterfs", "srv1:mail", "rw"};
    const platform::MountEntry cifs{"/srv/mail", "cifs", "//srv1/mail", "rw"};
    const platform::MountEntry local{"/srv/mail", "ext4", "/dev/sda2", "rw"};
    struct Case {
        const std::string* Bytes;
        const platform::MountEntry* Mount;
        bool MayLive;
    } cases[] = {
        {&otherHost, &localFlock, true}, {&otherHost, &cifs, true},
        {&otherHost, &sharedFlock, false}, {&otherHost, &gluster, false},
        // On a local file system another boot is an earlier boot of this host.
        {&otherHost, &local, false},
        {&thisHost, &localFlock, false}, {&badCopy, &localFlock, false}, {&entry, &localFlock, false},
    };
    ASSERT_FALSE(platform::BootId().empty());
    for (const Case& c : cases)
        EXPECT_EQ(netware::HolderMayLiveElsewhere(*c.Bytes, *c.Mount), c.MayLive)
            << c.Mount->Type << " " << c.Mount->Options << " " << c.Bytes->size();
}

} // namespace
} // namespace nwtest
