#pragma once
// The user's mailbox in memory: a ring of messages with one current member.
// The list's order is the ring's order; its last element's successor in the
// ring is its first.

#include <list>
#include <string>
#include <vector>

#include "platform/files/FileBytes.h"
#include "store/Message.h"
#include "store/NodePool.h"

namespace store {

// The nodes come from a pool: a large mailbox has many of them.
using Ring = std::list<Message, NodePool<Message>>;
using MessageRef = Ring::iterator;

inline Ring Messages;
inline MessageRef CurrentMessage = Messages.end();   // end() = none (empty ring)

// What the loads of this run read from the mailbox: loaded messages keep
// their lines there, so the buffers live until the ring is emptied.
inline std::vector<platform::FileBytes> LoadBuffers;

inline long MessageCount = 0;   // messages in the file at the last load or rewrite
inline long UnreadCount = 0;    // messages in the ring carrying U
inline bool MailboxChanged = false;
inline long OpenPass = 0;

bool HasCurrent();
Message& Current();
MessageRef NextOf(MessageRef m);
MessageRef PrevOf(MessageRef m);
// One message in the ring: its successor is itself.
bool OnlyOne();

// A message after the current one (or alone in an empty ring) that becomes
// current: From the user, nothing else set but an empty body.
void NewMessage();
// The same with nothing set at all: a record for a load to fill in place.
Message& InsertAfterCurrent();
// Frees the current message with its lines; its successor becomes current
// (none if alone).
void DeleteCurrentMessage();
// Frees M, wherever it stands; when it was current, its successor becomes
// current (none if alone).
void RemoveMessage(MessageRef m);
void FreeLines(LineList& head);

// Empties the ring, its load buffers and the counters (start of run, tests).
void ResetRing();

} // namespace store
