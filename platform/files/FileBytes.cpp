#include "platform/files/FileBytes.h"

#include "platform/host/Parallel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace platform {
namespace {

// Below this a heap block is cheaper than a mapping of its own.
constexpr size_t MapFrom = 1 << 20;
constexpr size_t HugePage = 2 << 20;
constexpr size_t Page = 4096;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A mapping that starts on a huge-page boundary, so that every whole huge
// page of it can be one; the parts of the over-sized mapping before and after
// are given back at once and never count as resident.
char* MapAligned(size_t length) {
    const size_t span = length + HugePage;
    void* at = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(at);
    char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<size_t>(start), HugePage));
    if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
    char* end = aligned + length;
    if (start + span > end) ::munmap(end, static_cast<size_t>(start + span - end));
    // Only a hint: without huge pages the mapping works the same.
    ::madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

void Unmap::operator()(char* at) const { ::munmap(at, Length); }

FileBytes::FileBytes(size_t capacity) {
    if (capacity >= MapFrom) {
        const size_t length = RoundUp(capacity, Page);
        map_ = std::unique_ptr<char, Unmap>(MapAligned(length), Unmap{length});
        data_ = map_.get();
        capacity_ = length;
    } else if (capacity > 0) {
        heap_ = std::make_unique_for_overwrite<char[]>(capacity);
        data_ = heap_.get();
        capacity_ = capacity;
    }
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        heap_ = std::move(other.heap_);
        map_ = std::move(other.map_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void FileBytes::FaultIn() {
    if (!map_) return;
    // Only a hint: a system without it faults the pages in as the read
    // reaches them. The page table of each 2 MB is locked while its pages
    // are faulted in: the processors share the work by those (the mapping
    // starts on one), and a smaller mapping is faulted in at once here.
    const size_t regions = (capacity_ + HugePage - 1) / HugePage;
    const size_t parts = std::min<size_t>({UsableProcessors(), regions, 16});
    if (parts < 2) {
        ::madvise(data_, capacity_, MADV_POPULATE_WRITE);
        return;
    }
    try {
        RunInParallel(static_cast<unsigned>(parts), [&](unsigned i) {
            const size_t first = regions * i / parts * HugePage;
            const size_t last = std::min(regions * (i + 1) / parts * HugePage, capacity_);
            ::madvise(data_ + first, last - first, MADV_POPULATE_WRITE);
        });
    } catch (const std::bad_alloc&) {
        // No room for the helpers' work: the read faults the pages in.
    }
}

void FileBytes::Reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    FileBytes bigger(capacity);
    if (size_) std::memcpy(bigger.data_, data_, size_);
    bigger.size_ = size_;
    *this = std::move(bigger);
}

} // namespace platform
