#pragma once
// The reading of a large mailbox in parts at once, each on a processor of
// its own, with just the result of reading it in one go.

#include <cstddef>
#include <string_view>
#include <vector>

#include "store/MessageAge.h"
#include "store/StoredCopies.h"

namespace store {

// Fewer bytes than a message as written takes with its header lines alone:
// room for the messages of so many bytes is rarely outgrown.
inline constexpr size_t SmallestMessageBytes = 32;

// Where a load's reading of its bytes ended: where its last message began,
// whether an end line closed that one, and whether it read any.
struct LoadEnd {
    size_t LastBegin = 0;
    bool LastComplete = true;
    bool Any = false;
};

// Reads every message of Data into the ring after the current message (the
// last one read becomes current) and onto Base, as its entries from
// MessageCount on, with the age rule Age going on over them; MessageCount
// and UnreadCount follow, each message's FileCopy is its entry. In parts
// at once when Data is large enough and processors are to spare; false,
// with nothing done, when it is to be read in one go.
bool ReadInParts(std::string_view data, AgeRule& age, std::vector<StoredCopy>& base, LoadEnd& end);

// The fewest bytes a part is given, and the most parts (0: one for each
// processor); tests make them small.
inline size_t LeastPartBytes = 256 << 10;
inline unsigned MostParts = 0;
// The parts the last call read at once (1 when it read in one go), and
// those of them joined as read; for tests.
inline size_t LastParts = 0, LastPartsJoined = 0;

} // namespace store
