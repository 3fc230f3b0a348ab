#include "screen/MessageView.h"

#include <string_view>

#include "console/FieldEditor.h"
#include "delivery/FirstView.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "platform/TermIo.h"
#include "screen/MailboxLock.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace screen {
namespace {

constexpr uint8_t SubjectBarAttr = 0x6F;   // white on brown
constexpr uint8_t ReplyBarAttr = 0x5F;     // white on magenta
constexpr size_t SubjectBarWidth = 69;

// The subject on row 25, ending at column 79, its colour reaching the
// right edge of the screen.
void DrawSubjectBar(std::string_view subject) {
    std::string_view shown = subject.substr(0, SubjectBarWidth);
    if (frame::IsBlank(shown)) return;
    term::GotoXY(70 - static_cast<int>(shown.size()), 25);
    if (console::ColourMode())
        term::SetTextAttr(shown.starts_with("Reply: ") ? ReplyBarAttr : SubjectBarAttr);
    else
        console::SetReverseAttr();
    term::ClrEol();
    term::Write(" Subject: ");
    term::Write(shown);
}

void DrawHeader(store::Message& m) {
    term::GotoXY(1, 2);
    console::SetReverseAttr();
    term::ClrEol();
    term::Write(" From ");
    term::Write(m.From);
    if (!m.CopiedBy.empty()) {
        term::Write(" (via ");
        term::Write(m.CopiedBy);
        term::Write(")");
    }
    if (!m.Recipients.empty()) {
        term::Write(" to ");
        term::Write(m.Recipients);
    }
    term::Write(", ");
    term::Write(m.DateStamp);
}

// Receipts, read notices and transfers happen once, when a message from
// someone else is first seen: once across every run of this user, too. R
// and I are first taken off in the file, under the lock, and only a run
// that still found them there sends; a run that cannot have the lock now
// sends the next time it shows the message. (A file is held by the run
// that offers it: see FirstViewEffects.) False when another run had deleted
// the message: the ring no longer holds it.
bool RunFirstViewEffects() {
    store::Message& m = store::Current();
    if (m.Flags.Has('R')) {
        store::LetterClaim claim;
        {
            MailboxLock lock(frame::MailboxPath);
            if (!lock.Held()) return true;
            claim = store::ClaimLetters("IR");
        }
        if (claim.Gone) return false;
        for (char letter : claim.Taken.Letters()) store::Current().Flags.Add(letter);
    }
    delivery::FirstViewEffects(SenderName);
    return true;
}

} // namespace

bool ShowMessage() {
    do {
        if (!store::HasCurrent()) return false;
        SenderName = frame::Cut(store::Current().CopiedBy.empty() ? store::Current().From
                                                                  : store::Current().CopiedBy, 8);
    } while (SenderName != frame::UserId && !RunFirstViewEffects());

    store::Message& m = store::Current();
    console::SetNormalAttr();
    term::ClrScr();
    DrawSubjectBar(m.Subject);
    DrawHeader(m);
    // Being shown is what makes a message read.
    if (m.Flags.Has('U')) {
        m.Flags.Remove('U');
        --store::UnreadCount;
    }
    if (!m.Flags.Empty()) {
        term::Write("   Flags : ");
        term::Write(m.Flags.Letters());
    }
    console::SetNormalAttr();
    // Every byte of a header or body is drawn as its glyph (term::Write):
    // mailboxes are written by others and must never act on the screen.
    if (m.Body.empty()) {
        term::Lf();
        term::Cr();
        term::Write("Blank message.");
    }
    m.Body.ForEachLine([](std::string_view text) {
        term::Lf();
        term::Cr();
        term::Write(text);
    });
    return true;
}

} // namespace screen
