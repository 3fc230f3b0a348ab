// A mailbox read in parts at once gives just what reading it in one go
// gives: the ring, the base, the counts, what is remembered of the file's
// end, and the file a rewrite writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxRecord.h"
#include "store/PartedLoad.h"
#include "store/Ring.h"

namespace {

using storetest::Describe;

struct Snapshot {
    std::vector<std::string> Ring;   // each message with its entry and flags
    std::string Current;
    std::vector<std::string> Base;
    long Count = 0, Unread = 0;
    std::string LastBytes;
    bool LastComplete = false;
    long SeenCount = 0;
    std::string Rewritten;
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out) {
    for (const std::string& m : s.Ring) *out << "\n  ring " << m;
    *out << "\n  current " << s.Current;
    for (const std::string& e : s.Base) *out << "\n  base " << e;
    *out << "\n  count " << s.Count << " unread " << s.Unread << " seen " << s.SeenCount << " last complete "
         << s.LastComplete << "\n  last bytes " << ::testing::PrintToString(s.LastBytes) << "\n  rewritten "
         << ::testing::PrintToString(s.Rewritten);
}

std::string Entry(const store::StoredCopy& copy) {
    return std::to_string(copy.Identity.A) + ":" + std::to_string(copy.Identity.B) + ":" +
           std::to_string(copy.Transfer) + ":" + std::to_string(copy.Addressing) + ":" + copy.Flags.Letters();
}

Snapshot Take() {
    Snapshot s;
    for (const store::Message& m : store::Messages) s.Ring.push_back(std::to_string(m.FileCopy) + "#" + Describe(m));
    if (store::HasCurrent()) s.Current = Describe(store::Current());
    for (const store::StoredCopy& copy : store::LastSeen.Base) s.Base.push_back(Entry(copy));
    s.Count = store::MessageCount;
    s.Unread = store::UnreadCount;
    s.LastBytes = store::LastSeen.LastBytes;
    s.LastComplete = store::LastSeen.LastComplete;
    s.SeenCount = store::LastSeen.Count;
    return s;
}

// How a load is to read: in one go, or in up to Parts parts however small.
struct Reading {
    size_t LeastBytes;
    unsigned Parts;
};
constexpr Reading InOneGo{std::numeric_limits<size_t>::max(), 1};

class PartedLoad : public storetest::StoreTest {
protected:
    void TearDown() override {
        store::LeastPartBytes = savedLeast_;
        store::MostParts = savedMost_;
        StoreTest::TearDown();
    }
    void Use(Reading reading) {
        store::LeastPartBytes = reading.LeastBytes;
        store::MostParts = reading.Parts;
    }
    // Loads Data afresh as Reading says, rewrites it, and tells all.
    Snapshot LoadAndRewrite(const std::string& data, Reading reading) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        Use(reading);
        store::LoadMailbox(0);
        Snapshot s = Take();
        store::RewriteMailbox();
        s.Rewritten = ReadBox();
        return s;
    }
    // Reading in one go and in parts give the same; false when the parts
    // were not read at once at all (the test would show nothing).
    void ExpectSame(const std::string& data, unsigned parts) {
        const Snapshot whole = LoadAndRewrite(data, InOneGo);
        const Snapshot inParts = LoadAndRewrite(data, {1, parts});
        EXPECT_EQ(inParts, whole) << "read in " << store::LastParts << " parts, " << store::LastPartsJoined
                                  << " joined as read";
    }

private:
    size_t savedLeast_ = store::LeastPartBytes;
    unsigned savedMost_ = store::MostParts;
};

std::string Ordinary(int i, const std::string& date = "09:15 - Monday, 21 Dec 26") {
    return store::FormatMessage(storetest::Msg("s" + std::to_string(i), {"line " + std::to_string(i), "more"},
                                               i % 3 ? "" : "U", "JIM", date));
}

// Pieces of a mailbox as other programs and damage leave them: each ends on
// a line end, so any sequence of them is a mailbox text.
const std::vector<std::string>& Fragments() {
    static const std::vector<std::string> fragments = {
        Ordinary(1),
        Ordinary(2, "10:00 - Tuesday, 1 Sep 26"),   // old: U at every load
        Ordinary(3, "10:00 - Tuesday, 3 Sep"),      // its year from the message before
        Ordinary(4, "10:00 - 5"),                   // month and year from before
        Ordinary(5, ""),                            // no date at all
        store::FormatMessage(storetest::Msg("t", {"attached"}, "T")),
        // Form-feed lines where a header's lines stand: no message ends there.
        "JIM FRED\r\n\f\r\n\f\r\nV4.2\r\nodd\r\nbody\r\n\f\r\n",
        "JIM\r\n09:15 - Monday, 21 Dec 26\r\n\f\r\n",
        "\f\r\n",
        "\f\r\n\f\r\n\f\r\n",
        // Blank runs between messages, and messages of a few bytes.
        "\r\n \r\n\t\r\n",
        "A\r\n\f\r\n",
        "B C\r\n\f\r\n",
        // A body line of one form feed as written, a long line, a bare LF.
        "JIM FRED\r\n09:15 - Monday, 21 Dec 26\r\n\r\nV4.2\r\nwide\r\n\f \r\n" + std::string(300, 'w') +
            "\r\nlf only\n\f\r\n",
        // An old version's flags line: no subject line follows.
        "JIM FRED\r\n09:15 - Monday, 21 Dec 26\r\n\r\nUV3.0\r\nfirst body line\r\n\f\r\n",
    };
    return fragments;
}

TEST_F(PartedLoad, OrdinaryMailboxIsReadInPartsJoinedAsRead) {
    std::string data;
    for (int i = 0; i < 300; ++i) data += Ordinary(i, i % 2 ? "10:00 - Tuesday, 1 Sep 26" : "10:00 - Tuesday, 3 Sep");
    ExpectSame(data, 7);
    EXPECT_EQ(store::LastParts, 7u);
    EXPECT_EQ(store::LastPartsJoined, 7u);
}

TEST_F(PartedLoad, AFormFeedLineInAHeaderIsNoBoundary) {
    // Every part after the first starts just after a form-feed line that a
    // header took: each must be read again from there.
    const std::string trap = "JIM FRED\r\n\f\r\n\f\r\n\f\r\n\f\r\n\f\r\nbody\r\n\f\r\n";
    std::string data;
    for (int i = 0; i < 60; ++i) data += trap;
    ExpectSame(data, 5);
    EXPECT_EQ(store::LastParts, 5u);
    EXPECT_LT(store::LastPartsJoined, 5u);
}

TEST_F(PartedLoad, AnyMixOfOddPiecesReadsAsInOneGo) {
    std::mt19937 random(20270103);
    const std::vector<std::string>& pieces = Fragments();
    for (int round = 0; round < 120; ++round) {
        std::string data;
        const int count = 5 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) data += pieces[random() % pieces.size()];
        switch (round % 4) {
        case 1: data += "JIM FRED\r\n09:15 - Monday, 21 Dec 26\r\n\r\nV4.2\r\ntorn\r\nno end"; break;
        case 2: data += "\r\n\x1a\x1a"; break;   // a DOS program's end of text
        case 3: data.insert(data.size() / 2, "\x1a"); break;   // read in one go
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSame(data, 2 + static_cast<unsigned>(round % 7));
        if (HasFailure()) break;
    }
}

TEST_F(PartedLoad, LaterLoadsAndRewritesGoOnAlike) {
    // Appends read on, a deletion on this thread of a node a part built, and
    // a second large load on the same pools.
    std::string data, more;
    for (int i = 0; i < 200; ++i) data += Ordinary(i);
    for (int i = 200; i < 400; ++i) more += Ordinary(i, "10:00 - Tuesday, 1 Sep");
    std::vector<Snapshot> runs;
    for (Reading reading : {InOneGo, Reading{1, 6}}) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        Use(reading);
        store::LoadMailbox(0);
        MakeCurrent("s50");
        store::DeleteCurrentMessage();
        store::MailboxChanged = true;
        store::RewriteMailbox();
        AppendToBox(more);
        store::LoadMailbox(store::MessageCount);
        Snapshot s = Take();
        store::RewriteMailbox();
        s.Rewritten = ReadBox();
        runs.push_back(s);
    }
    EXPECT_EQ(runs[1], runs[0]);
}

} // namespace
