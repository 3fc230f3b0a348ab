#pragma once
// What this run knows of its mailbox file: the file it last read or wrote,
// and every message it has loaded or written. Another run of the same user
// may replace the file at any moment it does not hold the lock; this record
// tells appends (read on by count) from replacements (merged by identity).

#include <string>

#include "platform/Files.h"
#include "store/MessageIdentity.h"

namespace store {

struct MailboxRecord {
    bool Seen = false;         // nothing read or written yet this run
    platform::FileId Id;       // device, inode and size at that moment
    std::string LastBytes;     // the file's last message up to its end
    bool LastComplete = true;  // that message had its end line
    long Count = 0;            // messages in the file
    // For each message, the most copies of it this run has held in one file
    // or written: a copy beyond that number in a replaced file is new, one
    // within it was loaded (and perhaps deleted) by this run.
    KnownMessages Known;
};

inline MailboxRecord LastSeen;

} // namespace store
