/*
 * Digests messages into identities and uses them to match the copies in two states of the mailbox
 * file. A held message is digested straight from its fields where that is exact; otherwise it is
 * formatted and read back, which gives the identity it would have in the file. Pairing groups the
 * base copies by identity, then runs three passes over the file's copies, strictest first, and
 * fills both directions of the result together.
 */
#include "store/StoredCopies.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/Mailbox.h"

namespace store {
namespace {

// StoredCopyOf leaves Transfer at 0 without T, so two copies lacking T agree here.
bool SameTransfer(const StoredCopy& a, const StoredCopy& b) {
    return a.Flags.Has('T') == b.Flags.Has('T') && a.Transfer == b.Transfer;
}

} // namespace

std::optional<MessageIdentity> IdentityAsHeld(const Message& message) {
    IdentityHasher hasher(message.From, message.DateStamp, message.Subject);
    // Lines still exactly as stored are that stream already, up to the end
    // line that follows them.
    if (std::string_view exact = message.Body.ExactBytes(); !exact.empty()) {
        hasher.Body(exact.substr(0, exact.size() - EndLineText.size()));
        return hasher.Finish();
    }
    bool lineFeed = false;
    message.Body.ForEachLine([&](std::string_view line) {
        lineFeed |= line.find('\n') != std::string_view::npos;
        hasher.BodyLine(line);
    });
    if (lineFeed) return std::nullopt;
    return hasher.Finish();
}

MessageIdentity IdentityAsWritten(const Message& message) {
    std::string text = FormatMessage(message);
    MailboxReader reader(text);
    MessageView view;
    return reader.Next(view) ? view.Identity : MessageIdentity{};
}

StoredCopy StoredCopyOf(const MessageView& view) {
    StoredCopy copy;
    copy.Identity = view.Identity;
    copy.Flags = view.Flags;
    if (view.Flags.Has('T')) copy.Transfer = FieldsDigest(view.TransferField);
    copy.Addressing = FieldsDigest(view.Recipients, view.CopiedBy);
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

    // A pass covers the whole file before a looser one starts, so a close match is not used up by
    // an earlier copy that fits less well.
    auto pass = [&](auto fits) {
        for (size_t j = 0; j < file.size(); ++j) {
            auto group = byIdentity.find(file[j].Identity);
            if (group == byIdentity.end()) continue;
            // With base copies 0 (held) and 1 (not held) and one equal file copy, the first round
            // skips 0 and takes 1, and 0 keeps NoPartner.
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
    // One way only: a file copy with T never pairs with a base copy without it.
    pass([](const StoredCopy& b, const StoredCopy& f) { return b.Flags.Has('T') && !f.Flags.Has('T'); });
    return pairing;
}

bool StillTheSame(const Message& message, const StoredCopy& copy) {
    // The message is formatted only when the digest of its held fields is missing or differs.
    std::optional<MessageIdentity> held = IdentityAsHeld(message);
    return (held && *held == copy.Identity) || IdentityAsWritten(message) == copy.Identity;
}

} // namespace store
