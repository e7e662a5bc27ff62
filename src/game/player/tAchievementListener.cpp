/*
 * Each statistic change takes one pass: the engine's award rule is asked about the changed id, a
 * newly reached achievement is noted, and the award is sent on.
 */
#include "game/player/tAchievementListener.hpp"

#include "game/player/tGameSessionStats.hpp"

#include <algorithm>

namespace Gav
{
tAchievementListener::tAchievementListener(tGameSessionStats& stats, const Ekr::lip::tDataTable* table)
    : tSessionStatsListener(&stats), mStats(stats), mTable(table)
{
}

void tAchievementListener::fOnStatChanged(const Ekr::tStatChange& change)
{
    if (mTable == nullptr)
    {
        return;
    }
    const Ekr::tAchievementAward award =
        Ekr::fAchievementAward(*mTable, mColumns, change.mStatId,
                               [this](const Ekr::tStringPtr& row, const Ekr::tStringPtr& aggregation)
                               { return mStats.fAggStat(row, aggregation.fView()); });
    // A null id ends the pass uncounted; an empty one is still counted and sent, but not listed.
    if (award.mId.fNull())
    {
        return;
    }
    if (award.mReached && !award.mId.fEmpty() &&
        std::find(mUnlocked.begin(), mUnlocked.end(), award.mId) == mUnlocked.end())
    {
        mUnlocked.push_back(award.mId);
    }
    ++mStores;
    Ekr::fSendAchievementAward(award);
}
} // namespace Gav
