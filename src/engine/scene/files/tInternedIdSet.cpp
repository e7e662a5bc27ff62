/*
 * A lookup scans the registry from the front, compares contents, and makes a new set only when
 * none matches. Callers receive a raw pointer; the count that keeps the set alive is the
 * registry's.
 */
#include "engine/scene/files/tInternedIdSet.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
tGrowableArray<tRefCounterPtr<tInternedIdSet>>& fRegistry()
{
    static tNeverDestroyed<tGrowableArray<tRefCounterPtr<tInternedIdSet>>> registry;
    return registry.fGet();
}

u32 fOccurrences(const u32* values, u32 count, u32 value)
{
    u32 found = 0;
    for (u32 i = 0; i < count; ++i)
    {
        found += values[i] == value ? 1 : 0;
    }
    return found;
}
} // namespace

tInternedIdSet::tInternedIdSet(const u32* values, u32 count)
{
    if (count != 0)
    {
        mValues.fInsert(0, values, values + count);
    }
}

bool tInternedIdSet::fHoldsSameValues(const u32* values, u32 count) const
{
    // The loop below looks only at the requested values, so without this check a request for {1}
    // would match a stored {1, 2}.
    if (mValues.fCount() != count)
    {
        return false;
    }
    // Equal multisets: every value occurs as often in both lists.
    for (u32 i = 0; i < count; ++i)
    {
        // For {1, 1} against a stored {1, 2}, the value 1 occurs twice and once, so the sets
        // differ.
        if (fOccurrences(values, count, values[i]) != fOccurrences(mValues.fBegin(), count, values[i]))
        {
            return false;
        }
    }
    return true;
}

tInternedIdSet* tInternedIdSet::fFindOrAdd(const u32* values, u32 count)
{
    tGrowableArray<tRefCounterPtr<tInternedIdSet>>& registry = fRegistry();
    for (const tRefCounterPtr<tInternedIdSet>& set : registry)
    {
        if (set->fHoldsSameValues(values, count))
        {
            return set.fGetRawPtr();
        }
    }
    tInternedIdSet* set = new tInternedIdSet(values, count);
    registry.fPushBack(tRefCounterPtr<tInternedIdSet>(set));
    return set;
}
} // namespace Ekr
