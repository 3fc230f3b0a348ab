// Two runs of one user on one mailbox, as a table: both load the same file,
// each changes its ring, one writes and then the other; whichever writes
// first, the file ends the same, and writing again in either run changes
// nothing. Deletions of either run stand, identical copies are counted,
// flags taken off in either run stay off, and a message changed in one run
// and deleted in the other is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace {

using storetest::Msg;
using storetest::RunState;
using storetest::SwapRun;
using Texts = std::vector<std::string>;

// "a" or "a:UT": the message labelled a (from JIM, with its own body), with
// those flags; two specs alike are two identical copies.
store::Message Spec(const std::string& spec) {
    auto colon = spec.find(':');
    std::string label = spec.substr(0, colon);
    return Msg(label, {"body of " + label}, colon == std::string::npos ? "" : spec.substr(colon + 1));
}

Texts Words(const std::string& text) {
    std::istringstream in(text);
    Texts words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// What a file holds, sorted: "a:FLAGS", an edited one "a'WHO:FLAGS".
Texts Summary(const std::string& data) {
    Texts out;
    for (const store::Message& m : store::ParseMailbox(data)) {
        std::string text = m.Subject.str();
        m.Body.ForEachLine([&](std::string_view line) {
            if (line.starts_with("edited in ")) text += "'" + std::string(line.substr(10));
        });
        out.push_back(text + ":" + m.Flags.Letters());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Case {
    const char* Name;
    const char* Start;    // the file both runs load
    const char* Mine;     // what run A does
    const char* Theirs;   // what run B does
    const char* Expected;
};

// Deleting "-a", editing "~a", sending "+s", taking a flag off "a-U", and a
// sender's delivery ">n" (while the other run has not yet written), and a
// reload "r" (what was appended joins).
const Case Cases[] = {
    {"each run deletes one", "a b c", "-a", "-b", "c:"},
    {"an empty mailbox", "", "", "", ""},
    {"both delete the same", "a b", "-a", "-a", "b:"},
    {"edited here, deleted there: kept", "a b", "~a", "-a", "a'A: b:"},
    {"deleted here, edited there: kept", "a b", "-a", "~a", "a'B: b:"},
    {"edited in both: both kept", "a", "~a", "~a", "a'A: a'B:"},
    {"an edit replaces the message", "a b", "~a", "", "a'A: b:"},
    {"identical copies stay as many", "x x", "", "", "x: x:"},
    {"one of identical copies deleted", "x x y", "-x", "", "x: y:"},
    {"one identical copy deleted in each", "x x x", "-x", "-x", "x:"},
    {"a third identical copy arrives", "x x", "", ">x", "x: x: x:"},
    {"arrivals for either run", "a", ">n", ">m", "a: m: n:"},
    {"an identical copy read on by a reload", "x x", ">x r", "", "x: x: x:"},
    {"messages sent in both", "a", "+s", "+t", "a: s: t:"},
    {"read here", "a:U b:U", "a-U", "", "a: b:U"},
    {"read there", "a:U b:U", "", "b-U", "a:U b:"},
    {"answered here, printed there", "a:AP", "a-A", "a-P", "a:"},
    {"transfer accepted there", "a:TU b", "", "a-T a-U", "a: b:"},
    {"transfer accepted here, deleted there", "a:T b", "a-T", "-a", "b:"},
    {"one of two unread identical copies read", "x:U x:U", "", "x-U", "x: x:U"},
    {"read here, deleted there", "a:U b", "a-U", "-a", "b:"},
};

class Merge : public storetest::StoreTest, public testing::WithParamInterface<std::tuple<Case, bool>> {
protected:
    void Do(const std::string& ops, const std::string& who) {
        for (const std::string& op : Words(ops)) {
            std::string label = op.substr(1);
            if (op[0] == '-') {
                MakeCurrent(label);
                store::UnreadCount -= store::Current().Flags.Has('U');   // shown before it is deleted
                store::DeleteCurrentMessage();
            } else if (op[0] == '~') {
                MakeCurrent(label);
                store::Current().Body = {{"edited in " + who}};
                store::Current().DateStamp = "10:30 - Monday, 21 Dec 26";
            } else if (op[0] == '+') {
                store::NewMessage();
                store::Current() = Msg(label, {"sent"}, "", "FRED");
            } else if (op == "r") {
                store::LoadMailbox(store::MessageCount);
                continue;
            } else if (op[0] == '>') {
                AppendToBox(storetest::Stored({Spec(label)}));
            } else {
                auto dash = op.find('-');
                MakeCurrent(op.substr(0, dash));
                store::Current().Flags.Remove(op[dash + 1]);
                if (op[dash + 1] == 'U') --store::UnreadCount;
            }
            store::MailboxChanged = true;
        }
    }
    long Unread() const {
        long count = 0;
        for (const store::Message& m : store::Messages) count += m.Flags.Has('U');
        return count;
    }
};

TEST_P(Merge, EitherOrder) {
    // Named apart: a lambda may not capture a structured binding before clang 16.
    const auto& c = std::get<0>(GetParam());
    const bool mineFirst = std::get<1>(GetParam());
    std::string start;
    for (const std::string& spec : Words(c.Start)) start += store::FormatMessage(Spec(spec));
    WriteBox(start);
    RunState other;
    auto asOther = [&](auto action) {
        SwapRun(other);
        action();
        SwapRun(other);
    };
    store::LoadMailbox(0);
    asOther([] { store::LoadMailbox(0); });
    auto mine = [&] { Do(c.Mine, "A"); };
    auto theirs = [&] { asOther([&] { Do(c.Theirs, "B"); }); };
    auto writeMine = [&] { store::RewriteMailbox(); };
    auto writeTheirs = [&] { asOther([] { store::RewriteMailbox(); }); };
    // Each run works on its ring; the first writes, then the second.
    mine();
    theirs();
    if (mineFirst) {
        writeMine();
        writeTheirs();
    } else {
        writeTheirs();
        writeMine();
    }
    const Texts expected = Words(c.Expected);
    EXPECT_EQ(Summary(ReadBox()), expected);
    EXPECT_EQ(store::UnreadCount, Unread());
    // Both go on writing: nothing more changes.
    for (int round = 0; round < 2; ++round) {
        writeMine();
        writeTheirs();
    }
    EXPECT_EQ(Summary(ReadBox()), expected);
    EXPECT_EQ(store::Messages.size(), expected.size());
    asOther([&] {
        EXPECT_EQ(store::Messages.size(), expected.size());
        EXPECT_EQ(store::UnreadCount, Unread());
    });
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Case, bool>>& info) {
    std::string name = std::get<0>(info.param).Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name + (std::get<1>(info.param) ? "_mine_first" : "_theirs_first");
}

INSTANTIATE_TEST_SUITE_P(TwoRuns, Merge, testing::Combine(testing::ValuesIn(Cases), testing::Bool()), CaseName);

} // namespace
