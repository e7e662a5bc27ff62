/*
 * Checks how an entry over a small two-wave list turns unit types into mask bits, how its levels
 * add up on the first wave alone, and what is left of it without a list. Each test builds its own
 * list, because levelling writes into the wave descriptions themselves.
 */
#include "game/player/tLaunchWaveEntry.hpp"

#include "game/level/tWaveDesc.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
tWaveUnitEntry fUnitOfType(Ekr::s32 type)
{
    tWaveUnitEntry unit(Ekr::tStringPtr("U"), Ekr::tStringPtr("U"), Ekr::tStringPtr("USA"), 0.0f, Ekr::tStringPtr("list"));
    unit.mUnitType = type;
    return unit;
}

// Two waves: the first with units of types 3 and 15, the second of types 0, 14 and 20.
tWaveListPtr fTwoWaves()
{
    tWaveListPtr list(new tWaveList());
    // Types 15 and 20 lie outside the mask and 14 is its highest bit, so the list covers both
    // sides of the limit; the two waves share no type.
    for (const std::vector<Ekr::s32>& types : {std::vector<Ekr::s32>{3, 15}, std::vector<Ekr::s32>{0, 14, 20}})
    {
        tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), 1, 1.0f, 1.0f, 1.0f, 1.0f, 1, 0.0f));
        for (Ekr::s32 type : types)
        {
            wave->mUnits.push_back(fUnitOfType(type));
        }
        list->fAddWave(wave);
    }
    return list;
}

TEST(LaunchWaveEntry, TheUnitTypesOfEveryWaveBelow15SetTheirBits)
{
    const tLaunchWaveEntry entry(fTwoWaves(), 1, 2, 0.5f, 0.25f, 0.125f, 1);
    // Bits 0, 3 and 14 give 1 + 8 + 16384 = 16393; bits 0 and 14 can come only from the second
    // wave.
    EXPECT_EQ(entry.mUnitTypeMask, (1u << 0) | (1u << 3) | (1u << 14));
    EXPECT_EQ(entry.mProgress, 0);
    EXPECT_EQ(entry.mAutoLaunch, 1);
    EXPECT_EQ(tLaunchWaveEntry().mUnitTypeMask, 0u);
}

// Each level adds the increments to the first wave and its units only.
TEST(LaunchWaveEntry, LevelsGrowTheFirstWaveAndNeverGoDown)
{
    tLaunchWaveEntry entry(fTwoWaves(), 0, 2, 0.5f, 0.25f, 0.125f, 0);
    // Three levels at once: spawn 3 * 2 = 6, health 3 * 0.5 = 1.5, damage 3 * 0.25 = 0.75, speed 3
    // * 0.125 = 0.375.
    entry.fApply(1, 3);
    EXPECT_EQ(entry.mLaunchable, 1);
    EXPECT_EQ(entry.mProgress, 3);
    const tWaveDesc& first = *entry.mList->fWave(0);
    EXPECT_EQ(first.mUpgrade, 6);
    for (const tWaveUnitEntry& unit : first.mUnits)
    {
        EXPECT_FLOAT_EQ(unit.mUpgrades[0], 1.5f);
        EXPECT_FLOAT_EQ(unit.mUpgrades[1], 0.75f);
        EXPECT_FLOAT_EQ(unit.mUpgrades[2], 0.375f);
    }
    const tWaveDesc& second = *entry.mList->fWave(1);
    EXPECT_EQ(second.mUpgrade, 0);
    EXPECT_FLOAT_EQ(second.mUnits[0].mUpgrades[0], 0.0f);

    // A lower level changes only the availability.
    entry.fApply(0, 1);
    EXPECT_EQ(entry.mLaunchable, 0);
    EXPECT_EQ(entry.mProgress, 3);
    EXPECT_EQ(first.mUpgrade, 6);
}

TEST(LaunchWaveEntry, AnEntryWithoutAListStaysAtLevel0)
{
    tLaunchWaveEntry entry(tWaveListPtr(), 0, 2, 0.5f, 0.25f, 0.125f, 0);
    entry.fLevelUp();
    // The available value is taken even though none of the four levels can be applied.
    entry.fApply(1, 4);
    EXPECT_EQ(entry.mProgress, 0);
    EXPECT_EQ(entry.mLaunchable, 1);
}
} // namespace
} // namespace Gav
