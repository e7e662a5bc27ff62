/*
 * Keeps named groups and passes their shown or hidden state on to their members. Groups come into
 * being on first mention, whether by a condition, a joining object or a script call, so these may
 * arrive in any order. Script calls and the per-update evaluation of conditions both end in
 * fSetVisible, which tells members only about changes. An update therefore overrides what a script
 * set before it.
 */
#include "engine/gfx/visibility/tVisibilityGroupSet.hpp"

#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
const tVisibilityGroup* tVisibilityGroupSet::fFindGroup(const tStringPtr& name) const noexcept
{
    for (const tRefCounterPtr<tVisibilityGroup>& group : mGroups)
    {
        if (group->mName == name)
        {
            return group.fGetRawPtr();
        }
    }
    return nullptr;
}

tVisibilityGroup* tVisibilityGroupSet::fFindGroup(const tStringPtr& name, bool create)
{
    // The cast to const picks the read-only overload, so both share one search. Casting const away
    // again is sound because the set holds its groups as non-const.
    if (const tVisibilityGroup* found = static_cast<const tVisibilityGroupSet*>(this)->fFindGroup(name))
    {
        return const_cast<tVisibilityGroup*>(found);
    }
    if (!create)
    {
        return nullptr;
    }
    tRefCounterPtr<tVisibilityGroup>* added = mGroups.fPushBack(tRefCounterPtr<tVisibilityGroup>(new tVisibilityGroup(name)));
    // A null from fPushBack means the group was not stored, and callers must be ready for that.
    return added != nullptr ? added->fGetRawPtr() : nullptr;
}

void tVisibilityGroupSet::fAddCondition(tEntity& condition, tThreadSafeRefCounter& counter,
                                        const tStringPtr& groupName, bool negate)
{
    tVisibilityGroup* group = fFindGroup(groupName, true);
    if (group == nullptr)
    {
        return;
    }
    for (const tVisibilityGroup::tCondition& held : group->mConditions)
    {
        // One object counts once per group: a second call with the opposite negate is dropped and
        // the first setting stays.
        if (held.mObject == &condition)
        {
            return;
        }
    }
    group->mConditions.fPushBack(
        tVisibilityGroup::tCondition{negate, &condition, tRefCounterPtr<tThreadSafeRefCounter>(&counter)});
}

void tVisibilityGroupSet::fAddObject(tVisibilityGroupMember& object, const tVisibilitySetRef& groups)
{
    for (const tStringPtr& name : groups.fNames())
    {
        tVisibilityGroup* group = fFindGroup(name, true);
        if (group == nullptr)
        {
            continue;
        }
        if (group->mMembers.fFind(&object) == nullptr)
        {
            group->mMembers.fPushBack(&object);
        }
        // Told on every call, even when the object was already a member, so a newcomer takes on
        // the current state at once. With several groups the calls follow the order of the names.
        object.fSetGroupHidden(!group->mVisible);
    }
}

void tVisibilityGroupSet::fRemoveObject(tVisibilityGroupMember& object, const tVisibilitySetRef& groups)
{
    for (const tStringPtr& name : groups.fNames())
    {
        // Looked up without creating, so leaving an unknown group does not make it. The object is
        // not told of any new state.
        if (tVisibilityGroup* group = fFindGroup(name, false))
        {
            group->mMembers.fFindAndErase(&object);
        }
    }
}

void tVisibilityGroupSet::fSetGroupVisible(const tStringPtr& name, bool visible)
{
    // Made when missing, so that the state holds for members still to come.
    if (tVisibilityGroup* group = fFindGroup(name, true))
    {
        fSetVisible(*group, visible);
    }
}

void tVisibilityGroupSet::fSetVisible(tVisibilityGroup& group, bool visible)
{
    if (group.mVisible == visible)
    {
        return;
    }
    // Stored before the members are told, so a member that looks at its group sees the new state.
    group.mVisible = visible;
    for (tVisibilityGroupMember* member : group.mMembers)
    {
        member->fSetGroupHidden(!visible);
    }
}

void tVisibilityGroupSet::fUpdate(const Math::tVec3f& viewer, tContainsViewer contains)
{
    for (u32 i = 0; i < mGroups.fCount(); ++i)
    {
        tVisibilityGroup& group = *mGroups[i];
        u32 holding = 0;
        for (const tVisibilityGroup::tCondition& condition : group.mConditions)
        {
            // Without a contains function nothing is inside, so plain conditions fail and negated
            // ones hold. For a viewer outside a negated volume, false != true adds 1 to holding.
            const bool inside = contains != nullptr && contains(*condition.mObject, viewer);
            holding += inside != condition.mNegate ? 1u : 0u;
        }
        fSetVisible(group, holding != 0);
    }
}

void tVisibilityGroupSet::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    // Only this maker is replaced in the copy; the others go back as they were, so registrations
    // of other systems survive.
    makers.mVisibilitySets = []() -> tSceneVisibilitySets* { return new tVisibilityGroupSet(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr::Gfx
