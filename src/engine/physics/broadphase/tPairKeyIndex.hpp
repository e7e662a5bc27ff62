#pragma once

// Finds an entry of an array by its 64-bit pair key: an open-addressing table of (key, index)
// kept beside the array, so that the array keeps its own order while look-ups cost one probe
// or a few instead of a scan. Emptying the table is one counter step, so a table that serves
// one batch of work at a time (the candidates of one box move) is cleared for free.
//
// Nothing here allocates except growth; a table that cannot grow refuses the key.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tPairKeyIndex
{
public:
    tPairKeyIndex() noexcept = default;

    // The index stored with the key, or null.
    u32* fFind(u64 key) noexcept;
    // Adds a key that is not in the table; false when the table cannot grow to hold it.
    bool fInsert(u64 key, u32 index);
    // Removes the key; nothing when it is absent.
    void fErase(u64 key) noexcept;
    // Empties the table, keeping its storage.
    void fClear() noexcept;

    u32 fCount() const noexcept { return mCount; }

private:
    struct tSlot
    {
        u64 mKey;
        u32 mIndex;
        // The slot holds an entry when this equals the table's stamp.
        u32 mStamp;
    };

    bool fLive(const tSlot& slot) const noexcept { return slot.mStamp == mStamp; }
    u32 fHome(u64 key) const noexcept;
    bool fGrow();

    tGrowableArray<tSlot> mSlots;
    u32 mCount = 0;
    u32 mStamp = 1;
    // 64 minus the bits of the capacity (a power of two).
    u32 mShift = 64;
};
} // namespace Ekr
