#include "store/PartedLoad.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

#include "platform/host/Parallel.h"
#include "store/MailboxReader.h"
#include "store/NodePool.h"
#include "store/Ring.h"

namespace store {
namespace {

// One part of the text, as its reader read it on its own.
struct Part {
    size_t Begin = 0, End = 0;   // in the text
    Ring Messages;               // in file order, spliced into the ring later
    std::vector<StoredCopy> Copies;
    // A rule of its own, so that a part read again leaves the load's as it
    // was. The first part's goes on from the load's; the others start
    // without the dates before them, and apply only from the first message
    // whose date is whole on.
    std::optional<AgeRule> OwnAge;
    long Waiting = 0;   // leading messages no rule has applied to yet
    long Unread = 0;    // messages with U among those a rule has applied to
    size_t LastBegin = 0, Stop = 0;
    bool LastComplete = true;
};

void ReadPart(std::string_view text, Part& part, AgeRule& age, bool settled) {
    MailboxReader reader(text.substr(part.Begin, part.End - part.Begin));
    MessageView view;
    while (reader.Next(view)) {
        Message& m = part.Messages.emplace_back();
        ToMessage(view, reader, m);
        if (settled)
            age.Apply(m);
        else
            settled = age.ApplyWhenWhole(m);
        if (!settled) ++part.Waiting;
        else if (m.Flags.Has('U')) ++part.Unread;
        StoredCopy copy = StoredCopyOf(view);
        copy.Flags = m.Flags;
        part.Copies.push_back(copy);
        part.LastBegin = part.Begin + view.Begin;
        part.Stop = part.Begin + view.End;
        part.LastComplete = view.Complete;
    }
}

// A part read on its own reads what the whole reading reads there only
// from a message's start on; and it ends where the next part begins only
// if its last message ended on the end line there. A line of one form feed
// that a header took as one of its lines is no boundary.
bool EndsOnItsBoundary(const Part& part) {
    return !part.Messages.empty() && part.LastComplete && part.Stop == part.End;
}

// Where the parts begin: the first at the start, each other one just after
// an end line as written, near an equal share of the text.
std::vector<size_t> PartStarts(std::string_view text) {
    size_t most = MostParts ? MostParts : platform::UsableProcessors();
    most = std::min({most, size_t{NodePlaces}, text.size() / std::max<size_t>(LeastPartBytes, 1)});
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < most; ++i) {
        const size_t target = text.size() / most * i;
        if (target <= starts.back()) continue;
        const size_t at = text.find("\n\f\r\n", target - 1);
        if (at == std::string_view::npos || at + 4 >= text.size()) break;
        starts.push_back(at + 4);
    }
    return starts;
}

// Joins a part to the ring and the base, after the parts before it: its
// waiting messages take the load's rule, which then stands as the part
// left its own.
void Join(Part& part, AgeRule& age, std::vector<StoredCopy>& base, LoadEnd& end) {
    long index = 0;
    for (Message& m : part.Messages) {
        if (index < part.Waiting) {
            age.Apply(m);
            part.Copies[static_cast<size_t>(index)].Flags = m.Flags;
            if (m.Flags.Has('U')) ++part.Unread;
        }
        m.FileCopy = static_cast<int32_t>(MessageCount + index);
        ++index;
    }
    if (part.OwnAge && part.Waiting < index) age = *part.OwnAge;
    MessageCount += index;
    UnreadCount += part.Unread;
    base.insert(base.end(), part.Copies.begin(), part.Copies.end());
    if (part.Messages.empty()) return;
    const MessageRef at = HasCurrent() ? std::next(CurrentMessage) : Messages.end();
    Messages.splice(at, part.Messages);
    CurrentMessage = std::prev(at);
    end.LastBegin = part.LastBegin;
    end.LastComplete = part.LastComplete;
    end.Any = true;
}

} // namespace

bool ReadInParts(std::string_view data, AgeRule& age, std::vector<StoredCopy>& base, LoadEnd& end) {
    LastParts = LastPartsJoined = 1;
    const std::string_view text = data.substr(0, EndOfText(data));
    // Past a Ctrl-Z inside the text the reader goes on in a cleaned copy of
    // its own, which the views of a part could not keep to.
    if (text.empty() || std::memchr(text.data(), EndOfData, text.size())) return false;
    const std::vector<size_t> starts = PartStarts(text);
    const size_t count = starts.size();
    if (count < 2) return false;
    LastParts = count;

    std::vector<Part> parts(count);
    for (size_t i = 0; i < count; ++i) {
        Part& part = parts[i];
        part.Begin = starts[i];
        part.End = i + 1 < count ? starts[i + 1] : text.size();
        part.OwnAge.emplace(age);
        // Room for as many messages as the part can hold, made here: only
        // what is filled becomes resident.
        part.Copies.reserve((part.End - part.Begin) / SmallestMessageBytes + 1);
    }
    try {
        platform::RunInParallel(static_cast<unsigned>(count), [&](unsigned i) {
            NodePlace place(i);
            ReadPart(text, parts[i], *parts[i].OwnAge, i == 0);
        });
    } catch (const std::bad_alloc&) {
        // The parts hold more at once than one reading in one go: that one
        // may still fit, with the nodes they free.
        return false;
    }

    size_t joined = 0;
    while (joined < count && (joined + 1 == count || EndsOnItsBoundary(parts[joined]))) Join(parts[joined++], age, base, end);
    LastPartsJoined = joined;
    if (joined < count) {
        // Read again in one go from the first part that did not end where
        // the next one begins: its start is still a message's.
        Part rest;
        rest.Begin = parts[joined].Begin;
        rest.End = text.size();
        parts.clear();
        ReadPart(text, rest, age, true);
        Join(rest, age, base, end);
    }
    return true;
}

} // namespace store
