// The private mail directory: opened once and checked, then every file in it
// reached through its descriptor by a bare name, never through a link, and
// nothing outside it reached with the group's rights.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/BlockIo.h"
#include "platform/Directory.h"
#include "platform/DosAttrib.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/LockFiles.h"
#include "platform/MailDirAt.h"
#include "platform/Privilege.h"

namespace platform {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Checks the file functions while a private mail directory is set: names in it go through its
// descriptor, and the rest of the file system is left to the user's own rights. Each
// PrivateDirTest case gets a fresh root and a mail/ directory holding ANN, with a descriptor on it
// installed. Some cases then move that directory away and make another at its old path, so a
// function that worked by path would show up in the wrong one. The directory set, the private run
// and the faults outlive a test, so the fixture, or the test itself where it has none, puts them
// back.
class PrivateDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final slash is needed: the cases join bare names straight to Dir.
        Dir = Root.Slash() + "mail/";
        ::mkdir(Dir.c_str(), 0770);
        WriteFile(Dir + "ANN", "ANN's mail");
        // A descriptor stays with the directory it was opened on, so a later rename of the path
        // does not lead it elsewhere.
        UsePrivateMailDirectoryForTest(Dir, ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    void TearDown() override {
        // An empty path with -1 ends the private set-up, after which Locate takes paths as they
        // are.
        UsePrivateMailDirectoryForTest({}, -1);
        ClearFaults();
    }
    TempDir Root;
    std::string Dir;
};

TEST_F(PrivateDirTest, OnlyBareNamesOfTheMailDirectoryAreMapped) {
    struct Case {
        std::string Path;
        std::string Name;   // empty: refused
    };
    const std::string outside = Root.Slash() + "other";
    // The directory itself, with or without its final slash, gives "."; a name directly in it
    // gives that name. A dot name, a further slash, a relative path or a path elsewhere is
    // refused, even "mail//ANN", which the system would take for ANN.
    const Case cases[] = {
        {Dir + "ANN", "ANN"},
        {Dir + "$STAFF", "$STAFF"},
        {Dir, "."},
        {Dir.substr(0, Dir.size() - 1), "."},
        {Dir + "..", ""},
        {Dir + ".", ""},
        {Dir + "../other", ""},
        {Dir + "sub/ANN", ""},
        {Dir + "/ANN", ""},
        {outside, ""},
        {"ANN", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        const AtPath at = Locate(c.Path);
        if (c.Name.empty()) {
            EXPECT_EQ(at.Err, EACCES) << c.Path;
        } else {
            EXPECT_EQ(at.Err, 0) << c.Path;
            EXPECT_GE(at.Dir, 0) << c.Path;
            EXPECT_EQ(at.Name, c.Name) << c.Path;
        }
    }
}

TEST_F(PrivateDirTest, ADirectorySwappedAfterTheOpenChangesNothing) {
    // The directory moves away and another one takes its path.
    const std::string moved = Root.Slash() + "moved/";
    // After this the descriptor installed by SetUp means moved/, while the text in Dir names the
    // new directory.
    ASSERT_EQ(::rename(Dir.c_str(), moved.c_str()), 0);
    ::mkdir(Dir.c_str(), 0700);
    WriteFile(Dir + "ANN", "planted");

    EXPECT_EQ(ReadWholeFile(Dir + "ANN").Data, "ANN's mail");
    EXPECT_EQ(AppendToFile(Dir + "ANN", " and more"), 0);
    EXPECT_EQ(CreateExclusive(Dir + "BOB"), 0);
    EXPECT_TRUE(SetDosAttributes(Dir + "ANN", AttrHidden));
    EXPECT_EQ(ReplaceFile(Dir + "CAT", Dir + "CAT.$$$", "cat's"), 0);
    // The listing shows also that ReplaceFile left no CAT.$$$ behind.
    std::vector<std::string> names;
    for (const auto& entry : ListDirectory(Dir)) names.push_back(entry.Name);

    EXPECT_EQ(ReadFile(moved + "ANN"), "ANN's mail and more");
    // The default 0xFF appears only if no attributes were returned: moved/ is not the path of the
    // private directory, so the group's rights do not reach it. The same question under UserRights
    // below is answered.
    EXPECT_EQ(GetDosAttributes(moved + "ANN").value_or(0xFF), 0xFF) << "outside the private directory";
    EXPECT_EQ(ReadFile(moved + "CAT"), "cat's");
    EXPECT_EQ(names, (std::vector<std::string>{"ANN", "BOB", "CAT"}));
    EXPECT_EQ(ReadFile(Dir + "ANN"), "planted");
    EXPECT_FALSE(::access((Dir + "BOB").c_str(), F_OK) == 0);
    {
        UserRights user;   // by path again: the moved directory's own file
        EXPECT_EQ(GetDosAttributes(moved + "ANN").value_or(0), AttrHidden);
    }
}

TEST_F(PrivateDirTest, LocksAreMadeAndReleasedInTheDirectoryOpened) {
    const std::string moved = Root.Slash() + "moved/";
    ASSERT_EQ(::rename(Dir.c_str(), moved.c_str()), 0);
    ::mkdir(Dir.c_str(), 0700);
    // A link where the lock goes is swapped out, never followed.
    const std::string target = Root.Slash() + "target";
    WriteFile(target, "not a lock");
    ASSERT_EQ(::symlink(target.c_str(), (moved + "BOB.LOK").c_str()), 0);

    for (const char* name : {"ANN.LOK", "BOB.LOK"}) {
        // The lock is asked for under the old path but must appear in moved/, where the descriptor
        // leads.
        CreatedLock lock = CreateLockFile(Dir + name, "entry");
        ASSERT_EQ(lock.Result, LockCreate::Created) << name << " " << lock.Err;
        EXPECT_EQ(ReadFile(moved + name), "entry") << name;
        // The lock object still owns its descriptor here, so a second open must find the file
        // held. The release below takes that descriptor over and removes the file.
        EXPECT_EQ(OpenLockDenyAll(Dir + name).Result, DenyAll::Held) << name;
        ReleaseLockFile(Dir + name, std::move(lock.Fd));
        EXPECT_NE(::access((moved + name).c_str(), F_OK), 0) << name;
    }
    EXPECT_EQ(ReadFile(target), "not a lock");
    // After the sweep the listing must hold ANN alone, so a helper file left from making the locks
    // would fail the test.
    SweepUniqueLockFiles(Dir + "ANN.LOK");
    std::vector<std::string> names;
    for (const auto& entry : ListDirectory(Dir)) names.push_back(entry.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"ANN"}));
    // rmdir removes only an empty directory, so its success is the proof.
    EXPECT_EQ(::rmdir(Dir.c_str()), 0) << "nothing made in the directory now at the path";
}

TEST_F(PrivateDirTest, ALinkInTheDirectoryIsNeverFollowed) {
    const std::string target = Root.Slash() + "target";
    WriteFile(target, "not mail");
    // The descriptor fixes the directory but not the last component, so each function must itself
    // refuse a link there.
    ASSERT_EQ(::symlink(target.c_str(), (Dir + "BOB").c_str()), 0);

    EXPECT_NE(ReadWholeFile(Dir + "BOB").Error, 0);
    EXPECT_NE(AppendToFile(Dir + "BOB", "x"), 0);
    BlockWriter writer;
    EXPECT_NE(writer.Open(Dir + "BOB", BlockWriter::Mode::Write), 0);
    EXPECT_FALSE(SetDosAttributes(Dir + "BOB", AttrHidden));
    EXPECT_NE(KindOf(Dir + "BOB"), FileKind::Regular);
    EXPECT_FALSE(IsPlainFile(Dir + "BOB"));
    EXPECT_EQ(ReadFile(target), "not mail");
}

TEST_F(PrivateDirTest, OutsideTheDirectoryOnlyTheUsersRightsOpenAFile) {
    const std::string mine = Root.Slash() + "mine.txt";
    WriteFile(mine, "my text");
    // The test's user could read this file; the refusal comes from Locate, since the path lies
    // outside the private directory.
    EXPECT_EQ(ReadWholeFile(mine).Error, EACCES);
    EXPECT_EQ(AppendToFile(mine, "x"), EACCES);
    {
        UserRights user;
        EXPECT_EQ(Locate(mine).Dir, AT_FDCWD);
        EXPECT_EQ(Locate(Dir + "ANN").Dir, AT_FDCWD) << "the user's rights reach the mail directory by path only";
        EXPECT_EQ(ReadWholeFile(mine).Data, "my text");
        {
            // The end of the inner object must not give the group back while the outer one still
            // lives.
            UserRights nested;
            EXPECT_TRUE(HoldingUserRights());
        }
        EXPECT_TRUE(HoldingUserRights());
    }
    EXPECT_FALSE(HoldingUserRights());
    EXPECT_EQ(Locate(Dir + "ANN").Name, "ANN");
}

TEST_F(PrivateDirTest, AFailureToGiveUpTheGroupIsRaisedAndLeavesTheGroupHeld) {
    ScopedFault fault(FaultPoint::DropGroup, EPERM);
    // A constructor that throws gets no destructor call, so it must itself leave the state as it
    // was; the two checks below look at that.
    EXPECT_THROW(UserRights user, PrivilegeFailure);
    EXPECT_FALSE(HoldingUserRights());
    EXPECT_EQ(Locate(Dir + "ANN").Name, "ANN");
}

TEST_F(PrivateDirTest, OutsideThePrivateSetUpPathsArePaths) {
    UsePrivateMailDirectoryForTest({}, -1);
    const AtPath at = Locate("/etc/passwd");
    EXPECT_EQ(at.Dir, AT_FDCWD);
    EXPECT_EQ(at.Name, "/etc/passwd");
    UserRights user;   // changes nothing
    // With no private directory there is no group to give up, so the answer stays false even while
    // the object lives.
    EXPECT_FALSE(HoldingUserRights());
}

TEST(PrivateRunTest, BeforeTheDirectoryIsOpenTheGroupReachesNothing) {
    // A private run with no directory set is the state before start-up has opened it: each path is
    // refused until UserRights is held.
    SetPrivateRunForTest(true);
    EXPECT_EQ(Locate("/etc/passwd").Err, EACCES);
    EXPECT_EQ(ReadWholeFile("/etc/passwd").Error, EACCES);
    {
        UserRights user;
        EXPECT_EQ(Locate("/etc/passwd").Dir, AT_FDCWD);
    }
    SetPrivateRunForTest(false);
    EXPECT_EQ(Locate("/etc/passwd").Err, 0);
}

TEST(PrivateDirCheck, OnlyADirectoryThatOnlyRootCanMakePasses) {
    TempDir root;
    const std::string dir = root.Slash() + "mail/";
    const bool asRoot = ::geteuid() == 0;
    struct Case {
        const char* What;
        mode_t Mode;
        uid_t Owner;
        gid_t Group;
        bool Make;
        const char* Wrong;   // empty: accepted
    };
    // Each refused case breaks one condition and leaves the others right, so the text in Wrong
    // shows which check spoke.
    const Case cases[] = {
        {"missing", 0, 0, 0, false, " cannot be opened"},
        {"others may enter", 02775, 0, ::getegid(), true, "but others can enter "},
        {"another owner", 02770, 1, ::getegid(), true, " does not belong to root"},
        {"another group", 02770, 0, ::getegid() + 1, true, "but the group of "},
        {"the private directory", 02770, 0, ::getegid(), true, ""},
    };
    for (const auto& c : cases) {
        ::rmdir(dir.c_str());
        if (c.Make) {
            ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
            ::chmod(dir.c_str(), c.Mode);
            // A failed chown matters only if the case wants another owner or group than the
            // process has. For user 1000 each case that makes a directory wants another owner, so
            // chown fails and the case is skipped; only "missing" is left to check.
            if (::chown(dir.c_str(), c.Owner, c.Group) != 0 && (c.Owner != ::geteuid() || c.Group != ::getegid())) {
                if (!asRoot) continue;   // only root can give a directory away
                FAIL() << c.What;
            }
        }
        if (!asRoot && *c.Wrong == '\0') continue;   // not root's: refused
        // The result is the complaint as text, empty when the directory was accepted and
        // installed.
        const std::string wrong = OpenPrivateMailDirectory(dir, "DIRMAIL");
        if (*c.Wrong == '\0') {
            EXPECT_EQ(wrong, "") << c.What;
            EXPECT_TRUE(PrivateMailDirectory());
        } else {
            EXPECT_NE(wrong.find("DIRMAIL must name the private mail directory, a directory of owner root and group "),
                      std::string::npos) << c.What;
            EXPECT_NE(wrong.find(c.Wrong), std::string::npos) << c.What << ": " << wrong;
            EXPECT_FALSE(PrivateMailDirectory());
        }
        // An accepted directory would otherwise stay set for the next case and for later tests.
        UsePrivateMailDirectoryForTest({}, -1);
    }
}

} // namespace
} // namespace platform
