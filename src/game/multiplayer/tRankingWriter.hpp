#pragma once

// The ranking statistics of a level: which of the ranking table's rows count for a player (the
// level's rows, the front end's rows while loading from the front end, less those the filter
// tags exclude), their values from the player's session statistics, and the writer that holds
// each user's records until the frame's upload step queues them as leaderboard writes.

#include "engine/app/tOnlineSession.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <utility>
#include <vector>

namespace Ekr
{
class tUser;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tLeaderboardWriteQueue;

// What the ranking rows are chosen from.
struct tRankingInputs
{
    // Rows with "Filters" (tags), "RankingStatId" and "RankingStatAggregation".
    const Ekr::lip::tDataTable* mRankingTable = nullptr;
    // One row per hero, named by the hero's key.
    const Ekr::lip::tDataTable* mHeroTable = nullptr;
    // The current level's ranking rows.
    std::vector<Ekr::tStringPtr> mLevelRows;
    // The current level-load request's mode is 0 (loading into the front end).
    bool mFrontEndMode = false;
};

class tRankingWriter
{
public:
    // The rows that count for the player among the players of the game (the opponents are those
    // of another team): the level's rows, then with the front-end mode every row tagged
    // "OrFrontend"; then every row tagged "OnlyVsHero(<key>)" for a hero no opponent plays,
    // "OnlyAsHero(<key>)" for a hero that is not the player's own, or "CompleteOnly" for an
    // incomplete level is dropped.
    static std::vector<Ekr::tStringPtr> fRankingRowsForPlayer(const tRankingInputs& inputs, tPlayer& player,
                                                              const std::vector<tPlayer*>& players,
                                                              bool incomplete);
    // One leaderboard record per chosen row whose statistic the player's statistics track: the
    // row's name, the statistic under the row's aggregation (as a 64-bit integer) and now.
    static std::vector<Ekr::tLeaderboardWriteDesc> fRecordsForPlayer(const tRankingInputs& inputs,
                                                                     tPlayer& player,
                                                                     const std::vector<tPlayer*>& players,
                                                                     bool incomplete);

    // Every player with a user hands its records to the writer.
    void fSubmitRankingStats(const tRankingInputs& inputs, const std::vector<tPlayer*>& players,
                             bool incomplete);
    // Holds the user's records until the next upload step.
    void fWrite(Ekr::tUser* user, std::vector<Ekr::tLeaderboardWriteDesc> records);
    // The upload step: every held user's records go into the queue, oldest first.
    void fQueueLocalWrites(tLeaderboardWriteQueue& queue);
    Ekr::u32 fPendingUsers() const noexcept { return static_cast<Ekr::u32>(mPending.size()); }

private:
    std::vector<std::pair<Ekr::tRefCounterPtr<Ekr::tUser>, std::vector<Ekr::tLeaderboardWriteDesc>>> mPending;
};
} // namespace Gav
