/*
 * Pins down how DOS attributes are stored in the user.DOSATTRIB extended attribute, first as bytes
 * in memory and then on real files. The byte builders lay out values by hand, so that the codec
 * tests compare DecodeDosAttrib and EncodeDosAttrib with literal layouts and not with their own
 * output. The file tests plant and inspect raw values through the system calls and go through
 * GetDosAttributes and SetDosAttributes in between. They work in a temporary directory made for
 * the test and are skipped where /tmp takes no user attributes.
 */
#include "platform/files/DosAttrib.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Takes ints so that values above 0x7F need no cast at the call, and appends one by one so that
// zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// Differs from OtherTime so that a codec that mixed up the time fields, or moved one of them
// wrongly, would fail the comparison.
const std::string CreationTime = Bytes({0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01});
const std::string OtherTime = Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08});

// Version 5 with an empty text: the form Samba writes today.
std::string V5(int valid, int attr, const std::string& created) {
    // The empty text is one zero byte, padded to 2. The version stands there as two 16-bit numbers
    // and padding follows up to 8, where the valid mask starts; the attribute word is at 12 and
    // the creation time at 16. Numbers are little-endian, and valid and attr must each fit in one
    // byte.
    return Bytes({0, 0, 5, 0, 5, 0, 0, 0, valid, 0, 0, 0, attr, 0, 0, 0}) + created;
}
// Version 4 after the text "0x20": header at 6, struct at 12.
std::string V4(int attr) {
    // Four characters and the terminator end at 5, so one pad byte brings the header to 6. The two
    // version numbers end at 10, and two more pad bytes bring the struct to 12, a multiple of 4.
    return std::string("0x20") + Bytes({0, 0, 4, 0, 4, 0, 0, 0, 1, 0, 0, 0, attr, 0, 0, 0}) + OtherTime +
           CreationTime;
}
// Version 3 after the text "0x1": header at 4, struct at 8, longer struct.
std::string V3(int attr) {
    // Three characters and the terminator end at 4 and the version numbers at 8, so no padding is
    // needed. After the attribute word come one more 32-bit field and two other times before the
    // creation time.
    return std::string("0x1") + Bytes({0, 3, 0, 3, 0, 1, 0, 0, 0, attr, 0, 0, 0, 0, 0, 0, 0}) + OtherTime +
           OtherTime + CreationTime;
}

// Separates a readable value without attributes, which gives 0, from an unreadable one, which
// gives nullopt. Bit 0x01 of the valid mask covers the attribute word: with 0x10 alone the 0x23 in
// the word is ignored. The version 5 value cut to 12 bytes ends just before its attribute word.
TEST(DosAttribCodec, DecodesEveryReadableForm) {
    struct Case {
        const char* what;
        std::string value;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"text form", std::string("0x23", 5), 0x23},
        {"text form, capital X and hex letters", std::string("0X2a", 5), 0x2A},
        {"text form without terminator", "0x23", 0x23},
        {"version 5", V5(0x11, 0x23, CreationTime), 0x23},
        {"version 5, attribute word not valid", V5(0x10, 0x23, CreationTime), 0u},
        {"version 4 reads the word, not the text", V4(0x21), 0x21},
        {"version 3", V3(0x21), 0x21},
        {"empty", "", std::nullopt},
        {"empty text only", std::string(1, '\0'), std::nullopt},
        {"text that is not hex", std::string("hello", 6), std::nullopt},
        {"hex prefix without digits", std::string("0x", 3), std::nullopt},
        {"bad hex digit", std::string("0x2g", 5), std::nullopt},
        {"version 2", Bytes({0, 0, 2, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0x23, 0, 0, 0}), std::nullopt},
        {"version 5 cut short", V5(0x11, 0x23, CreationTime).substr(0, 12), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeDosAttrib(c.value), c.expected) << c.what;
}

// Where a hex text precedes the struct, both must carry the new attributes, and a text of another
// length shifts the padding. Going from "0x20" to "0x3" moves the header from 6 to 4 and the
// struct from 12 to 8; going from "0x1" to "0x123" moves them the other way. Times and other
// fields must come through unchanged.
TEST(DosAttribCodec, EncodingKeepsTheRestOfAnExistingValue) {
    struct Case {
        const char* what;
        std::string existing;
        uint32_t attr;
        std::string expected;
    };
    const Case cases[] = {
        {"no value gives version 5", "", 0x23, V5(0x01, 0x23, std::string(8, '\0'))},
        {"unreadable value is replaced", std::string("hello", 6), 0x01, V5(0x01, 0x01, std::string(8, '\0'))},
        {"text form stays text", std::string("0x23", 5), 0x20, std::string("0x20", 5)},
        {"version 5 keeps its creation time", V5(0x11, 0x23, CreationTime), 0x20, V5(0x11, 0x20, CreationTime)},
        {"word becomes valid", V5(0x10, 0x00, CreationTime), 0x02, V5(0x11, 0x02, CreationTime)},
        {"shorter hex text moves the header",
         V4(0x21), 0x3,
         std::string("0x3") + Bytes({0, 4, 0, 4, 0, 1, 0, 0, 0, 3, 0, 0, 0}) + OtherTime + CreationTime},
        {"longer hex text moves the header",
         V3(0x21), 0x123,
         std::string("0x123") + Bytes({0, 3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0x23, 1, 0, 0, 0, 0, 0, 0}) + OtherTime +
             OtherTime + CreationTime},
        {"other text is kept", std::string("abc", 4) + Bytes({5, 0, 5, 0, 0x11, 0, 0, 0, 0x23, 0, 0, 0}) + CreationTime,
         0x20,
         std::string("abc", 4) + Bytes({5, 0, 5, 0, 0x11, 0, 0, 0, 0x20, 0, 0, 0}) + CreationTime},
    };
    for (const auto& c : cases) {
        const std::string encoded = EncodeDosAttrib(c.existing, c.attr);
        // The exact bytes show that nothing else was lost; decoding them again shows that the
        // reader agrees with the writer.
        EXPECT_EQ(encoded, c.expected) << c.what;
        EXPECT_EQ(DecodeDosAttrib(encoded), c.attr) << c.what;
    }
}

class DosAttribFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/dosattrib.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        if (!UserXattrsSupported(dir_)) GTEST_SKIP() << "no user extended attributes in /tmp";
    }
    // Runs after a skip in SetUp too, so the directory does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string NewFile(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the path is returned.
        std::ofstream(path) << "text\r\n";
        return path;
    }
    static void SetRaw(const std::string& path, const std::string& value) {
        // Flag 0 creates the value or replaces one already there. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
    }
    static std::string Raw(const std::string& path) {
        std::string value(256, '\0');
        const ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size());
        // A failed read gives an empty string, so a missing value and an empty one look alike
        // here.
        value.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return value;
    }

    std::string dir_;
};

TEST_F(DosAttribFiles, FileWithoutValueHasNoAttributesAndGetsVersion5) {
    const std::string path = NewFile("ANN");
    // An existing file without the value reads as 0; nullopt is kept for a file that cannot be
    // read, as with NOBODY below.
    EXPECT_EQ(GetDosAttributes(path), 0);
    ASSERT_TRUE(SetDosAttributes(path, AttrArchive | AttrHidden | AttrReadOnly));
    EXPECT_EQ(GetDosAttributes(path), 0x23);
    EXPECT_EQ(Raw(path), V5(0x01, 0x23, std::string(8, '\0')));
}

TEST_F(DosAttribFiles, ChangeKeepsCreationTimeAndHigherBits) {
    const std::string path = NewFile("BOB");
    // 0x2000 (not content indexed) lies above the DOS byte.
    SetRaw(path, Bytes({0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x23, 0x20, 0, 0}) + CreationTime);
    // The stored word is 0x2023, of which the caller sees the low byte. Setting 0x20 must replace
    // just that byte and give 0x2020.
    EXPECT_EQ(GetDosAttributes(path), 0x23);
    ASSERT_TRUE(SetDosAttributes(path, AttrArchive));
    EXPECT_EQ(Raw(path), Bytes({0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x20, 0x20, 0, 0}) + CreationTime);
}

TEST_F(DosAttribFiles, ReadsTextFormWrittenByOlderWriters) {
    const std::string path = NewFile("CAROL");
    SetRaw(path, std::string("0x3", 4));
    EXPECT_EQ(GetDosAttributes(path), AttrReadOnly | AttrHidden);
    ASSERT_TRUE(SetDosAttributes(path, AttrArchive));
    EXPECT_EQ(Raw(path), std::string("0x20", 5));
}

TEST_F(DosAttribFiles, MissingFileIsNeitherReadNorCreated) {
    const std::string path = dir_ + "/NOBODY";
    EXPECT_EQ(GetDosAttributes(path), std::nullopt);
    EXPECT_FALSE(SetDosAttributes(path, AttrHidden));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Anyone may replace a mailbox with a symbolic link: its attributes are
// never read from, nor set on, a file elsewhere.
TEST_F(DosAttribFiles, ASymbolicLinkIsNotFollowed) {
    const std::string target = NewFile("ELSEWHERE");
    SetRaw(target, std::string("0x3", 4));
    const std::string link = dir_ + "/FRED";
    std::filesystem::create_symlink(target, link);
    // The target holds 0x3, so a 3 here would mean that the link was followed.
    EXPECT_EQ(GetDosAttributes(link), 0);
    EXPECT_FALSE(SetDosAttributes(link, AttrArchive));
    EXPECT_EQ(ChangeDosAttributes(link, [](uint8_t) { return AttrArchive; }), 0);
    EXPECT_EQ(Raw(target), std::string("0x3", 4));
}

TEST_F(DosAttribFiles, RefusedWriteIsReported) {
    const std::string path = NewFile("FIXED");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The present flags are read first so that setting them adds one bit and keeps the rest.
    // Setting the immutable flag takes a privilege and a file system that knows it, hence the
    // skip.
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (immutable) {
        flags |= FS_IMMUTABLE_FL;
        immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!immutable) {
        close(fd);
        GTEST_SKIP() << "cannot make a file immutable here";
    }
    EXPECT_FALSE(SetDosAttributes(path, AttrHidden));
    EXPECT_TRUE(SetDosAttributes(path, 0)) << "nothing to change needs no write";
    // The flag must go before TearDown, as an immutable file cannot be removed. The checks above
    // are EXPECTs so that a failure still gets here.
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(GetDosAttributes(path), 0);
}

TEST(DosAttribProbe, TellsFileSystemsThatRefuseUserAttributes) {
    EXPECT_TRUE(UserXattrsSupported(std::filesystem::temp_directory_path().string()));
    struct statfs fs {};
    // A plain directory at /proc, as a container may have, could well accept user attributes, so
    // the type is checked first.
    if (statfs("/proc", &fs) != 0 || fs.f_type != 0x9fa0 /* procfs */) GTEST_SKIP() << "no /proc";
    EXPECT_FALSE(UserXattrsSupported("/proc"));
}

} // namespace
} // namespace platform
