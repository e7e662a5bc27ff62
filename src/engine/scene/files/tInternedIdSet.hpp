#pragma once

// Shared, immutable, counted sets of 32-bit values, found by content: the spawn contexts hand
// such sets to the scene and effect loaders. Every set made stays registered (and alive) until
// the process ends. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tInternedIdSet : public tRefCounter
{
public:
    // The registered set holding the same values with the same multiplicities, in any
    // order; made and registered when there is none.
    static tInternedIdSet* fFindOrAdd(const u32* values, u32 count);
    static tInternedIdSet* fEmpty() { return fFindOrAdd(nullptr, 0); }

    u32 fCount() const noexcept { return mValues.fCount(); }
    u32 operator[](u32 index) const noexcept { return mValues[index]; }

private:
    tInternedIdSet(const u32* values, u32 count);
    bool fHoldsSameValues(const u32* values, u32 count) const;

    tGrowableArray<u32> mValues;
};
} // namespace Ekr
