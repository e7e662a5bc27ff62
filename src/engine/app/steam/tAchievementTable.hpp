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

private:
    tDataTableColCache mAggregation;
    tDataTableColCache mThreshold;
    tDataTableColCache mAchievementId;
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
    // The session statistics' value of a row under an aggregation.
    using tStatValue = std::function<f32(const tStringPtr& row, const tStringPtr& aggregation)>;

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
