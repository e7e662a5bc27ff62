#pragma once

// The visibility sets an entity being spawned belongs to, as a spawn hands them down the tree:
// the names code gave it, or the shared set they resolved to. Merging with a definition's sets
// always leaves a resolved set and no names (see the scene files' merge). Main thread only.

#include "engine/scene/render/tVisibilitySetRef.hpp"

namespace Ekr::Gfx
{
class tVisibilitySetCollection
{
public:
    const tGrowableArray<tStringPtr>& fNames() const noexcept { return mNames; }
    // The shared set held, or null.
    tVisibilitySetRef* fHeldSet() const noexcept { return mSet.fGetRawPtr(); }
    // Neither a set nor names.
    bool fIsEmpty() const noexcept { return !mSet && mNames.fCount() == 0; }

    // Adds a name the collection does not hold yet.
    void fAddName(const tStringPtr& name);
    // Holds the set (one count); nothing happens when it is held already.
    void fSetVisibilitySet(tVisibilitySetRef* set);
    // Appends to the list the names it does not hold yet: those of the held set when there is
    // one, else the collection's own, in order.
    void fAppendNames(tGrowableArray<tStringPtr>& names) const;
    // The held set, else the registry's set of the collection's names (not stored; the
    // registry keeps it alive).
    tVisibilitySetRef* fVisibilitySet() const;
    // Lets the set go and forgets the names.
    void fClear() noexcept;

private:
    tGrowableArray<tStringPtr> mNames;
    tVisibilitySetRefPtr mSet;
};
} // namespace Ekr::Gfx
