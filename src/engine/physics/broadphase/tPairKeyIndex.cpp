#include "engine/physics/broadphase/tPairKeyIndex.hpp"

#include <bit>

namespace Ekr
{
namespace
{
constexpr u32 cFirstCapacity = 64;
} // namespace

u32 tPairKeyIndex::fHome(u64 key) const noexcept
{
    // Fibonacci hashing: the top bits of the key times 2^64 / the golden ratio.
    return static_cast<u32>((key * 0x9E3779B97F4A7C15ull) >> mShift);
}

u32* tPairKeyIndex::fFind(u64 key) noexcept
{
    if (mCount == 0)
    {
        return nullptr;
    }
    const u32 mask = mSlots.fCount() - 1;
    for (u32 i = fHome(key);; i = (i + 1) & mask)
    {
        tSlot& slot = mSlots[i];
        if (!fLive(slot))
        {
            return nullptr;
        }
        if (slot.mKey == key)
        {
            return &slot.mIndex;
        }
    }
}

bool tPairKeyIndex::fInsert(u64 key, u32 index)
{
    // At most half full, so probes stay short and a free slot always ends a search.
    if ((mCount + 1) * 2 > mSlots.fCount() && !fGrow())
    {
        return false;
    }
    const u32 mask = mSlots.fCount() - 1;
    u32 i = fHome(key);
    while (fLive(mSlots[i]))
    {
        i = (i + 1) & mask;
    }
    mSlots[i] = tSlot{key, index, mStamp};
    ++mCount;
    return true;
}

void tPairKeyIndex::fErase(u64 key) noexcept
{
    if (mCount == 0)
    {
        return;
    }
    const u32 mask = mSlots.fCount() - 1;
    u32 hole = fHome(key);
    for (;; hole = (hole + 1) & mask)
    {
        if (!fLive(mSlots[hole]))
        {
            return;
        }
        if (mSlots[hole].mKey == key)
        {
            break;
        }
    }
    // Shift later entries of the probe run back into the hole, so that no search stops early.
    for (u32 next = (hole + 1) & mask;; next = (next + 1) & mask)
    {
        const tSlot& slot = mSlots[next];
        if (!fLive(slot))
        {
            break;
        }
        const u32 home = fHome(slot.mKey);
        if (((next - home) & mask) >= ((next - hole) & mask))
        {
            mSlots[hole] = slot;
            hole = next;
        }
    }
    mSlots[hole].mStamp = mStamp - 1;
    --mCount;
}

void tPairKeyIndex::fClear() noexcept
{
    mCount = 0;
    if (++mStamp == 0)
    {
        // After 2^32 clears a stale stamp could read as live again: start over.
        mStamp = 1;
        for (tSlot& slot : mSlots)
        {
            slot.mStamp = 0;
        }
    }
}

bool tPairKeyIndex::fGrow()
{
    const u32 capacity = mSlots.fCount() == 0 ? cFirstCapacity : mSlots.fCount() * 2;
    if (capacity < mSlots.fCount())
    {
        return false;
    }
    tGrowableArray<tSlot> old;
    if (!old.fReserve(mSlots.fCount()))
    {
        return false;
    }
    old = mSlots;
    const u32 oldStamp = mStamp;
    mSlots.fSetCount(0);
    mSlots.fSetCount(capacity, tSlot{0, 0, 0});
    if (mSlots.fCount() != capacity)
    {
        mSlots = old;
        return false;
    }
    mStamp = 1;
    mCount = 0;
    mShift = 64 - static_cast<u32>(std::countr_zero(capacity));
    const u32 mask = capacity - 1;
    for (const tSlot& slot : old)
    {
        if (slot.mStamp == oldStamp)
        {
            u32 i = fHome(slot.mKey);
            while (fLive(mSlots[i]))
            {
                i = (i + 1) & mask;
            }
            mSlots[i] = tSlot{slot.mKey, slot.mIndex, mStamp};
            ++mCount;
        }
    }
    return true;
}
} // namespace Ekr
