#pragma once

// Typed access to the hero table: one row per hero, keyed by the hero's name, read through one
// column-index cache per column, so that a reloaded table with its columns in another order is
// read right. The application sets the one instance when it has loaded the table. Every column
// reads by row index or by row name; scripts read them through the class "HeroTable".

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"

#include <array>
#include <utility>

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableCellArray;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tHeroTable
{
public:
    // The columns, in the order the script class binds them.
    enum tColumn : Ekr::u32
    {
        cName,
        cDescription,
        cCountry,
        cHeroTable,
        cPhysicsTable,
        cSetupFunctions,
        cUnitID,
        cEkrml,
        cTabIcon,
        cPreviewIcon,
        cPreviewBackground,
        cMPLobbyPreviewIcon,
        cLoadScreenPreviewIcon,
        cMainMenuPreviewIconA,
        cMainMenuPreviewIconB,
        cRewardIcon,
        cBaseClockSmall,
        cBaseClockLarge,
        cVehicleDeliveryBoxPath,
        cHeroDeliveryBoxPath,
        cBossDeliveryBoxPath,
        cCampaignKey,
        cActionMeterVehicleIcon,
        cActionMeterVehicleCost,
        cActionMeterVehicleCostMulti,
        cActionMeterBarrageIcon,
        cActionMeterBarrageCost,
        cActionMeterBarrageCostMulti,
        cActionMeterBossIcon,
        cActionMeterBossCost,
        cActionMeterBossCostMulti,
        cActionMeterHeroIcon,
        cActionMeterHeroCost,
        cActionMeterHeroCostMulti,
        cUnlockedByDefault,
        cAvailableStart,
        cAvailableEnd,
        cCampaignsBeatStat,
        cChallengesBeatStat,
        cTurretsBuiltStat,
        cGoalBoxIcon,
        cNewByDefault,
        cStoreOfferId,
        cLockedStoreEkrml,
        cVsFlyinIcon,
        cRoundBasedHitpointModifier,
        cRoundBasedDamageModifier,
        cLeaderboardPrefix,
        cColumnCount
    };
    enum class tKind : Ekr::u8
    {
        cText,
        cPath,
        cU32,
        cF32,
        cBool,
        cDate
    };
    struct tColumnInfo
    {
        const char* mName;
        tKind mKind;
    };
    static const std::array<tColumnInfo, cColumnCount>& fColumnInfo() noexcept;

    // The instance the game reads; its table is null until one is set.
    static tHeroTable& fInstance() noexcept;
    // A table that reads what the instance reads (the table set there now); scripts make these.
    tHeroTable() noexcept;
    explicit tHeroTable(const Ekr::lip::tDataTable* table) noexcept : mTable(table) {}

    // The instance reads table `index` of a data-table file from now on, the previous file let
    // go; a null resource changes nothing and gives null.
    static tHeroTable* fLoadGlobal(const Ekr::tResourcePtr& resource, Ekr::s32 index);
    // The instance lets its file go and reads nothing.
    static void fReleaseGlobal() noexcept;
    // Reads the file's table again, waiting for a file still loading: true when the file was
    // reloaded (another table or another file time than read so far); false without a file.
    bool fRefresh();
    const Ekr::tResourcePtr& fResource() const noexcept { return mResource; }

    // A table not held by a file (it must outlive its use here); null reads nothing.
    void fSetTable(const Ekr::lip::tDataTable* table) noexcept
    {
        mResource.fRelease();
        mTable = table;
    }
    const Ekr::lip::tDataTable* fTable() const noexcept { return mTable; }
    Ekr::u32 fRowCount() const noexcept;
    // The hero's key (the row's name); the null handle past the rows.
    Ekr::tStringPtr fRowName(Ekr::u32 row) const noexcept;

    // The row of that name, -1 for none.
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& name) const noexcept;

    // Any column's cell by row index, read as the column's kind; the empty value of the kind
    // (null text or path, 0, false, 0.0) without the column or the row, and for a date the
    // current local time.
    Ekr::tStringPtr fText(tColumn column, Ekr::s32 row);
    Ekr::tFilePathPtr fPathCell(tColumn column, Ekr::s32 row);
    Ekr::u32 fU32(tColumn column, Ekr::s32 row);
    Ekr::f32 fF32(tColumn column, Ekr::s32 row);
    bool fBool(tColumn column, Ekr::s32 row);
    Ekr::Time::tDateTime fDate(tColumn column, Ekr::s32 row);

    // "UnlockedByDefault": the hero is unlocked without an unlock record.
    bool fUnlockedByDefault(Ekr::s32 row) { return fBool(cUnlockedByDefault, row); }
    // Campaigns: the hero's "CampaignKey" names a table of the level-resources file, which the
    // game sets when it has loaded it (null before; the file must outlive its use here).
    static void fSetCampaignFile(const Ekr::lip::tDataTableFile* file) noexcept;
    static const Ekr::lip::tDataTableFile* fCampaignFile() noexcept;
    Ekr::tStringPtr fCampaignKey(Ekr::s32 row) { return fText(cCampaignKey, row); }
    // The index of the campaign's table in that file; -1 past the rows, without the file or
    // for a key that names no table.
    Ekr::s32 fCampaignTableIndex(Ekr::s32 row);
    Ekr::s32 fCampaignTableIndex(const Ekr::tStringPtr& name) { return fCampaignTableIndex(fRowIndex(name)); }
    // The table at that index of the file; null for an index not below its table count.
    static const Ekr::lip::tDataTable* fCampaignTable(Ekr::s32 index) noexcept;
    // The campaign table's index when one of its rows has that "Map" (the first in row order);
    // -1 for an unknown hero, an empty key, a key that names no table or no such row.
    Ekr::s32 fCampaignTableOfMap(const Ekr::tStringPtr& name, const Ekr::tFilePathPtr& map);

    // "NewByDefault": the hero shows as new until the player has seen it.
    bool fNewByDefault(Ekr::s32 row) { return fBool(cNewByDefault, row); }
    // ("AvailableStart", "AvailableEnd"); past the rows (2999-12-31 23:59:59, 1970-01-01
    // 00:00:00), a window no moment lies in.
    std::pair<Ekr::Time::tDateTime, Ekr::Time::tDateTime> fAvailabilityWindow(Ekr::s32 row);
    // The current local time lies in the window, both bounds included.
    bool fIsAvailable(Ekr::s32 row);

    // The script class "HeroTable": made by script over the instance's table, with two
    // functions for each column, the column's name taking a row name and the name followed by
    // "ByRowIndex" taking a row index. Dates reach script as "YYYY-MM-DD hh:mm:ss" local time.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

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
    // The column's cells while the table has the column and the row, else null.
    const Ekr::lip::tDataTableCellArray* fCells(tColumn column, Ekr::s32 row);

    // The table `mIndex` of `mResource` as it is now; null while the file holds none.
    const Ekr::lip::tDataTable* fResolve() const;

    Ekr::tResourcePtr mResource;
    Ekr::s32 mIndex = 0;
    // The file's time when the table was read: a reload can land at the old address.
    Ekr::u64 mStamp = 0;
    const Ekr::lip::tDataTable* mTable = nullptr;
    std::array<Ekr::tDataTableColCache, cColumnCount> mCaches;
};
} // namespace Gav
