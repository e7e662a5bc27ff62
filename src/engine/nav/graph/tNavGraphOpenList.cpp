/*
 * Keeps the search's open hops in a binary heap with the smallest key at slot 1. Slot 0 stays
 * unused, so the children of i sit at 2i and 2i + 1. After a listed hop's cost or distance
 * changes, fUpdate has to follow to restore the order.
 */
#include "engine/nav/graph/tNavGraphOpenList.hpp"

#include "engine/nav/graph/NavGraphDevVars.hpp"

#include <utility>

namespace Ekr
{
// With weight 2, cost 3 and distance 4 give 11. The weight is read on each call, not stored.
f32 tNavGraphHop::fKey() const noexcept
{
    return mCost + static_cast<f32>(NavGraphDevVars::gHeuristicWeight) * mDistance;
}

void tNavGraphOpenList::fPush(tNavGraphHop* hop)
{
    ++mTop;
    if (mTop >= mSlots.size())
    {
        mSlots.resize(mSlots.size() * 2, nullptr);
    }
    mSlots[mTop] = hop;
    fSiftUp(mTop);
}

tNavGraphHop* tNavGraphOpenList::fPop()
{
    if (mTop == 0)
    {
        return nullptr;
    }
    tNavGraphHop* result = mSlots[1];
    mSlots[1] = mSlots[mTop];
    mSlots[mTop] = nullptr;
    --mTop;
    fSiftDown(1);
    return result;
}

void tNavGraphOpenList::fSiftUp(u32 i)
{
    while (i > 1)
    {
        const u32 parent = i / 2;
        if (mSlots[i]->fKey() > mSlots[parent]->fKey())
        {
            return;
        }
        std::swap(mSlots[i], mSlots[parent]);
        i = parent;
    }
}

void tNavGraphOpenList::fSiftDown(u32 i)
{
    u32 child = 2 * i;
    while (child <= mTop)
    {
        if (child < mTop && !(mSlots[child + 1]->fKey() > mSlots[child]->fKey()))
        {
            ++child;
        }
        if (mSlots[child]->fKey() > mSlots[i]->fKey())
        {
            return;
        }
        std::swap(mSlots[i], mSlots[child]);
        i = child;
        child = 2 * i;
    }
}

void tNavGraphOpenList::fRemoveAt(u32 i)
{
    mSlots[i] = mSlots[mTop];
    mSlots[mTop] = nullptr;
    --mTop;
    // The hop moved in from the end may be smaller than its new parent or larger than its new
    // children, so both directions are tried.
    if (mTop >= i)
    {
        fSiftUp(i);
        fSiftDown(i);
    }
}

u32 tNavGraphOpenList::fIndexOf(const tNavGraphHop* hop) const noexcept
{
    for (u32 i = 1; i <= mTop; ++i)
    {
        if (mSlots[i] == hop)
        {
            return i;
        }
    }
    return 0xFFFFFFFFu;
}

bool tNavGraphOpenList::fUpdate(tNavGraphHop* hop)
{
    const u32 index = fIndexOf(hop);
    // Also catches the not-found value of fIndexOf.
    if (index > mTop)
    {
        return false;
    }
    fRemoveAt(index);
    fPush(hop);
    return true;
}
} // namespace Ekr
