#pragma once

// A ring of weak target references of fixed capacity: pushing into a full ring drops the
// oldest. A weapon keeps two: the targets its running search accepts and the set of the target
// it took (its multi-target locks). A ring of capacity 0 holds nothing.

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <utility>
#include <vector>

namespace Gav
{
class tTargetRing
{
public:
    explicit tTargetRing(Ekr::u32 capacity = 0) : mItems(capacity) {}

    void fPush(Ekr::tLogic* target)
    {
        if (mItems.empty())
        {
            return;
        }
        if (mCount == mItems.size())
        {
            mRead = (mRead + 1) % static_cast<Ekr::u32>(mItems.size());
            --mCount;
        }
        mItems[mWrite].fReset(target);
        mWrite = (mWrite + 1) % static_cast<Ekr::u32>(mItems.size());
        ++mCount;
    }
    void fClear() noexcept
    {
        for (Ekr::tEntityWeakPtr& item : mItems)
        {
            item.fUnlink();
        }
        mWrite = mRead = mCount = 0;
    }
    void fSwap(tTargetRing& other) noexcept
    {
        std::swap(mItems, other.mItems);
        std::swap(mWrite, other.mWrite);
        std::swap(mRead, other.mRead);
        std::swap(mCount, other.mCount);
    }
    Ekr::u32 fCapacity() const noexcept { return static_cast<Ekr::u32>(mItems.size()); }
    Ekr::u32 fCount() const noexcept { return mCount; }
    // The i-th held target, the oldest first; null once that target is gone.
    Ekr::tLogic* fItem(Ekr::u32 i) const noexcept
    {
        return i < mCount ? mItems[(mRead + i) % mItems.size()].fGet() : nullptr;
    }

private:
    std::vector<Ekr::tEntityWeakPtr> mItems;
    Ekr::u32 mWrite = 0;
    Ekr::u32 mRead = 0;
    Ekr::u32 mCount = 0;
};
} // namespace Gav
