/*
 * Keeps a player's statistics for the session and passes their changes on. Game events arrive at
 * the fOn methods, which turn them into increments; each change notified by the base table then
 * goes through fNotifyChange to the listeners, among them the achievements and the climbing
 * display. The statistics table and the weapon usage tables are shared by all players. Replacing
 * the statistics table raises a generation number, and a player's listeners stay on the old table
 * until fReloadIfChanged is called. Scripts and the movie read the values through the two export
 * functions at the end.
 */
#include "game/player/tGameSessionStats.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tAchievementListener.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
namespace
{
// Read when the listeners are made, so a change takes effect the next time fCreateListeners runs.
Ekr::tDevVarBool gSteamEnable("Gameplay_Stats_Steam_Enable", true);
// The console platforms' sinks do nothing on this platform.
Ekr::tDevVarBool gPs4Enable("Gameplay_Stats_PS4_Enable", true);
Ekr::tDevVarBool gXb1Enable("Gameplay_Stats_XB1_Enable", true);
// When true, each shot runs the full usage check, not just one that uses something for the first
// time.
Ekr::tDevVarBool gCheckEveryWeapon("Gameplay_Stats_CheckEveryWeaponEveryTime", false);

// The statistics table in use. mTable is a plain pointer: when it is set without a resource,
// whoever sets it must keep the table alive.
struct tStatsTable
{
    Ekr::tResourcePtr mResource;
    const Ekr::lip::tDataTable* mTable = nullptr;
    // Counts the calls that set a table, so that a replacement is noticed even if the pointer is
    // the same.
    Ekr::u32 mGeneration = 0;
};
// Never destroyed: a resource it holds is not released after the depot has gone.
tStatsTable& fStatsTable()
{
    static tStatsTable* const table = new tStatsTable;
    return *table;
}

constexpr std::string_view cSessionPrefix = "Session+";

// Takes the object as its first parameter so that it can be bound as a method of the script class.
void fScriptIncStat(tGameSessionStats* stats, const Ekr::tStringPtr& id, Ekr::f32 value)
{
    stats->fIncStat(id, value);
}

Ekr::f32 fScriptStat(tGameSessionStats* stats, const Ekr::tStringPtr& id)
{
    return stats->fStat(id);
}
} // namespace

// Does not reach existing players: they compare the generation in fReloadIfChanged. A null table
// counts as a change too.
void tGameSessionStats::fSetSessionStatsTable(const Ekr::tResourcePtr& resource,
                                              const Ekr::lip::tDataTable* table)
{
    tStatsTable& held = fStatsTable();
    held.mResource = resource;
    held.mTable = table;
    ++held.mGeneration;
}

const Ekr::lip::tDataTable* tGameSessionStats::fSessionStatsTable() noexcept
{
    return fStatsTable().mTable;
}

// Lists the rows whose IsBonus is not 0, in table order; without a table or that column the list
// is empty.
std::vector<tGameSessionStats::tScoringStat> tGameSessionStats::fScoringStats()
{
    static const Ekr::tStringPtr cIsBonus("IsBonus");
    std::vector<tScoringStat> stats;
    const Ekr::lip::tDataTable* const table = fSessionStatsTable();
    const Ekr::s32 column = table != nullptr ? table->fColIndex(cIsBonus) : -1;
    if (column < 0)
    {
        return stats;
    }
    for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
    {
        const Ekr::s32 index = static_cast<Ekr::s32>(row);
        if (table->fReadFloat(index, column) != 0.0f)
        {
            const Ekr::tStringPtr id = table->fRowName(row);
            stats.push_back({id, fBonusValue(id), fBonusLocId(id)});
        }
    }
    return stats;
}

// The cell is read as an integer and then converted. A missing table or row gives 0, the same as a
// bonus of 0.
Ekr::f32 tGameSessionStats::fBonusValue(const Ekr::tStringPtr& id)
{
    static const Ekr::tStringPtr cBonusValue("BonusValue");
    const Ekr::lip::tDataTable* const table = fSessionStatsTable();
    const Ekr::s32 row = table != nullptr ? table->fRowIndex(id) : -1;
    return row >= 0 ? static_cast<Ekr::f32>(table->fReadIntByName(row, cBonusValue)) : 0.0f;
}

// The points stand in a row of their own: for "X" this reads the BonusValue of "X_Points", or 0 if
// there is no such row.
Ekr::f32 tGameSessionStats::fPointsRowValue(const Ekr::tStringPtr& id)
{
    return fBonusValue(Ekr::tStringPtr(std::string(id.fView()) + "_Points"));
}

// Falls back to the statistic's own id when the row is missing or its cell is empty, so the caller
// has a text to look up.
Ekr::tStringPtr tGameSessionStats::fBonusLocId(const Ekr::tStringPtr& id)
{
    static const Ekr::tStringPtr cBonusLocId("BonusLocID");
    const Ekr::lip::tDataTable* const table = fSessionStatsTable();
    const Ekr::s32 row = table != nullptr ? table->fRowIndex(id) : -1;
    const Ekr::tStringPtr locId = row >= 0 ? table->fReadStringByName(row, cBonusLocId) : Ekr::tStringPtr();
    return locId.fEmpty() ? id : locId;
}

tGameSessionStats::tGameSessionStats(tPlayer* player, Ekr::tSteamServices* services)
    : mPlayer(player), mServices(services)
{
    // Also makes mClimbing, which fTick and fResetListeners use without a null check.
    fCreateListeners();
    fBuildCombos();
}

tGameSessionStats::~tGameSessionStats() = default;

Ekr::tUser* tGameSessionStats::fUser() const
{
    return mPlayer != nullptr ? mPlayer->fUserPtr() : nullptr;
}

// Maps a numeric argument to an aggregate: 0 is "Max", 1 is "Sum", any other gives 0. The last
// parameter has no effect.
Ekr::f32 tGameSessionStats::fEvaluatedValue(const Ekr::tStringPtr& key, Ekr::s32 argument, bool)
{
    return argument == 0 ? fAggStat(key, "Max") : argument == 1 ? fAggStat(key, "Sum") : 0.0f;
}

// "Sum" and "HeroSum" come from the long-term statistics and are 0 without them; an unknown name
// gives 0 as well. With the prefix "Session+" the rest of the name is evaluated first and this
// session's value added: a long-term sum of 5 and a session value of 2 give 7 for "Session+Sum",
// but 5 while the statistics are frozen.
Ekr::f32 tGameSessionStats::fAggStat(const Ekr::tStringPtr& id, std::string_view aggregate) const
{
    if (aggregate.substr(0, cSessionPrefix.size()) == cSessionPrefix)
    {
        const Ekr::f32 longTerm = fAggStat(id, aggregate.substr(cSessionPrefix.size()));
        return longTerm + (fIsFrozen() ? 0.0f : fStat(id));
    }
    if (aggregate == "Sum")
    {
        return mLongTerm != nullptr ? mLongTerm->fSum(id) : 0.0f;
    }
    if (aggregate == "HeroSum")
    {
        return mLongTerm != nullptr ? mLongTerm->fHeroValue(id) : 0.0f;
    }
    if (aggregate == "Max")
    {
        return fStat(id);
    }
    return 0.0f;
}

// True also for a statistic known from the hero's long-term values alone, which this session has
// not touched yet.
bool tGameSessionStats::fHasStat(const Ekr::tStringPtr& id) const
{
    return (mLongTerm != nullptr && mLongTerm->fHeroHas(id)) || tStatTable::fHasStat(id);
}

void tGameSessionStats::fNotifyChange(const tChange& change)
{
    // The base table handles the change first, so its own work is done before a listener reacts.
    tStatTable::fNotifyChange(change);
    Ekr::tStatChange heard;
    heard.mStatId = change.mKey;
    heard.mOldValue = change.mOld;
    heard.mNewValue = change.mNew;
    // A listener may remove itself while it hears the change.
    const std::vector<Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>> listeners = mListeners;
    // The copy holds references: a listener removed during the loop stays alive and still hears
    // this change, while one added during it waits for the next.
    for (const Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>& listener : listeners)
    {
        listener->fOnStatChanged(heard);
    }
}

// Nothing stops a listener from being added twice; it then hears each change twice, and
// fRemoveListener takes out both entries.
void tGameSessionStats::fAddListener(Ekr::tSessionStatsListener* listener)
{
    if (listener != nullptr)
    {
        mListeners.emplace_back(listener);
    }
}

void tGameSessionStats::fRemoveListener(Ekr::tSessionStatsListener* listener)
{
    // Cleared along with the entry, so that mAchievements does not name a listener the list has
    // let go.
    if (listener == mAchievements)
    {
        mAchievements = nullptr;
    }
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [listener](const Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>& held)
                                    { return held.fGetRawPtr() == listener; }),
                     mListeners.end());
}

// Starts from an empty list, so listeners added from outside through fAddListener are dropped as
// well and must be added again after a reload.
void tGameSessionStats::fCreateListeners()
{
    mListeners.clear();
    mAchievements = nullptr;
    const tStatsTable& held = fStatsTable();
    // Holds the resource of the table given to the achievements below, even after another one is
    // set for everybody. The old listeners are dropped above, before their resource is let go
    // here.
    mTableResource = held.mResource;
    mTableGeneration = held.mGeneration;
    if (gSteamEnable)
    {
        mAchievements = new tAchievementListener(*this, held.mTable);
        fAddListener(mAchievements);
    }
    // The console platforms' views are made and let go at once: nothing reads them here.
    if (held.mResource && (gPs4Enable || gXb1Enable))
    {
        static const Ekr::tStringPtr cTableName("SessionStat");
        if (gPs4Enable)
        {
            const Ekr::tRefCounterPtr<Ekr::tAchievementTablePs4> ps4(
                new Ekr::tAchievementTablePs4(held.mResource, cTableName));
        }
        if (gXb1Enable)
        {
            const Ekr::tRefCounterPtr<Ekr::tAchievementTableXb1> xb1(
                new Ekr::tAchievementTableXb1(held.mResource, cTableName));
        }
    }
    // Made whatever the platform switches say, and replaced on each reload.
    mClimbing = new Ekr::tPlayerClimbingDisplay(this, mServices);
    fAddListener(mClimbing.fGetRawPtr());
}

// Keeps the listeners registered and just invalidates the boards of the climbing display.
void tGameSessionStats::fResetListeners()
{
    for (const Ekr::tSingleBoardClimbingInfoPtr& board : mClimbing->fBoards())
    {
        board->fInvalidate();
    }
}

// A player made at generation 1 rebuilds its listeners and returns true on the first call after
// the number becomes 2; the next call returns false.
bool tGameSessionStats::fReloadIfChanged()
{
    if (mTableGeneration == fStatsTable().mGeneration)
    {
        return false;
    }
    fCreateListeners();
    return true;
}

void tGameSessionStats::fTick()
{
    mClimbing->fUpdate();
}

void tGameSessionStats::fOnBlindBoxPurchased()
{
    fIncStat(SessionStatIds::fBlindBoxesPurchased(), 1.0f);
}

void tGameSessionStats::fOnTurretBuilt()
{
    fIncStat(SessionStatIds::fTurretsBuilt(), 1.0f);
}

// An upgrade with the value 2 adds to the upgrades used; one with 3 or more adds to the fully
// upgraded turrets too.
void tGameSessionStats::fOnTurretUpgraded(Ekr::u32 upgradeLevels)
{
    fIncStat(SessionStatIds::fTurretUpgradesUsed(), 1.0f);
    if (upgradeLevels >= 3)
    {
        fIncStat(SessionStatIds::fTurretFullyUpgraded(), 1.0f);
    }
}

void tGameSessionStats::fOnHitTaken()
{
    fIncStat(SessionStatIds::fHitsTaken(), 1.0f);
}

void tGameSessionStats::fOnHeroChosen()
{
    fIncStat(SessionStatIds::fHerosChosen(), 1.0f);
}

void tGameSessionStats::fOnTokens(Ekr::f32 amount, bool purchased)
{
    fIncStat(purchased ? SessionStatIds::fTokensPurchased() : SessionStatIds::fTokensEarned(), amount);
}

// Counts turrets alone; any other unit type changes nothing.
void tGameSessionStats::fOnUnitCrushed(Ekr::s32 victimUnitType)
{
    if (victimUnitType == UNIT_TYPE_TURRET)
    {
        fIncStat(SessionStatIds::fTurretsCrushedWithHeroVehicle(), 1.0f);
    }
}

void tGameSessionStats::fOnVersusCall(const Ekr::tStringPtr& id, bool versus)
{
    if (!versus)
    {
        return;
    }
    // Must come before the minimum is taken, so that this call is part of it.
    fIncStat(id, 1.0f);
    // The smallest of the three counts says how often the whole set was called: 2 bosses, 1
    // barrage and 3 vehicles give 1. The result is set, not added, so repeating the calculation
    // does not inflate it.
    const Ekr::f32 least = std::min({fStat(SessionStatIds::fVersusBossesCalled()),
                                     fStat(SessionStatIds::fBarragesPurchasedInVersus()),
                                     fStat(SessionStatIds::fVersusVehiclesCalled())});
    fSetStat(SessionStatIds::fVersusEverythingCalled(), least);
}

namespace
{
std::vector<tWeaponUsageTable>& fUsageTables()
{
    static std::vector<tWeaponUsageTable>* const tables = new std::vector<tWeaponUsageTable>;
    return *tables;
}

// False when a row's usage statistic reads 0; rows without one count as used.
bool fRowUsed(const tGameSessionStats& stats, const Ekr::lip::tDataTable& sheet, Ekr::s32 row,
              Ekr::s32 column)
{
    const Ekr::tStringPtr id = sheet.fReadString(row, column);
    return id.fEmpty() || stats.fAggStat(id, "Session+Sum") != 0.0f;
}
} // namespace

// usageStats points to count ids and is not read when count is 0. The full check walks all usage
// tables, so it runs only when a statistic was still 0, as on a first use, or when the variable
// asks for it.
void tGameSessionStats::fOnWeaponFired(const Ekr::tStringPtr& weaponStat, const Ekr::tStringPtr* usageStats,
                                       Ekr::u32 count)
{
    fIncStat(SessionStatIds::fAmmoExpended(), 1.0f);
    if (!weaponStat.fEmpty())
    {
        fIncStat(weaponStat, 1.0f);
    }
    bool check = gCheckEveryWeapon;
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        // Tested before the increment below; afterwards the value would no longer be 0 and a first
        // use would go unnoticed.
        if (!check && fAggStat(usageStats[i], "Session+Sum") == 0.0f)
        {
            check = true;
        }
        fIncStat(usageStats[i], 1.0f);
    }
    // Waits until the loop has ended, so the check sees all the increments of this shot.
    if (check)
    {
        fCheckUsedEverything();
    }
}

// Replaces the tables for all players and checks nothing by itself; the next check uses them.
void tGameSessionStats::fSetWeaponUsageTables(std::vector<tWeaponUsageTable> tables)
{
    fUsageTables() = std::move(tables);
}

// Stops at the first unused row. Without tables it returns false, so the statistic is not earned
// before the tables are set.
bool tGameSessionStats::fCheckUsedEverything()
{
    const std::vector<tWeaponUsageTable>& tables = fUsageTables();
    if (tables.empty())
    {
        return false;
    }
    // Weapons first, then the turrets, vehicles and heroes.
    for (const tWeaponUsageTable& table : tables)
    {
        // Sheets and columns are addressed by position, here sheet 6 with the usage statistic in
        // column 16, so a changed file layout has to be followed here.
        const Ekr::lip::tDataTable* const sheet = table.mFile != nullptr ? table.mFile->fTable(6) : nullptr;
        if (table.mSkip || sheet == nullptr)
        {
            continue;
        }
        for (Ekr::u32 row = 0; row < sheet->fRowCount(); ++row)
        {
            if (!fRowUsed(*this, *sheet, static_cast<Ekr::s32>(row), 16))
            {
                return false;
            }
        }
    }
    for (const tWeaponUsageTable& table : tables)
    {
        // The conditions on the table stand in the loop header, so a skipped table or one without
        // a file gets no pass at all. These sheets keep the usage statistic in column 14.
        for (Ekr::s32 index = 3; index <= 5 && !table.mSkip && table.mFile != nullptr; ++index)
        {
            const Ekr::lip::tDataTable* const sheet = table.mFile->fTable(index);
            if (sheet == nullptr)
            {
                continue;
            }
            // A negative number in column 6 exempts a row: with -1 it need not be used, with 0 it
            // must. In a sheet without that column all rows count.
            const bool hasMode = sheet->fColumn(6) != nullptr;
            for (Ekr::u32 row = 0; row < sheet->fRowCount(); ++row)
            {
                const Ekr::s32 at = static_cast<Ekr::s32>(row);
                if ((!hasMode || sheet->fReadFloat(at, 6) >= 0.0f) && !fRowUsed(*this, *sheet, at, 14))
                {
                    return false;
                }
            }
        }
    }
    // Reached when no row was found unused. The value is set to 1, so passing the check again does
    // not raise it.
    fSetStat(SessionStatIds::fUsedEveryTurretAndWeapon(), 1.0f);
    return true;
}

// Expects complete totals and overwrites the old ones, so it can be called at any time, and a
// count may also go down.
void tGameSessionStats::fRecountToySets(const tToySetCounts& counts, Ekr::u32 heroRows, Ekr::u32 coreHeroes)
{
    fSetStat(SessionStatIds::fToySetsPartiallyUnlocked(), static_cast<Ekr::f32>(counts.mPartial));
    fSetStat(SessionStatIds::fCoreToySetsPartiallyUnlocked(), static_cast<Ekr::f32>(counts.mCorePartial));
    fSetStat(SessionStatIds::fToySetsFullyUnlocked(), static_cast<Ekr::f32>(counts.mFull));
    fSetStat(SessionStatIds::fCoreToySetsFullyUnlocked(), static_cast<Ekr::f32>(counts.mCoreFull));
    fSetStat(SessionStatIds::fToysUnlocked(), static_cast<Ekr::f32>(counts.mItems));
    // The "all" statistics are 1 on an exact match: with 5 core heroes, 5 full sets give 1 and 4
    // give 0. They fall back to 0 if the number of heroes grows later.
    fSetStat(SessionStatIds::fAllCoreToySetsFullyUnlocked(), coreHeroes == counts.mCoreFull ? 1.0f : 0.0f);
    fSetStat(SessionStatIds::fAllToySetsFullyUnlocked(), heroRows == counts.mFull ? 1.0f : 0.0f);
}

void tGameSessionStats::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Scripts cannot create an instance; they work on objects handed to them.
    Ekr::tScriptClass<tGameSessionStats, Ekr::tScriptNoConstructor<tGameSessionStats>> stats(vm.fVm());
    stats.fFunc("IncStat", &fScriptIncStat).fFunc("Stat", &fScriptStat);
    vm.fRootTable().fBind("GameSessionStats", stats);
}

void tGameSessionStats::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    // The pointer is cast unchecked, so an object published under cDataStoreName must be a
    // tGameSessionStats. Validity is tested after reading, since it covers the arguments taken so
    // far; a bad call gives 0.
    const auto fStatOf = [](void* stats, Ekr::tFuiFunctionArgs& args)
    {
        const Ekr::tStringPtr id = args.fNextStringPtr();
        return args.fIsValid() ? static_cast<const tGameSessionStats*>(stats)->fStat(id) : 0.0f;
    };
    const auto fAggStatOf = [](void* stats, Ekr::tFuiFunctionArgs& args)
    {
        // The id comes first, then the aggregate's name, such as "Session+Sum".
        const Ekr::tStringPtr id = args.fNextStringPtr();
        const std::string aggregate = args.fNextString();
        return args.fIsValid() ? static_cast<const tGameSessionStats*>(stats)->fAggStat(id, aggregate) : 0.0f;
    };
    // Registers the class alone and no instance, since the statistics belong to a player.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"stat", tFunction::tFloatFunction(fStatOf)})
        .fAddFunction({"aggStat", tFunction::tFloatFunction(fAggStatOf)});
}
} // namespace Gav
