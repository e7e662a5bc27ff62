#pragma once

// Which session statistic awards which platform achievement: views of the "SessionStat" table
// of the session-stats file, one per platform, each with the row's aggregation (the way the
// statistic is totalled), its threshold and the platform's achievement id. Only the Steam view
// is used here; the two console views are made and let go at once. A listener on the session
// statistics unlocks a row's Steam achievement once the statistic reaches the threshold, then
// stores the statistics. Main thread only.

#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <functional>

namespace Ekr
{
namespace lip
{
struct tDataTable;
} // namespace lip

// The columns the award rule reads, cached per table.
struct tAchievementColumns
{
    tDataTableColCache mAggregation;
    tDataTableColCache mThreshold;
    tDataTableColCache mAchievementId;
};

// The award of one changed statistic. A null id when the table has no row of it, or the row no
// id: nothing happens. Otherwise the row's Steam id (empty: nothing to unlock, the statistics
// are still stored) and whether the statistic's value under the row's aggregation has reached
// the row's threshold.
struct tAchievementAward
{
    tStringPtr mId;
    bool mReached = false;
};
// The session statistics' value of a row under an aggregation.
using tAchievementStatValue = std::function<f32(const tStringPtr& row, const tStringPtr& aggregation)>;
tAchievementAward fAchievementAward(const lip::tDataTable& table, tAchievementColumns& columns,
                                    const tStringPtr& row, const tAchievementStatValue& value);
// Hands an award with an id to Steam: unlocks a reached, non-empty id, stores the statistics and,
// when that worked, asks for them again. Nothing without the user-stats interface.
void fSendAchievementAward(const tAchievementAward& award);

class tAchievementTableSteam : public tDataTableViewBase
{
public:
    // Looks the three columns up, then asks Steam for the current statistics.
    tAchievementTableSteam(const tResourcePtr& file, const tStringPtr& tableName);

    bool fHasRow(const tStringPtr& row);
    // A missing row gives the empty string or 0.
    tStringPtr fAwardAggregation(const tStringPtr& row);
    f32 fAwardThreshold(const tStringPtr& row);
    tStringPtr fAchievementId(const tStringPtr& row);
    tAchievementColumns& fColumns() noexcept { return mColumns; }

private:
    tAchievementColumns mColumns;
};

// The console views: the same table with the platform's id column, not active here.
class tAchievementTablePs4 : public tDataTableViewBase
{
public:
    tAchievementTablePs4(const tResourcePtr& file, const tStringPtr& tableName);
    void fCacheColumns();

private:
    tDataTableColCache mAggregation;
    tDataTableColCache mThreshold;
    tDataTableColCache mTrophyNo;
};

class tAchievementTableXb1 : public tDataTableViewBase
{
public:
    tAchievementTableXb1(const tResourcePtr& file, const tStringPtr& tableName);
    void fCacheColumns();

private:
    tDataTableColCache mAggregation;
    tDataTableColCache mThreshold;
    tDataTableColCache mStatId;
};

class tAchievementListener : public tRefCounter
{
public:
    using tStatValue = tAchievementStatValue;

    tAchievementListener(tStatValue value, tRefCounterPtr<tAchievementTableSteam> table);

    // A statistic changed: unlocks the row's achievement when its value has reached the
    // threshold (an empty id unlocks nothing), then stores the statistics and, when that
    // worked, asks for them again.
    void fOnStatChanged(const tStringPtr& row);

private:
    tStatValue mValue;
    tRefCounterPtr<tAchievementTableSteam> mTable;
};

// Resets every Steam statistic and achievement (the "Gameplay_Stats_Steam_Reset" command).
void fResetSteamStats();
} // namespace Ekr
