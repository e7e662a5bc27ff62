/*
 * A ring buffer of requests guarded by a lock. mHead is the oldest entry and mTail the next slot
 * to fill; they are equal both when the ring is empty and when it is full, so mCount tells the two
 * apart. A held request points back to its queue through mQueueLink, which keeps it from being
 * queued twice. The fBack calls act on the newest entry.
 */
#include "game/webbackend/request/tRequestQueue.hpp"

#include <algorithm>

namespace Gav::Client
{
void tRequestQueue::fSetCapacityLocked(Ekr::u32 capacity)
{
    capacity = std::min(std::max(capacity, mCount), cMaxCapacity);
    std::vector<tRequestPtr> items(capacity);
    // Unrolls the ring so that the oldest request lands in slot 0: with 4 slots, head 3 and 2
    // requests, slots 3 and 0 move to 0 and 1, and the tail becomes 2.
    for (Ekr::u32 i = 0; i < mCount; ++i)
    {
        items[i] = mItems[(mHead + i) % mItems.size()];
    }
    mItems.swap(items);
    mHead = 0;
    mTail = capacity != 0 ? mCount % capacity : 0;
}

void tRequestQueue::fReserve(Ekr::u32 count)
{
    const std::lock_guard lock(mLock);
    const Ekr::u64 needed = static_cast<Ekr::u64>(mCount) + count;
    if (needed > mItems.size())
    {
        fSetCapacityLocked(static_cast<Ekr::u32>(std::min<Ekr::u64>(needed * 2, cMaxCapacity)));
    }
}

// Empties one slot but leaves mHead and mTail to the caller, who must hold the lock and pass the
// index of a held request. Clearing the link lets the request be queued again.
tRequestPtr tRequestQueue::fTakeLocked(Ekr::u32 index)
{
    tRequestPtr request = mItems[index];
    mItems[index].fRelease();
    request->mQueueLink = nullptr;
    --mCount;
    return request;
}

bool tRequestQueue::fPush(bool grow, tRequestBase* request)
{
    if (request == nullptr)
    {
        return false;
    }
    // A dropped request is released after the lock.
    tRequestPtr dropped;
    const std::lock_guard lock(mLock);
    if (request->mQueueLink != nullptr)
    {
        return false;
    }
    // Doubling the needed size keeps regrowth rare: an empty queue grows to 2 slots, then to 6,
    // then to 14.
    if (grow && mCount + 1 > mItems.size() && mItems.size() < cMaxCapacity)
    {
        fSetCapacityLocked((mCount + 1) * 2);
    }
    // A queue without slots cannot take a request, and the modulo steps below would divide by
    // zero.
    if (mItems.empty())
    {
        return false;
    }
    request->mQueueLink = this;
    // A full ring gives up its oldest request, and the new one takes the freed slot: A, B, C with
    // D pushed becomes B, C, D.
    if (mCount == mItems.size())
    {
        // Dropped unanswered: its holder may queue it again.
        dropped = fTakeLocked(mHead);
        mHead = (mHead + 1) % mItems.size();
    }
    mItems[mTail] = request;
    mTail = (mTail + 1) % mItems.size();
    ++mCount;
    return true;
}

tRequestPtr tRequestQueue::fPopFront()
{
    const std::lock_guard lock(mLock);
    if (mCount == 0)
    {
        return {};
    }
    const Ekr::u32 index = mHead;
    mHead = (mHead + 1) % mItems.size();
    return fTakeLocked(index);
}

tRequestPtr tRequestQueue::fPopBack()
{
    const std::lock_guard lock(mLock);
    if (mCount == 0)
    {
        return {};
    }
    // Adding the size first keeps the unsigned index from wrapping below zero: tail 0 of 4 slots
    // steps back to 3.
    mTail = (mTail + static_cast<Ekr::u32>(mItems.size()) - 1) % mItems.size();
    return fTakeLocked(mTail);
}

void tRequestQueue::fClear()
{
    // Released outside the lock: a request's destructor may reach other queues.
    std::vector<tRequestPtr> released;
    {
        const std::lock_guard lock(mLock);
        while (mCount != 0)
        {
            const Ekr::u32 index = mHead;
            mHead = (mHead + 1) % mItems.size();
            released.push_back(fTakeLocked(index));
        }
        // The slots themselves stay, so the capacity is unchanged.
        mHead = mTail = 0;
    }
}

Ekr::u32 tRequestQueue::fCount() const
{
    const std::lock_guard lock(mLock);
    return mCount;
}

Ekr::u32 tRequestQueue::fCapacity() const
{
    const std::lock_guard lock(mLock);
    return static_cast<Ekr::u32>(mItems.size());
}

tRequestPtr tRequestQueue::fBack() const
{
    const std::lock_guard lock(mLock);
    if (mCount == 0)
    {
        return {};
    }
    return mItems[(mTail + mItems.size() - 1) % mItems.size()];
}

Ekr::s32 tRequestQueue::fBackHttpStatus() const
{
    const tRequestPtr back = fBack();
    return back ? back->fHttpStatus() : 0;
}

ePoll tRequestQueue::fBackPoll() const
{
    // fBack has let go of the lock by now and the local reference keeps the request alive, so
    // completion listeners run by the poll are not called under this queue's lock.
    const tRequestPtr back = fBack();
    return back ? back->fPoll() : cPollIdle;
}

bool tRequestQueue::fBackTrySend(tClientContext& context) const
{
    const tRequestPtr back = fBack();
    // False means an empty queue or a send that could not start; a request still waiting for its
    // retry gives true.
    return back && back->fTrySend(context);
}

void tRequestQueue::fBackReleaseTransfer() const
{
    const tRequestPtr back = fBack();
    if (back)
    {
        back->fReleaseTransfer();
    }
}
} // namespace Gav::Client
