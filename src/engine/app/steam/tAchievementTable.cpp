/*
 * Decides from one table row whether a changed statistic earns a Steam achievement, and passes the
 * result on to Steam. The listener hands the table, its cached columns and its value function to
 * fAchievementAward, which sends nothing itself; fSendAchievementAward then talks to Steam. A null
 * id and an empty id mean different things between the two: null stops everything, empty skips the
 * unlock but still stores. The Steam view looks its columns up on construction, while the console
 * views wait for fCacheColumns.
 */
#include "engine/app/steam/tAchievementTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "platform/steam/SteamUserStats.hpp"

namespace Ekr
{
namespace
{
// The column names are function-local statics, built on first use and then handed out by
// reference, so a lookup does not build a new tStringPtr.
const tStringPtr& fAggregationColumn()
{
    static const tStringPtr cName("AwardAggregation");
    return cName;
}
const tStringPtr& fThresholdColumn()
{
    static const tStringPtr cName("AwardThreshold");
    return cName;
}
const tStringPtr& fSteamIdColumn()
{
    static const tStringPtr cName("SteamAchievementID");
    return cName;
}
const tStringPtr& fTrophyColumn()
{
    static const tStringPtr cName("PS4TrophyNo");
    return cName;
}
const tStringPtr& fXboxStatColumn()
{
    static const tStringPtr cName("XBOStatID");
    return cName;
}

tDevVarBool gIgnoreMissingStats("Gameplay_Stats_Steam_IgnoreMissingStats", false);
void fOnResetCommand(void*, tDevVarCallbackArgs&)
{
    fResetSteamStats();
}
tDevVarCallback gResetSteamStats("Gameplay_Stats_Steam_Reset", "Stats & Achievements",
                                 {nullptr, &fOnResetCommand});
// Console switches, kept for the menu; not read on this platform.
tDevVarBool gAllowAchievementClear("Gameplay_Stats_AllowAchievementClear", true);
tDevVarBool gSteamAssertErrors("Gameplay_Stats_Steam_AssertErrors", false);
tDevVarBool gPs4AsyncOperation("Gameplay_Stats_PS4_AsyncOperation", true);
tDevVarBool gPs4IgnoreMissingStats("Gameplay_Stats_PS4_IgnoreMissingStats", true);
tDevVarBool gXb1AssertErrors("Gameplay_Stats_XB1_AssertErrors", false);
tDevVarBool gXb1IgnoreMissingStats("Gameplay_Stats_XB1_IgnoreMissingStats", false);
} // namespace

tAchievementAward fAchievementAward(const lip::tDataTable& table, tAchievementColumns& columns,
                                    const tStringPtr& row, const tAchievementStatValue& value)
{
    tAchievementAward award;
    // A row the table lacks has no id, whether ignored on purpose or not: nothing happens.
    const s32 index = table.fRowIndex(row);
    if (index < 0)
    {
        return award;
    }
    award.mId = table.fReadString(index, columns.mAchievementId.fIndex(table, fSteamIdColumn()));
    // An empty id goes back as it is, with mReached false. Aggregation and threshold are not read
    // and value is not called, yet the sender still stores the statistics.
    if (award.mId.fNull() || award.mId.fEmpty())
    {
        return award;
    }
    const tStringPtr aggregation =
        table.fReadString(index, columns.mAggregation.fIndex(table, fAggregationColumn()));
    const f32 threshold = table.fReadFloat(index, columns.mThreshold.fIndex(table, fThresholdColumn()));
    // Equality is enough: 10.0 against a threshold of 10 is reached, 9.99 is not. Without a value
    // function the statistic counts as 0, which still reaches a threshold of 0 or less. The test
    // also keeps an empty std::function from being called, which would throw.
    award.mReached = (value ? value(row, aggregation) : 0.0f) >= threshold;
    return award;
}

void fSendAchievementAward(const tAchievementAward& award)
{
    if (!Platform::Steam::fHasUserStats() || award.mId.fNull())
    {
        return;
    }
    // fAchievementAward sets mReached only for a non-empty id; the second test keeps the rule for
    // awards built elsewhere.
    if (award.mReached && !award.mId.fEmpty())
    {
        Platform::Steam::fSetAchievement(award.mId.fCStr());
    }
    // Runs for awards that are not reached as well, so a change of any row the table knows is
    // stored.
    if (Platform::Steam::fStoreStats())
    {
        Platform::Steam::fRequestCurrentStats();
    }
}

tAchievementTableSteam::tAchievementTableSteam(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    const lip::tDataTable& table = fTable();
    // The same cache objects serve the getters and, through fColumns, the award rule, so this
    // lookup covers both.
    mColumns.mAggregation.fIndexChecked(table, fAggregationColumn());
    mColumns.mThreshold.fIndexChecked(table, fThresholdColumn());
    mColumns.mAchievementId.fIndexChecked(table, fSteamIdColumn());
    Platform::Steam::fRequestCurrentStats();
}

bool tAchievementTableSteam::fHasRow(const tStringPtr& row)
{
    return fTable().fRowIndex(row) >= 0;
}

tStringPtr tAchievementTableSteam::fAwardAggregation(const tStringPtr& row)
{
    const lip::tDataTable& table = fTable();
    return table.fReadString(table.fRowIndex(row), mColumns.mAggregation.fIndex(table, fAggregationColumn()));
}

f32 tAchievementTableSteam::fAwardThreshold(const tStringPtr& row)
{
    const lip::tDataTable& table = fTable();
    return table.fReadFloat(table.fRowIndex(row), mColumns.mThreshold.fIndex(table, fThresholdColumn()));
}

tStringPtr tAchievementTableSteam::fAchievementId(const tStringPtr& row)
{
    const lip::tDataTable& table = fTable();
    return table.fReadString(table.fRowIndex(row), mColumns.mAchievementId.fIndex(table, fSteamIdColumn()));
}

tAchievementTablePs4::tAchievementTablePs4(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
}

void tAchievementTablePs4::fCacheColumns()
{
    const lip::tDataTable& table = fTable();
    mAggregation.fIndexChecked(table, fAggregationColumn());
    mThreshold.fIndexChecked(table, fThresholdColumn());
    mTrophyNo.fIndexChecked(table, fTrophyColumn());
}

tAchievementTableXb1::tAchievementTableXb1(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
}

void tAchievementTableXb1::fCacheColumns()
{
    const lip::tDataTable& table = fTable();
    mAggregation.fIndexChecked(table, fAggregationColumn());
    mThreshold.fIndexChecked(table, fThresholdColumn());
    mStatId.fIndexChecked(table, fXboxStatColumn());
}

tAchievementListener::tAchievementListener(tStatValue value, tRefCounterPtr<tAchievementTableSteam> table)
    : mValue(std::move(value)), mTable(std::move(table))
{
}

void tAchievementListener::fOnStatChanged(const tStringPtr& row)
{
    // Tested before the award is worked out, so without the interface or a table no row is read
    // and mValue is not called.
    if (!Platform::Steam::fHasUserStats() || !mTable)
    {
        return;
    }
    fSendAchievementAward(fAchievementAward(mTable->fTable(), mTable->fColumns(), row, mValue));
}

void fResetSteamStats()
{
    // The argument true clears the achievements along with the statistics.
    Platform::Steam::fResetAllStats(true);
}
} // namespace Ekr
