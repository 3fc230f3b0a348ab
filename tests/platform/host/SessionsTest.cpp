// The host's session records read from a file of the test's, and what a
// notice may put on a terminal.

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "TestSupport.h"
#include "platform/host/Host.h"
#include "platform/host/Notices.h"

namespace {

using platform::SessionRecord;

struct utmp Record(short type, int pid, const char* user, const char* line) {
    struct utmp entry {};
    entry.ut_type = type;
    entry.ut_pid = pid;
    // Fills the whole field without a terminator when the name is too long, as real records do: 40
    // letters leave 32 and no zero byte.
    std::strncpy(entry.ut_user, user, sizeof entry.ut_user);
    std::strncpy(entry.ut_line, line, sizeof entry.ut_line);
    return entry;
}

// Gives the number of a process that has just ended. The wait matters: until it is reaped, a dead
// child still counts as an existing process. The child leaves by _exit so that it runs none of the
// test program's exit handlers.
int DeadPid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class SessionsTest : public ::testing::Test {
protected:
    std::string File() const { return dir_.Slash() + "utmp"; }
    // Opening truncates, so each call replaces the file. The tail adds bytes that need not make up
    // a whole record.
    void Write(const std::vector<struct utmp>& entries, const std::string& tail = "") {
        std::ofstream out(File(), std::ios::binary);
        for (const auto& e : entries) out.write(reinterpret_cast<const char*>(&e), sizeof e);
        out << tail;
    }
    testsupport::TempDir dir_;
};

TEST_F(SessionsTest, RecordsAreNumberedInFileOrderAndOnlyRunningLoginsAreLive) {
    struct stat null {};
    // /dev/null stands in for a terminal because it can be expected to exist, and its device
    // number can be looked up for the comparison below.
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    Write({Record(BOOT_TIME, 0, "reboot", "~"), Record(USER_PROCESS, ::getpid(), "ann", "null"),
           Record(USER_PROCESS, DeadPid(), "bob", "null"), Record(LOGIN_PROCESS, ::getpid(), "LOGIN", "null"),
           Record(USER_PROCESS, ::getpid(), "cat", ":0"), Record(USER_PROCESS, ::getpid(), "dan", "../etc/passwd"),
           Record(USER_PROCESS, ::getpid(), std::string(40, 'e').c_str(), "null"),
           Record(USER_PROCESS, ::getpid(), "gus", "pts/99999")},
          "half a record");
    std::vector<SessionRecord> records = platform::ReadSessionRecords(File());
    ASSERT_EQ(records.size(), 8u);   // the piece at the end is no record
    // Slots count from 1 and include records that are not logins: the boot record takes slot 1, so
    // ann is in slot 2.
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].Slot, static_cast<int>(i + 1));

    EXPECT_FALSE(records[0].Live);
    EXPECT_TRUE(records[1].Live);
    EXPECT_EQ(records[1].User, "ann");
    EXPECT_EQ(records[1].Terminal, null.st_rdev);
    EXPECT_FALSE(records[2].Live);   // its process has ended
    EXPECT_FALSE(records[3].Live);   // a login prompt, nobody logged in
    EXPECT_TRUE(records[4].Live);
    EXPECT_EQ(records[4].Terminal, 0u);   // a display, no terminal
    EXPECT_EQ(records[5].Terminal, 0u);   // a line that leaves /dev
    EXPECT_EQ(records[6].User, std::string(32, 'e'));   // the field's width, no more
    EXPECT_EQ(records[7].Terminal, 0u);   // its terminal has gone
}

TEST_F(SessionsTest, NoFileOrGarbageGivesNoLiveSession) {
    EXPECT_TRUE(platform::ReadSessionRecords(dir_.Slash() + "none").empty());
    EXPECT_TRUE(platform::ReadSessionRecords(dir_.Path()).empty());   // a directory

    // The length of exactly 50 records makes the reader parse the bytes instead of dropping them
    // as an incomplete piece. The formula gives the same bytes on each run, beginning 13, 252.
    std::string garbage(sizeof(struct utmp) * 50, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) % 256);
    Write({}, garbage);
    for (const SessionRecord& record : platform::ReadSessionRecords(File())) EXPECT_FALSE(record.Live);

    Write({}, "");
    EXPECT_TRUE(platform::ReadSessionRecords(File()).empty());
}

TEST(TerminalLine, OnlyNamesBelowDevArePlain) {
    for (const char* line : {"pts/3", "tty1", "ttyS0"}) EXPECT_TRUE(platform::TerminalLineIsPlain(line)) << line;
    // A slash may separate names, as in pts/3, but a leading, doubled or trailing one is refused,
    // and so are dot names and control characters.
    for (const char* line : {"", "/dev/pts/3", "../etc/shadow", "pts/../sda", "pts//3", "pts/", ".", "a\nb"})
        EXPECT_FALSE(platform::TerminalLineIsPlain(line)) << line;
}

TEST(NoticeBytes, PlainTextBetweenALineEndAndABell) {
    EXPECT_EQ(platform::NoticeBytes("ANN has sent you an IMMEDIATE E-mail message."),
              "\r\nANN has sent you an IMMEDIATE E-mail message.\a");
    // CP437 letters come out as UTF-8.
    EXPECT_EQ(platform::NoticeBytes("J\x81rgen \x9c"), "\r\nJ\xC3\xBCrgen \xC2\xA3\a");
}

TEST(NoticeBytes, NoControlCharacterOrEscapeSequenceGetsThrough) {
    // Control bytes are dropped one by one and the printable rest of a sequence stays, so ESC [2J
    // shows as [2J. The literal after 9B is split because a hex escape would otherwise take in the
    // digits 31.
    const std::pair<std::string, std::string> cases[] = {
        {"ANN \x1b[2J\x1b]0;owned\x07x", "ANN [2J]0;ownedx"},
        {"ANN\r\nroot# \b\b\x7f", "ANNroot# "},
        {std::string("A\0B", 3), "AB"},
        {"ANN \x9b" "31m", "ANN \xC2\xA2" "31m"},   // CP437 9Bh is a cent sign, not CSI
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(platform::NoticeBytes(text), "\r\n" + shown + "\a");
    // Every byte that leaves is printable or part of a UTF-8 letter; no C1.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Steps by the 55 bytes a notice may hold, so that the cut hides none of the 256 values: the
    // pieces start at 0, 55, 110, 165 and 220.
    for (size_t at = 0; at < all.size(); at += 55) {
        std::string out = platform::NoticeBytes(all.substr(at, 55));
        // Takes off the CR LF in front and the bell at the end, three bytes that are control
        // characters on purpose.
        std::string body = out.substr(2, out.size() - 3);
        for (size_t i = 0; i < body.size(); ++i) {
            auto c = static_cast<unsigned char>(body[i]);
            EXPECT_FALSE(c < 32 || c == 127) << at << ":" << i;
            // In UTF-8 the C1 controls are C2 80 to C2 9F. From C2 A0 on the pair is a printable
            // character, such as C2 A3 for the pound sign.
            if (c == 0xC2 && i + 1 < body.size()) {
                EXPECT_FALSE(static_cast<unsigned char>(body[i + 1]) < 0xA0) << "C1 at " << at << ":" << i;
            }
        }
    }
}

TEST(NoticeBytes, TheTextIsCutTo55Bytes) {
    EXPECT_EQ(platform::NoticeBytes(std::string(80, 'x')), "\r\n" + std::string(55, 'x') + "\a");
}

// A pseudo-terminal of this process's user, as a login leaves it: group
// tty, mode 620, and a session record on it in slot 1.
class NoticeTerminal : public ::testing::Test {
protected:
    // The master side plays the user's screen: what is written to the terminal's path can be read
    // back there. grantpt and unlockpt must come before the slave is opened, and O_NOCTTY keeps it
    // from becoming this process's controlling terminal.
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        std::string path = ::ptsname(master_);
        slave_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // Raw mode turns off output processing, which could otherwise make CR LF of the LF and so
        // deliver a notice with two CRs.
        struct termios raw {};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        struct group* tty = ::getgrnam("tty");
        ASSERT_NE(tty, nullptr);
        struct stat st {};
        ::fstat(slave_, &st);
        // An owner without privileges can give a file only to a group he belongs to, so this can
        // fail on an ordinary account.
        if (st.st_gid != tty->gr_gid && ::fchown(slave_, ::getuid(), tty->gr_gid) != 0)
            GTEST_SKIP() << "pseudo-terminals here are not of group tty, and this user cannot make them so";
        ASSERT_EQ(::fchmod(slave_, 0620), 0);
        struct passwd* me = ::getpwuid(::getuid());
        ASSERT_NE(me, nullptr);
        // The record holds the line without its directory: substr(5) makes "pts/3" of
        // "/dev/pts/3".
        Records = {{1, true, ::getpid(), me->pw_name, path.substr(5), st.st_rdev}};
    }
    void TearDown() override {
        ::close(slave_);
        ::close(master_);
    }
    // What has reached the terminal so far.
    std::string Received() {
        std::string got;
        char buffer[256];
        // Ends after 50 ms of silence, so an empty result means that nothing came in that time.
        // Reading drains the terminal, and the next call sees just what is new.
        while (::poll(std::array<pollfd, 1>{{{master_, POLLIN, 0}}}.data(), 1, 50) > 0) {
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    int Send(std::vector<uint8_t> connections, std::optional<uint32_t> onlyUid = std::nullopt) {
        return platform::WriteNotices(Records, connections, "\r\nANN hi\a", onlyUid);
    }
    std::vector<SessionRecord> Records;
    int master_ = -1, slave_ = -1;
};

TEST_F(NoticeTerminal, ALiveSessionsOpenTerminalGetsTheNoticeOnce) {
    // Slot 1 named twice gives one notice and a count of 1. The limit holds within a call: the
    // next Send delivers again.
    EXPECT_EQ(Send({1, 1}), 1);
    EXPECT_EQ(Received(), "\r\nANN hi\a");
    EXPECT_EQ(Send({1}, ::getuid()), 1);
    EXPECT_EQ(Received(), "\r\nANN hi\a");
}

TEST_F(NoticeTerminal, NothingReachesATerminalThatDoesNotPassEveryCheck) {
    // Each use below follows one change to a state that otherwise passes, and the change is undone
    // before the next, so a refusal can be put down to that change alone.
    auto refused = [&](const char* why) {
        EXPECT_EQ(Send({1}), 0) << why;
        EXPECT_EQ(Received(), "") << why;
    };
    EXPECT_EQ(Send({0, 2, 255}), 0);   // no such sessions
    EXPECT_EQ(Send({1}, ::getuid() + 1), 0);
    EXPECT_EQ(Received(), "");

    // Takes away the group's write permission, which is how mesg n closes a terminal.
    ASSERT_EQ(::fchmod(slave_, 0600), 0);
    refused("mesg n");
    ASSERT_EQ(::fchmod(slave_, 0620), 0);

    Records[0].Live = false;
    refused("the session has ended");
    Records[0].Live = true;

    std::string user = Records[0].User;
    Records[0].User = "w12-nobody-here";
    refused("a user without a password entry");
    Records[0].User = user;

    std::string line = Records[0].Line;
    // The path exists, but it is a device other than the one the record's Terminal names.
    Records[0].Line = "null";
    refused("not a terminal of the record's user");
    Records[0].Line = "../" + line;
    refused("a line outside /dev");
    Records[0].Line = line;
    // With everything restored the notice goes out again, which shows that the refusals did not
    // come from a terminal broken along the way.
    EXPECT_EQ(Send({1}), 1);
}

} // namespace
