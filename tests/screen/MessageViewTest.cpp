// The message as the mailbox screen draws it: header, flags, body, subject
// bar, in colour and monochrome, and untrusted bytes kept harmless.

#include <fcntl.h>
#include <unistd.h>

#include "ScreenFixture.h"
#include "frame/Program.h"
#include "platform/Headless.h"
#include "platform/TermIo.h"
#include "screen/MessageView.h"
#include "store/Mailbox.h"

namespace screen::test {
namespace {

using testsupport::Row;

uint8_t AttrAt(int col, int row) { return platform::TheScreen().AttrAt(col, row); }

class MessageViewTest : public ScreenTest {};

TEST_F(MessageViewTest, HeaderNamesSenderAddresseesAndDateInReverseAcrossTheRow) {
    Add(Spec().From("JIM").Recipients("FRED ANN").Body({"First line", "Second line"}));
    ShowMessage();
    EXPECT_EQ(Row(2), " From JIM to FRED ANN, Tue 22 Dec 26  9:15");
    EXPECT_EQ(AttrAt(1, 2), 0x70);
    EXPECT_EQ(AttrAt(80, 2), 0x70);
    EXPECT_EQ(Row(3), "First line");
    EXPECT_EQ(Row(4), "Second line");
    EXPECT_EQ(AttrAt(1, 3), 0x17);
    EXPECT_EQ(Row(1), "") << "row 1 is left to the menu";
    EXPECT_EQ(SenderName, "JIM");
}

TEST_F(MessageViewTest, ForwardedMessageShowsItsCopierWhoIsTheSender) {
    Add(Spec().From("ANN").CopiedBy("JIM"));
    ShowMessage();
    EXPECT_EQ(Row(2), " From ANN (via JIM) to FRED, Tue 22 Dec 26  9:15");
    EXPECT_EQ(SenderName, "JIM");
}

TEST_F(MessageViewTest, ReceiptWithoutRecipientsHasNoToPart) {
    Add(Spec().From("JIM").Recipients(""));
    ShowMessage();
    EXPECT_EQ(Row(2), " From JIM, Tue 22 Dec 26  9:15");
}

TEST_F(MessageViewTest, MessageWithoutBodySaysBlankMessage) {
    Add(Spec().Body({}));
    ShowMessage();
    EXPECT_EQ(Row(3), "Blank message.");
}

// The flags go in as TRI and come out as IRT both on the row and in the store. R survives because
// the user is the sender here; from someone else it would be cleared on showing.
TEST_F(MessageViewTest, OwnMessageShowsItsFlagsAlphabeticallyAndKeepsThem) {
    Add(Spec().From("FRED").Recipients("JIM").Flags("TRI"));
    ShowMessage();
    EXPECT_EQ(Row(2), " From FRED to JIM, Tue 22 Dec 26  9:15   Flags : IRT");
    EXPECT_EQ(store::Current().Flags.Letters(), "IRT");
    EXPECT_EQ(SenderName, "FRED");
}

// SenderName takes the copier before the writer, so the user FRED is the sender here although JIM
// wrote the message.
TEST_F(MessageViewTest, MessageCopiedOnByTheUserCountsAsTheUsersOwn) {
    Add(Spec().From("JIM").CopiedBy("FRED").Recipients("ANN").Flags("R"));
    ShowMessage();
    EXPECT_EQ(SenderName, "FRED");
    EXPECT_TRUE(store::Current().Flags.Has('R')) << "no receipt for a message the user forwarded";
}

TEST_F(MessageViewTest, FirstViewEffectsRunForAMessageFromSomeoneElse) {
    // JIM's mailbox starts out empty, so whatever it holds after the call was put there by showing
    // the message.
    testsupport::WriteFile(Mail.Slash() + "JIM", "");
    Add(Spec().From("JIM").Flags("RU"));
    ShowMessage();
    EXPECT_EQ(store::Current().Flags.Letters(), "");
    EXPECT_NE(testsupport::ReadFile(Mail.Slash() + "JIM"), "") << "the receipt went back to JIM";
    EXPECT_EQ(Row(2), " From JIM to FRED, Tue 22 Dec 26  9:15") << "drawn after the effects, on a clear screen";
    EXPECT_EQ(Row(3), "Hello Fred.");
}

TEST_F(MessageViewTest, ShowingMarksReadOnceAndTheUnreadFlagIsNotListed) {
    // Two unread messages take the counter from 2 to 1 and leave room for a mistaken second
    // decrement to show: the repeated ShowMessage finds no U on this message and must leave the 1
    // alone.
    Add(Spec().Flags("UA"));
    Add(Spec().Flags("U"));
    ASSERT_EQ(store::UnreadCount, 2);
    ShowMessage();
    EXPECT_FALSE(store::Current().Flags.Has('U'));
    EXPECT_EQ(store::UnreadCount, 1);
    EXPECT_EQ(Row(2), " From JIM to FRED, Tue 22 Dec 26  9:15   Flags : A");
    ShowMessage();
    EXPECT_EQ(store::UnreadCount, 1);
    EXPECT_EQ(store::Current().Flags.Letters(), "A");
}

struct BarCase {
    const char* Name;
    std::string Subject;
    int VideoMode;
    int StartCol;     // 0: no bar
    uint8_t Attr;
};

class SubjectBarTest : public ScreenTest, public ::testing::WithParamInterface<BarCase> {};

// The bar's first column is 70 minus the length of the subject: " Subject: " takes 10 columns and
// the last character stands in column 79. Lunch (5) therefore starts at 65, and "Reply: Lunch"
// (12) at 58.
TEST_P(SubjectBarTest, BarEndsAtColumn79InItsColour) {
    const BarCase& c = GetParam();
    platform::TheScreen().SetVideoMode(c.VideoMode);
    Add(Spec().Subject(c.Subject));
    ShowMessage();
    if (c.StartCol == 0) {
        EXPECT_EQ(Row(25), "");
        EXPECT_EQ(AttrAt(80, 25), c.VideoMode == 7 ? 0x07 : 0x17);
        return;
    }
    // With 69 characters the bar fills columns 1 to 79 (10 + 69), so a longer subject loses its
    // tail; of the 75 characters in LongerIsCut, 69 are shown.
    std::string shown = c.Subject.substr(0, 69);
    EXPECT_EQ(Row(25), std::string(static_cast<size_t>(c.StartCol - 1), ' ') + " Subject: " + shown);
    EXPECT_EQ(AttrAt(c.StartCol, 25), c.Attr);
    EXPECT_EQ(AttrAt(80, 25), c.Attr) << "the colour reaches the right edge";
    // A bar that starts in column 1 has no cell to its left to compare with.
    if (c.StartCol > 1) {
        EXPECT_NE(AttrAt(c.StartCol - 1, 25), c.Attr);
    }
}

// The reply colour 0x5F needs "Reply: " complete with its space; "Reply:Lunch" gets the plain
// 0x6F. Monochrome uses 0x70 for both kinds. An empty subject and a single space both leave the
// row without a bar.
INSTANTIATE_TEST_SUITE_P(
    Subjects, SubjectBarTest,
    ::testing::Values(BarCase{"Plain", "Lunch", 3, 65, 0x6F},
                      BarCase{"Reply", "Reply: Lunch", 3, 58, 0x5F},
                      BarCase{"ReplyWithoutSpace", "Reply:Lunch", 3, 59, 0x6F},
                      BarCase{"MonoPlain", "Lunch", 7, 65, 0x70},
                      BarCase{"MonoReply", "Reply: Lunch", 7, 58, 0x70},
                      BarCase{"Exactly69", std::string(69, 'x'), 3, 1, 0x6F},
                      BarCase{"LongerIsCut", std::string(75, 'y'), 3, 1, 0x6F},
                      BarCase{"Empty", "", 3, 0, 0},
                      BarCase{"OneSpace", " ", 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Another run of the user has written the mailbox since this run loaded it:
// a receipt it sent, or a message it deleted, is not acted on again here.
class SecondRunTest : public MessageViewTest {
protected:
    // The mailbox file must be written before LoadMailbox reads it, and the current message is
    // chosen after the load, since it is an iterator into the list just filled.
    void SetUp() override {
        MessageViewTest::SetUp();
        testsupport::WriteFile(frame::MailDir + "JIM", "");   // where a receipt would go
        testsupport::WriteFile(frame::MailboxPath, store::FormatMessage(Recorded) + store::FormatMessage(Plain));
        store::LoadMailbox(0);
        store::CurrentMessage = store::Messages.begin();   // the recorded one
    }
    // Replaces the mailbox, as the other run's rewrite does.
    static void OtherRunWrites(const std::string& data) {
        // The new contents are written under another name and then renamed over the mailbox. The
        // rename replaces the file in one step, so a reader finds either the whole old file or the
        // whole new one.
        testsupport::WriteFile(frame::MailboxPath + ".other", data);
        // A failing ASSERT leaves this helper and not the test that called it, which would go on
        // with the old mailbox. It also requires the helper to return void.
        ASSERT_EQ(::rename((frame::MailboxPath + ".other").c_str(), frame::MailboxPath.c_str()), 0);
    }
    static std::string Receipts() { return testsupport::ReadFile(frame::MailDir + "JIM"); }
    // Both messages are built with the fixture object, before SetUp runs. The tests derive the
    // other run's file from the same values, so a difference between file and memory is one they
    // made on purpose.
    store::Message Recorded = Spec().Subject("recorded").Flags("RU").Built();
    store::Message Plain = Spec().Subject("plain").Built();
};

TEST_F(SecondRunTest, TheFirstRunToShowARecordedMessageSendsTheReceipt) {
    EXPECT_TRUE(ShowMessage());
    EXPECT_NE(Receipts().find("received at above time and date"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(frame::MailboxPath).find("RUV"), std::string::npos) << "R is off in the file";
}

TEST_F(SecondRunTest, AReceiptTheOtherRunSentIsNotSentAgain) {
    store::Message sent = Recorded;
    sent.Flags.Remove('R');
    // The two messages are swapped compared with the file this run loaded, and the recorded one
    // has lost its R. It must still be found as the same message, so neither its position nor its
    // flags may decide the match.
    OtherRunWrites(store::FormatMessage(Plain) + store::FormatMessage(sent));
    EXPECT_TRUE(ShowMessage());
    EXPECT_EQ(store::Current().Subject, "recorded");
    EXPECT_EQ(Receipts(), "");
    EXPECT_FALSE(store::Current().Flags.Has('R'));
}

// The current message is gone from the file, so ShowMessage drops it from the ring, which shrinks
// from 2 to 1, and shows the one that is left. The result is still true because there was
// something to show.
TEST_F(SecondRunTest, AMessageTheOtherRunDeletedIsPassedBy) {
    OtherRunWrites(store::FormatMessage(Plain));
    EXPECT_TRUE(ShowMessage());
    EXPECT_EQ(store::Current().Subject, "plain");
    EXPECT_EQ(store::Messages.size(), 1u);
    EXPECT_EQ(Receipts(), "");
}

TEST_F(MessageViewTest, MonochromeDrawsHeaderReversedAndBodyNormal) {
    platform::TheScreen().SetVideoMode(7);
    Add({});
    ShowMessage();
    EXPECT_EQ(AttrAt(1, 2), 0x70);
    EXPECT_EQ(AttrAt(1, 3), 0x07);
}

// Bytes a hostile sender could put in a message: escape sequences, bell,
// backspace, line ends, NUL and form feed.
const std::string Hostile = std::string("\x1b[2J\x07\x08\r\n\x00\x0c", 9) + "end";

TEST_F(MessageViewTest, ControlBytesInHeaderAndBodyAreDrawnAsGlyphsOnly) {
    Add(Spec().From("J\x1b[H").Subject("S\x07\r").Body({Hostile, "next"}));
    ShowMessage();
    EXPECT_EQ(Display.Bells, 0);
    std::string row3 = platform::TheScreen().RowText(3);
    EXPECT_EQ(row3.substr(0, Hostile.size()), Hostile) << "every byte stands in its own cell";
    EXPECT_EQ(Row(4), "next") << "no byte moved the cursor";
    EXPECT_EQ(platform::TheScreen().RowText(2).substr(0, 10), std::string(" From J\x1b[H"));
    // The subject has 3 characters, so the bar starts in column 67 (70 - 3), which is index 66 in
    // the row's text, and is 13 characters long (10 + 3).
    EXPECT_EQ(platform::TheScreen().RowText(25).substr(66, 13), std::string(" Subject: S\x07\r"));
}

TEST_F(MessageViewTest, ControlBytesReachHeadlessOutputAsPrintableGlyphs) {
    // mkstemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/headlessXXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    {
        platform::HeadlessDisplay headless(fd);
        platform::TheScreen().SetDisplay(&headless);
        Add(Spec().Body({Hostile}));
        ShowMessage();
        headless.Finish();
        // The headless display is destroyed at the end of this block, so the screen must be
        // pointed back at the fixture's display before that.
        platform::TheScreen().SetDisplay(&Display);
    }
    std::string out = testsupport::ReadFile(name);
    ::close(fd);
    ::unlink(name);
    for (char c : out) {
        if (c != '\n') {
            // Where char is signed, bytes above 127 are negative; without the cast, the bytes of a
            // UTF-8 glyph would be taken for control bytes.
            EXPECT_GE(static_cast<unsigned char>(c), 32) << "control byte " << int(c) << " reached the output";
        }
    }
    // An empty output would pass the loop above, so this proves that the body was written at all.
    EXPECT_NE(out.find("end"), std::string::npos);
}

} // namespace
} // namespace screen::test
