/*
 * Finds the unit on an entity and manages the trigger volumes registered inside that unit. Volumes
 * registered before the first spawn wait as weak links; fOnSpawn moves them into a counted set,
 * which takes later ones directly. From then on the main-thread pass and the co-render step both
 * work on that set. The goal-box and build-site look-ups go through the same unit search and then
 * ask the unit for the face.
 */
#include "game/level/units/tLevelUnit.hpp"

#include "game/level/units/tLevelBuildSite.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/units/tTriggerVolumeSet.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tLevelUnit::cClassToken{"tLevelUnit"};

tLevelUnit* tLevelUnit::fFromEntity(tEntity* entity) noexcept
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fLogic()))
    {
        return unit;
    }
    // The attached logic has precedence; among the extra logics the lowest index that is a unit
    // wins.
    for (u32 i = 0; i < entity->fExtraLogicCount(); ++i)
    {
        if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fExtraLogic(i)))
        {
            return unit;
        }
    }
    return nullptr;
}

tLevelUnit::tLevelUnit() = default;
tLevelUnit::~tLevelUnit() = default;

void tLevelUnit::fOnSpawn()
{
    // The set is made once, so a repeated spawn call keeps the existing set and its volumes.
    if (!mTriggerSet)
    {
        mTriggerSet = tRefCounterPtr<tTriggerVolumeSet>(new tTriggerVolumeSet(fOwnerEntity()));
        for (u32 i = 0; i < mTriggerVolumes.fCount(); ++i)
        {
            // A volume deleted while waiting resolves to null and is dropped: of three registered
            // with one gone, two join the set.
            if (tEntity* volume = mTriggerVolumes[i].fGetEntity())
            {
                mTriggerSet->fAddVolume(volume);
            }
        }
        mTriggerVolumes.fSetCount(0);
    }
    tLogic::fOnSpawn();
}

void tLevelUnit::fAddTriggerVolume(tEntity* volume)
{
    if (volume == nullptr)
    {
        return;
    }
    if (mTriggerSet)
    {
        mTriggerSet->fAddVolume(volume);
    }
    else
    {
        mTriggerVolumes.fPushBack(tEntityWeakPtr(volume));
    }
}

u32 tLevelUnit::fTriggerVolumeCount() const noexcept
{
    return mTriggerSet ? mTriggerSet->fVolumeCount() : mTriggerVolumes.fCount();
}

tEntity* tLevelUnit::fTriggerVolume(u32 index) const noexcept
{
    if (mTriggerSet)
    {
        return mTriggerSet->fVolume(index);
    }
    // Before the spawn a deleted volume still occupies its index, so null can come back even for
    // an index below the count.
    return index < mTriggerVolumes.fCount() ? mTriggerVolumes[index].fGetEntity() : nullptr;
}

void tLevelUnit::fTriggerVolumesActST()
{
    // A set without volumes has nothing to process (volumes are only added from outside it).
    if (mTriggerSet && mTriggerSet->fVolumeCount() != 0)
    {
        // The volumes' script calls may delete the unit.
        const tRefCounterPtr<tTriggerVolumeSet> set(mTriggerSet);
        set->fActST();
    }
}

void tLevelUnit::fTriggerVolumesCoRenderMT(f32 frameTime)
{
    if (mTriggerSet && mTriggerSet->fVolumeCount() != 0)
    {
        // Unlike the main-thread pass, this takes no extra reference, because a volume's step
        // refreshes its query and calls no script.
        mTriggerSet->fStep(frameTime);
    }
}

void tLevelUnit::fPushScriptInstance(HSQUIRRELVM vm)
{
    sq_pushobject(vm, fLogicScriptObject(this).fGetObject());
}

tLevelGoalBox* tLevelGoalBox::fFromEntity(tEntity* entity) noexcept
{
    tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr ? unit->fGoalBox() : nullptr;
}

tLevelBuildSite* tLevelBuildSite::fFromEntity(tEntity* entity) noexcept
{
    tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr ? unit->fBuildSite() : nullptr;
}
} // namespace Gav
