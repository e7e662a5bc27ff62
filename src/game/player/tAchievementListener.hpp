#pragma once

// Turns session statistics into platform achievements by the engine's award rule: on every
// change of a statistic that is a row of the "SessionStat" table with a non-empty
// "SteamAchievementID", it reads the statistic under the row's "AwardAggregation" and unlocks the
// achievement when the row's "AwardThreshold" is not above that value; then it stores the
// platform's statistics. What it unlocked and how often it stored are kept here as well, for the
// game's own use, whether or not the Steam client runs.

#include "engine/app/steam/tAchievementTable.hpp"
#include "engine/app/steam/tSessionStatsListener.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tGameSessionStats;

class tAchievementListener : public Ekr::tSessionStatsListener
{
public:
    // The table may be null (no statistic feeds an achievement); it must outlive the listener.
    tAchievementListener(tGameSessionStats& stats, const Ekr::lip::tDataTable* table);

    void fOnStatChanged(const Ekr::tStatChange& change) override;

    const std::vector<Ekr::tStringPtr>& fUnlocked() const noexcept { return mUnlocked; }
    Ekr::u32 fStoreCount() const noexcept { return mStores; }

private:
    tGameSessionStats& mStats;
    const Ekr::lip::tDataTable* mTable;
    Ekr::tAchievementColumns mColumns;
    std::vector<Ekr::tStringPtr> mUnlocked;
    Ekr::u32 mStores = 0;
};
} // namespace Gav
