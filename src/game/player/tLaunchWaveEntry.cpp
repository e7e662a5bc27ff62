/*
 * Keeps a wave list with its upgrade steps and raises the list's first wave one level at a time up
 * to the level asked for, never back down.
 */
#include "game/player/tLaunchWaveEntry.hpp"

#include "game/level/tWaveDesc.hpp"

#include <utility>

namespace Gav
{
tLaunchWaveEntry::tLaunchWaveEntry(tWaveListPtr list, Ekr::s32 available, Ekr::s32 spawnIncrement,
                                   Ekr::f32 healthIncrement, Ekr::f32 damageIncrement, Ekr::f32 speedIncrement,
                                   Ekr::s32 autoLaunch)
    : mLaunchable(available), mList(std::move(list)), mUpgradeStep(spawnIncrement),
      mUnitUpgradeSteps{healthIncrement, damageIncrement, speedIncrement}, mAutoLaunch(autoLaunch)
{
    // The parameter has been moved from by now, so the mask is read through the member.
    mUnitTypeMask = mList ? mList->fUnitTypeMask() : 0u;
}

void tLaunchWaveEntry::fLevelUp()
{
    if (!mList)
    {
        return;
    }
    // Counts even if there is no first wave, so the loop in fApply still ends.
    ++mProgress;
    if (tWaveDesc* const wave = mList->fWave(0))
    {
        wave->mUpgrade += mUpgradeStep;
        for (tWaveUnitEntry& unit : wave->mUnits)
        {
            for (int i = 0; i < 3; ++i)
            {
                unit.mUpgrades[i] += mUnitUpgradeSteps[i];
            }
        }
    }
}

// From progress 1, level 3 adds every step twice; a level already reached changes only
// mLaunchable.
void tLaunchWaveEntry::fApply(Ekr::s32 available, Ekr::u32 level)
{
    mLaunchable = available;
    // Without a list a level-up changes nothing, so the level could never be reached.
    while (mList && mProgress >= 0 && static_cast<Ekr::u32>(mProgress) < level)
    {
        fLevelUp();
    }
}
} // namespace Gav
