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
#include "platform/files/BlockIo.h"
#include "platform/files/DosAttrib.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "store/BlockOutput.h"
#include "store/MailboxReader.h"
#include "store/MailboxRecord.h"
#include "store/MessageAge.h"
#include "store/MessageIdentity.h"
#include "store/PartedLoad.h"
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
    platform::FileBytes Data;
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
// (from its sender line to the file's end) Last, Count messages (their
// entries are in LastSeen.Base already).
void Remember(platform::FileId id, uint64_t size, std::string_view last, bool lastComplete, long count) {
    LastSeen.Seen = true;
    LastSeen.Id = id;
    LastSeen.Id.Size = size;
    LastSeen.LastBytes.assign(last);
    LastSeen.LastComplete = lastComplete;
    LastSeen.Count = count;
}

// The base is gone: no message of the ring stands for an entry of it.
void ForgetBase() {
    LastSeen.Base.clear();
    for (Message& m : Messages) m.FileCopy = Message::NoFileCopy;
}

// Adds the message after the current one, as a load reads it, built in
// its place in the ring.
void TakeIntoRing(const MessageView& view, const MailboxReader& reader, AgeRule& age) {
    Message& m = InsertAfterCurrent();
    ToMessage(view, reader, m);
    age.Apply(m);
    if (m.Flags.Has('U')) ++UnreadCount;
}

// The load's bytes, where the messages it takes keep their lines.
std::string_view KeepForRun(platform::FileBytes&& data) {
    LoadBuffers.push_back(std::move(data));
    return LoadBuffers.back().View();
}

void SetRestingAttributes(const std::string& temp, void*) {
    // The new file carries on the old one's stored value: a Samba client
    // would otherwise see the mailbox's creation time jump to every rewrite.
    platform::CopyDosAttrib(Path(), temp);
    // Read-only and hidden, as after a complete read; never the system
    // attribute, which would hide the mailbox from every sender's search.
    frame::ApplyAttrSpec("-as+rh", temp);
}

// Where one load stands: the bytes it read, the age rule over the messages
// it takes, and the last message it read.
struct LoadPass {
    explicit LoadPass(std::string_view data) : Data(data) {}
    std::string_view Data;
    AgeRule Age{datetime::Today()};
    LoadEnd End;   // the last message read
    bool Taken = false;

    void Read(const MessageView& view) {
        End.LastBegin = view.Begin;
        End.LastComplete = view.Complete;
        End.Any = true;
    }
    // Takes the message into the ring as entry Index of the base; the base
    // holds its flags as the ring took them (the age rule's U included).
    StoredCopy Take(const MessageView& view, const MailboxReader& reader, StoredCopy copy, long index) {
        TakeIntoRing(view, reader, Age);
        Current().FileCopy = static_cast<int32_t>(index);
        copy.Flags = Current().Flags;
        Taken = true;
        return copy;
    }
};

// The file is the one last seen plus appends (or the first seen): the first
// Skip messages are in memory, the rest join the ring and the base.
void ReadOn(LoadPass& pass, long skip) {
    std::vector<StoredCopy>& base = LastSeen.Base;
    // Room for as many messages as the bytes hold at most, as written: only
    // the part filled becomes resident, and the entries are not moved (a
    // doubling vector holds them twice for a moment).
    base.reserve(base.size() + pass.Data.size() / SmallestMessageBytes);
    // When every message read joins the ring, a large file is read in parts
    // at once.
    if (MessageCount >= skip && static_cast<long>(base.size()) == MessageCount &&
        ReadInParts(pass.Data, pass.Age, base, pass.End)) {
        pass.Taken = pass.End.Any;
        return;
    }
    MailboxReader reader(pass.Data);
    MessageView view;
    // Only a message that joins the ring is built.
    while (reader.Next(view)) {
        const long index = MessageCount++;
        const bool known = index < static_cast<long>(base.size());
        StoredCopy copy = StoredCopyOf(view);
        if (MessageCount > skip) copy = pass.Take(view, reader, copy, index);
        else if (known) copy = base[index];   // as loaded then
        if (known) base[index] = copy;
        else base.push_back(copy);
        pass.Read(view);
    }
    base.resize(static_cast<size_t>(MessageCount));
}

// Another run of this user (or something else) has written the file since:
// merged copy by copy against the base. A copy the file has beyond the base
// joins; a base copy the file lacks was deleted (or changed) there and
// leaves the ring, unless this run changed it; a copy both still hold keeps
// this run's changes and takes the other's: flags letter by letter, and
// Recipients and CopiedBy. Keep, when given, is told when its message left.
void Merge(LoadPass& pass, MessageRef* keep) {
    std::vector<StoredCopy>& base = LastSeen.Base;
    std::vector<StoredCopy> file;
    {
        MailboxReader reader(pass.Data);
        MessageView view;
        while (reader.Next(view)) file.push_back(StoredCopyOf(view));
    }
    // Which message of the ring stands for each base copy still.
    std::vector<MessageRef> held(base.size(), Messages.end());
    std::vector<bool> holds(base.size(), false);
    for (MessageRef m = Messages.begin(); m != Messages.end(); ++m) {
        long at = m->FileCopy;
        m->FileCopy = Message::NoFileCopy;
        if (at >= 0 && at < static_cast<long>(base.size()) && !holds[at] && StillTheSame(*m, base[at])) {
            held[at] = m;
            holds[at] = true;
        }
    }
    Pairing pairs = PairCopies(base, file, holds);
    // A file that holds none of the messages last seen here is a new
    // mailbox (the old one removed, by the supervisor's Kill or by hand):
    // every message of the ring is written again.
    bool unrelated = !base.empty();
    for (long partner : pairs.OfBase) unrelated &= partner == Pairing::NoPartner;

    std::vector<MessageRef> inFile(file.size(), Messages.end());
    for (size_t i = 0; i < base.size(); ++i) {
        MessageRef m = held[i];
        if (m == Messages.end()) continue;
        long j = pairs.OfBase[i];
        if (j != Pairing::NoPartner) {
            bool unread = m->Flags.Has('U');
            m->Flags = m->Flags.MergedWith(base[i].Flags, file[j].Flags);
            UnreadCount += static_cast<long>(m->Flags.Has('U')) - static_cast<long>(unread);
            m->FileCopy = static_cast<int32_t>(j);
            inFile[j] = m;
        } else if (!unrelated) {
            if (keep && m == *keep) *keep = Messages.end();
            if (m->Flags.Has('U')) --UnreadCount;
            RemoveMessage(m);
        }
    }

    MailboxReader reader(pass.Data);
    MessageView view;
    for (size_t j = 0; j < file.size() && reader.Next(view); ++j) {
        ++MessageCount;
        long i = pairs.OfFile[j];
        if (i == Pairing::NoPartner) {
            file[j] = pass.Take(view, reader, file[j], static_cast<long>(j));
        } else if (inFile[j] != Messages.end() && file[j].Addressing != base[i].Addressing) {
            inFile[j]->Recipients = view.Recipients;
            inFile[j]->CopiedBy = view.CopiedBy;
        }
        pass.Read(view);
    }
    base = std::move(file);
}

// LoadMailbox; when Keep is given, its message stays current, and Keep
// becomes Messages.end() when another run's deletion took it out.
void Load(long skip, MessageRef* keep) {
    OpenMailbox();
    // Skipping by count is right only while nothing but appends has happened
    // since this run last saw the file; otherwise the file is merged.
    Reading file = ReadForLoad(skip);
    if (!LastSeen.Seen) ForgetBase();
    MessageCount = file.CountBefore;
    LoadPass pass{KeepForRun(std::move(file.Data))};
    if (file.Merge)
        Merge(pass, keep);
    else
        ReadOn(pass, skip);
    Remember(file.Id, file.Offset + pass.Data.size(),
             pass.End.Any ? pass.Data.substr(pass.End.LastBegin) : std::string_view(), pass.End.LastComplete,
             MessageCount);
    if (!pass.Taken) LoadBuffers.pop_back();   // nothing of it is in the ring
    if (keep && *keep != Messages.end()) CurrentMessage = *keep;

    frame::ApplyAttrSpec("-a+rh", Path());
    // After a merge the ring holds what the file lacks: the next save writes it.
    MailboxChanged = file.Merge;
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

void LoadMailbox(long skip) { Load(skip, nullptr); }

LetterClaim ClaimLetters(std::string_view letters) {
    LetterClaim claim;
    if (!HasCurrent()) return claim;
    MessageRef shown = CurrentMessage;
    const bool pending = MailboxChanged;   // a change not yet saved stays to be saved
    Load(MessageCount, &shown);
    MailboxChanged |= pending;
    if (shown == Messages.end()) {
        claim.Gone = true;
        return claim;
    }
    for (char letter : letters)
        if (shown->Flags.Has(letter)) {
            claim.Taken.Add(letter);
            shown->Flags.Remove(letter);
        }
    if (!claim.Taken.Empty()) RewriteMailbox();
    CurrentMessage = shown;
    return claim;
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
    std::vector<StoredCopy> written;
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
                const bool last = CurrentMessage == start;
                if (reader.Next(view)) {
                    written.push_back(StoredCopyOf(view));
                    // Only the file's last message is remembered whole.
                    if (last) {
                        lastBytes.assign(reader.Data().substr(view.Begin));
                        lastComplete = view.Complete;
                    }
                } else {
                    written.emplace_back();   // keeps the places in step
                    // Nothing to know the end by: the next load must not
                    // take what follows for appends alone.
                    if (last) lastComplete = false;
                }
            } else {
                WriteMessage(out);
            }
            ++MessageCount;
            out.MessageDone();
        } while (CurrentMessage != start);
    }
    out.Flush();

    if (file.Finish(SetRestingAttributes)) return false;

    if (!goesOn) {
        LastSeen.Seen = false;   // the run ends: nothing will look at the file again
    } else if (auto id = platform::IdOf(Path())) {
        Remember(*id, out.Written(), lastBytes, lastComplete, MessageCount);
        // What was written is the base now, each message of the ring at its
        // place in the file.
        LastSeen.Base = std::move(written);
        long place = 0;
        if (HasCurrent())
            for (MessageRef m = NextOf(CurrentMessage);; m = NextOf(m)) {
                m->FileCopy = static_cast<int32_t>(place++);
                if (m == CurrentMessage) break;
            }
    } else {
        LastSeen.Seen = false;
    }
    MailboxChanged = false;
    return true;
}

bool MailboxReplacedSinceLastSeen() {
    if (!LastSeen.Seen) return true;
    auto id = platform::IdOf(Path());
    if (!id || !(*id == LastSeen.Id)) return true;
    size_t tail = LastSeen.LastBytes.size();
    auto bytes = platform::ReadRange(Path(), LastSeen.Id.Size - tail, tail, *id);
    return !bytes || bytes->View() != LastSeen.LastBytes;
}

void ResetMailboxState() { LastSeen = {}; }

} // namespace store
