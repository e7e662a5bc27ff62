/*
 * Keeps the volumes and their owner through weak pointers; once the owner is gone, fActST empties
 * the list and fStep stops adding time.
 */
#include "game/level/tTriggerVolumeSet.hpp"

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
    if (volume != nullptr)
    {
        // The same volume added twice takes two places.
        mVolumes.fPushBack(tEntityWeakPtr(volume));
    }
}

tEntity* tTriggerVolumeSet::fVolume(u32 index) const noexcept
{
    // An index past the end gives null, as a vanished entity does.
    return index < mVolumes.fCount() ? mVolumes[index].fGetEntity() : nullptr;
}

void tTriggerVolumeSet::fActST()
{
    if (mOwner.fGetEntity() == nullptr)
    {
        mVolumes.fSetCount(0);
    }
}

void tTriggerVolumeSet::fStep(f32 frameTime)
{
    if (mOwner.fGetEntity() != nullptr)
    {
        mSteppedTime += frameTime;
    }
}
} // namespace Gav
