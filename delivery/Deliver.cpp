#include "delivery/Deliver.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "frame/AttrSpec.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/files/Stale.h"
#include "platform/terminal/TermIo.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace delivery {
namespace {

// The mailbox's last bytes are read once per append: the last block, where
// a Ctrl-Z may stand, and the few bytes before it that show whether the
// last message is complete once the file is cut at that Ctrl-Z.
constexpr size_t LastBlock = 128;
constexpr size_t EndLook = 4;

// What must go in front of a new message so that it starts after a complete
// one: a delivery that died midway leaves a message without its end line,
// and the reader would take everything appended after it as that message's
// body. The end line is a line of exactly one form feed. Tail holds the
// file's last bytes, up to its present end.
std::string EndOfTornMessage(const platform::BlockWriter& file, std::string_view tail) {
    if (tail.size() > EndLook) tail.remove_prefix(tail.size() - EndLook);
    if (file.SizeAtOpen() == 0 || tail.empty()) return {};
    const uint64_t tailStart = file.SizeAtOpen() - tail.size();
    const bool lineEnded = tail.back() == '\n';
    size_t end = tail.size();
    if (lineEnded) {
        --end;
        if (end > 0 && tail[end - 1] == '\r') --end;
    }
    const bool endLine = end >= 1 && tail[end - 1] == '\f' &&
                         ((end >= 2 && tail[end - 2] == '\n') || tailStart + end - 1 == 0);
    std::string repair = lineEnded ? "" : "\r\n";
    if (!endLine) repair += "\f\r\n";
    return repair;
}

// A DOS program that appends text leaves a Ctrl-Z at its end, where every
// DOS reader stops; new mail goes where that Ctrl-Z stood, as a DOS text
// append put it, so that those readers see it too. Only that end of text
// is cut, the Ctrl-Z with nothing but blanks, line ends and Ctrl-Z bytes
// after it: a Ctrl-Z with more behind it has a message there, which the
// cut would destroy. Tail is cut with the file.
int CutAtEndOfText(platform::BlockWriter& file, std::string& tail) {
    const size_t from = tail.size() > LastBlock ? tail.size() - LastBlock : 0;
    const size_t ctrlZ = store::EndOfText(tail);
    if (ctrlZ == tail.size() || ctrlZ < from) return 0;
    const uint64_t tailStart = file.SizeAtOpen() - tail.size();
    tail.resize(ctrlZ);
    return file.CutAt(tailStart + ctrlZ);
}

enum class AppendOutcome { Written, NotOpened, Undone, NotUndone };

struct Appended {
    AppendOutcome Outcome;
    int Err = 0;   // what stopped it
};

// The message with one write, so that a concurrent reader or a crash never
// sees half of it joined to another. A write that fails midway (a full
// disk) is cut back off, still under the lock: the addressee must never get
// part of a message that the sender is told was not delivered, and the next
// delivery would make that part a message of its own.
Appended AppendOnce(const std::string& path, const std::string& text) {
    platform::BlockWriter file;
    if (int err = file.Open(path, platform::BlockWriter::Mode::Append)) return {AppendOutcome::NotOpened, err};
    std::string tail = file.Tail(LastBlock + EndLook);
    int err = CutAtEndOfText(file, tail);
    if (!err) err = file.Write(EndOfTornMessage(file, tail) + text);
    if (!err) err = file.Close();
    if (!err) return {AppendOutcome::Written, 0};
    return {file.Undo() == 0 ? AppendOutcome::Undone : AppendOutcome::NotUndone, err};
}

// A mailbox that another host replaced (its owner's rewrite) answers ESTALE
// through the old file, which then took none of the message: the append
// goes again, still under the lock, to the mailbox the name holds now.
Appended AppendMessage(const std::string& path, const std::string& text) {
    platform::StaleRetry retry;
    for (;;) {
        const Appended appended = AppendOnce(path, text);
        if (appended.Outcome == AppendOutcome::Written || !retry.Again(appended.Err)) return appended;
    }
}

// An addressee not served: the rest of the line, with the reason when one
// is known, goes out with the other errors.
void NotServed(std::string_view text, const std::string& reason) {
    term::ErrorLines error;
    term::Write(text);
    if (!reason.empty()) term::Write(" (" + reason + ")");
    term::Write("  ");
    frame::WaitForKey();
}

// The notices go out only once the message is in the mailbox.
void SendNotices(const std::string& name, const store::Message& message) {
    if (!message.TransferField.empty())
        netware::NotifyUser(addressing::AddressText, frame::UserId + " has just mailed you the file, " + TransferName);
    if (message.Flags.Has('I')) {
        netware::NotifyUser(name, frame::UserId + " has sent you an IMMEDIATE E-mail message.");
        if (netware::LockHeld) term::Write("- Flash message sent");
    }
}

// A transfer copy nobody got the message for would never be collected.
void DropTransferCopy(store::Message& message) {
    if (message.TransferField.empty()) return;
    const std::string copy = frame::MailDir + TransferTemp;
    frame::ApplyAttrSpec("-rhsa", copy);
    platform::RemoveFile(copy);
    message.TransferField.clear();
    message.Flags.Remove('T');
}

// One addressee's mailbox under its lock. False when the message did not get there.
bool DeliverTo(const std::string& name, store::Message& message, const std::string& text) {
    term::Lf();
    term::Cr();
    term::Write(name + " ");
    std::string path = frame::MailDir + name;
    netware::LockMailbox(path, false);
    if (!netware::LockHeld) {
        NotServed("- mailbox locked.", netware::LockFailureText(path));
        return false;
    }
    // What is said of a mailbox not served waits for a key, so it is said
    // once the lock is let go: the owner is never kept out meanwhile.
    std::string notServed;
    // Read-only does not stop a write here, so the attributes change once,
    // after the append: system off, and the new-mail signal with read-only
    // and hidden (Linux keeps no archive bit of its own). That is where
    // clearing them first and setting them again would have left them.
    const Appended appended = AppendMessage(path, text);
    switch (appended.Outcome) {
    case AppendOutcome::Written:
        frame::ApplyAttrSpec("-s+arh", path);
        SendNotices(name, message);
        break;
    case AppendOutcome::NotOpened:
        // Left unprotected, as clearing the attributes before the open leaves it.
        frame::ApplyAttrSpec("-rhs", path);
        notServed = "- unable to open mailbox.";
        break;
    case AppendOutcome::Undone:
        // The mailbox is as it was: no new-mail signal.
        frame::ApplyAttrSpec("-s+rh", path);
        notServed = "- unable to finish writing to mailbox.";
        break;
    case AppendOutcome::NotUndone:
        // Part of the message stays: its owner should look.
        frame::ApplyAttrSpec("-s+arh", path);
        notServed = "- unable to finish writing to mailbox; part of it stays.";
        break;
    }
    netware::UnlockMailbox(path);
    if (notServed.empty()) return true;
    NotServed(notServed, platform::SystemWords(appended.Err));
    return false;
}

} // namespace

int DeliverMessage() {
    int unserved = 0;
    if (!frame::CommandLineSend) term::ClrScr();
    store::Message& message = store::Current();
    bool fileChosen = !frame::IsBlank(TransferName);
    if (message.Body.empty() && !fileChosen) {
        term::ErrorLines error;
        term::Write("No message to send.");
        for (int i = 0; i < 4; ++i) term::Bell();
        term::WriteLn();
        return 0;
    }
    // A copied message may still name the transfer copy of an earlier
    // delivery; its new addressees must not be offered (and delete) it. Only
    // a file sent now fills the field again.
    message.TransferField.clear();
    if (fileChosen) SendTransferFile();
    message.Recipients = frame::Cut(addressing::AddressText, 80);
    message.Flags.Add('U');
    std::string text;
    store::WriteMessage(text);
    term::WriteLn("Sending message to: ");
    int served = 0;
    for (; addressing::AddresseeCount > 0; --addressing::AddresseeCount) {
        const std::string& name = addressing::AddresseeTable[addressing::AddresseeCount];
        if (!name.empty() && name[0] == '$') continue;   // a list name a wildcard brought in
        if (!frame::IsBlank(name) && DeliverTo(name, message, text)) ++served;
        else ++unserved;
    }
    if (served == 0) DropTransferCopy(message);
    message.Flags.Remove('U');
    store::MailboxChanged = true;
    term::WriteLn();
    if (fileChosen || message.Flags.Has('I')) frame::WaitForKey();
    return unserved;
}

} // namespace delivery
