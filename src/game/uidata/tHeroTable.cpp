#include "game/uidata/tHeroTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
namespace
{
// The column names, interned once on first use.
#define GAV_HERO_COLUMN(function, text)                                                                      \
    const Ekr::tStringPtr& function()                                                                        \
    {                                                                                                        \
        static const Ekr::tStringPtr name(text);                                                             \
        return name;                                                                                         \
    }
GAV_HERO_COLUMN(fBossDeliveryBoxColumn, "BossDeliveryBoxPath")
GAV_HERO_COLUMN(fHeroDeliveryBoxColumn, "HeroDeliveryBoxPath")
GAV_HERO_COLUMN(fVehicleDeliveryBoxColumn, "VehicleDeliveryBoxPath")
GAV_HERO_COLUMN(fUnitIdColumn, "UnitID")
GAV_HERO_COLUMN(fCountryColumn, "Country")
GAV_HERO_COLUMN(fHeroTableColumn, "HeroTable")
GAV_HERO_COLUMN(fCampaignsBeatStatColumn, "CampaignsBeatStat")
GAV_HERO_COLUMN(fChallengesBeatStatColumn, "ChallengesBeatStat")
GAV_HERO_COLUMN(fRoundDamageColumn, "RoundBasedDamageModifier")
GAV_HERO_COLUMN(fRoundHitpointsColumn, "RoundBasedHitpointModifier")
GAV_HERO_COLUMN(fBaseClockLargeColumn, "BaseClockLarge")
GAV_HERO_COLUMN(fBaseClockSmallColumn, "BaseClockSmall")
#undef GAV_HERO_COLUMN
} // namespace

tHeroTable& tHeroTable::fInstance() noexcept
{
    // Never destroyed: the game reads it until the process ends.
    static tHeroTable* const instance = new tHeroTable;
    return *instance;
}

Ekr::u32 tHeroTable::fRowCount() const noexcept
{
    return mTable != nullptr ? mTable->fRowCount() : 0;
}

Ekr::tStringPtr tHeroTable::fRowName(Ekr::u32 row) const noexcept
{
    return row < fRowCount() ? mTable->fRowName(row) : Ekr::tStringPtr();
}

Ekr::s32 tHeroTable::fColumn(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name) const noexcept
{
    if (mTable == nullptr)
    {
        return -1;
    }
    const Ekr::s32 index = cache.fIndex(*mTable, name);
    return index >= 0 && static_cast<Ekr::u32>(index) < mTable->fColCount() ? index : -1;
}

Ekr::tFilePathPtr tHeroTable::fPath(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name,
                                    Ekr::s32 row) const
{
    const Ekr::s32 column = fColumn(cache, name);
    const Ekr::lip::tDataTableCellArray* const cells = column >= 0 ? mTable->fColumn(column) : nullptr;
    return cells != nullptr && row >= 0 ? cells->fReadFilePathPtr(static_cast<Ekr::u32>(row))
                                        : Ekr::tFilePathPtr();
}

Ekr::tStringPtr tHeroTable::fString(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name,
                                    Ekr::s32 row) const
{
    const Ekr::s32 column = fColumn(cache, name);
    return column >= 0 ? mTable->fReadString(row, column) : Ekr::tStringPtr();
}

Ekr::f32 tHeroTable::fFloat(Ekr::tDataTableColCache& cache, const Ekr::tStringPtr& name, Ekr::s32 row) const
{
    const Ekr::s32 column = fColumn(cache, name);
    return column >= 0 ? mTable->fReadFloat(row, column) : 0.0f;
}

Ekr::tFilePathPtr tHeroTable::fBossDeliveryBoxPath(Ekr::s32 row)
{
    return fPath(mBossDeliveryBox, fBossDeliveryBoxColumn(), row);
}

Ekr::tFilePathPtr tHeroTable::fHeroDeliveryBoxPath(Ekr::s32 row)
{
    return fPath(mHeroDeliveryBox, fHeroDeliveryBoxColumn(), row);
}

Ekr::tFilePathPtr tHeroTable::fBaseClockPath(Ekr::s32 row, bool large)
{
    return large ? fPath(mBaseClockLarge, fBaseClockLargeColumn(), row)
                 : fPath(mBaseClockSmall, fBaseClockSmallColumn(), row);
}

Ekr::tFilePathPtr tHeroTable::fVehicleDeliveryBoxPath(Ekr::s32 row)
{
    return fPath(mVehicleDeliveryBox, fVehicleDeliveryBoxColumn(), row);
}

Ekr::tStringPtr tHeroTable::fUnitID(Ekr::s32 row)
{
    return fString(mUnitId, fUnitIdColumn(), row);
}

Ekr::tStringPtr tHeroTable::fCountry(Ekr::s32 row)
{
    return fString(mCountry, fCountryColumn(), row);
}

Ekr::tFilePathPtr tHeroTable::fHeroTablePath(Ekr::s32 row)
{
    return fPath(mHeroTablePath, fHeroTableColumn(), row);
}

Ekr::tStringPtr tHeroTable::fCampaignsBeatStat(Ekr::s32 row)
{
    return fString(mCampaignsBeatStat, fCampaignsBeatStatColumn(), row);
}

Ekr::tStringPtr tHeroTable::fChallengesBeatStat(Ekr::s32 row)
{
    return fString(mChallengesBeatStat, fChallengesBeatStatColumn(), row);
}

Ekr::f32 tHeroTable::fRoundBasedDamageModifier(Ekr::s32 row)
{
    return fFloat(mRoundDamage, fRoundDamageColumn(), row);
}

Ekr::f32 tHeroTable::fRoundBasedHitpointModifier(Ekr::s32 row)
{
    return fFloat(mRoundHitpoints, fRoundHitpointsColumn(), row);
}

Ekr::f32 tHeroTable::fRoundScaled(Ekr::f32 modifier, Ekr::s32 round) noexcept
{
    return modifier * static_cast<Ekr::f32>(round) + 1.0f;
}
} // namespace Gav
