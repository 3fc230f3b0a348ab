// Opening, loading and rewriting the user's own mailbox. The callers hold
// the mailbox's lock around every one of these.

#include "store/Mailbox.h"

#include <algorithm>
#include <cerrno>

#include "datetime/DateTime.h"
#include "frame/AttrSpec.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "store/MailboxReader.h"
#include "store/MailboxRecord.h"
#include "store/MessageAge.h"
#include "store/MessageIdentity.h"
#include "store/Ring.h"

namespace store {
namespace {

const std::string& Path() { return frame::MailboxPath; }

[[noreturn]] void CannotOpen(int err) {
    frame::FatalError(1, "Unable to open mailbox file " + Path() + " (pass " + std::to_string(OpenPass) +
                             ", code " + std::to_string(platform::DosErrorCode(err, Path())) + ")");
}

// Only appends have happened since the file was last seen: the same file,
// not shorter, and the remembered last message still just before the
// remembered end.
bool GrewByAppendsOnly(const platform::ReadResult& file) {
    const MailboxRecord& seen = LastSeen;
    if (file.Id.Device != seen.Id.Device || file.Id.Inode != seen.Id.Inode) return false;
    if (file.Data.size() < seen.Id.Size) return false;
    size_t tail = seen.LastBytes.size();
    return file.Data.compare(seen.Id.Size - tail, tail, seen.LastBytes) == 0;
}

// Records the file as this run now knows it; Counts are its messages.
void Remember(const platform::FileId& id, std::string_view data, size_t lastBegin, const IdentityCounts& counts) {
    LastSeen.Seen = true;
    LastSeen.Id = id;
    LastSeen.Id.Size = data.size();
    LastSeen.LastBytes.assign(data.substr(std::min(lastBegin, data.size())));
    for (const auto& [identity, count] : counts) {
        long& known = LastSeen.Known[identity];
        known = std::max(known, count);
    }
}

// Adds the message after the current one, as a load reads it.
void TakeIntoRing(const MessageView& view, datetime::CalendarDate& previous, datetime::CalendarDate today) {
    NewMessage();
    Message& m = Current();
    m = ToMessage(view);
    MarkIfOld(m, previous, today);
    if (m.Flags.Has('U')) ++UnreadCount;
}

void SetRestingAttributes(const std::string& temp, void*) {
    // Read-only and hidden, as after a complete read; never the system
    // attribute, which would hide the mailbox from every sender's search.
    frame::ApplyAttrSpec("-as+rh", temp);
}

} // namespace

std::string RewriteTempPath() { return Path() + ".NEW"; }

void OpenMailbox() {
    ++OpenPass;
    int err = platform::TryOpenForReading(Path());
    if (err == 0) return;
    // Only a mailbox that is not there is created, and only if it is still
    // not there: a passing failure must never empty an existing mailbox.
    if (err != ENOENT) CannotOpen(err);
    err = platform::CreateExclusive(Path());
    if (err == EEXIST) return;   // a sender made it meanwhile: it is theirs as it is
    if (err) CannotOpen(err);
    frame::ApplyAttrSpec("-a+rh", Path());
    if (int again = platform::TryOpenForReading(Path())) platform::RaiseIoFailure(again, Path());
}

void LoadMailbox(long skip) {
    OpenMailbox();
    MessageCount = 0;
    platform::ReadResult file = platform::ReadWholeFile(Path());
    if (file.Error) platform::RaiseIoFailure(file.Error, Path());

    // Skipping by count is right only while nothing but appends has happened
    // since this run last saw the file. Otherwise every message this run has
    // not held before joins the ring, and nothing of the ring is dropped.
    bool merge = LastSeen.Seen && !GrewByAppendsOnly(file);

    datetime::CalendarDate today = datetime::Today();
    datetime::CalendarDate previous = today;
    IdentityCounts inFile;
    size_t lastBegin = file.Data.size();
    MailboxReader reader(file.Data);
    MessageView view;
    while (reader.Next(view)) {
        ++MessageCount;
        lastBegin = view.Begin;
        MessageIdentity identity = IdentityOf(view);
        long copy = ++inFile[identity];
        bool take;
        if (merge) {
            auto known = LastSeen.Known.find(identity);
            take = copy > (known == LastSeen.Known.end() ? 0 : known->second);
        } else {
            take = MessageCount > skip;
        }
        if (take) TakeIntoRing(view, previous, today);
    }
    Remember(file.Id, file.Data, lastBegin, inFile);

    frame::ApplyAttrSpec("-a+rh", Path());
    // After a merge the ring holds what the file lacks: the next save writes it.
    MailboxChanged = merge;
}

void RewriteMailbox() {
    LoadMailbox(MessageCount);

    std::string data;
    MessageCount = 0;
    if (HasCurrent()) {
        // From the message after the current one round to the current one,
        // so that the next load makes it current again.
        MessageRef start = CurrentMessage;
        do {
            CurrentMessage = NextOf(CurrentMessage);
            WriteMessage(data);
            ++MessageCount;
        } while (CurrentMessage != start);
    }

    // Written beside the mailbox and renamed over it, so that the old
    // mailbox stays whole until the new one is on stable storage.
    if (platform::ReplaceFile(Path(), RewriteTempPath(), data, SetRestingAttributes))
        frame::FatalError(9, "Unable to finish writing to mailbox.");

    IdentityCounts written;
    size_t lastBegin = data.size();
    MailboxReader reader(data);
    MessageView view;
    while (reader.Next(view)) {
        lastBegin = view.Begin;
        ++written[IdentityOf(view)];
    }
    if (auto id = platform::IdOf(Path()))
        Remember(*id, data, lastBegin, written);
    else
        LastSeen.Seen = false;
    MailboxChanged = false;
}

bool MailboxReplacedSinceLastSeen() {
    if (!LastSeen.Seen) return true;
    auto id = platform::IdOf(Path());
    if (!id || !(*id == LastSeen.Id)) return true;
    size_t tail = LastSeen.LastBytes.size();
    auto bytes = platform::ReadRange(Path(), LastSeen.Id.Size - tail, tail);
    return !bytes || *bytes != LastSeen.LastBytes;
}

void ResetMailboxState() { LastSeen = {}; }

} // namespace store
