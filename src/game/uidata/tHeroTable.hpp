#pragma once

// Typed access to the hero table: one row per hero, keyed by the hero's name, read through one
// column-index cache per column, so that a reloaded table with its columns in another order is
// read right. The application sets the one instance when it has loaded the table. This form
// reads the columns the player needs; the rest of the table's columns come with the UI data.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tHeroTable
{
public:
    // The instance the game reads; its table is null until one is set.
    static tHeroTable& fInstance() noexcept;

    // The table must outlive its use here; null reads nothing.
    void fSetTable(const Ekr::lip::tDataTable* table) noexcept { mTable = table; }
    const Ekr::lip::tDataTable* fTable() const noexcept { return mTable; }
    Ekr::u32 fRowCount() const noexcept;
    // The hero's key (the row's name); the null handle past the rows.
    Ekr::tStringPtr fRowName(Ekr::u32 row) const noexcept;

    // Cells by row index; the empty handle or 0 without the column or the row.
    Ekr::tFilePathPtr fBossDeliveryBoxPath(Ekr::s32 row);
    Ekr::tFilePathPtr fHeroDeliveryBoxPath(Ekr::s32 row);
    Ekr::tFilePathPtr fVehicleDeliveryBoxPath(Ekr::s32 row);
    Ekr::tStringPtr fUnitID(Ekr::s32 row);
    // "Country": the unit table of the hero's units, turrets, vehicles and waves.
    Ekr::tStringPtr fCountry(Ekr::s32 row);
    // "HeroTable": the hero's own data file (turrets, upgrades, waves, ...).
    Ekr::tFilePathPtr fHeroTablePath(Ekr::s32 row);
    Ekr::tStringPtr fCampaignsBeatStat(Ekr::s32 row);
    Ekr::tStringPtr fChallengesBeatStat(Ekr::s32 row);
    Ekr::f32 fRoundBasedDamageModifier(Ekr::s32 row);
    Ekr::f32 fRoundBasedHitpointModifier(Ekr::s32 row);
    // The scene of the clock that stands under the hero's turrets while they are built or
    // upgraded: "BaseClockLarge" for large turrets, else "BaseClockSmall".
    Ekr::tFilePathPtr fBaseClockPath(Ekr::s32 row, bool large);

    // A hero's multiplier in round-based versus play: modifier x round + 1. Without the
    // modifier column the multiplier stays 1.
    static Ekr::f32 fRoundScaled(Ekr::f32 modifier, Ekr::s32 round) noexcept;

private:
    // The column's index while the table has it, else -1.
    Ekr::s32 fColumn(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name) const noexcept;
    Ekr::tFilePathPtr fPath(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name, Ekr::s32 row) const;
    Ekr::tStringPtr fString(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name, Ekr::s32 row) const;
    Ekr::f32 fFloat(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name, Ekr::s32 row) const;

    const Ekr::lip::tDataTable* mTable = nullptr;
    Ekr::tDataTableColCache mBossDeliveryBox;
    Ekr::tDataTableColCache mHeroDeliveryBox;
    Ekr::tDataTableColCache mVehicleDeliveryBox;
    Ekr::tDataTableColCache mUnitId;
    Ekr::tDataTableColCache mCountry;
    Ekr::tDataTableColCache mHeroTablePath;
    Ekr::tDataTableColCache mCampaignsBeatStat;
    Ekr::tDataTableColCache mChallengesBeatStat;
    Ekr::tDataTableColCache mRoundDamage;
    Ekr::tDataTableColCache mRoundHitpoints;
    Ekr::tDataTableColCache mBaseClockLarge;
    Ekr::tDataTableColCache mBaseClockSmall;
};
} // namespace Gav
