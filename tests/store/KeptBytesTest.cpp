// A loaded message keeps its fields and lines where its load read them. The
// last rewrite of a run writes what still stands there as written from
// there; the file must be byte for byte what the writer writes, whatever
// form the old file had and whatever the run changed. And no view of a load
// may outlive the bytes it is of (these tests run under the sanitizers too).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace {

using storetest::Describe;
using storetest::Msg;
using storetest::Stored;

// Used in the files written out by hand. The load test below also expects it of a message from
// Msg() with no date given, so the two must stay the same.
const std::string D = "09:15 - Monday, 21 Dec 26";

class KeptBytes : public storetest::StoreTest {
protected:
    // What the writer makes of the ring's messages as text of their own,
    // from the message after the current one round to it: what every
    // rewrite must write.
    static std::string WrittenByTheWriter() {
        // The walk steps before it writes and stops once it has written the current message. With
        // a, e, z in the ring and e current the order is z, a, e; a ring of one message is written
        // once.
        std::string all;
        if (!store::HasCurrent()) return all;
        store::MessageRef m = store::CurrentMessage;
        do {
            m = store::NextOf(m);
            // Lines() is called on a copy so that the ring's message keeps its body as the load
            // left it. Called on the ring itself, it would put every case in the state of "the
            // body taken out unchanged".
            store::Message own = *m;
            own.Body.Lines();
            all += store::FormatMessage(own);
        } while (m != store::CurrentMessage);
        return all;
    }
    // Loads the data into an emptied ring, applies the edit and returns the file after the last
    // rewrite. expected_ is worked out after the load and the edit, since both can change messages
    // (the age rule may add U), and before the rewrite, so that nothing the rewrite does to the
    // ring can get into it.
    std::string LastRewriteOf(const std::string& data, const std::function<void()>& edit) {
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        store::LoadMailbox(0);
        if (edit) edit();
        expected_ = WrittenByTheWriter();
        store::RewriteMailbox(store::RewriteUse::RunEnds);
        return ReadBox();
    }
    // Filled by LastRewriteOf, and good only until its next call.
    std::string expected_;
};

// Data is the old file byte for byte. Edit works on the loaded ring through the current message;
// nullptr makes an empty function, which LastRewriteOf skips.
struct Case {
    const char* Name;
    std::string Data;
    std::function<void()> Edit;
};

TEST_F(KeptBytes, TheLastRewriteWritesWhatTheWriterWrites) {
    const std::string three = Stored({Msg("a", {"one", "two"}), Msg("e", {"body"}, "R"), Msg("z", {}, "T")});
    // Wraps a change to message e as an Edit. The inner lambda holds change by value because it
    // runs long after onE has returned. Making e current also moves the start of the written order
    // to z.
    auto onE = [](std::function<void(store::Message&)> change) {
        return [change] {
            MakeCurrent("e");
            change(store::Current());
        };
    };
    // First come old files whose bytes differ from what the writer gives, or nearly do, then
    // changes made to a loaded ring. A From over 8 shows why old bytes can't always be copied:
    // "FREDERICKS FRED" reads as From "FREDERIC" and Recipients "FRED", so the sender line has to
    // be made anew.
    const std::vector<Case> cases = {
        {"as written", three, nullptr},
        {"line ends of LF alone", "JIM FRED\n" + D + "\n\nV4.2\nsubj\nbody\n\f\n", nullptr},
        {"one header line of LF alone", "JIM FRED\n" + D + "\r\n\r\nV4.2\r\nsubj\r\nbody\r\n\f\r\n", nullptr},
        {"a date line of LF alone", "JIM FRED\r\n" + D + "\n\r\nV4.2\r\nsubj\r\nbody\r\n\f\r\n", nullptr},
        {"a subject line of LF alone", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\nsubj\nbody\r\n\f\r\n", nullptr},
        {"an end line of LF alone", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\nsubj\r\nbody\r\n\f\n", nullptr},
        {"a CR before the line end", "JIM\r\r\n" + D + "\r\r\n\r\nV4.2\r\nsubj\r\r\nbody\r\n\f\r\n", nullptr},
        {"a From over 8", "FREDERICKS FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"a From over 8 alone", "FREDERICKS\r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"a sender line over 80", "JIM " + std::string(90, 'R') + "\r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"a date over 29", "JIM FRED\r\n" + D + " and more\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"a copied-by over 8", "JIM FRED\r\n" + D + "\r\nCOPIERS_X\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"a subject over 80", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\n" + std::string(90, 'S') + "\r\nb\r\n\f\r\n", nullptr},
        {"a transfer field over 25",
         "JIM FRED\r\n" + D + "\r\n\r\nTV4.2\r\ns\r\nTF000001 A-VERY-LONG-NAME.TEXT\r\nb\r\n\f\r\n", nullptr},
        {"a transfer line of LF alone", "JIM FRED\r\n" + D + "\r\n\r\nTV4.2\r\ns\r\nTF000001 R.TXT\nb\r\n\f\r\n", nullptr},
        {"an empty recipients part", "JIM \r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"no recipients", "JIM\r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"two spaces before the recipients", "JIM  FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\r\nb\r\n\f\r\n", nullptr},
        {"an older version without a subject line", "JIM FRED\r\n" + D + "\r\n\r\nRV3.3\r\nbody\r\n\f\r\n", nullptr},
        {"a flags line of another version", "JIM FRED\r\n" + D + "\r\n\r\nRV4.1\r\ns\r\nbody\r\n\f\r\n" + three, nullptr},
        {"a flags line without a version", "JIM FRED\r\n" + D + "\r\n\r\nA\r\nbody\r\n\f\r\n", nullptr},
        {"an empty body", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\r\n\f\r\n" + three, nullptr},
        {"empty header lines", "JIM\r\n\r\n\r\nV4.2\r\n\r\nb\r\n\f\r\n", nullptr},
        {"a body line over 80", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\r\n" + std::string(90, 'b') + "\r\n\f\r\n", nullptr},
        {"long and short messages in turn",
         Stored({Msg("l1", {std::string(80, 'a'), std::string(80, 'b'), std::string(80, 'c'), std::string(80, 'd'),
                            std::string(80, 'e'), std::string(80, 'f'), std::string(80, 'g')}),
                 Msg("s1", {"x"}), Msg("s2", {"y"}, "R"),
                 Msg("l2", {std::string(80, 'h'), std::string(80, 'i'), std::string(80, 'j'), std::string(80, 'k'),
                            std::string(80, 'l'), std::string(80, 'm'), std::string(80, 'n')}, "", "ANN", DateDaysAgo(90)),
                 Msg("l3", {std::string(80, 'o'), std::string(80, 'p'), std::string(80, 'q'), std::string(80, 'r'),
                            std::string(80, 's'), std::string(80, 't'), std::string(80, 'u')})}),
         nullptr},
        {"a torn last message", three + "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\ntorn\r\nhalf a li", nullptr},
        {"a torn header", three + "JIM FRED\r\n" + D + "\r\n\r\nV4", nullptr},
        {"a Ctrl-Z inside a line: a cleaned copy", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\x1az\r\nb\r\n\f\r\n" + three,
         nullptr},
        {"the age rule's U", Stored({Msg("old", {"x"}, "", "JIM", DateDaysAgo(90))}) + three, nullptr},
        {"the subject changed", three, onE([](store::Message& m) { m.Subject = "changed"; })},
        {"the recipients changed", three, onE([](store::Message& m) { m.Recipients = "FRED JOE"; })},
        {"the recipients cleared", three, onE([](store::Message& m) { m.Recipients.clear(); })},
        {"the date assigned the same text", three, onE([](store::Message& m) { m.DateStamp = m.DateStamp.str(); })},
        {"a flag added", three, onE([](store::Message& m) { m.Flags.Add('A'); })},
        {"T taken off, the field left", three, [] {
             // The reader takes a transfer line only under a T flag. If the old line were copied
             // along after T is gone, the next load would read it as the first line of the body.
             MakeCurrent("z");
             store::Current().Flags.Remove('T');
         }},
        {"T put on", three, onE([](store::Message& m) { m.Flags.Add('T'); })},
        {"a body line added", three, onE([](store::Message& m) { m.Body.push_back({"added"}); })},
        {"the body taken out unchanged", three, onE([](store::Message& m) { m.Body.Lines(); })},
        {"an empty body given a line", "JIM FRED\r\n" + D + "\r\n\r\nV4.2\r\ns\r\n\f\r\n",
         [] { store::Current().Body.push_back({"now"}); }},
        {"a message copied into the ring", three, [] {
             // The copy is taken before NewMessage(), after which Current() is the new message.
             // The ring then holds e's content twice, and both have to be written.
             MakeCurrent("e");
             store::Message copy = store::Current();
             store::NewMessage();
             store::Current() = copy;
         }},
        {"a new message", three, [] {
             // Nothing of this message stands in the loaded file, so its text can come only from
             // its fields, among messages that may still be written from the old bytes.
             store::NewMessage();
             store::Current().Subject = "new";
             store::Current().Body = {{"fresh"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // EXPECT_EQ takes both arguments by reference, so expected_ is compared as the call left
        // it, whichever argument is evaluated first.
        EXPECT_EQ(LastRewriteOf(c.Data, c.Edit), expected_);
    }
}

// What a cleaned copy holds ends with its reader: the load must have taken
// it all as the message's own.
TEST_F(KeptBytes, ACleanedCopysMessagesOutliveIt) {
    // The literal is split before "c" because a hex escape takes every hex digit after it, and
    // \x1ac would be one character. The j of "ject" is no hex digit and needs no split. Each
    // Ctrl-Z is expected back as a space.
    WriteBox("JIM FRED\r\n" + D + "\r\nKIM\r\nTV4.2\r\nsub\x1aject\r\nTF000001 R.TXT\r\nb\x1a" "c\r\n\f\r\n" +
             Stored({Msg("after", {"x"}, "R")}));
    // The messages are described only after the load has returned. A view left into the cleaned
    // copy would then read freed bytes, which the sanitizers report even if the text still looks
    // right.
    store::LoadMailbox(0);
    std::vector<std::string> ring;
    for (const store::Message& m : store::Messages) ring.push_back(Describe(m));
    EXPECT_EQ(ring, (std::vector<std::string>{"JIM|FRED|" + D + "|KIM|T|sub ject|TF000001 R.TXT|b c",
                                              "JIM|FRED|" + D + "||R|after||x"}));
}

// A merge takes Recipients and CopiedBy from another run's file, whose bytes
// are dropped when no message of it joins the ring; and an emptied ring's
// buffers go with it.
TEST_F(KeptBytes, FieldsTakenFromAnotherLoadOutliveItsBytes) {
    // m stands outside the ring as the expected message: it is written to the file, changed along
    // with it and compared with what the ring holds.
    store::Message m = Msg("m", {"x"}, "R");
    WriteBox(Stored({m}));
    store::LoadMailbox(0);
    m.Recipients = "FRED JOE";
    m.CopiedBy = "KIM";
    WriteBox(Stored({m}));   // another run's rewrite: a new file
    // Recipients and CopiedBy are no part of a message's identity, so the stored message is
    // matched with the one in the ring and only its fields are taken over.
    store::LoadMailbox(store::MessageCount);
    // One buffer, the first load's, shows that the second load's bytes are gone. It is an ASSERT
    // because the comparison after it would prove nothing about lifetime if they were still held.
    ASSERT_EQ(store::LoadBuffers.size(), 1u);
    EXPECT_EQ(Describe(store::Current()), Describe(m));

    // The old buffer still has the sender line without JOE and an empty copied-by line, so those
    // two must be written from the fields.
    store::RewriteMailbox(store::RewriteUse::RunEnds);
    EXPECT_EQ(ReadBox(), Stored({m}));
    // With both resets done the load has no message to match, and what it gives comes from the
    // rewritten file alone.
    store::ResetRing();
    store::ResetMailboxState();
    store::LoadMailbox(0);
    EXPECT_EQ(Describe(store::Current()), Describe(m));
}

} // namespace
