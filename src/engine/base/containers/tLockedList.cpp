#include "engine/base/containers/tLockedList.hpp"

#include "engine/base/core/ProcessorPause.hpp"

namespace Ekr
{
void tLockedList::fLock() noexcept
{
    s32 expected = 0;
    while (!mLock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = 0;
        fPauseProcessor();
    }
}

void tLockedList::fUnlock() noexcept
{
    mLock.store(0, std::memory_order_release);
}

void tLockedList::fPushFront(tLockedListNode& node) noexcept
{
    fLock();
    tLockedListNode* first = mHead.load(std::memory_order_relaxed);
    node.mNext.store(first, std::memory_order_relaxed);
    node.mBackLink.store(&mHead, std::memory_order_relaxed);
    if (first != nullptr)
    {
        first->mBackLink.store(&node.mNext, std::memory_order_relaxed);
    }
    mHead.store(&node, std::memory_order_relaxed);
    fUnlock();
}

void tLockedList::fUnlinkLocked(tLockedListNode& node) noexcept
{
    std::atomic<tLockedListNode*>* back = node.mBackLink.load(std::memory_order_relaxed);
    if (back == nullptr)
    {
        return;
    }
    tLockedListNode* next = node.mNext.load(std::memory_order_relaxed);
    back->store(next, std::memory_order_relaxed);
    if (next != nullptr)
    {
        next->mBackLink.store(back, std::memory_order_relaxed);
    }
    node.mNext.store(nullptr, std::memory_order_relaxed);
    node.mBackLink.store(nullptr, std::memory_order_release);
}

void tLockedList::fRemove(tLockedListNode& node) noexcept
{
    fLock();
    fUnlinkLocked(node);
    fUnlock();
}

void tLockedList::fClear() noexcept
{
    fLock();
    while (tLockedListNode* first = mHead.load(std::memory_order_relaxed))
    {
        fUnlinkLocked(*first);
    }
    fUnlock();
}
} // namespace Ekr
