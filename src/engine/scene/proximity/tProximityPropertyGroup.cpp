/*
 * Tests an entity against tag bits and enum values, of which one match is enough, and against
 * must-have values, which all have to match. The inherited variants ask the entity's hierarchy
 * instead of the entity alone.
 */
#include "engine/scene/proximity/tProximityPropertyGroup.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
void tProximityPropertyGroup::fAdd(tGrowableArray<tProperty>& list, const tProperty& property)
{
    // Set even for a duplicate, and `fRemove` does not take it back: a filter emptied again still
    // counts as active.
    mActive = true;
    if (list.fFind(property) == nullptr)
    {
        list.fPushBack(property);
    }
}

bool tProximityPropertyGroup::fRemove(tGrowableArray<tProperty>& list, const tProperty& property)
{
    tProperty* found = list.fFind(property);
    if (found == nullptr)
    {
        return false;
    }
    list.fErase(static_cast<u32>(found - list.fBegin()));
    return true;
}

bool tProximityPropertyGroup::fPasses(const tEntity& entity, bool inherited) const
{
    if (!inherited)
    {
        if ((mTags & entity.fGameTags()) != 0)
        {
            return true;
        }
        for (const tProperty& p : mProperties)
        {
            // -1 is the answer for an entity without the value, so a listed -1 matches those.
            if (entity.fQueryEnumValue(static_cast<s32>(p.mType), -1) == p.mValue)
            {
                return true;
            }
        }
        return false;
    }
    if (entity.fHasAnyGameTagInHierarchy(mTags))
    {
        return true;
    }
    for (const tProperty& p : mProperties)
    {
        const s32 v = entity.fQueryEnumValueInherited(static_cast<s32>(p.mType), -1);
        // A listed -1 accepts everything here: 3 passes by the second half, -1 by the first. A
        // listed 2 needs exactly 2.
        if (p.mValue == v || (v != -1 && p.mValue == -1))
        {
            return true;
        }
    }
    return false;
}

bool tProximityPropertyGroup::fPassesWithMustHave(const tEntity& entity, bool inherited) const
{
    // An empty list demands nothing, but the entity still has to pass `fPasses` below.
    for (const tProperty& p : mMustHaveProperties)
    {
        const s32 v = inherited ? entity.fQueryEnumValueInherited(static_cast<s32>(p.mType), -1)
                                : entity.fQueryEnumValue(static_cast<s32>(p.mType), -1);
        if (v != p.mValue)
        {
            return false;
        }
    }
    return fPasses(entity, inherited);
}
} // namespace Ekr
