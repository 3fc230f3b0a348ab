// Opening, loading and rewriting the user's own mailbox. The callers hold
// the mailbox's lock around every one of these.

#include "store/Mailbox.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "datetime/DateTime.h"
#include "frame/AttrSpec.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "platform/BlockIo.h"
#include "platform/DosAttrib.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "store/BlockOutput.h"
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
                             ", code " + platform::DosErrorText(err, Path()) + ")");
}

// What a load reads: the whole file, or, while only appends have happened
// since this run last saw it, just the part from its last message on.
struct Reading {
    platform::FileId Id;
    std::string Data;
    uint64_t Offset = 0;    // where Data starts in the file
    long CountBefore = 0;   // messages of the file before Data
    bool Merge = false;     // the file is not the one last seen plus appends
};

// The remembered last message still stands just before the remembered end
// of Data, which starts at Offset in the file.
bool LastMessageStillThere(std::string_view data, uint64_t offset) {
    const MailboxRecord& seen = LastSeen;
    size_t tail = seen.LastBytes.size();
    if (offset + data.size() < seen.Id.Size || seen.Id.Size - tail < offset) return false;
    return data.compare(seen.Id.Size - tail - offset, tail, seen.LastBytes) == 0;
}

bool SameFile(const platform::FileId& id) {
    return id.Device == LastSeen.Id.Device && id.Inode == LastSeen.Id.Inode && id.Size >= LastSeen.Id.Size;
}

// A last message without its end line swallows whatever is appended after
// it: the boundaries of what follows are no longer the ones counted.
bool TornMessageGrew(uint64_t size) { return !LastSeen.LastComplete && size > LastSeen.Id.Size; }

// Appended to only, and the caller skips exactly the messages seen: only
// the remembered last message and what follows it need reading.
bool ReadTail(long skip, Reading& r) {
    const MailboxRecord& seen = LastSeen;
    if (!seen.Seen || seen.Count == 0 || skip != seen.Count) return false;
    auto id = platform::IdOf(Path());
    if (!id || !SameFile(*id) || TornMessageGrew(id->Size)) return false;
    uint64_t offset = seen.Id.Size - seen.LastBytes.size();
    auto data = platform::ReadRange(Path(), offset, id->Size - offset, *id);
    if (!data || !LastMessageStillThere(*data, offset)) return false;
    r.Id = *id;
    r.Data = std::move(*data);
    r.Offset = offset;
    r.CountBefore = seen.Count - 1;
    return true;
}

Reading ReadForLoad(long skip) {
    Reading r;
    if (ReadTail(skip, r)) return r;
    platform::ReadResult file = platform::ReadWholeFile(Path());
    if (file.Error) platform::RaiseIoFailure(file.Error, Path());
    r.Id = file.Id;
    r.Data = std::move(file.Data);
    r.Merge = LastSeen.Seen && !(SameFile(r.Id) && !TornMessageGrew(r.Id.Size) && LastMessageStillThere(r.Data, 0));
    return r;
}

// Records the file as this run now knows it: Size bytes, the last message
// (from its sender line to the file's end) Last, Seen all its messages.
void Remember(platform::FileId id, uint64_t size, std::string_view last, bool lastComplete, long count,
              std::vector<MessageIdentity> seen) {
    LastSeen.Seen = true;
    LastSeen.Id = id;
    LastSeen.Id.Size = size;
    LastSeen.LastBytes.assign(last);
    LastSeen.LastComplete = lastComplete;
    LastSeen.Count = count;
    LastSeen.Known.Raise(std::move(seen));
}

// Adds the message after the current one, as a load reads it.
void TakeIntoRing(Message&& message, AgeRule& age) {
    NewMessage();
    Message& m = Current();
    m = std::move(message);
    age.Apply(m);
    if (m.Flags.Has('U')) ++UnreadCount;
}

// The load's bytes, where the messages it takes keep their lines.
const std::string& KeepForRun(std::string&& data) {
    LoadBuffers.push_back(std::make_unique<const std::string>(std::move(data)));
    return *LoadBuffers.back();
}

void SetRestingAttributes(const std::string& temp, void*) {
    // The new file carries on the old one's stored value: a Samba client
    // would otherwise see the mailbox's creation time jump to every rewrite.
    platform::CopyDosAttrib(Path(), temp);
    // Read-only and hidden, as after a complete read; never the system
    // attribute, which would hide the mailbox from every sender's search.
    frame::ApplyAttrSpec("-as+rh", temp);
}

} // namespace

std::string RewriteTempPath() { return Path() + std::string(RewriteExtension); }

void OpenMailbox() {
    ++OpenPass;
    int err = platform::TryOpenForReading(Path());
    // Anyone can put a symbolic link under this user's name: reading it, and
    // setting attributes through it, would act on a file elsewhere.
    if (err == 0) err = platform::PlainFileError(Path());
    if (err == 0) return;
    // Only a mailbox that is not there is created, and only if it is still
    // not there: a passing failure must never empty an existing mailbox.
    if (err != ENOENT) CannotOpen(err);
    err = platform::CreateExclusive(Path());
    if (err == EEXIST) {
        // A sender made it meanwhile: it is theirs as it is. A link that
        // leads nowhere is there too, and is refused like any other link.
        if (int notPlain = platform::PlainFileError(Path())) CannotOpen(notPlain);
        return;
    }
    if (err) CannotOpen(err);
    frame::ApplyAttrSpec("-a+rh", Path());
    if (int again = platform::TryOpenForReading(Path())) platform::RaiseIoFailure(again, Path());
}

void LoadMailbox(long skip) {
    OpenMailbox();
    // Skipping by count is right only while nothing but appends has happened
    // since this run last saw the file. Otherwise every message this run has
    // not held before joins the ring, and nothing of the ring is dropped.
    Reading file = ReadForLoad(skip);
    MessageCount = file.CountBefore;
    const std::string& data = KeepForRun(std::move(file.Data));

    AgeRule age(datetime::Today());
    std::vector<MessageIdentity> seen;
    IdentityCounts copies;   // of each message so far, when merging
    MailboxReader reader(data);
    MessageView view, last;
    Message message;
    bool any = false, taken = false;
    // Only a message that may join the ring is built: when merging, any.
    while (reader.Next(view, file.Merge || MessageCount >= skip ? &message : nullptr)) {
        ++MessageCount;
        seen.push_back(view.Identity);
        // A copy beyond those this run has held is new; one within them was
        // loaded (and perhaps deleted) by this run.
        bool take = file.Merge ? ++copies[view.Identity] > LastSeen.Known.Copies(view.Identity) : MessageCount > skip;
        if (take) TakeIntoRing(std::move(message), age);
        taken |= take;
        last = view;
        any = true;
    }
    Remember(file.Id, file.Offset + data.size(), any ? std::string_view(data).substr(last.Begin) : std::string_view(),
             !any || last.Complete, MessageCount, std::move(seen));
    if (!taken) LoadBuffers.pop_back();   // nothing of it is in the ring

    frame::ApplyAttrSpec("-a+rh", Path());
    // After a merge the ring holds what the file lacks: the next save writes it.
    MailboxChanged = file.Merge;
}

void RewriteMailbox(RewriteUse use) {
    if (!TryRewriteMailbox(use)) frame::FatalError(9, "Unable to finish writing to mailbox.");
}

bool TryRewriteMailbox(RewriteUse use) {
    LoadMailbox(MessageCount);

    // Written beside the mailbox and renamed over it, so that the old
    // mailbox stays whole until the new one is on stable storage; in blocks,
    // so that the new file never stands in memory beside the ring whole.
    const bool goesOn = use == RewriteUse::RunGoesOn;
    platform::FileReplacement file;
    file.Begin(Path(), RewriteTempPath());
    BlockOutput out(file);
    std::vector<MessageIdentity> written;
    std::string lastBytes;
    bool lastComplete = true;
    MessageCount = 0;
    if (HasCurrent()) {
        if (goesOn) written.reserve(Messages.size());
        // From the message after the current one round to the current one,
        // so that the next load makes it current again.
        MessageRef start = CurrentMessage;
        do {
            CurrentMessage = NextOf(CurrentMessage);
            std::string& text = out.Text();
            if (goesOn) {
                // Read back while it is at hand: what this run wrote is
                // known. The run's end has no use for that.
                size_t begin = text.size();
                WriteMessage(text);
                MailboxReader reader(std::string_view(text).substr(begin));
                MessageView view;
                if (reader.Next(view)) {
                    written.push_back(view.Identity);
                    lastBytes.assign(reader.Data().substr(view.Begin));
                    lastComplete = view.Complete;
                }
            } else if (std::string_view kept = WriteMessageUpToKeptLines(text); !kept.empty()) {
                out.Kept(kept);
                out.Text().append(EndLineText);
            }
            ++MessageCount;
            out.MessageDone();
        } while (CurrentMessage != start);
    }
    out.Flush();

    if (file.Finish(SetRestingAttributes)) return false;

    if (!goesOn)
        LastSeen.Seen = false;   // the run ends: nothing will look at the file again
    else if (auto id = platform::IdOf(Path()))
        Remember(*id, out.Written(), lastBytes, lastComplete, MessageCount, std::move(written));
    else
        LastSeen.Seen = false;
    MailboxChanged = false;
    return true;
}

bool MailboxReplacedSinceLastSeen() {
    if (!LastSeen.Seen) return true;
    auto id = platform::IdOf(Path());
    if (!id || !(*id == LastSeen.Id)) return true;
    size_t tail = LastSeen.LastBytes.size();
    auto bytes = platform::ReadRange(Path(), LastSeen.Id.Size - tail, tail, *id);
    return !bytes || *bytes != LastSeen.LastBytes;
}

void ResetMailboxState() { LastSeen = {}; }

} // namespace store
