#pragma once

// The open list of a navigation-graph search: a binary min-heap of hops, slot 0 unused, keyed
// by cost + w x distance with the weight read at every comparison. Equal keys rise above their
// parent, and sinking prefers the right child on a tie.

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
struct tNavGraphHop
{
    s32 mNode = -1;
    f32 mCost = 1e10f;
    f32 mDistance = 1e10f;
    bool mOpen = false;
    tNavGraphHop* mParent = nullptr;

    f32 fKey() const noexcept;
};

class tNavGraphOpenList
{
public:
    tNavGraphOpenList() : mSlots(1, nullptr) {}

    void fPush(tNavGraphHop* hop);
    // The hop of the smallest key; null when empty.
    tNavGraphHop* fPop();
    // Re-sorts an open hop whose key changed; false when it is not in the list.
    bool fUpdate(tNavGraphHop* hop);
    bool fEmpty() const noexcept { return mTop == 0; }
    u32 fCount() const noexcept { return mTop; }
    tNavGraphHop* fAt(u32 slot) const noexcept { return mSlots[slot]; }

    void fSiftUp(u32 index);
    void fSiftDown(u32 index);
    void fRemoveAt(u32 index);
    // 1-based slot of the hop, 0xFFFFFFFF when absent.
    u32 fIndexOf(const tNavGraphHop* hop) const noexcept;

private:
    std::vector<tNavGraphHop*> mSlots;
    u32 mTop = 0;
};
} // namespace Ekr
