#include "addressing/ListExpansion.h"

#include <utility>

#include "netware/Locking.h"
#include "netware/NetWare.h"

namespace addressing {

// A foreign lock on a list is never cleared as stale: its holder may be
// editing the list right now.
ListLock::ListLock(std::string path) : path_(std::move(path)) {
    netware::LockMailbox(path_, true);
    held_ = netware::LockHeld;
}

ListLock::~ListLock() { Release(); }

void ListLock::Release() {
    if (!held_) return;
    held_ = false;
    netware::UnlockMailbox(path_);
}

} // namespace addressing
