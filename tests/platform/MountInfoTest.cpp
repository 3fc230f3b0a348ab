// The mount a path lies on, read from a mount table, and what its type and
// options say about flock across hosts.

#include <gtest/gtest.h>

#include "platform/MountInfo.h"

namespace platform {
namespace {

// Runs the mount table reader on a fixed text and the judgement of mounts on entries built by
// hand, so those results do not depend on the machine. MountOf picks the entry for a path, and the
// other functions work on such an entry. Only the last test reads the real table, and it checks
// just what holds on an ordinary Linux system.
const std::string Table =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "40 22 0:35 / /srv rw,relatime shared:20 - tmpfs tmpfs rw,size=1024k\n"
    "41 40 0:42 / /srv/mail rw,relatime - fuse.glusterfs 127.0.0.2:mail rw,user_id=0,allow_other\n"
    "42 22 0:50 / /srv/mail\\040box rw - nfs4 files:/export rw,vers=4.2,local_lock=none,addr=10.0.0.1\n"
    "43 41 0:51 / /srv/mail rw,noatime - nfs4 files:/mail rw,vers=4.2,local_lock=flock\n"
    "broken line\n";

// For /srv/mail/FRED the points "/", "/srv" and twice "/srv/mail" all hold the path; the longest
// wins, and of the two equal ones the later line, nfs4.
TEST(MountInfo, TheLongestMountPointHoldingThePathTheLastMountedThere) {
    struct Case {
        const char* Path;
        const char* Point;
        const char* Type;
    } cases[] = {
        {"/home/ann", "/", "ext4"},
        {"/srv", "/srv", "tmpfs"},
        {"/srv/mailroom", "/srv", "tmpfs"},   // a name that begins like a mount point is not under it
        {"/srv/mail/FRED", "/srv/mail", "nfs4"},   // mounted over the GlusterFS one
        {"/srv/mail box/ANN", "/srv/mail box", "nfs4"},
    };
    for (const Case& c : cases) {
        auto mount = MountOf(Table, c.Path);
        ASSERT_TRUE(mount) << c.Path;
        EXPECT_EQ(mount->MountPoint, c.Point) << c.Path;
        EXPECT_EQ(mount->Type, c.Type) << c.Path;
    }
    // The table writes the blank as \040, its octal code, which must be decoded before the path
    // can match.
    auto mount = MountOf(Table, "/srv/mail box/ANN");
    EXPECT_EQ(mount->Source, "files:/export");
    EXPECT_EQ(MountOption(*mount, "vers"), "4.2");
    EXPECT_EQ(MountOption(*mount, "local_lock"), "none");
    // An option that the entry lacks gives no value, not an empty one.
    EXPECT_EQ(MountOption(*mount, "relatime"), std::nullopt);
    EXPECT_EQ(MountOf("", "/srv"), std::nullopt);
}

// The kind alone does not decide. With NFS 4, local_lock=flock or all keeps flock within one host,
// while none, posix or no such option lets it reach the server; NFS 3 is refused even with none.
TEST(MountInfo, FlockReachesEveryHostOnlyWhereTheFileSystemSharesIt) {
    struct Case {
        const char* Type;
        const char* Options;
        ClusterKind Kind;
        bool Reaches;
    } cases[] = {
        {"fuse.glusterfs", "rw,allow_other", ClusterKind::GlusterFs, true},
        {"nfs4", "rw,vers=4.2,local_lock=none", ClusterKind::Nfs, true},
        {"nfs4", "rw,vers=4.1", ClusterKind::Nfs, true},
        {"nfs4", "rw,vers=4.2,local_lock=posix", ClusterKind::Nfs, true},
        {"nfs4", "rw,vers=4.2,local_lock=flock", ClusterKind::Nfs, false},
        {"nfs4", "rw,vers=4.2,local_lock=all", ClusterKind::Nfs, false},
        {"nfs", "rw,vers=3,local_lock=none", ClusterKind::Nfs, false},
        {"ceph", "rw,name=admin", ClusterKind::CephFs, true},
        {"fuse.ceph-fuse", "rw", ClusterKind::CephFs, true},
        {"cifs", "rw,vers=3.1.1", ClusterKind::OtherNetwork, false},
        {"fuse.sshfs", "rw", ClusterKind::OtherNetwork, false},
        {"ext4", "rw", ClusterKind::Local, false},
        {"tmpfs", "rw", ClusterKind::Local, false},
    };
    for (const Case& c : cases) {
        // Only the type and the options vary; mount point and source are fillers.
        MountEntry mount{"/srv/mail", c.Type, "server:/x", c.Options};
        EXPECT_EQ(KindOfMount(mount), c.Kind) << c.Type << " " << c.Options;
        EXPECT_EQ(FlockReachesEveryHost(mount), c.Reaches) << c.Type << " " << c.Options;
    }
}

TEST(MountInfo, ThisProcessesOwnTableIsRead) {
    auto mount = MountOf("/");
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->MountPoint, "/");
    EXPECT_FALSE(mount->Type.empty());
    // A directory on a local file system: a tag of another boot proves nothing.
    ForgetMountAnswers();
    // Answers are kept between calls, so they are dropped first to have this one worked out
    // afresh.
    EXPECT_FALSE(FlockReachesEveryHostFor("/proc/"));
}

} // namespace
} // namespace platform
