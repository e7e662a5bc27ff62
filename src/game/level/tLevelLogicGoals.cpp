// The level's two goals (ration tickets in the script's words) for every local player that may
// save statistics, the per-player progress the HUD shows, and the rank progress.

#include "game/level/tLevelLogic.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr s32 cGoalXP = 500;
constexpr s32 cEarnedGoal = 0;
constexpr s32 cEarnedRank = 1;
constexpr const char* cDecorationsStat = "SESSION_STATS_DECORATIONS_ACQUIRED";

// Progress values as the HUD gets them: whole numbers.
std::string fNumber(f32 value)
{
    return std::to_string(static_cast<s32>(value));
}
} // namespace

std::vector<u32> tLevelLogic::fGoalPlayers() const
{
    const tHost& host = fHost();
    std::vector<u32> players;
    for (const u32 player : fLocalPlayerList())
    {
        if (host.mMaySaveStats && host.mMaySaveStats(player))
        {
            players.push_back(player);
        }
    }
    return players;
}

void tLevelLogic::fAwardRationTicket(s32 goal)
{
    if (!tLevelScores::fIsGoal(goal))
    {
        return;
    }
    const tHost& host = fHost();
    tLevelMatchOutlets& outlets = fMatchOutlets();
    for (const u32 player : fGoalPlayers())
    {
        tLevelScores* scores = host.mLevelScores ? host.mLevelScores(player) : nullptr;
        if (scores == nullptr || scores->fGoalComplete(goal))
        {
            continue;
        }
        scores->fSetGoalComplete(goal);
        outlets.fGoalHud(player, "AwardRationTicket", std::to_string(goal));
        outlets.fAddHeroXP(player, cGoalXP);
        outlets.fAddEarnedItem(player, cEarnedGoal, goal);
        outlets.fCountStat(player, cDecorationsStat, 1.0f);
        outlets.fCountChallengeStat(player, 1.0f);
    }
}

void tLevelLogic::fFailRationTicket(s32 goal)
{
    if (!tLevelScores::fIsGoal(goal))
    {
        return;
    }
    const tHost& host = fHost();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelScores* scores = host.mLevelScores ? host.mLevelScores(player) : nullptr;
        if (scores == nullptr || player >= cGoalPlayerSlots || scores->fGoalComplete(goal) ||
            mGoalRecords[player][goal].mFailed != 0)
        {
            continue;
        }
        mGoalRecords[player][goal].mFailed = 1;
        fMatchOutlets().fGoalHud(player, "FailRationTicket", std::to_string(goal));
    }
}

void tLevelLogic::fRationTicketProgress(s32 goal, f32 progress, f32 maximum)
{
    if (!tLevelScores::fIsGoal(goal))
    {
        return;
    }
    const tHost& host = fHost();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelScores* scores = host.mLevelScores ? host.mLevelScores(player) : nullptr;
        if (scores == nullptr)
        {
            // A player without scores ends the call.
            return;
        }
        if (scores->fGoalComplete(goal) || player >= cGoalPlayerSlots)
        {
            continue;
        }
        tGoalRecord& record = mGoalRecords[player][goal];
        record.mHasProgress = 1;
        record.mProgress = progress;
        record.mMaximum = maximum;
        if (progress > 0.0f)
        {
            fMatchOutlets().fGoalHud(player, "RationTicketProgress",
                                     std::to_string(goal) + " " + fNumber(progress) + " " + fNumber(maximum));
        }
    }
}

bool tLevelLogic::fRationTicketActive(s32 goal) const
{
    if (!tLevelScores::fIsGoal(goal))
    {
        return false;
    }
    const tHost& host = fHost();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelScores* scores = host.mLevelScores ? host.mLevelScores(player) : nullptr;
        const bool failed = player < cGoalPlayerSlots && mGoalRecords[player][goal].mFailed != 0;
        if (scores != nullptr && !scores->fGoalComplete(goal) && !failed)
        {
            return true;
        }
    }
    return false;
}

s32 tLevelLogic::fRationTicketHasProgress(s32 goal, s32 slot) const noexcept
{
    const tGoalRecord* record = slot >= 0 ? fGoalRecord(static_cast<u32>(slot), goal) : nullptr;
    return record != nullptr ? record->mHasProgress : 0;
}

const tLevelLogic::tGoalRecord* tLevelLogic::fGoalRecord(u32 slot, s32 goal) const noexcept
{
    return slot < cGoalPlayerSlots && tLevelScores::fIsGoal(goal) ? &mGoalRecords[slot][goal] : nullptr;
}

void tLevelLogic::fIncRankProgress(u32 player, s32 amount)
{
    const tHost& host = fHost();
    tLevelScores* scores = host.mLevelScores ? host.mLevelScores(player) : nullptr;
    if (!host.mMaySaveStats || !host.mMaySaveStats(player) || scores == nullptr)
    {
        return;
    }
    scores->mRankProgress = static_cast<u16>(scores->mRankProgress + amount);
    const s32 rank = scores->mRankProgress;
    fMatchOutlets().fGoalHud(player, "AwardNewRank", std::to_string(rank));
    fMatchOutlets().fAddEarnedItem(player, cEarnedRank, rank);
}
} // namespace Gav
