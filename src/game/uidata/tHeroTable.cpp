/*
 * Serves typed reads of one process-wide table of heroes, by column and row, to C++ callers and to
 * scripts. Typed reads go through fCells, which checks table, column and row and finds the table's
 * column by its name; where it finds nothing, the reader gives a default instead of failing. The
 * table is taken from a resource by fLoadGlobal, and reads use the pointer resolved then until
 * fRefresh is called and notices a change. A separate campaign file is joined to the heroes
 * through the campaign key in each hero's row, which names a table of that file.
 */
#include "game/uidata/tHeroTable.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
namespace
{
using tKind = tHeroTable::tKind;

// An entry's position is its column number, as fColumnName and fReadCell index this array by
// tColumn. Two swapped entries would make reads of one column return the other's cells. The kind
// picks the type that scripts get; the C++ readers such as fText and fU32 do not check it.
constexpr std::array<tHeroTable::tColumnInfo, tHeroTable::cColumnCount> cColumns = {{
    {"Name", tKind::cText},
    {"Description", tKind::cText},
    {"Country", tKind::cText},
    {"HeroTable", tKind::cPath},
    {"PhysicsTable", tKind::cPath},
    {"SetupFunctions", tKind::cPath},
    {"UnitID", tKind::cText},
    {"Ekrml", tKind::cPath},
    {"TabIcon", tKind::cPath},
    {"PreviewIcon", tKind::cPath},
    {"PreviewBackground", tKind::cPath},
    {"MPLobbyPreviewIcon", tKind::cPath},
    {"LoadScreenPreviewIcon", tKind::cPath},
    {"MainMenuPreviewIconA", tKind::cPath},
    {"MainMenuPreviewIconB", tKind::cPath},
    {"RewardIcon", tKind::cPath},
    {"BaseClockSmall", tKind::cPath},
    {"BaseClockLarge", tKind::cPath},
    {"VehicleDeliveryBoxPath", tKind::cPath},
    {"HeroDeliveryBoxPath", tKind::cPath},
    {"BossDeliveryBoxPath", tKind::cPath},
    {"CampaignKey", tKind::cText},
    {"ActionMeterVehicleIcon", tKind::cPath},
    {"ActionMeterVehicleCost", tKind::cU32},
    {"ActionMeterVehicleCostMulti", tKind::cU32},
    {"ActionMeterBarrageIcon", tKind::cPath},
    {"ActionMeterBarrageCost", tKind::cU32},
    {"ActionMeterBarrageCostMulti", tKind::cU32},
    {"ActionMeterBossIcon", tKind::cPath},
    {"ActionMeterBossCost", tKind::cU32},
    {"ActionMeterBossCostMulti", tKind::cU32},
    {"ActionMeterHeroIcon", tKind::cPath},
    {"ActionMeterHeroCost", tKind::cU32},
    {"ActionMeterHeroCostMulti", tKind::cU32},
    {"UnlockedByDefault", tKind::cBool},
    {"AvailableStart", tKind::cDate},
    {"AvailableEnd", tKind::cDate},
    {"CampaignsBeatStat", tKind::cText},
    {"ChallengesBeatStat", tKind::cText},
    {"TurretsBuiltStat", tKind::cText},
    {"GoalBoxIcon", tKind::cPath},
    {"NewByDefault", tKind::cBool},
    {"StoreOfferId", tKind::cText},
    {"LockedStoreEkrml", tKind::cPath},
    {"VsFlyinIcon", tKind::cPath},
    {"RoundBasedHitpointModifier", tKind::cF32},
    {"RoundBasedDamageModifier", tKind::cF32},
    {"LeaderboardPrefix", tKind::cText},
}};

// Column names interned once, by column.
const Ekr::tStringPtr& fColumnName(tHeroTable::tColumn column)
{
    // Filled on the first call and kept, so later calls only index the array.
    static const std::array<Ekr::tStringPtr, tHeroTable::cColumnCount> names = []
    {
        std::array<Ekr::tStringPtr, tHeroTable::cColumnCount> made;
        for (Ekr::u32 i = 0; i < tHeroTable::cColumnCount; ++i)
        {
            made[i] = Ekr::tStringPtr(cColumns[i].mName);
        }
        return made;
    }();
    // No range check here: fCells refuses a column of cColumnCount or more before it asks for the
    // name.
    return names[column];
}

// Script reads of a column by row name and by row index, as the column's kind gives them.
template <tHeroTable::tColumn C>
auto fReadCell(tHeroTable& table, Ekr::s32 row)
{
    // The kind is known at compile time, so the branches not taken are discarded and each column's
    // function has a single return type. With a run-time test the differing returns would not
    // compile under auto.
    constexpr tKind kind = cColumns[C].mKind;
    if constexpr (kind == tKind::cText)
    {
        return table.fText(C, row);
    }
    else if constexpr (kind == tKind::cPath)
    {
        return table.fPathCell(C, row);
    }
    else if constexpr (kind == tKind::cU32)
    {
        return table.fU32(C, row);
    }
    else if constexpr (kind == tKind::cF32)
    {
        return table.fF32(C, row);
    }
    else if constexpr (kind == tKind::cBool)
    {
        return table.fBool(C, row);
    }
    else
    {
        // Scripts get a date as text. The string copies the characters because the view is taken
        // from a temporary that ends with this statement. A missing or unreadable date arrives as
        // the current local time, see fDate.
        return std::string(table.fDate(C, row).fToString().fView());
    }
}

template <tHeroTable::tColumn C>
auto fScriptByIndex(tHeroTable* table, Ekr::s32 row)
{
    return fReadCell<C>(*table, row);
}

template <tHeroTable::tColumn C>
auto fScriptByName(tHeroTable* table, const char* row)
{
    // With no table or a null name the row index is -1, which fCells refuses, so the script gets
    // the column kind's default.
    return fReadCell<C>(*table, table->fRowIndex(Ekr::tStringPtr(row)));
}

// Expands once for each index and binds two script functions for it. The column UnitID, for
// example, becomes UnitID, which takes a row name, and UnitIDByRowIndex, which takes a number.
template <Ekr::u32... tIndex>
void fBindColumns(Ekr::tScriptClass<tHeroTable>& binder, std::integer_sequence<Ekr::u32, tIndex...>)
{
    (
        [&binder]
        {
            constexpr auto column = static_cast<tHeroTable::tColumn>(tIndex);
            const char* const name = cColumns[column].mName;
            binder.fFunc(name, &fScriptByName<column>);
            binder.fFunc((std::string(name) + "ByRowIndex").c_str(), &fScriptByIndex<column>);
        }(),
        ...);
}
} // namespace

namespace
{
// Borrowed, never freed here. Whoever sets it must keep the file alive until it is replaced or set
// to null.
const Ekr::lip::tDataTableFile* gCampaignFile = nullptr;
} // namespace

void tHeroTable::fSetCampaignFile(const Ekr::lip::tDataTableFile* file) noexcept
{
    gCampaignFile = file;
}

const Ekr::lip::tDataTableFile* tHeroTable::fCampaignFile() noexcept
{
    return gCampaignFile;
}

// Gives the position in the campaign file of the table named by this row's campaign key, or -1
// when the row is out of range, no campaign file is set or the key is null.
Ekr::s32 tHeroTable::fCampaignTableIndex(Ekr::s32 row)
{
    if (row < 0 || static_cast<Ekr::u32>(row) >= fRowCount() || gCampaignFile == nullptr)
    {
        return -1;
    }
    const Ekr::tStringPtr key = fCampaignKey(row);
    return key.fNull() ? -1 : gCampaignFile->fFindTableIndex(key);
}

const Ekr::lip::tDataTable* tHeroTable::fCampaignTable(Ekr::s32 index) noexcept
{
    // -1 counts as a large index and gives null.
    return gCampaignFile != nullptr && static_cast<Ekr::u32>(index) < gCampaignFile->fTableCount()
               ? gCampaignFile->fTable(index)
               : nullptr;
}

// Goes from hero name to row, to campaign key, to campaign table, then searches that table for the
// map. The result is the index of the table, not of the matching row; -1 stands for a failure at
// any step as well as for a map not listed.
Ekr::s32 tHeroTable::fCampaignTableOfMap(const Ekr::tStringPtr& name, const Ekr::tFilePathPtr& map)
{
    const Ekr::s32 index = fCampaignTableIndex(fRowIndex(name));
    const Ekr::lip::tDataTable* const table = fCampaignTable(index);
    if (table == nullptr)
    {
        return -1;
    }
    static const Ekr::tStringPtr cMap("Map");
    const Ekr::s32 column = table->fColIndex(cMap);
    // A table without a Map column leaves this null, and the loop below then ends before its first
    // row.
    const Ekr::lip::tDataTableCellArray* const cells = column >= 0 ? table->fColumn(column) : nullptr;
    for (Ekr::u32 row = 0; cells != nullptr && row < table->fRowCount(); ++row)
    {
        if (cells->fReadFilePathPtr(row) == map)
        {
            return index;
        }
    }
    return -1;
}

const std::array<tHeroTable::tColumnInfo, tHeroTable::cColumnCount>& tHeroTable::fColumnInfo() noexcept
{
    return cColumns;
}

tHeroTable& tHeroTable::fInstance() noexcept
{
    // Never destroyed: the game reads it until the process ends.
    static tHeroTable* const instance = new tHeroTable(nullptr);
    return *instance;
}

// Copies the global's table pointer as it is at this moment; a later reload of the global does not
// reach this object. The global itself is built with the nullptr constructor, since this one calls
// fInstance and would re-enter its initialisation.
tHeroTable::tHeroTable() noexcept : mTable(fInstance().fTable())
{
}

// Can stall the caller: a resource still loading is waited for. Null means no resource, no table
// file in it, or an index outside the file's tables.
const Ekr::lip::tDataTable* tHeroTable::fResolve() const
{
    if (!mResource)
    {
        return nullptr;
    }
    if (mResource->fIsLoading())
    {
        mResource->fBlockUntilLoaded();
    }
    const auto* const file = mResource->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    return file != nullptr && mIndex >= 0 && static_cast<Ekr::u32>(mIndex) < file->fTableCount()
               ? file->fTable(mIndex)
               : nullptr;
}

// A null resource leaves the global as it was and returns null. Otherwise the global is returned
// even when no table could be resolved, so a non-null result does not prove that there are rows.
tHeroTable* tHeroTable::fLoadGlobal(const Ekr::tResourcePtr& resource, Ekr::s32 index)
{
    if (!resource)
    {
        return nullptr;
    }
    tHeroTable& global = fInstance();
    global.mResource = resource;
    global.mIndex = index;
    // Resource and index must be set before this, as fResolve reads both. The stamp is read
    // afterwards because fResolve may wait for a load, and an earlier stamp might not match the
    // loaded resource.
    global.mTable = global.fResolve();
    global.mStamp = resource->fTimeStamp();
    return &global;
}

void tHeroTable::fReleaseGlobal() noexcept
{
    fInstance().fSetTable(nullptr);
}

// Answers true only when the table pointer or the resource's time stamp differs from the last one
// taken. The stamp is compared too because a reloaded table could sit at the same address as the
// old one.
bool tHeroTable::fRefresh()
{
    if (!mResource)
    {
        return false;
    }
    const Ekr::lip::tDataTable* const table = fResolve();
    if (table == mTable && mResource->fTimeStamp() == mStamp)
    {
        return false;
    }
    mTable = table;
    mStamp = mResource->fTimeStamp();
    return true;
}

Ekr::u32 tHeroTable::fRowCount() const noexcept
{
    return mTable != nullptr ? mTable->fRowCount() : 0;
}

Ekr::tStringPtr tHeroTable::fRowName(Ekr::u32 row) const noexcept
{
    // Without a table fRowCount is 0, so no row passes the test and mTable is not touched.
    return row < fRowCount() ? mTable->fRowName(row) : Ekr::tStringPtr();
}

Ekr::s32 tHeroTable::fRowIndex(const Ekr::tStringPtr& name) const noexcept
{
    return mTable != nullptr && !name.fNull() ? mTable->fRowIndex(name) : -1;
}

// The shared gate of the typed readers. A non-null result means that the row was in range, so they
// convert it to unsigned without another check. The column is tested before it indexes mCaches.
const Ekr::lip::tDataTableCellArray* tHeroTable::fCells(tColumn column, Ekr::s32 row)
{
    if (mTable == nullptr || column >= cColumnCount || row < 0 || static_cast<Ekr::u32>(row) >= mTable->fRowCount())
    {
        return nullptr;
    }
    // A column that the table lacks has no valid index and gives null, so a table may leave out
    // columns and still be read.
    const Ekr::s32 index = mCaches[column].fIndex(*mTable, fColumnName(column));
    return index >= 0 && static_cast<Ekr::u32>(index) < mTable->fColCount() ? mTable->fColumn(index) : nullptr;
}

Ekr::tStringPtr tHeroTable::fText(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<Ekr::u32>(row)) : Ekr::tStringPtr();
}

Ekr::tFilePathPtr tHeroTable::fPathCell(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<Ekr::u32>(row)) : Ekr::tFilePathPtr();
}

Ekr::u32 tHeroTable::fU32(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    // A missing column and a stored 0 look the same to the caller.
    return cells != nullptr ? cells->fReadU32(static_cast<Ekr::u32>(row)) : 0u;
}

Ekr::f32 tHeroTable::fF32(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    return cells != nullptr ? cells->fReadF32(static_cast<Ekr::u32>(row)) : 0.0f;
}

bool tHeroTable::fBool(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    return cells != nullptr && cells->fReadBool(static_cast<Ekr::u32>(row));
}

// Unlike the other readers, the fallback is not an empty value but the current local time, used
// when there is no cell or it does not read as a date.
Ekr::Time::tDateTime tHeroTable::fDate(tColumn column, Ekr::s32 row)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(column, row);
    Ekr::tDateTime cell;
    if (cells == nullptr || !cells->fReadAs(static_cast<Ekr::u32>(row), cell))
    {
        return Ekr::Time::fLocalNow();
    }
    return Ekr::Time::tDateTime::fFromSeconds(cell.mTime, false);
}

std::pair<Ekr::Time::tDateTime, Ekr::Time::tDateTime> tHeroTable::fAvailabilityWindow(Ekr::s32 row)
{
    // This test cannot be left to fDate, which would answer the current time for both ends. The
    // window returned instead starts at the latest time and ends at a default one, so fIsAvailable
    // gives false for a bad row.
    if (row < 0 || static_cast<Ekr::u32>(row) >= fRowCount())
    {
        return {Ekr::Time::tDateTime::fLatest(), Ekr::Time::tDateTime()};
    }
    return {fDate(cAvailableStart, row), fDate(cAvailableEnd, row)};
}

bool tHeroTable::fIsAvailable(Ekr::s32 row)
{
    const auto [start, end] = fAvailabilityWindow(row);
    const Ekr::Time::tDateTime now = Ekr::Time::fLocalNow();
    // Both ends belong to the window: a hero is available at the exact start and at the exact end.
    return start <= now && now <= end;
}

Ekr::tFilePathPtr tHeroTable::fBossDeliveryBoxPath(Ekr::s32 row)
{
    return fPathCell(cBossDeliveryBoxPath, row);
}

Ekr::tFilePathPtr tHeroTable::fHeroDeliveryBoxPath(Ekr::s32 row)
{
    return fPathCell(cHeroDeliveryBoxPath, row);
}

Ekr::tFilePathPtr tHeroTable::fBaseClockPath(Ekr::s32 row, bool large)
{
    return fPathCell(large ? cBaseClockLarge : cBaseClockSmall, row);
}

Ekr::tFilePathPtr tHeroTable::fVehicleDeliveryBoxPath(Ekr::s32 row)
{
    return fPathCell(cVehicleDeliveryBoxPath, row);
}

Ekr::tStringPtr tHeroTable::fUnitID(Ekr::s32 row)
{
    return fText(cUnitID, row);
}

Ekr::tStringPtr tHeroTable::fCountry(Ekr::s32 row)
{
    return fText(cCountry, row);
}

Ekr::tFilePathPtr tHeroTable::fHeroTablePath(Ekr::s32 row)
{
    return fPathCell(cHeroTable, row);
}

Ekr::tStringPtr tHeroTable::fCampaignsBeatStat(Ekr::s32 row)
{
    return fText(cCampaignsBeatStat, row);
}

Ekr::tStringPtr tHeroTable::fChallengesBeatStat(Ekr::s32 row)
{
    return fText(cChallengesBeatStat, row);
}

Ekr::f32 tHeroTable::fRoundBasedDamageModifier(Ekr::s32 row)
{
    return fF32(cRoundBasedDamageModifier, row);
}

Ekr::f32 tHeroTable::fRoundBasedHitpointModifier(Ekr::s32 row)
{
    return fF32(cRoundBasedHitpointModifier, row);
}

// Gives a factor that grows by the modifier each round: 0.1 at round 3 gives 1.3. Round 0, or the
// modifier 0 that fF32 returns for a missing cell, gives 1, which leaves a multiplied value
// unchanged.
Ekr::f32 tHeroTable::fRoundScaled(Ekr::f32 modifier, Ekr::s32 round) noexcept
{
    return modifier * static_cast<Ekr::f32>(round) + 1.0f;
}

void tHeroTable::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tHeroTable> binder(vm.fVm());
    // The sequence runs from 0 to cColumnCount - 1, so a column added to the enum and to cColumns
    // gets its script functions without a change here.
    fBindColumns(binder, std::make_integer_sequence<Ekr::u32, cColumnCount>{});
    vm.fRootTable().fBind("HeroTable", binder);
}
} // namespace Gav
