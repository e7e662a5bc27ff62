// The level's two goals (ration tickets in the script's words) for every local player that may
// save statistics, the per-player progress the HUD shows, and the rank progress.

#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTable.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr s32 cGoalXP = 500;
// The kinds given to fAddEarnedItem: with 0 the number beside it is a goal's index, with 1 it is
// the rank progress.
constexpr s32 cEarnedGoal = 0;
constexpr s32 cEarnedRank = 1;
constexpr const char* cDecorationsStat = "SESSION_STATS_DECORATIONS_ACQUIRED";

// Progress values as the HUD gets them: whole numbers.
std::string fNumber(f32 value)
{
    // The fraction is cut, not rounded, so a progress of 3.7 shows as 3 and a goal at 4.9 of 5
    // does not look finished.
    return std::to_string(Ekr::fTruncateSaturated<Ekr::s32>(value));
}
} // namespace

// Award, fail, progress, active and status all go through this list, so a local player who may not
// save statistics gets no reward and no record from them. It is built anew for each call and
// follows a player joining or leaving.
std::vector<u32> tLevelLogic::fGoalPlayers() const
{
    tLevelServices& host = tLevelServices::fGet();
    std::vector<u32> players;
    for (const u32 player : fLocalPlayerList())
    {
        if (host.fMaySaveStats(player))
        {
            players.push_back(player);
        }
    }
    return players;
}

// Rewards each player at most once: the complete flag in the player's own scores is the guard, so
// a second call, from script or from the network, finds it set and skips that player while another
// may still be rewarded.
void tLevelLogic::fAwardRationTicket(s32 goal)
{
    if (!tLevelGoalScores::fIsGoal(goal))
    {
        return;
    }
    // The other machines award it as the root replays it (a copy's root queues nothing).
    if (mNetLevelRoot != nullptr)
    {
        // This comes before the local players are looked at, so the award goes out even when all
        // of them have the goal already.
        mNetLevelRoot->fAwardTicket(goal);
    }
    tLevelServices& host = tLevelServices::fGet();
    tLevelMatchOutlets& outlets = fMatchOutlets();
    for (const u32 player : fGoalPlayers())
    {
        tLevelGoalScores* scores = host.fLevelScores(player);
        if (scores == nullptr || scores->fGoalComplete(goal))
        {
            continue;
        }
        // The flag is set before the outlets run, so a call that led back here from one of them
        // would not pay the player twice.
        scores->fSetGoalComplete(goal);
        outlets.fGoalHud(player, "AwardRationTicket", std::to_string(goal));
        outlets.fAddHeroXP(player, cGoalXP);
        outlets.fAddEarnedItem(player, cEarnedGoal, goal);
        outlets.fCountStat(player, cDecorationsStat, 1.0f);
        outlets.fCountChallengeStat(player, 1.0f);
    }
}

// A failure lives in this level's records, not in the player's scores. A complete goal can't fail,
// and a goal that has failed is skipped, so the HUD hears of it once.
void tLevelLogic::fFailRationTicket(s32 goal)
{
    if (!tLevelGoalScores::fIsGoal(goal))
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelGoalScores* scores = host.fLevelScores(player);
        // The order matters: the slot is checked before it indexes mGoalRecords, and the scores
        // are checked before they are asked.
        if (scores == nullptr || player >= cGoalPlayerSlots || scores->fGoalComplete(goal) ||
            mGoalRecords[player][goal].mFailed != 0)
        {
            continue;
        }
        mGoalRecords[player][goal].mFailed = 1;
        fMatchOutlets().fGoalHud(player, "FailRationTicket", std::to_string(goal));
    }
}

// Keeps the latest report for each player, replacing the one before rather than adding to it. A
// report of 0 is stored, and so counts as having progress, but sends nothing to the HUD; 3 of 5
// for goal 0 sends "0 3 5".
void tLevelLogic::fRationTicketProgress(s32 goal, f32 progress, f32 maximum)
{
    if (!tLevelGoalScores::fIsGoal(goal))
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelGoalScores* scores = host.fLevelScores(player);
        if (scores == nullptr)
        {
            // A player without scores ends the call.
            return;
        }
        // A complete goal keeps the last record it had, and fRationTicketScore goes on counting
        // it: a player who completed after reporting 3 of 4 stays at 3 of 4.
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

// One player who can still reach the goal is enough. With no player who may save statistics the
// answer is false.
bool tLevelLogic::fRationTicketActive(s32 goal) const
{
    if (!tLevelGoalScores::fIsGoal(goal))
    {
        return false;
    }
    tLevelServices& host = tLevelServices::fGet();
    for (const u32 player : fGoalPlayers())
    {
        const tLevelGoalScores* scores = host.fLevelScores(player);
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

// Gives an empty object, null to the script, when the goal or slot is out of range, the player is
// not one of fGoalPlayers, or there are no scores or no script machine.
tScriptObject tLevelLogic::fRationTicketStatus(s32 goal, s32 slot) const
{
    const HSQUIRRELVM vm = fCurrentScriptVm();
    const tGoalRecord* record = slot >= 0 ? fGoalRecord(static_cast<u32>(slot), goal) : nullptr;
    const std::vector<u32> players = fGoalPlayers();
    // Scores are fetched only for a counted slot, and a counted slot has a record, so the null
    // test on the scores below covers the record too.
    const bool counted = record != nullptr &&
                         std::find(players.begin(), players.end(), static_cast<u32>(slot)) != players.end();
    const tLevelGoalScores* scores =
        counted ? tLevelServices::fGet().fLevelScores(static_cast<u32>(slot)) : nullptr;
    if (vm == nullptr || scores == nullptr)
    {
        return tScriptObject();
    }
    tScriptTable status(vm);
    status.fSetInt("failed", record->mFailed)
        .fSetInt("complete", scores->fGoalComplete(goal) ? 1 : 0)
        .fSetInt("hasProgress", record->mHasProgress);
    // The two keys exist only after a report, so a script has to look at hasProgress before it
    // reads them.
    if (record->mHasProgress != 0)
    {
        status.fSetInt("progress", Ekr::fTruncateSaturated<Ekr::s32>(record->mProgress))
            .fSetInt("max", Ekr::fTruncateSaturated<Ekr::s32>(record->mMaximum));
    }
    return status;
}

tScriptObject tLevelLogic::fRationTicketInfo(s32 goal) const
{
    const HSQUIRRELVM vm = fCurrentScriptVm();
    // Player 0's scores describe the goals for everyone; fRunGoalSetupScript reads the same ones.
    const tLevelGoalScores* scores = tLevelServices::fGet().fLevelScores(0);
    if (vm == nullptr || scores == nullptr || !tLevelGoalScores::fIsGoal(goal))
    {
        return tScriptObject();
    }
    const tLevelGoalDesc& desc = scores->mGoals[goal];
    tScriptTable info(vm);
    info.fSetString("nameLocId", desc.mNameLocId.fCStr())
        .fSetString("progressLocId", desc.mProgressLocId.fCStr())
        .fSetString("completeIconPath", desc.mCompleteIconPath.fCStr())
        .fSetString("incompleteIconPath", desc.mIncompleteIconPath.fCStr());
    return info;
}

// Returns false without running anything when a part is missing: the description, the owner
// entity, the depot or the script machine. Otherwise the result is that of the script call.
bool tLevelLogic::fRunGoalSetupScript(s32 goal)
{
    const tLevelGoalScores* scores = tLevelServices::fGet().fLevelScores(0);
    const tEntity* owner = fOwnerEntity();
    tResourceDepot* depot = fSceneDepot();
    const HSQUIRRELVM vm = fCurrentScriptVm();
    if (scores == nullptr || !tLevelGoalScores::fIsGoal(goal) || scores->mGoals[goal].mSetupScript.fEmpty() ||
        owner == nullptr || depot == nullptr || vm == nullptr)
    {
        return false;
    }
    const tLevelGoalDesc& desc = scores->mGoals[goal];
    std::string path = desc.mSetupScript.fCStr();
    // Descriptions may name the source file while the compiled one is loaded: collector.nut
    // becomes collector.nutb, and a path already ending in b stays. The emptiness test above is
    // what allows back() here.
    if (path.back() != 'b')
    {
        path += 'b';
    }
    const tResourcePtr file =
        depot->fQueryLoadBlock(tResourceId{Rtti::FixedId::tScriptFile, tFilePathPtr(path.c_str())}, this);
    if (!file || !file->fIsLoaded())
    {
        fLogRaw(0, "Warning: the set-up script %s of goal %d did not load\n", path.c_str(), goal);
        return false;
    }
    // The script file defined its functions when it ran.
    const tScriptFunction setup(tScriptRootTable(vm), desc.mSetupFunction.fCStr());
    if (setup.fIsNull())
    {
        fLogRaw(0, "Warning: the set-up script %s has no function %s\n", path.c_str(),
                desc.mSetupFunction.fCStr());
        return false;
    }
    // Builds an array of arrays on the Squirrel stack. Each append pops the top value into the
    // array at -2: the inner array while a string is on top, the outer one once the inner array
    // is. Only the outer array is left at the end.
    sq_newarray(vm, 0);
    for (const std::vector<std::string>& list : desc.mArgs)
    {
        sq_newarray(vm, 0);
        for (const std::string& argument : list)
        {
            sq_pushstring(vm, argument.c_str(), static_cast<SQInteger>(argument.size()));
            sq_arrayappend(vm, -2);
        }
        sq_arrayappend(vm, -2);
    }
    // The object is taken while the array is still on the stack; the pop then brings the stack
    // back to its height from before the arrays.
    const tScriptObject args(vm, -1);
    sq_pop(vm, 1);
    tScriptTable table(vm);
    table.fSetInt("Index", goal).fSetInt("AwardCount", desc.mAwardCount).fBind("Args", args);
    // LevelLogic is left out of the table when the owner has no script object.
    if (owner->fLogicHolder().fHasScriptObject())
    {
        table.fBind("LevelLogic", owner->fLogicHolder().fScriptObject());
    }
    return setup.fCall(static_cast<const tScriptObject&>(table));
}

// The one place that checks both indices; callers take nullptr as "no such record".
const tLevelLogic::tGoalRecord* tLevelLogic::fGoalRecord(u32 slot, s32 goal) const noexcept
{
    return slot < cGoalPlayerSlots && tLevelGoalScores::fIsGoal(goal) ? &mGoalRecords[slot][goal] : nullptr;
}

// Divides the summed progress by the summed maxima, so larger goals weigh more: 1 of 1 and 0 of 9
// give 0.1, not 0.5. It walks the slots themselves; one without a report adds 0 to both sums.
f32 tLevelLogic::fRationTicketScore(s32 team, s32 goal) const
{
    if (!tLevelGoalScores::fIsGoal(goal))
    {
        return 0.0f;
    }
    tLevelServices& host = tLevelServices::fGet();
    f32 progress = 0.0f;
    f32 maximum = 0.0f;
    for (u32 slot = 0; slot < cGoalPlayerSlots; ++slot)
    {
        if (host.fPlayerTeam(slot) == team)
        {
            progress += mGoalRecords[slot][goal].mProgress;
            maximum += mGoalRecords[slot][goal].mMaximum;
        }
    }
    // Without any report the maximum is 0, and the division would give NaN.
    return maximum != 0.0f ? progress / maximum : 0.0f;
}

// Checks the one player directly instead of going through fGoalPlayers, so the caller picks who is
// credited.
void tLevelLogic::fIncRankProgress(u32 player, s32 amount)
{
    tLevelServices& host = tLevelServices::fGet();
    tLevelGoalScores* scores = host.fLevelScores(player);
    if (!host.fMaySaveStats(player) || scores == nullptr)
    {
        return;
    }
    scores->mRankProgress = static_cast<u16>(scores->mRankProgress + amount);
    // Read back from the 16-bit field, so the HUD and the earned item get the number that was
    // stored.
    const s32 rank = scores->mRankProgress;
    fMatchOutlets().fGoalHud(player, "AwardNewRank", std::to_string(rank));
    fMatchOutlets().fAddEarnedItem(player, cEarnedRank, rank);
}
} // namespace Gav
