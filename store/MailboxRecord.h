#pragma once
// What this run knows of its mailbox file: the file it last read or wrote,
// and every message it has loaded or written. Another run of the same user
// may replace the file at any moment it does not hold the lock; this record
// tells appends (read on by count) from replacements (merged by identity).

#include <string>
#include <vector>

#include "platform/Files.h"
#include "store/StoredCopies.h"

namespace store {

struct MailboxRecord {
    bool Seen = false;         // nothing read or written yet this run
    platform::FileId Id;       // device, inode and size at that moment
    std::string LastBytes;     // the file's last message up to its end
    bool LastComplete = true;  // that message had its end line
    long Count = 0;            // messages in the file
    // Every message of the file, in its order: what a replaced file is
    // merged against. A message of the ring names its entry (FileCopy).
    std::vector<StoredCopy> Base;
};

inline MailboxRecord LastSeen;

} // namespace store
