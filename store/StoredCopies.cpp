#include "store/StoredCopies.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "store/Mailbox.h"

namespace store {
namespace {

uint64_t DigestOf(std::string_view first, std::string_view second = {}) {
    IdentityHasher hasher;
    hasher.Field(first);
    hasher.Field(second);
    return hasher.Finish().A;
}

bool SameTransfer(const StoredCopy& a, const StoredCopy& b) {
    return a.Flags.Has('T') == b.Flags.Has('T') && a.Transfer == b.Transfer;
}

// The identity the reader gives a message, worked out from the ring's
// fields as they stand; equal to the stored one for every message as a load
// read it, and for any that writes back as it stands.
MessageIdentity IdentityAsHeld(const Message& message) {
    IdentityHasher hasher;
    hasher.Field(message.From);
    hasher.Field(message.DateStamp);
    hasher.Field(message.Subject);
    message.Body.ForEachLine([&](std::string_view line) { hasher.Field(line); });
    return hasher.Finish();
}

// The identity of the message as it would stand in the file: exact for one
// whose fields the writer changes (a line feed, a long line).
MessageIdentity IdentityAsWritten(const Message& message) {
    std::string text = FormatMessage(message);
    MailboxReader reader(text);
    MessageView view;
    return reader.Next(view) ? view.Identity : MessageIdentity{};
}

} // namespace

StoredCopy StoredCopyOf(const MessageView& view) {
    StoredCopy copy;
    copy.Identity = view.Identity;
    copy.Flags = view.Flags;
    if (view.Flags.Has('T')) copy.Transfer = DigestOf(view.TransferField);
    copy.Addressing = DigestOf(view.Recipients, view.CopiedBy);
    return copy;
}

Pairing PairCopies(const std::vector<StoredCopy>& base, const std::vector<StoredCopy>& file,
                   const std::vector<bool>& held) {
    Pairing pairing;
    pairing.OfFile.assign(file.size(), Pairing::NoPartner);
    pairing.OfBase.assign(base.size(), Pairing::NoPartner);
    std::unordered_map<MessageIdentity, std::vector<long>, MessageIdentityHash> byIdentity;
    byIdentity.reserve(base.size());
    for (size_t i = 0; i < base.size(); ++i) byIdentity[base[i].Identity].push_back(static_cast<long>(i));

    auto pass = [&](auto fits) {
        for (size_t j = 0; j < file.size(); ++j) {
            auto group = byIdentity.find(file[j].Identity);
            if (group == byIdentity.end()) continue;
            for (bool heldToo : {false, true})
                for (long i : group->second) {
                    if (pairing.OfFile[j] != Pairing::NoPartner) break;
                    if (pairing.OfBase[i] == Pairing::NoPartner && (heldToo || !held[i]) && fits(base[i], file[j])) {
                        pairing.OfBase[i] = static_cast<long>(j);
                        pairing.OfFile[j] = i;
                    }
                }
        }
    };
    pass([](const StoredCopy& b, const StoredCopy& f) {
        return SameTransfer(b, f) && b.Flags == f.Flags && b.Addressing == f.Addressing;
    });
    pass([](const StoredCopy& b, const StoredCopy& f) { return SameTransfer(b, f); });
    pass([](const StoredCopy& b, const StoredCopy& f) { return b.Flags.Has('T') && !f.Flags.Has('T'); });
    return pairing;
}

bool StillTheSame(const Message& message, const StoredCopy& copy) {
    return IdentityAsHeld(message) == copy.Identity || IdentityAsWritten(message) == copy.Identity;
}

} // namespace store
