// Two runs of one user on one mailbox, with senders appending in between:
// nothing any of them put there is lost, and what a run deleted stays gone.

#include <gtest/gtest.h>

#include <algorithm>

#include "StoreTestSupport.h"
#include "platform/Files.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace {

using storetest::FileSubjects;
using storetest::Msg;
using storetest::RunState;
using storetest::Stored;
using storetest::SwapRun;
using Subjects = std::vector<std::string>;

class SeveralRuns : public storetest::StoreTest {
protected:
    // The test body acts as run A; Other is run B, swapped in by AsOther.
    template <class Action>
    void AsOther(Action action) {
        SwapRun(other_);
        action();
        SwapRun(other_);
    }
    void Deliver(const store::Message& m) { AppendToBox(Stored({m})); }
    static void Delete(const std::string& subject) {
        MakeCurrent(subject);
        store::DeleteCurrentMessage();
        store::MailboxChanged = true;
    }
    static Subjects Sorted(Subjects s) {
        std::sort(s.begin(), s.end());
        return s;
    }
    Subjects FileSorted() const { return Sorted(FileSubjects(ReadBox())); }

    RunState other_;
};

TEST_F(SeveralRuns, MailArrivingAfterAnotherRunRewroteIsNotLost) {
    WriteBox(Stored({Msg("m1"), Msg("m2")}));
    store::LoadMailbox(0);
    AsOther([&] {
        store::LoadMailbox(0);
        Delete("m1");
        store::RewriteMailbox();   // the file now holds one message
    });
    Deliver(Msg("m3", {}, "U"));   // two messages again: skipping two would lose m3
    store::RewriteMailbox();
    // B's deletion stands.
    EXPECT_EQ(FileSorted(), (Subjects{"m2", "m3"}));
    EXPECT_EQ(store::Current().Subject, "m3");
    EXPECT_EQ(store::UnreadCount, 1);
    EXPECT_EQ(store::MessageCount, 2);
}

TEST_F(SeveralRuns, WhatThisRunDeletedStaysDeleted) {
    WriteBox(Stored({Msg("m1"), Msg("m2"), Msg("m3")}));
    store::LoadMailbox(0);
    AsOther([&] { store::LoadMailbox(0); });
    Delete("m2");
    store::RewriteMailbox();
    AsOther([&] {
        Deliver(Msg("m4"));
        store::RewriteMailbox();   // B still holds m2 and writes it back
    });
    Deliver(Msg("m5"));
    store::LoadMailbox(store::MessageCount);
    EXPECT_EQ(Sorted(storetest::RingSubjects()), (Subjects{"m1", "m3", "m4", "m5"}));
    EXPECT_TRUE(store::MailboxChanged);
    store::RewriteMailbox();
    EXPECT_EQ(FileSorted(), (Subjects{"m1", "m3", "m4", "m5"}));
}

TEST_F(SeveralRuns, MessagesSentByEitherRunAreKeptByBoth) {
    WriteBox(Stored({Msg("m1")}));
    store::LoadMailbox(0);
    AsOther([&] {
        store::LoadMailbox(0);
        store::NewMessage();   // a message B sends stays in B's mailbox
        store::Current() = Msg("sent by B", {"text"}, "", "FRED");
        store::RewriteMailbox();
    });
    store::NewMessage();
    store::Current() = Msg("sent by A", {"text"}, "", "FRED");
    store::RewriteMailbox();
    EXPECT_EQ(FileSorted(), (Subjects{"m1", "sent by A", "sent by B"}));
    AsOther([&] {
        store::RewriteMailbox();
        EXPECT_EQ(FileSorted(), (Subjects{"m1", "sent by A", "sent by B"}));
    });
    // Going back and forth adds no copies.
    store::RewriteMailbox();
    EXPECT_EQ(FileSorted(), (Subjects{"m1", "sent by A", "sent by B"}));
}

TEST_F(SeveralRuns, AnIdenticalSecondCopyIsStillNew) {
    store::Message same = Msg("same", {"body"});
    WriteBox(Stored({same}));
    store::LoadMailbox(0);
    AsOther([&] {
        store::LoadMailbox(0);
        Deliver(same);   // delivered again, byte for byte
        store::RewriteMailbox();
    });
    store::RewriteMailbox();
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"same", "same"}));
}

TEST_F(SeveralRuns, FlagsChangedByTheOtherRunDoNotMakeACopy) {
    WriteBox(Stored({Msg("m1", {}, "U")}));
    store::LoadMailbox(0);
    AsOther([&] {
        store::LoadMailbox(0);
        store::Current().Flags.Remove('U');
        store::Current().Recipients = "FRED JIM";
        store::RewriteMailbox();
    });
    store::RewriteMailbox();
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"m1"}));
}

TEST_F(SeveralRuns, AMailboxRemovedMeanwhileIsWrittenAgainFromTheRing) {
    WriteBox(Stored({Msg("m1"), Msg("m2")}));
    store::LoadMailbox(0);
    ASSERT_EQ(platform::RemoveFile(Box()), 0);
    Deliver(Msg("m3"));   // a sender creates it again
    store::RewriteMailbox();
    EXPECT_EQ(FileSorted(), (Subjects{"m1", "m2", "m3"}));
}

TEST_F(SeveralRuns, AFileRewrittenInPlaceIsMerged) {
    WriteBox(Stored({Msg("m1"), Msg("m2")}));
    store::LoadMailbox(0);
    // Same file, same length, another last message: skipping by count
    // would take it for the old one and lose m9; m1 was deleted there.
    WriteBox(Stored({Msg("m2"), Msg("m9")}));
    store::RewriteMailbox();
    EXPECT_EQ(FileSorted(), (Subjects{"m2", "m9"}));
}

// A message torn by a failed append swallows the next append's lines: the
// text must still reach the ring rather than be skipped as already held.
TEST_F(SeveralRuns, MailAppendedAfterATornMessageIsNotSkipped) {
    WriteBox(Stored({Msg("m1")}) + "JIM\r\n09:00 - Monday, 21 Dec 26\r\n\r\nV4.2\r\ntorn\r\npart of a");
    store::LoadMailbox(0);
    Deliver(Msg("m3", {"the new text"}));
    store::LoadMailbox(store::MessageCount);
    bool found = false;
    for (const store::Message& m : store::Messages)
        m.Body.ForEachLine([&](std::string_view line) { found |= line == "the new text"; });
    EXPECT_TRUE(found);
    store::RewriteMailbox();
    EXPECT_NE(ReadBox().find("the new text"), std::string::npos);
}

TEST_F(SeveralRuns, ChangeSinceLastSeen) {
    WriteBox(Stored({Msg("m1")}));
    EXPECT_TRUE(store::MailboxReplacedSinceLastSeen());   // never seen
    store::LoadMailbox(0);
    EXPECT_FALSE(store::MailboxReplacedSinceLastSeen());
    Deliver(Msg("m2"));
    EXPECT_TRUE(store::MailboxReplacedSinceLastSeen());
    store::RewriteMailbox();
    EXPECT_FALSE(store::MailboxReplacedSinceLastSeen());
    AsOther([&] {
        store::LoadMailbox(0);
        store::RewriteMailbox();
    });
    EXPECT_TRUE(store::MailboxReplacedSinceLastSeen());
    store::LoadMailbox(store::MessageCount);
    EXPECT_FALSE(store::MailboxReplacedSinceLastSeen());
    ASSERT_EQ(platform::RemoveFile(Box()), 0);
    EXPECT_TRUE(store::MailboxReplacedSinceLastSeen());
}

// A message this run wrote that the writer had to change (a line feed in a
// field, a line longer than 80 columns, a line of one form feed) is still
// the message the other run deleted.
TEST_F(SeveralRuns, AMessageTheWriterChangedIsStillTheOneDeletedThere) {
    WriteBox(Stored({Msg("m1")}));
    store::LoadMailbox(0);
    store::NewMessage();
    store::Current() = Msg("odd\nsubject", {std::string(100, 'x'), "\f", "end"}, "", "FRED");
    store::RewriteMailbox();
    AsOther([&] {
        store::LoadMailbox(0);
        MakeCurrent("odd subject");
        store::DeleteCurrentMessage();
        store::RewriteMailbox();
    });
    store::RewriteMailbox();
    EXPECT_EQ(FileSubjects(ReadBox()), (Subjects{"m1"}));
    EXPECT_EQ(store::Messages.size(), 1u);
}

// The letters that act on a first view are taken off in the file by the
// first run to show the message; the other finds them gone.
TEST_F(SeveralRuns, ALetterIsClaimedByOneRunOnly) {
    WriteBox(Stored({Msg("m1", {}, "IRU"), Msg("m2")}));
    store::LoadMailbox(0);
    AsOther([&] { store::LoadMailbox(0); });
    Deliver(Msg("m3"));
    MakeCurrent("m1");
    store::LetterClaim mine = store::ClaimLetters("IRT");
    EXPECT_EQ(mine.Taken.Letters(), "IR");
    EXPECT_FALSE(mine.Gone);
    EXPECT_EQ(store::Current().Subject, "m1");   // not the arrival the claim read in
    EXPECT_EQ(store::Current().Flags.Letters(), "U");
    EXPECT_EQ(Sorted(storetest::RingSubjects()), (Subjects{"m1", "m2", "m3"}));
    EXPECT_EQ(storetest::Describe(store::ParseMailbox(ReadBox())).size(), 3u);
    AsOther([&] {
        MakeCurrent("m1");
        store::LetterClaim theirs = store::ClaimLetters("IRT");
        EXPECT_TRUE(theirs.Taken.Empty());
        EXPECT_FALSE(theirs.Gone);
        EXPECT_EQ(store::Current().Flags.Letters(), "U");
        // This run deletes m2 and writes.
        MakeCurrent("m2");
        store::DeleteCurrentMessage();
        store::RewriteMailbox();
    });
    MakeCurrent("m2");
    store::LetterClaim gone = store::ClaimLetters("IRT");
    EXPECT_TRUE(gone.Gone);
    EXPECT_EQ(Sorted(storetest::RingSubjects()), (Subjects{"m1", "m3"}));
    // A claim that finds nothing to take leaves a change not yet saved to
    // be saved.
    store::RewriteMailbox();
    MakeCurrent("m1");
    store::MailboxChanged = true;
    EXPECT_TRUE(store::ClaimLetters("IRT").Taken.Empty());
    EXPECT_TRUE(store::MailboxChanged);
}

// Attributes this run cannot clear must not count as a change.
TEST_F(SeveralRuns, AnAttributeAloneIsNoChange) {
    WriteBox(Stored({Msg("m1")}));
    store::LoadMailbox(0);
    testsupport::SetAttributes(Box(), 0x23);
    EXPECT_FALSE(store::MailboxReplacedSinceLastSeen());
}

} // namespace
