#pragma once
// Which stored messages are the same message: the same From, DateStamp,
// Subject, TransferField and body. Flags, Recipients and CopiedBy are left
// out, since they change as a run works on a message.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "store/MailboxReader.h"

namespace store {

// A 128-bit digest of the identifying fields: two messages that differ in
// them collide with negligible likelihood.
struct MessageIdentity {
    uint64_t A = 0;
    uint64_t B = 0;
    bool operator==(const MessageIdentity&) const = default;
};

struct MessageIdentityHash {
    size_t operator()(const MessageIdentity& id) const { return static_cast<size_t>(id.A ^ (id.B << 1)); }
};

// How many copies of each message.
using IdentityCounts = std::unordered_map<MessageIdentity, long, MessageIdentityHash>;

MessageIdentity IdentityOf(const MessageView& view);

} // namespace store
