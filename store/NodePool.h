#pragma once
// An allocator for the ring's nodes, all of one size: they are carved from
// large blocks rather than taken from the heap one by one, so that loading
// a mailbox of many messages costs a few page faults for its nodes (a
// block of 2 MB can be one huge page) rather than one per 4 KB, and no heap
// bookkeeping per message. A freed node is kept for the next one. The first
// blocks are small, so that a small mailbox keeps a small footprint.
// A thread that builds nodes beside the program's own takes them from a
// pool of its own place (NodePlace), so that no pool is ever shared; a node
// may be freed on any thread, into that thread's pool.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/files/FileBytes.h"

namespace store {

// The places of pools: 0 is the program's own thread's.
inline constexpr unsigned NodePlaces = 16;
inline thread_local unsigned NodePoolPlace = 0;

// Makes this thread take and free its nodes in pool place Place (below
// NodePlaces, and used by no other thread meanwhile) while it lives.
class NodePlace {
public:
    explicit NodePlace(unsigned place) : before_(NodePoolPlace) { NodePoolPlace = place; }
    ~NodePlace() { NodePoolPlace = before_; }
    NodePlace(const NodePlace&) = delete;
    NodePlace& operator=(const NodePlace&) = delete;

private:
    unsigned before_;
};

template <size_t NodeSize, size_t Align>
class NodeBlocks {
public:
    static void* Take() {
        NodeBlocks& pool = Instance();
        if (pool.free_) {
            FreeNode* node = pool.free_;
            pool.free_ = node->Next;
            return node;
        }
        if (pool.left_ < Size) pool.Grow();
        void* at = pool.next_;
        pool.next_ += Size;
        pool.left_ -= Size;
        return at;
    }
    static void Give(void* node) {
        NodeBlocks& pool = Instance();
        auto* freed = static_cast<FreeNode*>(node);
        freed->Next = pool.free_;
        pool.free_ = freed;
    }

private:
    struct FreeNode {
        FreeNode* Next;
    };
    static constexpr size_t Size = (NodeSize > sizeof(FreeNode) ? NodeSize : sizeof(FreeNode)) + Align - 1 & ~(Align - 1);
    // Blocks double from 64 KB to 1 MB; once the nodes fill 8 MB, blocks of
    // 2 MB, each a huge page where the system gives them: by then the part
    // of the last one not yet used is small beside the ring.
    static constexpr size_t FirstBlock = 64 << 10;
    static constexpr size_t SmallBlock = 1 << 20;
    static constexpr size_t HugeBlock = 2 << 20;
    static constexpr size_t HugeFrom = 8 << 20;

    // Never destroyed: the ring, a global too, gives its nodes back while the
    // program ends, after any static pool would be gone.
    static NodeBlocks& Instance() {
        alignas(NodeBlocks) static unsigned char storage[NodePlaces][sizeof(NodeBlocks)];
        static NodeBlocks* const* pools = [] {
            static NodeBlocks* made[NodePlaces];
            for (unsigned i = 0; i < NodePlaces; ++i) made[i] = ::new (storage[i]) NodeBlocks;
            return made;
        }();
        return *pools[NodePoolPlace];
    }
    // Room for the blocks of a large mailbox made ahead, on the program's
    // own thread, where the pools are made: a thread that builds nodes then
    // rarely takes anything from the heap for them.
    NodeBlocks() { blocks_.reserve(64); }

    void Grow() {
        size_t bytes = blocks_.empty()   ? FirstBlock
                       : total_ >= HugeFrom ? HugeBlock
                                            : std::min(blocks_.back().capacity() * 2, SmallBlock);
        blocks_.emplace_back(bytes);
        total_ += bytes;
        next_ = blocks_.back().data();
        left_ = blocks_.back().capacity();
    }

    std::vector<platform::FileBytes> blocks_;   // never given back while the program runs
    size_t total_ = 0;
    char* next_ = nullptr;
    size_t left_ = 0;
    FreeNode* free_ = nullptr;
};

template <class T>
struct NodePool {
    using value_type = T;
    NodePool() = default;
    template <class U>
    NodePool(const NodePool<U>&) {}

    T* allocate(size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        return static_cast<T*>(NodeBlocks<sizeof(T), alignof(T)>::Take());
    }
    void deallocate(T* p, size_t n) {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        NodeBlocks<sizeof(T), alignof(T)>::Give(p);
    }
    template <class U>
    bool operator==(const NodePool<U>&) const {
        return true;
    }
};

} // namespace store
