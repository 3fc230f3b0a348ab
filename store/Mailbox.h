#pragma once
// The user's mailbox file: opening, loading into the ring, and writing the
// ring back; and the text form of one message, shared with delivery.

#include <string>
#include <string_view>

#include "store/Message.h"

namespace store {

// The mailbox text of one message, CR LF line ends and its form-feed end line.
std::string FormatMessage(const Message& message);
// Appends CurrentMessage in mailbox form to F.
void WriteMessage(std::string& f);

void OpenMailbox();
void LoadMailbox(long skip);
void RewriteMailbox();
void StampMessage();
std::string TodayText();

// True when the mailbox file has changed in any way since this run last read
// or wrote it: appended to, replaced by another file, rewritten in place or
// removed. False only while it is exactly as last seen.
bool MailboxReplacedSinceLastSeen();
// The fixed file beside the mailbox that a rewrite is written to before it
// is renamed over the mailbox.
std::string RewriteTempPath();
// Forgets what the last load or rewrite saw (tests).
void ResetMailboxState();

} // namespace store
