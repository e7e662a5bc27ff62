#include "game/player/tAchievementListener.hpp"

#include "game/player/tGameSessionStats.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>
#include <string_view>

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
    const Ekr::s32 row = mTable->fRowIndex(change.mStatId);
    if (row < 0)
    {
        return;
    }
    // Interned once, on first use.
    static const Ekr::tStringPtr cAggregation("AwardAggregation");
    static const Ekr::tStringPtr cThreshold("AwardThreshold");
    static const Ekr::tStringPtr cAchievementId("SteamAchievementID");
    const Ekr::s32 idColumn = mIdColumn.fIndex(*mTable, cAchievementId);
    const Ekr::tStringPtr id = mTable->fReadString(row, idColumn);
    if (!id.fEmpty())
    {
        const Ekr::s32 aggregationColumn = mAggregationColumn.fIndex(*mTable, cAggregation);
        const Ekr::s32 thresholdColumn = mThresholdColumn.fIndex(*mTable, cThreshold);
        const Ekr::tStringPtr aggregation = mTable->fReadString(row, aggregationColumn);
        const Ekr::f32 value = mStats.fAggStat(change.mStatId, aggregation.fView());
        const Ekr::f32 threshold = mTable->fReadFloat(row, thresholdColumn);
        if (threshold <= value && std::find(mUnlocked.begin(), mUnlocked.end(), id) == mUnlocked.end())
        {
            mUnlocked.push_back(id);
        }
    }
    ++mStores;
}
} // namespace Gav
