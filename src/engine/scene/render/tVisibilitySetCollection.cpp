/*
 * A held set hides the collection's own names from every lookup here without erasing them, so
 * setting null brings them back, while clearing drops both.
 */
#include "engine/scene/render/tVisibilitySetCollection.hpp"

namespace Ekr::Gfx
{
void tVisibilitySetCollection::fAddName(const tStringPtr& name)
{
    // Wrapping the name in a one-element list lets the shared append do the duplicate check.
    tGrowableArray<tStringPtr> one;
    one.fPushBack(name);
    fAppendVisibilityNames(one, mNames);
}

void tVisibilitySetCollection::fSetVisibilitySet(tVisibilitySetRef* set)
{
    if (mSet.fGetRawPtr() != set)
    {
        mSet = set;
    }
}

void tVisibilitySetCollection::fAppendNames(tGrowableArray<tStringPtr>& names) const
{
    fAppendVisibilityNames(mSet ? mSet->fNames() : mNames, names);
}

tVisibilitySetRef* tVisibilitySetCollection::fVisibilitySet() const
{
    if (mSet)
    {
        return mSet.fGetRawPtr();
    }
    tGrowableArray<tStringPtr> names;
    fAppendNames(names);
    return fFindOrCreateVisibilitySet(names);
}

void tVisibilitySetCollection::fClear() noexcept
{
    mSet.fRelease();
    mNames.fSetCount(0);
}
} // namespace Ekr::Gfx
