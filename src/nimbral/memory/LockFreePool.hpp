#pragma once

// Lock-free stacks of indexed nodes and the pool of items built on them: any thread may push and
// pop at once without a lock. The node table owns its chunks (they never move while it lives); a
// pool holds pointers to items it does not own until they are taken out.

#include "vorn/base/Types.hpp"

#include <atomic>

namespace nimbral
{
// Nodes of the lock-free stacks, addressed by 32-bit index (0 is none) in a table of chunks that
// never move: a node popped and pushed back while another thread still holds its index is caught by
// the stack's change counter, and a stale index always names live memory.
class NodeTable
{
public:
    struct Node
    {
        std::atomic<Vorn::U32> next{0};
        std::atomic<void*> item{nullptr};
    };

    static constexpr Vorn::U32 CHUNK_NODES = 256;
    static constexpr Vorn::U32 MAX_CHUNKS = 4096;

    // With a fixed count the nodes are made at once and no more are ever made; without, nodes are
    // made a chunk at a time when first needed.
    explicit NodeTable(Vorn::U32 fixedCount = 0) noexcept;
    ~NodeTable();
    NodeTable(const NodeTable&) = delete;
    NodeTable& operator=(const NodeTable&) = delete;

    Node& At(Vorn::U32 index) noexcept
    {
        return mChunks[(index - 1) / CHUNK_NODES].load(std::memory_order_acquire)[(index - 1) % CHUNK_NODES];
    }
    // A node never used before, or 0 when a fixed table is used up or memory runs out.
    Vorn::U32 MakeNode() noexcept;
    bool IsFixed() const noexcept { return mFixed; }
    Vorn::U32 GetMadeCount() const noexcept { return mMade.load(std::memory_order_relaxed); }
    // The highest index a node can have.
    Vorn::U32 GetLimit() const noexcept { return mLimit; }

private:
    Node* EnsureChunk(Vorn::U32 chunk) noexcept;

    std::atomic<Node*>* mChunks;
    std::atomic<Vorn::U32> mNext{1};
    std::atomic<Vorn::U32> mMade{0};
    Vorn::U32 mLimit;
    bool mFixed;
};

// A lock-free stack of table nodes. The head packs the top node's index and a change counter into
// one 64-bit word, so one ordinary compare-and-swap updates both.
class LockFreeStack
{
public:
    explicit LockFreeStack(NodeTable& table) noexcept : mTable(table) {}
    void Push(Vorn::U32 node) noexcept;
    // The top node, or 0 when empty.
    Vorn::U32 Pop() noexcept;

private:
    NodeTable& mTable;
    std::atomic<Vorn::U64> mHead{0};
};

// Items (pointers) kept on a lock-free stack, with a second stack of free nodes.
class LockFreePool
{
public:
    // With a node count the pool holds at most that many items.
    explicit LockFreePool(Vorn::U32 nodeCount = 0) noexcept;

    // False when no node is free in a pool with a fixed node count (the item is not kept).
    bool Put(void* item) noexcept;
    // An item, or null when the pool is empty.
    void* Take() noexcept;

private:
    NodeTable mTable;
    LockFreeStack mItems;
    LockFreeStack mFreeNodes;
};
} // namespace nimbral
