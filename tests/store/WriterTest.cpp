// The stored form as written: byte for byte, and read back unchanged.

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace {

using storetest::Msg;

TEST(Writer, TheExampleMessage) {
    store::Message m;
    m.From = "FRED";
    m.Recipients = "JIM";
    m.DateStamp = "14:05 - Friday, 24 Dec 93";
    // Added as U then A, but written as AU.
    m.Flags.Add('U');
    m.Flags.Add('A');
    m.Subject = "Lunch";
    m.Body.push_back({"Are we meeting at one?"});
    EXPECT_EQ(store::FormatMessage(m),
              "FRED JIM\r\n14:05 - Friday, 24 Dec 93\r\n\r\nAUV4.2\r\nLunch\r\nAre we meeting at one?\r\n\f\r\n");
}

TEST(Writer, EmptyRecipientsGiveTheNameAloneAndEmptyFieldsEmptyLines) {
    store::Message m;
    m.From = "FRED";
    // No space follows the name when there are no recipients. The date, the copied-by field and
    // the subject each still take a line, since a reader tells them apart by position.
    EXPECT_EQ(store::FormatMessage(m), "FRED\r\n\r\n\r\nV4.2\r\n\r\n\f\r\n");
}

TEST(Writer, TransferLineOnlyWithT) {
    store::Message m = Msg("S", {"b"}, "T");
    m.CopiedBy = "BOB";
    EXPECT_EQ(store::FormatMessage(m),
              "JIM FRED\r\n09:15 - Monday, 21 Dec 26\r\nBOB\r\nTV4.2\r\nS\r\nTF000001 REPORT.TXT\r\nb\r\n\f\r\n");
    // The field still holds its text, yet the line goes: the flag decides, not the field.
    m.Flags.Remove('T');
    EXPECT_EQ(store::FormatMessage(m), "JIM FRED\r\n09:15 - Monday, 21 Dec 26\r\nBOB\r\nV4.2\r\nS\r\nb\r\n\f\r\n");
}

TEST(Writer, FlagsInAlphabeticalOrder) {
    store::Message m = Msg("S", {}, "UTRPLIA");
    std::string text = store::FormatMessage(m);
    EXPECT_NE(text.find("\r\nAILPRTUV4.2\r\n"), std::string::npos) << text;
}

TEST(Writer, WriteMessageAppendsTheCurrentMessage) {
    // This test has no fixture, so it empties the global ring itself, before and after.
    store::ResetRing();
    store::NewMessage();
    store::Current() = Msg("one");
    store::NewMessage();
    store::Current() = Msg("two");
    std::string f = "before";
    store::WriteMessage(f);
    // What the string already held stays in front, and "one", which is not current, is not
    // written.
    EXPECT_EQ(f, "before" + store::FormatMessage(Msg("two")));
    store::ResetRing();
}

// Bytes that would cut a message or end every reader's data are never
// written as they are.
TEST(Writer, NoFieldCanSplitOrEndTheMailbox) {
    // A lone form feed is the end line, LF would split a line and 0x1A would end the data.
    store::Message m = Msg("sub\x1aject", {"\f", "one\ntwo", "tail"});
    m.Recipients = "JIM\nANN";
    m.CopiedBy = "B\x1a";
    // The second message shows any damage: a split would give more than two messages, an early end
    // fewer.
    std::string stored = store::FormatMessage(m) + store::FormatMessage(Msg("next"));
    auto back = store::ParseMailbox(stored);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Recipients, "JIM ANN");
    EXPECT_EQ(back[0].CopiedBy, "B ");
    EXPECT_EQ(back[0].Subject, "sub ject");
    // The lone form feed gains a space and so is no longer an end line. Inside a line, LF and 0x1A
    // each become one space, and the number of lines stays the same.
    store::LineList body{{"\f "}, {"one two"}, {"tail"}};
    EXPECT_EQ(back[0].Body, body);
    EXPECT_EQ(back[1].Subject, "next");
}

TEST(Writer, ReadBackGivesTheSameMessages) {
    std::vector<store::Message> messages = {
        Msg("plain", {"a", "", "b"}),
        Msg("flags", {}, "AILPRTU"),
        Msg("", {"\fnot an end line", std::string(80, 'x')}),
    };
    // The third message joins the edge cases: no recipients, an empty subject, a line that starts
    // with a form feed but goes on, and a line of 80 characters that must come back whole.
    messages[2].Recipients.clear();
    messages[2].CopiedBy = "BOB";
    std::string data;
    for (const auto& m : messages) data += store::FormatMessage(m);
    EXPECT_EQ(store::ParseMailbox(data), messages);
}

} // namespace
