/*
 * Hands pointers between threads without a lock. Put takes a node from the free stack, or makes
 * one if the table can grow, stores the item in it and pushes it on the item stack; Take does the
 * reverse. Both stacks link through the same next field of one shared NodeTable, so a node may be
 * on only one of them at a time, or held by the thread that popped it.
 */
#include "nimbral/memory/LockFreePool.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <new>

namespace nimbral
{
using Vorn::U32;
using Vorn::U64;

NodeTable::NodeTable(U32 fixedCount) noexcept : mLimit(CHUNK_NODES * MAX_CHUNKS), mFixed(fixedCount != 0)
{
    mChunks = static_cast<std::atomic<Node*>*>(AllocateBytes(sizeof(std::atomic<Node*>) * MAX_CHUNKS));
    if (!mChunks)
    {
        // With a limit of 0, MakeNode returns 0 before mChunks is touched, so a pool without a
        // table refuses items.
        mLimit = 0;
        return;
    }
    for (U32 i = 0; i < MAX_CHUNKS; ++i)
        new (&mChunks[i]) std::atomic<Node*>(nullptr);
    if (mFixed)
    {
        mLimit = fixedCount < mLimit ? fixedCount : mLimit;
        for (U32 chunk = 0; chunk * CHUNK_NODES < mLimit; ++chunk)
            if (!EnsureChunk(chunk))
            {
                mLimit = chunk * CHUNK_NODES;
                break;
            }
    }
}

NodeTable::~NodeTable()
{
    if (!mChunks)
        return;
    for (U32 i = 0; i < MAX_CHUNKS; ++i)
        if (Node* chunk = mChunks[i].load(std::memory_order_relaxed))
        {
            for (U32 n = 0; n < CHUNK_NODES; ++n)
                chunk[n].~Node();
            FreeBytes(chunk);
        }
    FreeBytes(mChunks);
}

NodeTable::Node* NodeTable::EnsureChunk(U32 chunk) noexcept
{
    Node* nodes = mChunks[chunk].load(std::memory_order_acquire);
    if (nodes)
        return nodes;
    Node* fresh = static_cast<Node*>(AllocateBytes(sizeof(Node) * CHUNK_NODES));
    if (!fresh)
        return nullptr;
    for (U32 n = 0; n < CHUNK_NODES; ++n)
        new (&fresh[n]) Node();
    // nodes is null going in; if the exchange fails it receives the chunk the other thread
    // installed, which is returned at the end.
    if (mChunks[chunk].compare_exchange_strong(nodes, fresh, std::memory_order_acq_rel))
    {
        mMade.fetch_add(CHUNK_NODES, std::memory_order_relaxed);
        return fresh;
    }
    // Another thread installed the chunk first.
    for (U32 n = 0; n < CHUNK_NODES; ++n)
        fresh[n].~Node();
    FreeBytes(fresh);
    return nodes;
}

U32 NodeTable::MakeNode() noexcept
{
    U32 index = mNext.load(std::memory_order_relaxed);
    do
    {
        if (index > mLimit)
            return 0;
    } while (!mNext.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
    // Index 0 means none, so numbering starts at 1: index 256 is the last node of chunk 0 and 257
    // the first of chunk 1.
    return EnsureChunk((index - 1) / CHUNK_NODES) ? index : 0;
}

void LockFreeStack::Push(U32 node) noexcept
{
    U64 head = mHead.load(std::memory_order_relaxed);
    for (;;)
    {
        mTable.At(node).next.store(U32(head), std::memory_order_relaxed);
        const U64 wanted = ((head >> 32) + 1) << 32 | node;
        // Release makes the item and next fields, written relaxed, visible to the thread that pops
        // this node with acquire.
        if (mHead.compare_exchange_weak(head, wanted, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

U32 LockFreeStack::Pop() noexcept
{
    U64 head = mHead.load(std::memory_order_acquire);
    for (;;)
    {
        const U32 top = U32(head);
        if (top == 0)
            return 0;
        // The node may already have been taken by another thread; the counter in the head makes
        // the exchange below fail then, whatever its next field holds by now.
        const U32 next = mTable.At(top).next.load(std::memory_order_relaxed);
        // With counter 5, top 7 and next 3, the new head is counter 6 and top 3. A thread still
        // holding 5 and 7 then fails, even if 7 is on top again.
        const U64 wanted = ((head >> 32) + 1) << 32 | next;
        if (mHead.compare_exchange_weak(head, wanted, std::memory_order_acquire, std::memory_order_acquire))
            return top;
    }
}

LockFreePool::LockFreePool(U32 nodeCount) noexcept : mTable(nodeCount), mItems(mTable), mFreeNodes(mTable)
{
    // The fixed nodes go on the free stack last first, so the first node ends on top.
    for (U32 index = mTable.GetLimit(); index >= 1 && nodeCount; --index)
        mFreeNodes.Push(index);
}

bool LockFreePool::Put(void* item) noexcept
{
    U32 node = mFreeNodes.Pop();
    if (!node && !mTable.IsFixed())
        node = mTable.MakeNode();
    if (!node)
        return false;
    mTable.At(node).item.store(item, std::memory_order_relaxed);
    mItems.Push(node);
    return true;
}

void* LockFreePool::Take() noexcept
{
    const U32 node = mItems.Pop();
    if (!node)
        return nullptr;
    // Read before the node goes back: once it is on the free stack, another Put may store over the
    // item.
    void* item = mTable.At(node).item.load(std::memory_order_relaxed);
    mFreeNodes.Push(node);
    return item;
}
} // namespace nimbral
