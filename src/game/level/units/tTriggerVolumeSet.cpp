/*
 * Holds a unit's trigger volumes and runs them in two phases: fStep advances their queries and
 * fActST later processes the results and calls script. Both do nothing for the volumes once the
 * weakly held owner is gone, except that fActST also empties the list.
 */
#include "game/level/units/tTriggerVolumeSet.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

tTriggerVolumeSet::tTriggerVolumeSet(tEntity* owner)
{
    fSetOwner(owner);
}

void tTriggerVolumeSet::fSetOwner(tEntity* owner)
{
    mOwner.fReset(owner);
}

void tTriggerVolumeSet::fAddVolume(tEntity* volume)
{
    if (volume == nullptr)
    {
        return;
    }
    // Registered from a script call of a volume: the array may not move under that volume.
    (mProcessing ? mAdded : mVolumes).fPushBack(tTriggerVolume(volume, mOwner.fGetEntity()));
}

tEntity* tTriggerVolumeSet::fVolume(u32 index) const noexcept
{
    return index < mVolumes.fCount() ? mVolumes[index].fVolume() : nullptr;
}

void tTriggerVolumeSet::fActST()
{
    if (mOwner.fGetEntity() == nullptr)
    {
        mVolumes.fSetCount(0);
        return;
    }
    mProcessing = true;
    for (u32 i = 0; i < mVolumes.fCount(); ++i)
    {
        mVolumes[i].fUpdate();
    }
    mProcessing = false;
    // Volumes added during the loop join only now, so their first update comes with the next call;
    // until then fVolume does not find them.
    for (u32 i = 0; i < mAdded.fCount(); ++i)
    {
        mVolumes.fPushBack(mAdded[i]);
    }
    mAdded.fSetCount(0);
}

void tTriggerVolumeSet::fStep(f32 frameTime)
{
    if (mOwner.fGetEntity() == nullptr)
    {
        return;
    }
    mSteppedTime += frameTime;
    for (u32 i = 0; i < mVolumes.fCount(); ++i)
    {
        mVolumes[i].fStep(frameTime);
    }
}
} // namespace Gav
