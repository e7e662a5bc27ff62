/*
 * Keeps a list of named sets, each of which can hold entities for the eye test and group members
 * that are told when they are hidden. Adding or setting visibility makes a missing set on demand,
 * while lookup and removal do not. The eye update turns entity tests into a visible state and
 * passes it through the same call that scripts use, so members hear of changes in one way.
 */
#include "engine/gfx/visibility/tVisibilitySetRegistry.hpp"

#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
tVisibilitySetRegistry::tSet* tVisibilitySetRegistry::fFindOrAddSet(const tStringPtr& name)
{
    // The cast undoes the const of the shared lookup; a new set starts visible. The pointer leads
    // into the array, so fetch it again after anything that may add a set.
    tSet* set = const_cast<tSet*>(fFindSet(name));
    return set != nullptr ? set : mSets.fPushBack(tSet{name, {}, true, {}});
}

void tVisibilitySetRegistry::fAddEntity(const tStringPtr& setName, tEntity* entity, bool invert)
{
    tSet* set = fFindOrAddSet(setName);
    if (set == nullptr)
    {
        return;
    }
    for (const tMember& member : set->mMembers)
    {
        // An entity is listed once per set, and the first invert flag stays.
        if (member.mEntity == entity)
        {
            return;
        }
    }
    set->mMembers.fPushBack(tMember{entity, invert});
}

void tVisibilitySetRegistry::fAddGroupMember(tVisibilityGroupMember& member, const tVisibilitySetRef& groups)
{
    for (const tStringPtr& name : groups.fNames())
    {
        tSet* set = fFindOrAddSet(name);
        if (set == nullptr)
        {
            continue;
        }
        if (set->mGroupMembers.fFind(&member) == nullptr)
        {
            set->mGroupMembers.fPushBack(&member);
        }
        // Sent even when the member had already joined. With several groups the last name's state
        // is the one left standing.
        member.fSetGroupHidden(!set->mVisible);
    }
}

void tVisibilitySetRegistry::fRemoveGroupMember(tVisibilityGroupMember& member,
                                                const tVisibilitySetRef& groups)
{
    for (const tStringPtr& name : groups.fNames())
    {
        // Lookup without adding, so leaving an unknown group creates nothing.
        if (tSet* set = const_cast<tSet*>(fFindSet(name)))
        {
            set->mGroupMembers.fFindAndErase(&member);
        }
    }
}

void tVisibilitySetRegistry::fSetGroupVisible(const tStringPtr& name, bool visible)
{
    tSet* set = fFindOrAddSet(name);
    if (set == nullptr || set->mVisible == visible)
    {
        return;
    }
    set->mVisible = visible;
    for (tVisibilityGroupMember* member : set->mGroupMembers)
    {
        member->fSetGroupHidden(!visible);
    }
}

void tVisibilitySetRegistry::fUpdateForEye(const Math::tVec3f& eye, tContainsEye contains)
{
    for (u32 i = 0; i < mSets.fCount(); ++i)
    {
        const tSet& set = mSets[i];
        // Sets without entities keep the state last given to them.
        if (set.mMembers.fCount() == 0 || contains == nullptr)
        {
            continue;
        }
        bool on = false;
        for (const tMember& member : set.mMembers)
        {
            // Inverted members count while the eye is outside: false != true turns the set on. One
            // match is enough.
            if (member.mEntity != nullptr && contains(*member.mEntity, eye) != member.mInvert)
            {
                on = true;
                break;
            }
        }
        fSetGroupVisible(set.mName, on);
    }
}

const tVisibilitySetRegistry::tSet* tVisibilitySetRegistry::fFindSet(const tStringPtr& name) const noexcept
{
    for (const tSet& set : mSets)
    {
        if (set.mName == name)
        {
            return &set;
        }
    }
    return nullptr;
}

void tVisibilitySetRegistry::fRegisterWithSceneGraphs() noexcept
{
    // Starts from the current makers so that those of other systems survive.
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mVisibilitySets = []() -> tSceneVisibilitySets* { return new tVisibilitySetRegistry(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr::Gfx
