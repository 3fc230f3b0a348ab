// The ring of messages and its one current member.

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "frame/Program.h"
#include "store/Ring.h"

namespace {

using storetest::RingSubjects;

class Ring : public storetest::StoreTest {
protected:
    // Adds a message labelled Subject after the current one.
    static void Add(const std::string& subject) {
        // The new message becomes current, so successive calls build the list in the order they
        // are made.
        store::NewMessage();
        store::Current().Subject = subject;
    }
    // Subjects going round by Next from the current message.
    static std::vector<std::string> Round() {
        std::vector<std::string> order;
        store::MessageRef m = store::CurrentMessage;
        do {
            order.push_back(m->Subject.str());
            m = store::NextOf(m);
        } while (m != store::CurrentMessage && order.size() <= store::Messages.size());
        return order;
    }
};

TEST_F(Ring, NewMessageInAnEmptyRingIsAloneAndCurrent) {
    EXPECT_FALSE(store::HasCurrent());
    store::NewMessage();
    ASSERT_TRUE(store::HasCurrent());
    EXPECT_TRUE(store::OnlyOne());
    EXPECT_EQ(store::NextOf(store::CurrentMessage), store::CurrentMessage);
    EXPECT_EQ(store::PrevOf(store::CurrentMessage), store::CurrentMessage);
    const store::Message& m = store::Current();
    EXPECT_EQ(m.From, frame::UserId);
    EXPECT_TRUE(m.CopiedBy.empty() && m.Subject.empty() && m.TransferField.empty() && m.Body.empty());
    EXPECT_TRUE(m.Flags.Empty());
}

// Adding after m1 turns m1, m2, m3 into m1, new, m2, m3. Going round from the new message
// therefore ends at m1, its predecessor.
TEST_F(Ring, NewMessageGoesAfterTheCurrentOne) {
    Add("m1");
    Add("m2");
    Add("m3");
    MakeCurrent("m1");
    Add("new");
    EXPECT_EQ(Round(), (std::vector<std::string>{"new", "m2", "m3", "m1"}));
    EXPECT_EQ(store::PrevOf(store::CurrentMessage)->Subject, "m1");
}

// After the three additions m3 is current and last in the list, so its successor is the first
// message.
TEST_F(Ring, NextAndPrevWrapRound) {
    Add("m1");
    Add("m2");
    Add("m3");
    EXPECT_EQ(store::NextOf(store::CurrentMessage)->Subject, "m1");
    MakeCurrent("m1");
    EXPECT_EQ(store::PrevOf(store::CurrentMessage)->Subject, "m3");
}

TEST_F(Ring, DeleteMakesTheSuccessorCurrent) {
    Add("m1");
    Add("m2");
    Add("m3");
    MakeCurrent("m2");
    store::DeleteCurrentMessage();
    EXPECT_EQ(store::Current().Subject, "m3");
    store::DeleteCurrentMessage();   // the last of the list: round to the first
    EXPECT_EQ(store::Current().Subject, "m1");
    EXPECT_EQ(RingSubjects(), (std::vector<std::string>{"m1"}));
}

// The ring must be usable again once emptied: the next message added has no current one to follow
// and stands alone.
TEST_F(Ring, DeletingTheOnlyMessageLeavesNone) {
    Add("m1");
    store::Current().Body.push_back({"line"});
    store::DeleteCurrentMessage();
    EXPECT_FALSE(store::HasCurrent());
    EXPECT_TRUE(store::Messages.empty());
    Add("again");
    EXPECT_TRUE(store::OnlyOne());
}

TEST_F(Ring, FreeLinesEmptiesAList) {
    store::LineList lines{{"a"}, {"b"}};
    store::FreeLines(lines);
    EXPECT_TRUE(lines.empty());
    // Freeing a list that is already empty is allowed and leaves it empty.
    store::FreeLines(lines);
    EXPECT_TRUE(lines.empty());
}

} // namespace
