#pragma once

// Shared visibility sets: an entity belongs to the set named by the visibility-set names its
// definitions gave it. Each distinct list of names (order does not matter) has one shared set,
// kept by the registry for the life of the process. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
namespace Gfx
{
class tVisibilitySetRef : public tRefCounter
{
public:
    explicit tVisibilitySetRef(const tGrowableArray<tStringPtr>& names);

    const tGrowableArray<tStringPtr>& fNames() const noexcept { return mNames; }
    // The same number of names, and every name of one is in the other.
    bool fSameNames(const tGrowableArray<tStringPtr>& names) const noexcept;

private:
    tGrowableArray<tStringPtr> mNames;
};

using tVisibilitySetRefPtr = tRefCounterPtr<tVisibilitySetRef>;

// The registered set of the names, made and registered when none matches. Never null.
tVisibilitySetRef* fFindOrCreateVisibilitySet(const tGrowableArray<tStringPtr>& names);
// The number of sets the registry holds.
u32 fVisibilitySetCount() noexcept;
// Appends the names the list does not hold yet, in order.
void fAppendVisibilityNames(const tGrowableArray<tStringPtr>& from, tGrowableArray<tStringPtr>& to);
} // namespace Gfx
} // namespace Ekr
