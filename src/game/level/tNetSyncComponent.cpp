/*
 * Keeps a tree of synchronised components: calls made on a parent are passed down to its children,
 * which are found by their sync id.
 */
#include "game/level/tNetSyncComponent.hpp"

namespace Gav
{
using namespace Ekr;

void tNetSyncComponent::fDeleteOwnedObjects()
{
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        child->fDeleteOwnedObjects();
    }
}

void tNetSyncComponent::fOnPlayerLeft(s32 slot)
{
    if (!mAuthority)
    {
        return;
    }
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        child->fOnPlayerLeft(slot);
    }
}

tNetSyncComponent* tNetSyncComponent::fAddChild(tNetSyncComponent* child)
{
    // A child without a sync id is not stored, yet it is still returned to the caller.
    if (child != nullptr && child->mSyncId != cNoSyncId)
    {
        mChildComponents.emplace_back(child);
    }
    return child;
}

tNetSyncComponent* tNetSyncComponent::fChildById(u16 syncId) const noexcept
{
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        if (child->mSyncId == syncId)
        {
            return child.fGetRawPtr();
        }
    }
    return nullptr;
}

void tNetSyncComponent::fDropFinishedChildren()
{
    // Walking from the back means the last child, moved into the gap, was already tested. The
    // order of children is not kept.
    for (size_t i = mChildComponents.size(); i-- > 0;)
    {
        if (mChildComponents[i]->fIsFinished())
        {
            mChildComponents[i] = mChildComponents.back();
            mChildComponents.pop_back();
        }
    }
}
} // namespace Gav
