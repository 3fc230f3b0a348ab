#pragma once
// A mailbox lock held for one scope: taken when made, released when it goes,
// on every way out.

#include <string>

#include "netware/Locking.h"
#include "netware/NetWare.h"

namespace screen {

class MailboxLock {
public:
    explicit MailboxLock(std::string path) : path_(std::move(path)) {
        netware::LockMailbox(path_, false);
        held_ = netware::LockHeld;
    }
    ~MailboxLock() {
        if (held_) netware::UnlockMailbox(path_);
    }
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;
    bool Held() const { return held_; }
private:
    std::string path_;
    bool held_ = false;
};

} // namespace screen
