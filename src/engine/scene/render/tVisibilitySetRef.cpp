/*
 * Keeps one shared object for each distinct list of visibility names. The constructor and the
 * collections build their lists through the same duplicate-dropping append, and the lookup
 * compares such lists by linear search before it registers a new set. Entries are added and never
 * removed.
 */
#include "engine/scene/render/tVisibilitySetRef.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr::Gfx
{
namespace
{
bool fHasVisibilityName(const tGrowableArray<tStringPtr>& names, const tStringPtr& name) noexcept
{
    for (const tStringPtr& held : names)
    {
        if (held == name)
        {
            return true;
        }
    }
    return false;
}

// Never destroyed: entities anywhere may hold a set until the process ends.
tGrowableArray<tVisibilitySetRefPtr>& fVisibilityRegistry()
{
    static tNeverDestroyed<tGrowableArray<tVisibilitySetRefPtr>> registry;
    return registry.fGet();
}
} // namespace

tVisibilitySetRef::tVisibilitySetRef(const tGrowableArray<tStringPtr>& names)
{
    fAppendVisibilityNames(names, mNames);
}

// Expects a list without repeats, as the append builds it. With equal counts a search in one
// direction is then enough: A, B matches B, A.
bool tVisibilitySetRef::fSameNames(const tGrowableArray<tStringPtr>& names) const noexcept
{
    if (names.fCount() != mNames.fCount())
    {
        return false;
    }
    for (const tStringPtr& name : names)
    {
        if (!fHasVisibilityName(mNames, name))
        {
            return false;
        }
    }
    return true;
}

tVisibilitySetRef* fFindOrCreateVisibilitySet(const tGrowableArray<tStringPtr>& names)
{
    tGrowableArray<tVisibilitySetRefPtr>& registry = fVisibilityRegistry();
    for (const tVisibilitySetRefPtr& set : registry)
    {
        if (set->fSameNames(names))
        {
            return set.fGetRawPtr();
        }
    }
    // The registry's counted pointer owns the new set, so the raw pointer returned stays valid
    // when the array grows. An empty list gets a shared set too.
    registry.fPushBack(tVisibilitySetRefPtr(new tVisibilitySetRef(names)));
    return registry[registry.fCount() - 1].fGetRawPtr();
}

u32 fVisibilitySetCount() noexcept
{
    return fVisibilityRegistry().fCount();
}

void fAppendVisibilityNames(const tGrowableArray<tStringPtr>& from, tGrowableArray<tStringPtr>& to)
{
    for (const tStringPtr& name : from)
    {
        if (!fHasVisibilityName(to, name))
        {
            to.fPushBack(name);
        }
    }
}
} // namespace Ekr::Gfx
