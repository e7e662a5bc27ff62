// The level's progression, its match end and the end-game sequence: the progression's music
// state, the nuke sound state, the match ended once with victory or defeat and its report, the
// goal box whose first lethal hit ends the match, and the timed steps from the end to the
// end-game screen.

#include "game/level/tLevelLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tWaveList.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// With the defaults the transition begins 2 s after the match's end and the screen opens 1 s
// later. A fallen goal box takes its remaining damage at 2.0 + 1.5 = 3.5 s, the sum of the last
// two EndGame times.
tDevVarFloat gBeginTransitionTime("EndGame_BeginTransitionTime", 2.0f);
tDevVarFloat gShowScreenTime("EndGame_ShowScreenTime", 1.0f);
tDevVarFloat gTransitionTime("EndGame_TransitionTime", 1.5f);
tDevVarFloat gPostTransitionTime("EndGame_PostTransitionTime", 2.0f);
tDevVarFloat gEndGameStopTimer("Gameplay_Waves_EndGameStopTimer", 60.0f);

// A name's position is its value: fEndMatch picks its log prefix by the same number, and the
// default of 2 below is "Warning".
const char* const cReportLevels[] = {"None", "Log", "Warning", "Assert"};
// The names are built on the first call, so they are ready when gMultipleMatchEnds asks for them
// during static initialisation.
const tEnumNames& fReportLevelNames()
{
    static const tEnumNames names("", cReportLevels, 4);
    return names;
}
// Registered with the program's start so that the menus list it before any match ends.
tDevVarEnum gMultipleMatchEnds("Gameplay_MultipleMatchEnds", 2, fReportLevelNames());

constexpr const char* cKilledToyBoxStat = "SESSION_STATS_KILLED_TOY_BOX";

// The EndGame timings have no maximum and never go below 0.
f32 fAtLeastZero(f32 value) noexcept
{
    // NaN fails the comparison and gives 0 as well.
    return value > 0.0f ? value : 0.0f;
}

// False too for an entity that is no unit, so a true answer also tells the caller that fFromEntity
// gives a unit.
bool fUnitAlive(tEntity* entity)
{
    const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr && !unit->fIsDestroyed();
}
} // namespace

tLevelMatchOutlets& tLevelLogic::fMatchOutlets() noexcept
{
    return tLevelServices::fGet().fMatchOutlets();
}

// Returns 0 for a progression outside 0 to 5, which fSetCurrentLevelProgression takes as "leave
// the music as it is".
u32 tLevelLogic::fProgressionState(s32 progression) noexcept
{
    static constexpr u32 cStates[] = {1125500713u, 670611050u,  3310578182u,
                                      1560169506u, 3852177649u, 2757408716u};
    return progression >= 0 && progression < 6 ? cStates[progression] : 0;
}

// Stores any value, even one without a music state. The intro timer is stopped first and started
// again only for the intro, so a timer left from an earlier intro can't end a later progression.
void tLevelLogic::fSetCurrentLevelProgression(s32 progression)
{
    mIntroTimer = -1.0f;
    mProgression = progression;
    if (progression == cProgressionIntro)
    {
        mIntroTimer = mNeutralAudioTime;
    }
    if (const u32 state = fProgressionState(progression); state != 0)
    {
        fSound().fSetState(cSoundProgressionGroup, state);
    }
}

// Sets one bit for each local player outside the given team. Repeated alerts before the next
// fShowEnemyAlerts fall together into one message. Players from 32 on have no bit, and shifting by
// that much would be undefined.
void tLevelLogic::fRaiseEnemyAlert(s32 team)
{
    for (const u32 player : fLocalPlayerList())
    {
        if (player < 32 && tLevelServices::fGet().fPlayerTeam(player) != team)
        {
            mEnemyAlerts |= 1u << player;
        }
    }
}

void tLevelLogic::fShowEnemyAlerts()
{
    const u32 alerts = mEnemyAlerts;
    // Cleared before the HUD is called, so an alert raised during those calls is kept for the next
    // time.
    mEnemyAlerts = 0;
    for (u32 player = 0; player < 32; ++player)
    {
        if ((alerts & (1u << player)) != 0)
        {
            fHud().fCall(static_cast<s32>(player), "tInGameRoot.fShowOnScreenMessage",
                         ON_SCREEN_MESSAGEEnumToValueString(ON_SCREEN_MESSAGE_TOY_BOX_UNDER_ATTACK).fCStr());
        }
    }
}

std::vector<u32> tLevelLogic::fLocalPlayerList() const
{
    return tLevelServices::fGet().fLocalPlayers();
}

s32 tLevelLogic::fPlayerTeam(u32 player) const
{
    return tLevelServices::fGet().fPlayerTeam(player);
}

std::string tLevelLogic::fMatchIdFrom(s64 utcSeconds, f32 r)
{
    // A draw near 1 rounds up to 2^32, whose low 32 bits are 0.
    const u32 number = tRandom::fSeedFromDraw(r);
    return Time::tDateTime::fFromSeconds(utcSeconds, true).fFormat("%Y-%m-%d %H:%M:%S") +
           std::to_string(number);
}

// A session's id comes first. Without one each call may draw a new number, so a caller that needs
// one id for several reports has to keep the result.
std::string tLevelLogic::fMatchId() const
{
    tLevelServices& host = tLevelServices::fGet();
    std::string id = host.fSessionId();
    if (!id.empty())
    {
        return id;
    }
    const s64 now = host.fUtcClock();
    const f32 r = host.fRandom();
    return fMatchIdFrom(now, r);
}

// Ends the match once; later calls are only counted and logged. Outcome 0 makes every player
// victorious, 1 makes none, and any other value keeps the flags as they are. A quit leaves the
// flags, the progression and the end-game timers alone.
void tLevelLogic::fEndMatch(bool quit, s32 outcome)
{
    if (mMatchEnded != 0)
    {
        ++mRepeatedMatchEnds;
        const u32 level = gMultipleMatchEnds;
        if (level != 0)
        {
            // Level 0 does not get here, and a value above 3 uses the last prefix, so the index
            // stays inside the array.
            static const char* const cPrefixes[] = {"", "", "Warning: ", "Assert: "};
            fLogRaw(0, "%sthe match ended again (quit %d, outcome %d); the first end stands\n",
                    cPrefixes[level < 4 ? level : 3], quit ? 1 : 0, outcome);
        }
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    // A copy: its level root is another machine's, or, before the root is set up, its networked
    // match is hosted elsewhere. Once outside the host's session it decides its match itself.
    const bool copy =
        (mNetLevelRoot != nullptr ? !mNetLevelSync->fIsAuthority() : mGameMode.fIsNetworked()) &&
        !host.fIsSessionHost();
    // A copy does not end its match by itself unless it quits. fTickHeldFollow sets
    // mFollowingMatchEnd around its own call to pass here. Nothing is latched on this path except
    // the flag that keeps the log line to one.
    if (copy && !quit && !mFollowingMatchEnd)
    {
        if (!mMatchEndHeld)
        {
            fLogRaw(0, "The match ended here (outcome %d); it ends with the host's end\n", outcome);
        }
        mMatchEndHeld = true;
        return;
    }
    // Set before any outlet runs, so a call that comes back here while the end is being reported
    // counts as a repeated end.
    mMatchEnded = 1;
    mMatchEndTime = mLevelTime;
    mMatchEndTimeOpen = 1;
    mEndGameStopTimer = gEndGameStopTimer;
    tLevelMatchOutlets& outlets = fMatchOutlets();
    // Queued before the network hears of the end: its last send takes the record along.
    if (mNetLevelRoot != nullptr && !copy)
    {
        // The victorious flags are written only further down, so fWonBy works the result out from
        // the outcome here.
        mNetLevelRoot->fSendMatchEnd(quit, !quit && fWonBy(outcome), fMatchTally());
    }
    const bool survival = mGameMode.fIsSurvival();
    const bool versus = mGameMode.fIsVersus();
    outlets.fNetworkMatchEnded();

    const u32 players = host.fPlayerCount();
    // Co-op stores one record for all players together, the other modes one for each player.
    if (mGameMode.fIsCoOp())
    {
        std::vector<u32> all;
        for (u32 i = 0; i < players; ++i)
        {
            all.push_back(i);
        }
        outlets.fStoreSessionStats(all, quit, outcome);
    }
    else
    {
        for (u32 i = 0; i < players; ++i)
        {
            outlets.fStoreSessionStats({i}, quit, outcome);
        }
    }

    // Made once before the loop: without a session id every call could draw another number, and
    // the local players' reports would not share a match.
    const std::string matchId = fMatchId();
    const std::vector<u32> locals = fLocalPlayerList();
    for (const u32 player : locals)
    {
        tLevelMatchOutlets::tReport report;
        report.mPlayer = player;
        report.mMatchId = matchId;
        report.mQuitReason = quit ? (versus ? "Disconnect" : "Exited") : "";
        report.mHasVictory = !survival;
        report.mVictorious = !survival ? host.fVictorious(player) : 0;
        report.mSessionTime = host.fSessionTime();
        const s32 slot = host.fNetworkSlot(player);
        // A player without a network slot is reported under the local player number.
        report.mSlot = slot >= 0 ? slot : static_cast<s32>(player);
        outlets.fReportMatchEnd(report);
        fHud().fCall(static_cast<s32>(player), "tInGameRoot.fSetIsVisibleLeaderboard", "false");
    }
    outlets.fSessionMatchEnded(quit);
    for (const u32 player : locals)
    {
        outlets.fSaveProfile(player);
    }
    outlets.fSetInGameHudActive(false);

    if (quit)
    {
        for (const u32 player : locals)
        {
            outlets.fMatchLeft(player);
        }
    }
    else
    {
        // Every player gets the same flag, remote ones and bots included. Other outcomes rely on
        // flags set before the call.
        if (outcome == 0 || outcome == 1)
        {
            for (u32 i = 0; i < players; ++i)
            {
                host.fSetVictorious(i, outcome == 0 ? 1 : 0);
            }
        }
        // One victorious local player is enough for the whole machine to play the victory: flags 0
        // and 1 with outcome 2 give victory.
        bool won = false;
        for (const u32 player : locals)
        {
            won = won || host.fVictorious(player) != 0;
        }
        fSetLevelWon(won);
        fSetCurrentLevelProgression(won ? cProgressionVictory : cProgressionDefeat);
        mPresentation->mEndGameBeginTimer = fAtLeastZero(gBeginTransitionTime);
    }
    host.fEndMatch(quit ? 1 : 0, outcome);
}

// Gives the result without changing a flag, so it can be asked before fEndMatch applies the
// outcome.
bool tLevelLogic::fWonBy(s32 outcome) const
{
    if (outcome == 0 || outcome == 1)
    {
        return outcome == 0;
    }
    // Kept flags: the players won when any of them is victorious (a bot's seat counts too,
    // though it is no local player).
    tLevelServices& host = tLevelServices::fGet();
    for (u32 player = 0; player < host.fPlayerCount(); ++player)
    {
        if (host.fVictorious(player) != 0)
        {
            return true;
        }
    }
    return false;
}

// Counts what has happened on this machine so far. The owner sends its tally with the end, and a
// copy compares its own with it to see whether it has caught up.
tMatchEndTally tLevelLogic::fMatchTally() const
{
    tMatchEndTally tally;
    tally.mUnitsSpawned = mPresentation->mUnitsSpawned;
    tally.mUnitsKilled = mPresentation->mUnitsKilled;
    for (u32 i = 0; i < fWaveListCount(); ++i)
    {
        if (const tWaveList* const list = fWaveList(static_cast<s32>(i)))
        {
            tally.mWavesPassed += static_cast<s32>(list->fTotalWaveIndex());
        }
    }
    return tally;
}

// True only on the machine that owns the level, once its clock is strictly beyond the time the end
// was sent. A negative time means that none was sent.
bool tLevelLogic::fPastSentMatchEnd() const noexcept
{
    if (mMatchEnded == 0 || mNetLevelRoot == nullptr || !mNetLevelRoot->fOwnsLevel())
    {
        return false;
    }
    const f32 sent = mNetLevelRoot->fEndSentAt();
    return sent >= 0.0f && mLevelTime > sent;
}

// Holds the owner's end until this machine has played as far as the owner had, instead of cutting
// the match short. The result becomes an outcome for fEndMatch: 2 for a quit, 0 for won, 1 for
// lost.
void tLevelLogic::fFollowMatchEnd(bool quit, bool won, const tMatchEndTally& tally)
{
    if (mMatchEnded != 0)
    {
        // Reported as a repeated end.
        fEndMatch(quit, quit ? 2 : won ? 0 : 1);
        return;
    }
    if (mHeldFollow)
    {
        // The owner's end already waits here; only its quit ends the match sooner.
        if (quit)
        {
            mHeldQuit = true;
            fTickHeldFollow(0.0f, 0.0f);
        }
        return;
    }
    // All of the held state is written before the tick below, which may end the match within this
    // same call. That tick takes no time; it only tests whether the wait is needed.
    mHeldFollow = true;
    mHeldQuit = quit;
    mHeldWon = won;
    mHeldTally = tally;
    mHeldEndTime = mLevelTime;
    mHeldFor = 0.0f;
    fTickHeldFollow(0.0f, 0.0f);
}

// Gives up the wait and ends the match with the held result; without a held end it does nothing.
void tLevelLogic::fEndWithHeldFollowNow()
{
    fTickHeldFollow(0.0f, 0.0f, true);
}

// Ends the held match as soon as one of these is true: the caller says now, the owner quit, this
// machine has caught up and its builds are answered, or the wait has reached cFollowCatchUpLimit.
void tLevelLogic::fTickHeldFollow(f32 frameTime, f32 clockStep, bool now)
{
    if (!mHeldFollow)
    {
        return;
    }
    mHeldFor += frameTime;
    const tMatchEndTally here = fMatchTally();
    // At least as many is enough, since this machine's counts may have passed those the owner
    // sent.
    const bool caughtUp = here.mUnitsSpawned >= mHeldTally.mUnitsSpawned &&
                          here.mUnitsKilled >= mHeldTally.mUnitsKilled &&
                          here.mWavesPassed >= mHeldTally.mWavesPassed;
    // What this machine's players built before the end is the owner's answer too: a build the
    // owner refused is taken back here before the match's results are.
    bool answered = true;
    for (const u32 player : fLocalPlayerList())
    {
        const tPlayerActionNode* const node = tLevelServices::fGet().fActionNode(player);
        // A player without an action node, or with one that is not local, has no builds to wait
        // for.
        answered = answered && (node == nullptr || !node->fIsLocal() || node->fBuildActions().fAllAnswered());
    }
    if (!now && !mHeldQuit && !(caughtUp && answered) && mHeldFor < cFollowCatchUpLimit)
    {
        return;
    }
    if (!caughtUp && !mHeldQuit)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: the owner's match end waited %.0f s%s; the match ends short of it: units "
                  "spawned %d of %d, killed %d of %d, waves %d of %d.\n",
                  static_cast<double>(mHeldFor), now ? " (the owner's machine has gone)" : "",
                  here.mUnitsSpawned, mHeldTally.mUnitsSpawned, here.mUnitsKilled, mHeldTally.mUnitsKilled,
                  here.mWavesPassed, mHeldTally.mWavesPassed);
    }
    if (!answered && !mHeldQuit)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: the owner's match end waited %.0f s%s; the match ends before the owner answered "
                  "all this machine's builds.\n",
                  static_cast<double>(mHeldFor), now ? " (the owner's machine has gone)" : "");
    }
    // Cleared before fEndMatch runs, so a tick reached from there finds nothing held and does not
    // end the match again.
    mHeldFollow = false;
    // The match ends when the owner's did, whatever this level's clock did while it caught up:
    // as if the owner's end had come in this frame, whose time the clock has taken.
    mLevelTime = mHeldEndTime + clockStep;
    // Lets this one call pass the test that holds back a copy's own end; it is dropped right
    // after, so other calls are held again.
    mFollowingMatchEnd = true;
    fEndMatch(mHeldQuit, mHeldQuit ? 2 : mHeldWon ? 0 : 1);
    mFollowingMatchEnd = false;
    if (mMatchEnded != 0 && mMatchEndTimeOpen != 0)
    {
        // The match took what the owner's clock said as its end came, not this machine's frame
        // beyond it: both results screens show one time, however long this machine's frames.
        mMatchEndTime = mHeldEndTime;
        mMatchEndTimeOpen = 0;
    }
}

f32 tLevelLogic::fWithinFrame(f32 seconds) const noexcept
{
    const f32 end = fFrameEndTime();
    const f32 start = std::max(end - mFrameStep, 0.0f);
    return std::clamp(seconds, start, end);
}

// Ends the match and dates it at the moment it was asked for. A time that is not finite would pass
// through the clamp as NaN or land on a frame edge, so the level time set by fEndMatch stays then.
void tLevelLogic::fEndMatchAt(bool quit, s32 outcome, f32 askedAt)
{
    const bool open = mMatchEnded == 0;
    fEndMatch(quit, outcome);
    // Only the end this call made is dated, once: an end that came before stands with its time.
    if (open && mMatchEnded != 0 && mMatchEndTimeOpen != 0 && std::isfinite(askedAt))
    {
        mMatchEndTime = fWithinFrame(askedAt);
        mMatchEndTimeOpen = 0;
    }
}

// Remembers the box as the final unit and stops damage to all goal boxes, so that no second box
// can fall before the match has ended.
void tLevelLogic::fOnGoalBoxDestroyed(tEntity* goalBox)
{
    mPresentation->mFinalUnit.fReset(goalBox);
    for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
    {
        if (tLevelGoalBox* box = tLevelGoalBox::fFromEntity(mGoalBoxes[i].fGetRawPtr()))
        {
            box->fSetGoalBoxTakesDamage(false);
        }
    }
    // The match ends in the frame the box fell in, once that frame's lists are over, and only
    // while this level is still the one the box fell in.
    tSceneGraph* sceneGraph = fSceneGraph();
    if (sceneGraph == nullptr)
    {
        return;
    }
    const s32 logicId = fLogicId();
    // The call holds a counted reference, so the logic outlives the wait. The captured scene graph
    // is only compared, and together with the logic id it tells whether the level is still the
    // same one.
    sceneGraph->fQueuePostUpdate(
        [self = tRefCounterPtr<tLevelLogic>(this), sceneGraph, logicId]()
        {
            if (self->fSceneGraph() != sceneGraph || self->fLogicId() != logicId)
            {
                return;
            }
            self->fEndMatchForGoalBox();
        });
}

// Counts the box for the local players of the other teams first, because fEndMatch stores the
// session's statistics. Outcome 2 keeps the victorious flags, so these must be set before this
// runs.
void tLevelLogic::fEndMatchForGoalBox()
{
    tEntity* finalUnit = mPresentation->mFinalUnit.fGetEntity();
    if (fUnitAlive(finalUnit))
    {
        const s32 team = tLevelUnit::fFromEntity(finalUnit)->fTeam();
        for (const u32 player : fLocalPlayerList())
        {
            if (fPlayerTeam(player) != team)
            {
                fMatchOutlets().fCountStat(player, cKilledToyBoxStat, 1.0f);
            }
        }
    }
    fEndMatch(false, 2);
}

// Runs the timed steps after the end. A timer counts only while it is above 0 and acts in the tick
// that takes it to 0 or below, so a step happens once each time its timer is set.
void tLevelLogic::fTickEndGame(f32 frameTime)
{
    tLevelPresentation& presentation = *mPresentation;
    tEntity* finalUnit = presentation.mFinalUnit.fGetEntity();
    const f32 finalDelay = fAtLeastZero(gPostTransitionTime) + fAtLeastZero(gTransitionTime);
    // This clock counts up, and reaching the delay closes the condition, so the box is finished
    // off once.
    if (fUnitAlive(finalUnit) && presentation.mFinalUnitTime < finalDelay)
    {
        presentation.mFinalUnitTime += frameTime;
        if (presentation.mFinalUnitTime >= finalDelay)
        {
            if (tLevelGoalBox* box = tLevelGoalBox::fFromEntity(finalUnit))
            {
                box->fTakeRemainingDamage();
            }
            mUnitTimeMultiplier = 0.1f;
        }
    }
    if (presentation.mEndGameBeginTimer > 0.0f)
    {
        presentation.mEndGameBeginTimer -= frameTime;
        if (presentation.mEndGameBeginTimer <= 0.0f)
        {
            // This sets the screen timer, which the block below then shortens in the same tick:
            // with a frame of 0.1 s a show time of 1.0 s is at 0.9 s when the tick ends.
            fBeginEndGameTransition();
        }
    }
    if (presentation.mEndGameScreenTimer > 0.0f)
    {
        presentation.mEndGameScreenTimer -= frameTime;
        if (presentation.mEndGameScreenTimer <= 0.0f)
        {
            mUnitTimeMultiplier = 0.001f;
            fMatchOutlets().fOpenEndGameScreen();
        }
    }
}

// Brings the units to rest before the cameras move, then takes the local players out of the match
// and starts the wait for the end-game screen.
void tLevelLogic::fBeginEndGameTransition()
{
    for (u32 i = 0; i < mTurrets.fCount(); ++i)
    {
        if (tLevelUnit* turret = tLevelUnit::fFromEntity(mTurrets[i].fGetRawPtr()))
        {
            turret->fSilenceWeapons();
        }
    }
    for (u32 i = 0; i < mAllUnits.fCount(); ++i)
    {
        if (tLevelUnit* unit = tLevelUnit::fFromEntity(mAllUnits[i].fGetEntity()))
        {
            unit->fStopForEndGame();
        }
    }
    tLevelServices& host = tLevelServices::fGet();
    tLevelMatchOutlets& outlets = fMatchOutlets();
    static const tStringPtr cameraName("EndGameCamera");
    const std::vector<u32> locals = fLocalPlayerList();
    const f32 transition = fAtLeastZero(gTransitionTime);
    for (const u32 player : locals)
    {
        const s32 team = fPlayerTeam(player);
        for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
        {
            tEntity* box = mGoalBoxes[i].fGetRawPtr();
            const tLevelUnit* unit = tLevelUnit::fFromEntity(box);
            // A goal box that yields no unit takes its team from the entity's own value, with -1
            // when it has none.
            const s32 boxTeam = unit != nullptr ? unit->fTeam() : box->fQueryEnumValue(cEnumTeam, -1);
            if (boxTeam != team)
            {
                continue;
            }
            box->fForEachChild(
                [&](tEntity& child)
                {
                    // A team whose box has no child of this name gets no camera move; the rest of
                    // the transition goes on.
                    if (child.fGetNameStr() == cameraName)
                    {
                        outlets.fMoveCamera(player, child, transition);
                    }
                });
        }
    }
    host.fSetCinematic(true);
    for (const u32 player : locals)
    {
        // The same call a quit makes at once in fEndMatch; after a played match it waits until
        // here.
        outlets.fMatchLeft(player);
        fHud().fCall(static_cast<s32>(player), "tInGameRoot.fEndOfMatch");
    }
    host.fSetVoiceRelations(1, 0);
    mPresentation->mEndGameScreenTimer = fAtLeastZero(gShowScreenTime);
}
} // namespace Gav
