/*
 * Narrows a level's leaderboards to those fit for the climbing display, hands them to the local
 * players and answers the movie's questions about them. A new level enters through fOnLevel, which
 * filters the boards with fClimbingBoards and writes them into the climbing state each player's
 * statistics hold. The functions registered by fExportFuiInterface later reach that state through
 * the one instance and its local player source, so a source must be set before they find a player.
 * Apart from this, the first call of fInstance hooks the score aggregation into the leaderboard
 * layer.
 */
#include "game/player/tClimbingLeaderboards.hpp"

#include "engine/app/steam/tClimbingDisplayUi.hpp"
#include "engine/app/steam/tPlayerClimbingDisplay.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tGameSessionStatsTable.hpp"
#include "game/player/tPlayer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gClimbingEnable("Gameplay_Stats_Leaderboards_Climbing_Enable", true);
// Whole seconds, handed to the movie as floats.
tDevVarU32 gClimbingMinShown("Gameplay_Stats_Leaderboards_Climbing_MinDurationShownS", 3);
tDevVarU32 gClimbingMaxShown("Gameplay_Stats_Leaderboards_Climbing_MaxDurationShownS", 3);
tDevVarU32 gClimbingBetween("Gameplay_Stats_Leaderboards_Climbing_MinDurationBetweenStatsS", 30);

// Reads an integer value; on false, out keeps what the caller put there.
bool fIntOf(const tDataValue& value, s32& out) noexcept
{
    if (value.fType() != tDataValue::cInt32 || value.fPayload() == nullptr)
    {
        return false;
    }
    // Copying the bytes asks nothing of the payload's alignment.
    std::memcpy(&out, value.fPayload(), sizeof(out));
    return true;
}
} // namespace

// The signature is the one the leaderboard layer calls; the context goes unused because the result
// depends on the arguments alone.
tDataValue tClimbingLeaderboards::fAggregatedValue(uintptr_t, const tStringPtr& kind,
                                                   const tDataValue& boardValue, const tDataValue& localValue)
{
    s32 board = 0;
    s32 local = 0;
    const bool hasBoard = fIntOf(boardValue, board);
    const bool hasLocal = fIntOf(localValue, local);
    tDataValue result;
    // A missing score must not count as 0: with "Max", no board score and a player's score of -5,
    // that would give 0, where the branch below gives -5.
    if (hasBoard && hasLocal)
    {
        result.fSetS32(fAggregateScores(kind, board, local));
    }
    else if (hasBoard || hasLocal)
    {
        result.fSetS32(hasBoard ? board : local);
    }
    return result;
}

tClimbingLeaderboards& tClimbingLeaderboards::fInstance()
{
    // The lambda runs once, on the first call, so a function installed after that is not replaced.
    // The instance is never deleted, which keeps the pointer registered with the data store valid
    // until the process ends.
    static tClimbingLeaderboards* const instance = []
    {
        // The leaderboard layer combines a board's score with the player's by the board's
        // aggregation, unless a function is installed already.
        if (fClimbingValueFunction() == nullptr)
        {
            fSetClimbingValueFunction(&fAggregatedValue, 0);
        }
        return new tClimbingLeaderboards();
    }();
    return *instance;
}

// The names are compared exactly, case included, so "sum" would count as another kind and give the
// newer score.
s32 tClimbingLeaderboards::fAggregateScores(const tStringPtr& kind, s32 older, s32 newer) noexcept
{
    const std::string_view name = kind.fView();
    if (name == "Sum" || name == "HeroSum")
    {
        // Adding as unsigned makes an overflow wrap instead of being undefined: 2147483647 and 1
        // give -2147483648.
        return static_cast<s32>(static_cast<u32>(older) + static_cast<u32>(newer));
    }
    return name == "Max" ? std::max(older, newer) : newer;
}

// Goes from a board's name to its row, from there to the statistic in "RankingStatId", and then
// asks the session statistics table about that statistic. Order and duplicates of levelBoards are
// kept.
std::vector<tStringPtr> tClimbingLeaderboards::fClimbingBoards(const std::vector<tStringPtr>& levelBoards,
                                                                const lip::tDataTable* boardTable)
{
    std::vector<tStringPtr> kept;
    // Without a table or the column this is -1, which makes each row below -1 and each statistic
    // empty, so nothing is kept and the null table is not touched.
    const s32 column = boardTable != nullptr ? boardTable->fColIndex(tStringPtr("RankingStatId")) : -1;
    for (const tStringPtr& board : levelBoards)
    {
        const s32 row = column >= 0 ? boardTable->fRowIndex(board) : -1;
        const tStringPtr stat = row >= 0 ? boardTable->fReadString(row, column) : tStringPtr();
        // The empty name is ruled out first, so a board without a row or a statistic is dropped
        // before the statistics table is asked.
        if (!stat.fEmpty() && tGameSessionStatsTable::fRealTime(stat) != 0 &&
            tGameSessionStatsTable::fShowInClimbingDisplay(stat) && tGameSessionStatsTable::fStatTemp(stat) == 0)
        {
            kept.push_back(board);
        }
    }
    return kept;
}

bool tClimbingLeaderboards::fOnLevel(tLogic* level, const std::vector<tStringPtr>& levelBoards,
                                     const lip::tDataTable* boardTable, const std::vector<tPlayer*>& localPlayers)
{
    // A null level leaves the level seen as it was, so passing null between two calls does not
    // make the same level new again.
    if (level == nullptr || level == mLevelSeen.fGet())
    {
        return false;
    }
    // Noted before the boards are worked out: a second call with this level returns false even if
    // it brings other boards or players.
    mLevelSeen.fReset(level);
    const std::vector<tStringPtr> boards = fClimbingBoards(levelBoards, boardTable);
    // The inner loop uses boardTable and this column unchecked. It can, because a board gets into
    // the list only when the table, the column and the board's row were found.
    const s32 column = boardTable != nullptr ? boardTable->fColIndex(tStringPtr("RankingStatId")) : -1;
    for (tPlayer* player : localPlayers)
    {
        if (player == nullptr)
        {
            continue;
        }
        // Called for an empty list too, so a level without climbing boards also reaches the
        // player's state.
        player->fStats().fClimbingDisplay().fSetBoards(boards);
        for (const tStringPtr& board : boards)
        {
            // Adding 0 leaves a total that already exists as it is.
            player->fStats().fIncStat(boardTable->fReadString(boardTable->fRowIndex(board), column), 0.0f);
        }
    }
    return true;
}

// A negative index has to be stopped before the cast, which would turn -1 into 4294967295. Calling
// an empty std::function would throw, hence the second test; the upper bound is left to the
// source.
tPlayer* tClimbingLeaderboards::fLocalPlayer(s32 index) const
{
    return index >= 0 && mLocalPlayer ? mLocalPlayer(static_cast<u32>(index)) : nullptr;
}

void tClimbingLeaderboards::fExportFuiInterface()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tSingleBoardClimbingInfo::fExportDataStoreClass(store);
    using tInt = tDataStoreFunction::tIntFunction;
    using tFloat = tDataStoreFunction::tFloatFunction;
    // Takes the next argument as the local player's index, so a function with further arguments
    // must call this first. Null when there is no such player, which the functions below answer
    // with 0, an empty string or a null object.
    const auto climbing = [](tFuiFunctionArgs& args) -> tPlayerClimbingDisplay*
    {
        tPlayer* player = fInstance().fLocalPlayer(args.fNextInt());
        return player != nullptr ? &player->fStats().fClimbingDisplay() : nullptr;
    };
    // The variables are read when the movie asks, so a changed value shows at the next call
    // without a new export.
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"Enabled", tInt([](void*, tFuiFunctionArgs&) { return gClimbingEnable ? 1 : 0; })})
        .fAddFunction({"MinDurationShownS",
                       tFloat([](void*, tFuiFunctionArgs&) { return static_cast<f32>(gClimbingMinShown.mValue); })})
        .fAddFunction({"MaxDurationShownS",
                       tFloat([](void*, tFuiFunctionArgs&) { return static_cast<f32>(gClimbingMaxShown.mValue); })})
        .fAddFunction({"MinDurationBetweenStatsS",
                       tFloat([](void*, tFuiFunctionArgs&) { return static_cast<f32>(gClimbingBetween.mValue); })})
        .fAddFunction({"AdvanceNextBoard", tInt(
                                               [climbing](void*, tFuiFunctionArgs& args)
                                               {
                                                   tPlayerClimbingDisplay* display = climbing(args);
                                                   return display != nullptr && display->fAdvanceNextBoard() ? 1 : 0;
                                               })})
        .fAddFunction({"CurrentBoardReady", tInt(
                                                [climbing](void*, tFuiFunctionArgs& args)
                                                {
                                                    tPlayerClimbingDisplay* display = climbing(args);
                                                    return display != nullptr && display->fCurrentBoardReady() ? 1 : 0;
                                                })})
        .fAddFunction({"CurrentBoardId", tDataStoreFunction::tStringFunction(
                                             [climbing](void*, tFuiFunctionArgs& args)
                                             {
                                                 tPlayerClimbingDisplay* display = climbing(args);
                                                 return display != nullptr ? std::string(display->fCurrentBoardId().fView())
                                                                           : std::string();
                                             })})
        .fAddFunction({"ForLocalPlayerBoard", tDataStoreFunction::tObjectFunction(
                                                  [climbing](void*, tFuiFunctionArgs& args)
                                                  {
                                                      // Player first, then board: read the other way
                                                      // round, the index would be taken for the board's
                                                      // name.
                                                      tPlayerClimbingDisplay* display = climbing(args);
                                                      const tStringPtr board(args.fNextString());
                                                      return tFuiDataStore::fInstance().fObject(
                                                          display != nullptr ? display->fForLocalPlayerBoard(board) : nullptr,
                                                          tSingleBoardClimbingInfo::cDataStoreClassName);
                                                  })});
    store.fRegisterInstance(cInstanceName, cDataStoreName, &fInstance());
}
} // namespace Gav
