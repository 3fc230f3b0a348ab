#pragma once
// The messages of the mailbox file as this run last loaded or wrote it, one
// entry per copy, and how the copies of a file another run has written since
// pair with them: the ground on which two runs of one user merge.

#include <cstdint>
#include <optional>
#include <vector>

#include "store/MailboxReader.h"
#include "store/Message.h"
#include "store/MessageIdentity.h"

namespace store {

// One copy of a message in a file.
struct StoredCopy {
    MessageIdentity Identity;   // From, DateStamp, Subject and body
    uint64_t Transfer = 0;      // digest of the transfer field, while T is set
    uint64_t Addressing = 0;    // digest of Recipients and CopiedBy
    MessageFlags Flags;
};

StoredCopy StoredCopyOf(const MessageView& view);

// The identity the reader gives a message, worked out from the ring's
// fields as they stand; equal to the stored one for every message as a load
// read it, and for any that writes back as it stands. None for a body line
// holding a line feed, which no line read can hold: its lines would run
// into each other in the digest's stream.
std::optional<MessageIdentity> IdentityAsHeld(const Message& message);
// The identity of the message as it would stand in the file: exact for one
// whose fields the writer changes (a line feed, a long line).
MessageIdentity IdentityAsWritten(const Message& message);

// For each copy of a file, the copy of the base it is (or NoPartner: new);
// for each copy of the base, the file's copy (or NoPartner: gone from the
// file, deleted or changed by another run).
struct Pairing {
    static constexpr long NoPartner = -1;
    std::vector<long> OfFile;
    std::vector<long> OfBase;
};
// Copies of one identity pair first when nothing else differs, then when
// their transfer fields agree, then a file's copy without T with a base copy
// with T (another run accepted the file); what is left over on either side
// is a copy more or a copy less. Among equal candidates a base copy this run
// no longer holds (Held false) pairs first: identical copies are counted, so
// that one deleted here and one deleted there are two deleted.
Pairing PairCopies(const std::vector<StoredCopy>& base, const std::vector<StoredCopy>& file,
                   const std::vector<bool>& held);

// Whether a message of the ring is still the base copy it was: its identity
// unchanged (flags, Recipients and CopiedBy may differ).
bool StillTheSame(const Message& message, const StoredCopy& copy);

} // namespace store
