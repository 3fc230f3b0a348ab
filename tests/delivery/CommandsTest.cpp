// Send, Answer, Copy and Edit from the mailbox screen, driven by keys.

#include <gtest/gtest.h>

#include "DeliveryFixture.h"
#include "addressing/Prompt.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

// Differs from the 09:15 Monday stamp that the received messages of these tests carry, so a
// message stamped anew can be told from one that kept its time.
constexpr const char* Stamp = "10:30 - Tuesday, 22 Dec 26";
// Ends the text editor. A script without it runs out of keys inside the editor, and the command
// then ends in platform::Hangup; the hangup tests rely on that.
constexpr char Esc = 27;

class CommandsTest : public DeliveryTest {
protected:
    // Gives the address words JIM and JOE a mailbox to match. NOBODY has none, and FRED, the user,
    // has no mailbox file either.
    void SetUp() override {
        DeliveryTest::SetUp();
        MakeMailbox("JIM");
        MakeMailbox("JOE");
    }
    // Queues the keys, so the whole script must be typed before the command that reads it is
    // called.
    void Type(const std::string& keys) { Keys.Type(keys); }
    void Escape() { Keys.Key(Esc); }
    std::vector<std::string> Subjects() const {
        std::vector<std::string> subjects;
        for (const auto& m : store::Messages) subjects.push_back(m.Subject.str());
        return subjects;
    }
};

TEST_F(CommandsTest, SendDeliversTheTypedMessageAndKeepsTheSendersCopy) {
    Received("JIM", "", "first");
    // The first Return ends the address, the second the subject, and the third leaves the dialog
    // that follows with nothing chosen. The rest is the text, up to Escape.
    Type("joe\rLunch\r\rSee you at one.");
    Escape();

    SendCommand();

    // The empty third line is where a copied message names its copier. The U before V4.2 marks the
    // message unread for JOE.
    EXPECT_EQ(MailboxText("JOE"),
              std::string("FRED JOE\r\n") + Stamp + "\r\n\r\nUV4.2\r\nLunch\r\nSee you at one.\r\n\f\r\n");
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"first", "Lunch"}));
    EXPECT_EQ(store::Current().Recipients, "JOE");
    EXPECT_EQ(store::Current().From, "FRED");
    EXPECT_EQ(console::EditTitle, "New message for JOE");
    EXPECT_TRUE(store::MailboxChanged);
}

TEST_F(CommandsTest, SendWithoutTextKeepsNothing) {
    Received("JIM", "", "first");
    // Escape follows the last Return at once, so there is a subject but no text, and the new
    // message leaves the ring again.
    Type("JOE\rLunch\r\r");
    Escape();
    SendCommand();
    EXPECT_EQ(Subjects(), std::vector<std::string>{"first"});
    EXPECT_EQ(MailboxText("JOE"), "");
}

TEST_F(CommandsTest, SendToNobodyComposesNothing) {
    // No keys follow the address: had the command gone on to ask for a subject, the script would
    // run out and a Hangup would fail the test.
    Type("NOBODY\r");
    SendCommand();
    EXPECT_TRUE(store::Messages.empty());
}

TEST_F(CommandsTest, AHangupWhileComposingDropsTheMessage) {
    store::Message& first = Received("JIM", "", "first");
    Type("JOE\rLunch\r\rSee y");
    EXPECT_THROW(SendCommand(), platform::Hangup);
    EXPECT_EQ(Subjects(), std::vector<std::string>{"first"});
    // Compares addresses, not contents: adding and dropping the new message must leave the older
    // one in place, as callers hold references to it.
    EXPECT_EQ(&store::Current(), &first);
    EXPECT_EQ(MailboxText("JOE"), "");
}

TEST_F(CommandsTest, TheSubjectBoxStandsOneBlankAfterItsPrompt) {
    Type("JOE\rLunch");
    EXPECT_THROW(SendCommand(), platform::Hangup);
    EXPECT_NE(testsupport::ScreenText().find("\nSubject : Lunch"), std::string::npos) << testsupport::ScreenText();
}

TEST_F(CommandsTest, AnswerGoesToTheAuthorWithAReplySubjectAndClearsA) {
    // The author is written with a dot, yet the answer reaches the mailbox JIM, and the title and
    // the address line show the name without it.
    store::Message& answered = Received("J.IM", "AU", "Lunch");
    Sender = "J.IM";
    Type("\rYes.");
    Escape();

    AnswerCommand(Sender);

    EXPECT_EQ(MailboxText("JIM"),
              std::string("FRED JIM\r\n") + Stamp + "\r\n\r\nUV4.2\r\nReply: Lunch\r\nYes.\r\n\f\r\n");
    EXPECT_EQ(console::EditTitle, "Answer to JIM");
    EXPECT_FALSE(answered.Flags.Has('A'));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Lunch", "Reply: Lunch"}));
}

struct SubjectCase {
    const char* Name;
    std::string Answered;
    std::string Reply;
};

class AnswerSubjectTest : public CommandsTest, public ::testing::WithParamInterface<SubjectCase> {};

TEST_P(AnswerSubjectTest, TheReplySubject) {
    Received("JIM", "", GetParam().Answered);
    // The text is needed: an answer without any is dropped, and Current() would then be the
    // answered message.
    Type("\rYes.");
    Escape();
    AnswerCommand(Sender);
    EXPECT_EQ(store::Current().Subject, GetParam().Reply);
}

// A subject holds 80 characters. "Reply: " takes 7, so 73 of the 79 x's remain and 6 are cut. A
// blank subject counts as none and gets no prefix.
INSTANTIATE_TEST_SUITE_P(Subjects, AnswerSubjectTest,
                         ::testing::Values(SubjectCase{"Plain", "Lunch", "Reply: Lunch"},
                                           SubjectCase{"AlreadyAReply", "Reply: Lunch", "Reply: Lunch"},
                                           SubjectCase{"None", "", ""}, SubjectCase{"Blank", " ", ""},
                                           SubjectCase{"Long", std::string(79, 'x'), "Reply: " + std::string(73, 'x')}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CommandsTest, AnsweringOnesOwnCopiedMessageLeavesItsObligation) {
    store::Message& answered = Received("JIM", "A", "Lunch");
    // Sender now names the user himself, while From is still JIM. The answer goes by From, and the
    // A flag stays.
    answered.CopiedBy = "FRED";
    Sender = "FRED";
    Type("\rYes.");
    Escape();
    AnswerCommand(Sender);
    EXPECT_TRUE(answered.Flags.Has('A'));
    EXPECT_NE(MailboxText("JIM").find("Yes."), std::string::npos);
}

TEST_F(CommandsTest, AnAnswerWithoutTextIsDroppedAndTheAnsweredMessageIsCurrent) {
    store::Message& answered = Received("JIM", "A", "Lunch");
    Type("\r");
    Escape();
    AnswerCommand(Sender);
    EXPECT_EQ(&store::Current(), &answered);
    EXPECT_TRUE(answered.Flags.Has('A'));
    EXPECT_EQ(store::Messages.size(), 1u);
}

TEST_F(CommandsTest, CopySendsTheMessageOnUnchangedButForTheCopier) {
    store::Message& m = Received("JIM", "", "Lunch");
    Type("joe\r\r");

    CopyCommand(Sender);

    // Author and 09:15 stamp stay those of the original; the third line names FRED as copier. The
    // copy adds nothing to the ring: the message itself takes the new Recipients and CopiedBy.
    EXPECT_EQ(MailboxText("JOE"), "JIM JOE\r\n09:15 - Monday, 21 Dec 26\r\nFRED\r\nUV4.2\r\nLunch\r\nHello.\r\n\f\r\n");
    EXPECT_EQ(m.CopiedBy, "FRED");
    EXPECT_EQ(m.Recipients, "JOE");
    EXPECT_EQ(store::Messages.size(), 1u);
}

TEST_F(CommandsTest, CopyingOnesOwnMessageNamesNoCopier) {
    store::Message& m = Received("FRED", "", "Lunch");
    // A copier left from before must be cleared, not kept, when the user is the author.
    m.CopiedBy = "ANN";
    Sender = "FRED";
    Type("JOE\r\r");
    CopyCommand(Sender);
    EXPECT_EQ(m.CopiedBy, "");
}

TEST_F(CommandsTest, ACopyStartsWithNoFileChosen) {
    testsupport::WriteFile(Work.Slash() + "sent.txt", "data");
    TransferName = Work.Slash() + "sent.txt";   // left from an earlier Send
    Received("JIM", "", "Lunch");
    Type("JOE\r\r");
    CopyCommand(Sender);
    // A file sent along would have left a further name in the mail directory.
    EXPECT_EQ(MailDirNames(), (std::vector<std::string>{"JIM", "JOE"}));
    EXPECT_TRUE(TransferName.empty());
}

TEST_F(CommandsTest, AHangupInTheCopyDialogLeavesTheFlags) {
    store::Message& m = Received("JIM", "P", "Lunch");
    // The keys run out inside the dialog, after "a" and "r". What was typed there must not reach
    // the message before the dialog is finished.
    Type("JOE\rar");
    EXPECT_THROW(CopyCommand(Sender), platform::Hangup);
    EXPECT_EQ(m.Flags.Letters(), "P");
    EXPECT_EQ(m.CopiedBy, "");
    EXPECT_EQ(MailboxText("JOE"), "");
}

TEST_F(CommandsTest, EditChangesTheTextAndRestampsTheMessage) {
    store::Message& m = Received("FRED", "", "Lunch");
    m.Recipients = "JOE";
    // Cleared so that a true value afterwards can come from the edit alone.
    store::MailboxChanged = false;
    Type("Oh. ");
    Escape();

    EditCommand();

    EXPECT_EQ(console::EditTitle, "Editing message from FRED to JOE");
    // The editor starts at the beginning of the text and inserts, so "Oh. " lands before "Hello.".
    EXPECT_EQ(Lines(m.Body), std::vector<std::string>{"Oh. Hello."});
    // The list named those who got the old text, so it is emptied with the change.
    EXPECT_EQ(m.Recipients, "");
    EXPECT_EQ(m.DateStamp, Stamp);
    EXPECT_TRUE(store::MailboxChanged);
}

TEST_F(CommandsTest, AHangupWhileEditingKeepsTheOldText) {
    store::Message& m = Received("FRED", "", "Lunch");
    m.Recipients = "JOE";
    Type("Oh. ");
    // Without Escape the edit is not taken over: text, recipients and stamp must all stay as they
    // were, not just some of them.
    EXPECT_THROW(EditCommand(), platform::Hangup);
    EXPECT_EQ(Lines(m.Body), std::vector<std::string>{"Hello."});
    EXPECT_EQ(m.Recipients, "JOE");
    EXPECT_EQ(m.DateStamp, "09:15 - Monday, 21 Dec 26");
}

} // namespace
} // namespace delivery::test
