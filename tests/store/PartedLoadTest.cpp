// A mailbox read in parts at once gives just what reading it in one go
// gives: the ring, the current message, the counts, the record of the file
// and the bytes a rewrite writes, over mailboxes of the forms that make
// parts go wrong; and a load in parts fits where one in one go fits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/host/Parallel.h"
#include "store/Mailbox.h"
#include "store/PartedLoad.h"
#include "store/Ring.h"

namespace {

// Everything a load leaves that a later step reads.
std::string LoadedState() {
    std::string text;
    for (auto m = store::Messages.begin(); m != store::Messages.end(); ++m)
        text += storetest::Describe(*m) + " #" + std::to_string(m->FileCopy) +
                (m == store::CurrentMessage ? " current" : "") + "\n";
    text += "count " + std::to_string(store::MessageCount) + " unread " + std::to_string(store::UnreadCount) + "\n";
    const store::MailboxRecord& seen = store::LastSeen;
    text += "seen " + std::to_string(seen.Count) + " size " + std::to_string(seen.Id.Size) + " complete " +
            std::to_string(seen.LastComplete) + " last [" + seen.LastBytes + "]\n";
    for (const store::StoredCopy& copy : seen.Base)
        text += std::to_string(copy.Identity.A) + ":" + std::to_string(copy.Identity.B) + ":" +
                std::to_string(copy.Transfer) + ":" + std::to_string(copy.Addressing) + ":" + copy.Flags.Letters() + "\n";
    return text;
}

// The bytes with their control characters spelled out, for a failure's message.
std::string Escaped(const std::string& data) {
    std::string text;
    for (char c : data) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else if (c == '\f') text += "\\f";
        else if (c == '\x1a') text += "^Z";
        else text += c;
    }
    return text;
}

class PartedLoad : public storetest::StoreTest {
protected:
    void TearDown() override {
        store::LeastPartBytes = least_;
        store::MostParts = most_;
        storetest::StoreTest::TearDown();
    }
    // The state after a load of Data and after a rewrite (with the bytes
    // written), read in at most Parts parts; with Composed, into a ring that
    // holds two messages not in the file, the first of them current.
    std::string LoadIn(const std::string& data, unsigned parts, bool composed) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        store::LeastPartBytes = 1;
        store::MostParts = parts;
        if (composed) {
            for (const char* subject : {"first", "second"}) {
                store::NewMessage();
                store::Current().Subject = subject;
            }
            store::CurrentMessage = store::Messages.begin();
        }
        store::LoadMailbox(0);
        std::string state = LoadedState();
        store::RewriteMailbox();
        return state + "written [" + ReadBox() + "]\n" + LoadedState();
    }
    void ExpectSameInParts(const std::string& data, bool composed = false) {
        const std::string whole = LoadIn(data, 1, composed);
        for (unsigned parts : {2u, 3u, 5u, 16u}) {
            const std::string parted = LoadIn(data, parts, composed);
            ASSERT_EQ(parted, whole) << "in " << parts << " parts: [" << Escaped(data) << "]";
        }
    }

private:
    size_t least_ = store::LeastPartBytes;
    unsigned most_ = store::MostParts;
};

std::string Ordinary(int i, const std::string& date) {
    return store::FormatMessage(storetest::Msg("s" + std::to_string(i), {"line " + std::to_string(i), "more"},
                                               i % 3 ? "" : "U", "JIM", date));
}

TEST_F(PartedLoad, OrdinaryMailboxIsReadInPartsJoinedAsRead) {
    // Old messages (U at every load), every other one's year from the one before.
    std::string data;
    for (int i = 0; i < 300; ++i) data += Ordinary(i, i % 2 ? "10:00 - Tuesday, 1 Sep 26" : "10:00 - Tuesday, 3 Sep");
    ExpectSameInParts(data);
    LoadIn(data, 7, false);
    EXPECT_EQ(store::LastParts, 7u);
    EXPECT_EQ(store::LastPartsJoined, 7u);
}

TEST_F(PartedLoad, AFormFeedLineInAHeaderIsNoBoundary) {
    // Every part after the first starts just after a form-feed line that a
    // header took: the rest is read again from there.
    std::string data;
    for (int i = 0; i < 60; ++i) data += "JIM FRED\r\n\f\r\n\f\r\n\f\r\n\f\r\n\f\r\nbody\r\n\f\r\n";
    ExpectSameInParts(data);
    LoadIn(data, 5, false);
    EXPECT_EQ(store::LastParts, 5u);
    EXPECT_LT(store::LastPartsJoined, 5u);
}

TEST_F(PartedLoad, LaterLoadsAndRewritesGoOnAlike) {
    // A deletion on this thread of a node a part built, appends read on, and
    // the rewrites after them.
    std::string data, more;
    for (int i = 0; i < 200; ++i) data += Ordinary(i, "09:15 - Monday, 21 Dec 26");
    for (int i = 200; i < 400; ++i) more += Ordinary(i, "10:00 - Tuesday, 1 Sep");
    std::vector<std::string> runs;
    for (unsigned parts : {1u, 6u}) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        store::LeastPartBytes = 1;
        store::MostParts = parts;
        store::LoadMailbox(0);
        MakeCurrent("s50");
        store::DeleteCurrentMessage();
        store::MailboxChanged = true;
        store::RewriteMailbox();
        AppendToBox(more);
        store::LoadMailbox(store::MessageCount);
        std::string state = LoadedState();
        store::RewriteMailbox();
        runs.push_back(state + "written [" + ReadBox() + "]\n" + LoadedState());
    }
    EXPECT_EQ(runs[1], runs[0]);
}

std::string Pick(std::mt19937& random, const std::vector<std::string>& choices) {
    return choices[random() % choices.size()];
}

// A message as the writer writes it, or bent the ways a file is bent.
std::string AnyMessage(std::mt19937& random, int index) {
    const std::string eol = random() % 8 ? "\r\n" : "\n";
    auto header = [&](std::string line) { return random() % 12 ? line + eol : Pick(random, {"\f\r\n", "\f\n", "\r\n"}); };
    std::string m = header("JIM FRED");
    m += header("08:00 - " + Pick(random, {"Monday, 21 Dec 26", "Friday, 24 Dec 93", "21", "Jan", "garbage", "",
                                           "Tuesday", "12/25/93", "3 Mar 2019", "24/12/1910"}));
    m += header(Pick(random, {"", "ANN"}));
    const std::string flags = Pick(random, {"V3.4", "UV3.4", "TV3.4", "AV3.4", "", "U", "RV3.4"});
    m += header(flags);
    if (flags.find("V3.4") != std::string::npos) m += header("s" + std::to_string(index));
    if (flags.find('T') != std::string::npos) m += header("TF000001 REPORT.TXT");
    for (int lines = static_cast<int>(random() % 4); lines > 0; --lines)
        m += Pick(random, {"body", "", "\f ", " \f", std::string(90, 'x'), "\f\f", "tab\tend"}) + eol;
    if (random() % 20) m += Pick(random, {"\f\r\n", "\f\r\n", "\f\n"});
    return m;
}

std::string Between(std::mt19937& random) {
    return Pick(random, {"", "", "", "\r\n", "\n\n", " ", "\f\r\n", "\r\n\f\r\n", "\t"});
}

std::string Message(const std::string& subject, const std::string& date) {
    return "JIM FRED\r\n08:00 - " + date + "\r\n\r\nV3.4\r\n" + subject + "\r\nbody\r\n\f\r\n";
}

// The first part ends in a run of end lines, so it is read again in one go:
// from the start, where a date that gives no field of its own is today's,
// not that of the first part's last message (an old one).
TEST_F(PartedLoad, AFirstPartReadAgainStartsFromTodaysDate) {
    std::string ends;
    for (int i = 0; i < 30; ++i) ends += "\f\r\n";
    const std::string data =
        Message("leans on today", "garbage") + Message("old", "Friday, 24 Dec 93") + ends + Message("after", "21");
    ExpectSameInParts(data);
    store::ResetRing();
    store::ResetMailboxState();
    store::MostParts = 2;
    store::LoadMailbox(0);
    ASSERT_EQ(store::MessageCount, 3);
    EXPECT_FALSE(store::NextOf(store::CurrentMessage)->Flags.Has('U'));
    EXPECT_EQ(store::UnreadCount, 2);
}

// The address space this process holds now, in bytes.
size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) << 10;
    return 0;
}

// A mailbox that loads in one go within an address space limit loads in
// parts within it too: the parts' room made ahead must not make a load
// fail that would have succeeded.
TEST_F(PartedLoad, ALoadInPartsFitsWhereOneInOneGoFits) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without limit";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string one = Message("s", "Monday, 21 Dec 26");
    one.insert(one.find("body"), std::string(960, 'x') + "\r\n");   // a body line more: about 1 KB a message
    std::string data;
    constexpr long Count = 32 << 10;
    data.reserve(one.size() * Count);
    for (long i = 0; i < Count; ++i) data += one;
    WriteBox(data);
    auto loadWithin = [&](unsigned parts, size_t more) {
        store::MostParts = parts;
        store::LeastPartBytes = 1 << 20;
        platform::RunInParallel(16, [](unsigned) {});   // the pool's threads counted before the limit
        const rlimit limit{AddressSpace() + more, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        try {
            store::LoadMailbox(0);
        } catch (const std::bad_alloc&) {
            std::_Exit(2);
        }
        std::_Exit(store::MessageCount == Count ? 0 : 1);
    };
    // The file twice and the base's entries many times over: well beyond
    // what a load in one go takes.
    const size_t more = 2 * data.size() + 64 * sizeof(store::StoredCopy) * Count;
    EXPECT_EXIT(loadWithin(1, more), ::testing::ExitedWithCode(0), "") << "in one go";
    EXPECT_EXIT(loadWithin(4, more), ::testing::ExitedWithCode(0), "") << "in parts";
}

TEST_F(PartedLoad, AnyMailboxReadsAsInOneGo) {
    std::mt19937 random(20270103);
    for (int round = 0; round < 600; ++round) {
        std::string data = Between(random);
        const int messages = static_cast<int>(random() % 12);
        for (int i = 0; i < messages; ++i) {
            data += random() % 10 ? AnyMessage(random, i) : Pick(random, {"X\n\n\n\n\f\n", "Y\r\n\r\n\r\n\r\n\f\r\n"});
            data += Between(random);
        }
        if (random() % 6 == 0) data += Pick(random, {"\r", "JIM", "\r\n\r\n", "\f", "\r\n\x1a\x1a"});
        // A Ctrl-Z inside: the reading goes on in a cleaned copy, in one go.
        if (random() % 10 == 0) data.insert(data.size() / 2, "\x1a");
        ExpectSameInParts(data, round % 4 == 0);
        if (HasFatalFailure()) return;
    }
}

} // namespace
