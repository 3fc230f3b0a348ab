/*
 * Keeps, in a vector sorted by identity, the highest number of copies of each message seen in one
 * load or save, so that Copies can search it by halves.
 */
#include <algorithm>

#include "store/MessageIdentity.h"

namespace store {

long KnownMessages::Copies(const MessageIdentity& id) const {
    auto at = std::lower_bound(counts_.begin(), counts_.end(), id,
                               [](const auto& entry, const MessageIdentity& key) { return entry.first < key; });
    return at != counts_.end() && at->first == id ? at->second : 0;
}

void KnownMessages::Raise(std::vector<MessageIdentity> seen) {
    std::sort(seen.begin(), seen.end());
    std::vector<std::pair<MessageIdentity, long>> merged;
    merged.reserve(counts_.size() + seen.size());
    auto old = counts_.begin();
    for (size_t i = 0; i < seen.size();) {
        size_t run = i;
        while (run < seen.size() && seen[run] == seen[i]) ++run;
        long copies = static_cast<long>(run - i);
        while (old != counts_.end() && old->first < seen[i]) merged.push_back(*old++);
        // The larger count wins, not the sum, as a reload sees the same messages again: A:1, C:3
        // raised by A, A, B gives A:2, B:1, C:3.
        if (old != counts_.end() && old->first == seen[i]) copies = std::max(copies, (old++)->second);
        merged.emplace_back(seen[i], copies);
        i = run;
    }
    merged.insert(merged.end(), old, counts_.end());
    counts_ = std::move(merged);
}

} // namespace store
