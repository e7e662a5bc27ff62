#pragma once

// One row of the player's waves to launch at the opponent: the wave list built from the hero's
// wave row, whether the player may launch it, the upgrades applied so far and what each upgrade
// adds to the list's first wave (units spawned, and each unit's health, damage and speed).

#include "game/level/tWaveList.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
struct tLaunchWaveEntry
{
    // Every value zero and no list.
    tLaunchWaveEntry() = default;
    // Level 0; the unit-type bits of every wave of the list.
    tLaunchWaveEntry(tWaveListPtr list, Ekr::s32 available, Ekr::s32 spawnIncrement, Ekr::f32 healthIncrement,
                     Ekr::f32 damageIncrement, Ekr::f32 speedIncrement, Ekr::s32 autoLaunch);

    void fRelease() { mList.fRelease(); }
    // One level more: the first wave spawns more and each of its units grows; nothing without
    // a list.
    void fLevelUp();
    // Takes the available value and levels up to the level (never down; a listless entry stays
    // at level 0).
    void fApply(Ekr::s32 available, Ekr::u32 level);

    // Non-zero when the player may launch the wave.
    Ekr::s32 mLaunchable = 0;
    // The upgrades applied so far.
    Ekr::s32 mProgress = 0;
    tWaveListPtr mList;
    // Bit t for a unit of unit type t (below 15) in any wave of the list.
    Ekr::u32 mUnitTypeMask = 0;
    // Added by each level to the first wave's spawn upgrade.
    Ekr::s32 mUpgradeStep = 0;
    // Added by each level to the health, damage and speed upgrades of each of its units.
    Ekr::f32 mUnitUpgradeSteps[3] = {0.0f, 0.0f, 0.0f};
    Ekr::s32 mAutoLaunch = 0;
    Ekr::tStringPtr mIcon;
};
} // namespace Gav
