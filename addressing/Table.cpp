/*
 * Keeps the addressee table ascending and free of duplicates by binary search; only slots up to
 * AddresseeCount are in use, so clearing resets the count and leaves the old strings in place.
 */
#include <algorithm>

#include "addressing/Expansion.h"

namespace addressing {

void ClearAddressees() {
    AddresseeCount = 0;
    ListDepth = 0;
    UnknownAddressee = false;
    DroppedAddressees.clear();
    ListsNotRead.clear();
}

void InsertName(const std::string& name) {
    // First slot whose text is not less than the name.
    int low = 1, high = AddresseeCount;
    while (high >= low) {
        const int mid = (low + high) / 2;
        if (AddresseeTable[mid] < name)
            low = mid + 1;
        else
            high = mid - 1;
    }
    const int p = low;
    if (p <= AddresseeCount && AddresseeTable[p] == name) return;
    if (AddresseeCount >= MaxAddressees) return;   // callers check; never overrun
    // Inserting D into A, C, E gives p = 3: E moves to slot 4, working from the back so that no
    // name is overwritten before it has moved.
    std::move_backward(AddresseeTable.begin() + p, AddresseeTable.begin() + AddresseeCount + 1,
                       AddresseeTable.begin() + AddresseeCount + 2);
    AddresseeTable[p] = name;
    ++AddresseeCount;
}

} // namespace addressing
