/*
 * Runs a list of waves through Readying, Waiting and Launching, one group at a time; a group is a
 * wave and the continuations that follow it. fUpdate counts the timer down and changes state,
 * fLaunchCurrentWave hands the group to its generators, and once these are clear fAdvance moves to
 * the next group, loops or finishes. Time left over when a timer runs out is carried on as
 * lateness, so long steps do not push later waves back. Network authorisation or the
 * offensive-wave queue can hold a launch. Script and UI bindings wrap the same methods.
 */
#include "game/level/tWaveList.hpp"

#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/tWaveListServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
// When on, a versus list with an action node no longer launches when its timer runs out; it is
// queued with the node's owner instead.
tDevVarBool gOffensiveCap("Gameplay_Waves_EnableOffensiveCap", false);
// When on, a looping survival list stops after each round, as it otherwise does only while
// mBonusWaveActive is set.
tDevVarBool gBonusEveryTime("Gameplay_Survival_BonusEveryTime", false);
// What fSurvivalScaleUp adds per round and where it stops. With these defaults health goes from
// 1.0 to its limit of 4.0 in 10 rounds, and time from 1.0 to 2.0 in 20.
tDevVarFloat gHealthAdd("Gameplay_Survival_HealthAdd", 0.3f);
tDevVarFloat gHealthMax("Gameplay_Survival_HealthMax", 4.0f);
tDevVarFloat gTimeAdd("Gameplay_Survival_TimeAdd", 0.05f);
tDevVarFloat gTimeMax("Gameplay_Survival_TimeMax", 2.0f);

bool fSingleOrCoOp(const tGameMode& mode)
{
    return mode.fIsSinglePlayer() || mode.fIsCoOp();
}

// Script gets a counted instance, so a wave it keeps stays alive after the list has dropped it.
// Without a wave or a running VM it gets an empty object, which it sees as null.
tScriptObject fScriptWaveObject(tWaveDesc* wave)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    return wave != nullptr && vm != nullptr ? fMakeCountedScriptInstance(vm, wave) : tScriptObject();
}
tStringPtr fScriptName(tWaveList& list)
{
    return list.fName();
}
bool fScriptIsActive(tWaveList& list)
{
    return list.fActive();
}
void fScriptActivate(tWaveList& list)
{
    list.fSetActive(true);
}
void fScriptPause(tWaveList& list)
{
    list.fSetActive(false);
}
void fScriptReset(tWaveList& list)
{
    list.fReset();
}
void fScriptSetLooping(tWaveList& list, bool looping)
{
    list.fSetLooping(looping);
}
bool fScriptIsLooping(tWaveList& list)
{
    return list.fIsLooping();
}
void fScriptFinishReadying(tWaveList& list)
{
    list.fFinishReadying();
}
void fScriptSetHealthModifier(tWaveList& list, f32 modifier)
{
    list.fSetHealthModifier(modifier);
}
void fScriptSetMakeSelectableUnits(tWaveList& list, bool on)
{
    list.mMakeSelectableUnits = on;
}
// The wave of the index, null out of range.
tScriptObject fScriptWave(tWaveList& list, s32 index)
{
    // The sign is tested before the cast: -1 as an unsigned index would be a huge number, not a
    // request for no wave.
    return fScriptWaveObject(index >= 0 ? list.fWave(static_cast<u32>(index)) : nullptr);
}
tScriptObject fScriptCurrentWave(tWaveList& list)
{
    return fScriptWaveObject(list.fCurrentWave());
}
s32 fScriptTotalWaveIndex(tWaveList& list)
{
    return static_cast<s32>(list.fTotalWaveIndex());
}
void fScriptKillEveryone(tWaveList& list)
{
    list.fKillEveryone();
}
void fScriptReleaseTrenched(tWaveList& list)
{
    list.fReleaseTrenched();
}
void fScriptAllowLaunchSFX(tWaveList& list, bool on)
{
    list.mAllowLaunchSFX = on;
}
s32 fScriptWaveCount(tWaveList& list)
{
    return static_cast<s32>(list.fWaveCount());
}
s32 fScriptUIWaveListID(tWaveList& list)
{
    return list.fCurrentUIWaveListID();
}
bool fScriptSurvivalMode(tWaveList& list)
{
    return list.fSurvivalMode();
}

tWaveList& fList(void* instance)
{
    return *static_cast<tWaveList*>(instance);
}
} // namespace

u32 tWaveList::fPlayerCount()
{
    return tWaveListServices::fGet().fPlayerCount();
}

s32 tWaveList::fPlayerTeam(u32 player)
{
    return tWaveListServices::fGet().fPlayerTeam(player);
}

// Waves are counted and may outlive the list, for instance held by script, but they point back to
// it with a plain pointer. That pointer is cleared here; a wave that names another list by now is
// left alone.
tWaveList::~tWaveList()
{
    for (const tWaveDescPtr& wave : mWaves)
    {
        if (wave->mList == this)
        {
            wave->mList = nullptr;
        }
    }
}

const char* tWaveList::fStateName(s32 state) noexcept
{
    static const char* const cNames[] = {"Readying", "Waiting", "Launching", "Inactive", "StateCount"};
    // The upper bound is inclusive because the table ends with a name for cStateCount itself.
    return state >= 0 && state <= cStateCount ? cNames[state] : "";
}

// The index at which a pass over the list ends. In survival it is a separate count that grows by
// one per round and that fRemoveWave does not lower, so loops over the waves also test against
// mWaves.size().
u32 tWaveList::fLaunchLimit() const noexcept
{
    return mSurvivalMode ? mSurvivalWaveCount : fWaveCount();
}

// Overwrites the value in all entries of all waves, so whatever survival rounds have added is
// lost; the next fSurvivalScaleUp builds on the new value.
void tWaveList::fSetHealthModifier(f32 modifier) noexcept
{
    for (const tWaveDescPtr& wave : mWaves)
    {
        for (tWaveUnitEntry& unit : wave->mUnits)
        {
            unit.mHealthModifier = modifier;
        }
    }
}

u32 tWaveList::fUnitTypeMask() const noexcept
{
    u32 mask = 0;
    for (const tWaveDescPtr& wave : mWaves)
    {
        for (const tWaveUnitEntry& unit : wave->mUnits)
        {
            // One bit per unit type: type 3 sets bit 3, which is 8. Types outside 0 to 14 add
            // nothing, which also keeps the shift within range.
            mask |= unit.mUnitType >= 0 && unit.mUnitType < 15 ? 1u << unit.mUnitType : 0u;
        }
    }
    return mask;
}

// Visits the current wave and the continuations right after it. With waves A, b, c, D, where b and
// c are continuations, index 0 gives A, b and c, and D ends the walk.
template <typename tVisit>
void tWaveList::fForEachGroupWave(tVisit&& visit) const
{
    const u32 limit = fLaunchLimit();
    for (u32 i = mCurrentIndex; i < limit && i < mWaves.size(); ++i)
    {
        // The current wave is visited even when it is a continuation itself, as the first wave of
        // a list can be.
        if (i != mCurrentIndex && !mWaves[i]->fIsContinuation())
        {
            break;
        }
        visit(*mWaves[i]);
    }
}

// Covers the generators of all waves, not just the current group, and passes over those whose
// entity is gone. A generator that several waves refer to is visited once for each reference, so a
// visit has to bear being repeated.
template <typename tVisit>
void tWaveList::fForEachGenerator(tVisit&& visit) const
{
    for (const tWaveDescPtr& wave : mWaves)
    {
        for (const tEntityWeakPtr& reference : wave->mGenerators)
        {
            if (tLevelGenerator* generator = tLevelGenerator::fFromEntity(reference.fGetEntity()))
            {
                visit(*generator);
            }
        }
    }
}

// Activating a running list stops it first and begins the current wave's readying afresh. Asking
// for activation with the index past the last wave ends in the stopping branch below.
void tWaveList::fSetActive(bool active, f32 elapsed)
{
    if (active && mCurrentIndex < fWaveCount())
    {
        if (mState != cInactive)
        {
            fSetActive(false);
        }
        // Settled before fEnterReadying, which asks fLaunchLimit, and that depends on the mode.
        mSurvivalMode = tLevelLogic::fCurrentGameMode().fIsSurvival();
        mVeryFirstWave = true;
        fEnterReadying(std::max(elapsed, 0.0f));
        return;
    }
    fForEachGenerator([](tLevelGenerator& generator) { generator.fStopGenerating(); });
    mTimer = 0.0f;
    mState = cInactive;
    fNotifyChange();
}

// Starts the current wave's readying as if elapsed had already gone by. It returns with the state
// unchanged when there is no wave to ready.
void tWaveList::fEnterReadying(f32 elapsed)
{
    if (mWaves.empty() || mCurrentIndex >= fLaunchLimit())
    {
        return;
    }
    mState = cReadying;
    const f32 readying = mWaves[mCurrentIndex]->mReadyingTime;
    mTimer = std::max(readying - elapsed, 0.0f);
    // A readying shorter than the time gone by ran out that much before the end of this step.
    mReadyingOverdue = elapsed > 0.0f && elapsed >= readying ? elapsed - readying : -1.0f;
    mGeneratorsPrimed = false;
    fNotifyChange();
}

void tWaveList::fNotifyChange()
{
    // Remembers the timer last shown; fUpdate compares against it to refresh the HUD only when the
    // whole second changes.
    mPrevTimer = mTimer;
    if (mRefreshHud)
    {
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fRefreshPlayersWaveHud();
        }
    }
}

void tWaveList::fReset()
{
    // Stopping comes first so that generators still putting out units are told to stop before the
    // indices go back to 0.
    fSetActive(false);
    mCurrentIndex = 0;
    mTotalIndex = 0;
    mTimer = 0.0f;
    mSkipToIndex = -1;
    mLastSkipIndex = -1;
    mAuthorisedIndex = -1;
    mState = cInactive;
    mVeryFirstWave = true;
    fNotifyChange();
}

void tWaveList::fClear()
{
    mWaves.clear();
    fReset();
}

// The total index runs on over loops while the current index is its place in the list: with 3
// waves a total of 7 is wave 1 of the third pass. State and timer stay as they are, and an empty
// list is left alone, as the remainder needs a count above 0.
void tWaveList::fSetTotalWaveIndex(u32 index) noexcept
{
    if (!mWaves.empty())
    {
        mTotalIndex = index;
        mCurrentIndex = index % fWaveCount();
    }
}

void tWaveList::fRemovePlayer(u32 player)
{
    mPlayers.erase(std::remove(mPlayers.begin(), mPlayers.end(), player), mPlayers.end());
}

// Only a list whose action node is not local can be held. It waits for an authorised index that
// reaches its own: with 4 authorised, total index 4 may launch and 5 must wait. Without a node, or
// with a local one, it is free to launch.
bool tWaveList::fCanLaunch() const noexcept
{
    return !(mActionNode && !mActionNode->fIsLocal() &&
             (mAuthorisedIndex == -1 || static_cast<s64>(mTotalIndex) > mAuthorisedIndex));
}

s32 tWaveList::fManagerIndex() const noexcept
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr && level->mWaveManager ? level->mWaveManager->fIndexOf(this) : -1;
}

// One step of the state machine. The order matters: the timer and its lateness are settled first,
// then skips and authorisation may zero them, then the states are handled. Readying can pass into
// Waiting and on to the launch within one call.
void tWaveList::fUpdate(f32 dt)
{
    if (mState == cInactive)
    {
        return;
    }
    const bool canLaunch = fCanLaunch();
    tWaveDesc* wave = fCurrentWave();
    if (wave == nullptr)
    {
        return;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level != nullptr)
    {
        // From here on dt is in the level's unit time, and so are the timer and the lateness.
        dt *= level->mUnitTimeMultiplier;
    }
    // A timer that runs out within the step ran out that much before the step's end; one that
    // was at 0 already (held by the launch's conditions, zeroed by a skip) carries nothing.
    const f32 left = mTimer - dt;
    // With 0.05 left and a step of 0.2 the timer ended 0.15 before the end of the step, and that
    // 0.15 is the lateness.
    mLateness = mTimer > 0.0f && left < 0.0f ? -left : 0.0f;
    mTimer = std::max(left, 0.0f);
    // Readying cut short when the enemy was gone ended at the end of the step before this one.
    if (std::exchange(mReadyingEndedBeforeStep, false) && mState == cReadying && mTimer <= 0.0f)
    {
        mLateness = std::max(dt, 0.0f);
    }
    // Readying that ran out in the step before, while the launch before it ended, ended that
    // much before that step's end.
    if (const f32 overdue = std::exchange(mReadyingOverdue, -1.0f);
        overdue >= 0.0f && mState == cReadying && mTimer <= 0.0f)
    {
        mLateness = std::max(mLateness, overdue + std::max(dt, 0.0f));
    }
    // Waves up to and including the one to skip to get no waiting. The lateness goes too: the
    // timer was cut, it did not run out earlier.
    if (mSkipToIndex != -1 && static_cast<s64>(mTotalIndex) <= mSkipToIndex)
    {
        mTimer = 0.0f;
        mLateness = 0.0f;
    }
    const tGameMode mode = tLevelLogic::fCurrentGameMode();
    // An authorised index at or past this wave means its launch is already granted, so the rest of
    // the countdown is dropped to catch up.
    if (mode.fIsNetworked() && mAuthorisedIndex != -1 && static_cast<s64>(mTotalIndex) <= mAuthorisedIndex)
    {
        mTimer = 0.0f;
        mLateness = 0.0f;
    }
    // Refreshes once per whole second: 7.2 to 6.9 does, 6.9 to 6.5 does not.
    if (std::floor(static_cast<f64>(mTimer)) != std::floor(static_cast<f64>(mPrevTimer)))
    {
        fNotifyChange();
    }
    if (mState == cReadying)
    {
        if (mTimer <= 0.0f)
        {
            mState = cWaiting;
            // The waiting time began when the readying time ran out, within this step.
            const f32 waiting = wave->mWaitingTime - mLateness;
            mLateness = std::max(-waiting, 0.0f);
            mTimer = std::max(waiting, 0.0f);
            fNotifyChange();
            // The last moment to prime: a wave without a lead time, or one whose readying was cut
            // short, has not been primed yet.
            if (!mGeneratorsPrimed)
            {
                fPrimeGenerators();
            }
            if (fSingleOrCoOp(mode))
            {
                for (u32 player = 0; player < fPlayerCount(); ++player)
                {
                    // Only players on the other side from the list are credited, here and for
                    // skips below.
                    if (fPlayerTeam(player) != mTeam)
                    {
                        tWaveListServices::fGet().fAddTimeSaved(player, wave->mWaitingTime);
                    }
                }
            }
        }
        else if (!mGeneratorsPrimed && wave->mPrimeLeadTime > 0.0f &&
                 wave->mReadyingTime - mTimer >= wave->mPrimeLeadTime)
        {
            fPrimeGenerators();
        }
    }
    if (mState == cLaunching)
    {
        mLateness = 0.0f;
        // The launch ends when the group's generators are clear, not when the timer that started
        // at the launch time reaches 0.
        if (canLaunch && fFinishedLaunching())
        {
            // The group's last unit came out in the generators' move step, after this list's
            // update of the frame before: the next readying time began a step ago, and earlier
            // by as much as that unit was due before the end of the generators' step.
            fAdvance(dt + fGroupClearLateness());
        }
        return;
    }
    if (mState != cWaiting)
    {
        return;
    }
    // Accepts a skip at most once per total index. The loop goes on after the first press, so that
    // each opposing player who pressed gets the seconds and, if local, the sound.
    const bool skipped = fSingleOrCoOp(mode) && mLastSkipIndex != static_cast<s64>(mTotalIndex) && [this]
    {
        bool pressed = false;
        for (u32 player = 0; player < fPlayerCount(); ++player)
        {
            if (fPlayerTeam(player) == mTeam || !tWaveListServices::fGet().fSkipPressed(player))
            {
                continue;
            }
            pressed = true;
            tWaveListServices::fGet().fIncStat(player, "SESSION_STATS_SECONDS_SKIPPED",
                                               std::max(mTimer, 0.0f));
            if (tWaveListServices::fGet().fPlayerIsLocal(player))
            {
                tWaveListServices::fGet().fPostEvent(player, cSkipSoundId);
            }
        }
        return pressed;
    }();
    // A held launch leaves the timer at 0, so this is tried again at each step until it goes
    // through.
    if (mTimer <= 0.0f && canLaunch)
    {
        if (gOffensiveCap && mode.fIsVersus())
        {
            if (!mActionNode)
            {
                fLaunchCurrentWave();
            }
            else if (mActionNode->fIsLocal() && !mOffensiveRegistered &&
                     tWaveListServices::fGet().fQueuesOffensiveWaves())
            {
                // The owner's offensive-wave queue launches the list when there is room.
                mOffensiveRegistered = true;
                tWaveListServices::fGet().fQueueOffensiveWave(mActionNode->fOwner(), *this);
                if (tWaveListServices::fGet().fOffensiveWavesFull(mActionNode->fOwner()))
                {
                    fForEachGroupWave(
                        [](tWaveDesc& wave)
                        {
                            for (const tEntityWeakPtr& entry : wave.mGenerators)
                            {
                                if (tLevelGenerator* generator = tLevelGenerator::fFromEntity(entry.fGetEntity()))
                                {
                                    generator->fShowCapText();
                                }
                            }
                        });
                }
            }
        }
        else
        {
            fLaunchCurrentWave();
        }
    }
    // Handled after the launch test, so the zeroed timer leads to the launch in the next step. If
    // the launch is held, the timer keeps running here, and the skip is only remembered and queued
    // on the node.
    if (skipped)
    {
        if (mActionNode)
        {
            tRefCounterPtr<tWaveSkippedAction> action(new tWaveSkippedAction());
            action->mListIndex = static_cast<u32>(std::max(fManagerIndex(), 0));
            action->mTotalIndex = mTotalIndex;
            mActionNode->fQueue(tNetActionRecordPtr(action.fGetRawPtr()));
        }
        mLastSkipIndex = static_cast<s32>(mTotalIndex);
        if (canLaunch)
        {
            mTimer = 0.0f;
        }
    }
    // Lateness belongs to the step that made it. The launch above has already used it, and left
    // standing it would be counted into a later step.
    mLateness = 0.0f;
}

// Readies the group's generators ahead of the launch, once per readying: fEnterReadying clears the
// mark.
void tWaveList::fPrimeGenerators()
{
    if (mGeneratorsPrimed)
    {
        return;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const bool versus = tLevelLogic::fCurrentGameMode().fIsVersus();
    fForEachGroupWave(
        [&](tWaveDesc& wave)
        {
            for (u32 j = 0; j < wave.mGenerators.size(); ++j)
            {
                tLevelGenerator* generator = tLevelGenerator::fFromEntity(wave.mGenerators[j].fGetEntity());
                if (generator == nullptr)
                {
                    continue;
                }
                generator->fSetReadying(true);
                // Units come out before the launch only outside versus and only where the level
                // has a trench start for the wave's trench; elsewhere the generator is just marked
                // as readying.
                if (versus || level == nullptr || !level->fHasTrenchStartFor(wave.mTrenchName))
                {
                    continue;
                }
                // The same share is given again by fLaunchWave; it depends on the position j
                // alone, so both calls agree.
                generator->fStartWave(wave, wave.fGeneratorShare(j));
            }
        });
    mGeneratorsPrimed = true;
}

// True when all generators of the current group are clear. One whose entity is gone counts as
// clear, since it could otherwise hold the list forever, and a group without generators is clear
// at once.
bool tWaveList::fFinishedLaunching() const
{
    if (mWaves.empty() || mCurrentIndex >= fLaunchLimit())
    {
        return true;
    }
    bool clear = true;
    fForEachGroupWave(
        [&clear](const tWaveDesc& wave)
        {
            for (const tEntityWeakPtr& reference : wave.mGenerators)
            {
                const tLevelGenerator* generator = tLevelGenerator::fFromEntity(reference.fGetEntity());
                clear = clear && (generator == nullptr || generator->fIsClear());
            }
        });
    return clear;
}

// How long before the end of the generators' last step the group's final unit was due; 0 when no
// generator cleared in it.
f32 tWaveList::fGroupClearLateness() const
{
    // Generators that cleared before their last tick ended no later than those that cleared in
    // it; of these, the one whose last unit was due latest ended the launch.
    f32 lateness = -1.0f;
    fForEachGroupWave(
        [&lateness](const tWaveDesc& wave)
        {
            for (const tEntityWeakPtr& reference : wave.mGenerators)
            {
                const tLevelGenerator* generator = tLevelGenerator::fFromEntity(reference.fGetEntity());
                const f32 cleared = generator != nullptr ? generator->fClearLateness() : -1.0f;
                if (cleared >= 0.0f)
                {
                    // The smallest value wins because it means the latest end: of 0.12 and 0.05
                    // the unit due 0.05 before the end came last. The -1 start marks that none has
                    // been found, so it must not enter the minimum.
                    lateness = lateness < 0.0f ? cleared : std::min(lateness, cleared);
                }
            }
        });
    return std::max(lateness, 0.0f);
}

// Called for one wave of the group after another and fills only the slots still empty, so the
// first unit that has a sound decides. Without unit tables the slots stay as they are.
void tWaveList::fFindLaunchSounds(const tWaveUnitEntry& entry, const tLevelLogic* level, tStringPtr (&sounds)[2])
{
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    if (tables == nullptr)
    {
        return;
    }
    // The first sound waits until the level has run a while; once found neither is looked for
    // again.
    const f32 sinceStart = level != nullptr ? level->fTimeSinceStart() : 0.0f;
    if (sounds[0].fEmpty() && sinceStart >= cFirstLaunchSoundAfterMs)
    {
        sounds[0] = tables->fString(entry.mUnitId, entry.mCountry, cLaunchSoundColumn);
    }
    if (sounds[1].fEmpty())
    {
        sounds[1] = tables->fString(entry.mUnitId, entry.mCountry, cSecondLaunchSoundColumn);
    }
}

void tWaveList::fRaiseBestRound()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Only the launch of wave 0 marks the start of a round; later groups of the same round would
    // add nothing.
    if (!mSurvivalMode || mCurrentIndex != 0 || (level != nullptr && level->fMatchEnded()))
    {
        return;
    }
    // By the challenge mode: survival, lockdown, hardcore; the others keep no best round.
    static const char* const cStats[] = {"SESSION_STATS_HIGHEST_SURVIVAL_ROUND",
                                         "SESSION_STATS_HIGHEST_LOCKDOWN_ROUND",
                                         "SESSION_STATS_HIGHEST_HARDCORE_ROUND"};
    tWaveListServices& host = tWaveListServices::fGet();
    const s32 mode = host.fChallengeMode();
    // The mode is used as an index into the names above, so values on either side of the table are
    // turned away.
    if (mode < 0 || mode >= static_cast<s32>(std::size(cStats)))
    {
        return;
    }
    // Player 0 sets the side: local players on the same team share the round reached.
    const s32 team = fPlayerTeam(0);
    for (u32 player = 0; player < fPlayerCount(); ++player)
    {
        if (fPlayerTeam(player) == team && host.fPlayerIsLocal(player))
        {
            host.fMaxStat(player, cStats[mode], static_cast<f32>(mSurvivalRound));
        }
    }
}

// Launches the whole current group at once. fUpdate calls it when the timer is out, and with the
// offensive cap on the owner's queue does so in its place.
void tWaveList::fLaunchCurrentWave()
{
    ++mLaunches;
    if (fCurrentWave() == nullptr)
    {
        return;
    }
    // State and timer change before the group is visited, so level functions called from the visit
    // find the list launching.
    mState = cLaunching;
    mTimer = fCurrentWave()->mLaunchTime;
    mOffensiveRegistered = false;
    fNotifyChange();
    if (mCurrentIndex >= fLaunchLimit())
    {
        return;
    }
    fRaiseBestRound();
    tLevelLogic* level = tLevelLogic::fCurrent();
    const bool versus = tLevelLogic::fCurrentGameMode().fIsVersus();
    const bool localNode = mActionNode && mActionNode->fIsLocal();
    bool barrage = false;
    bool enemyLaunch = false;
    tStringPtr sounds[2];
    const s32 primaryTeam = fPlayerTeam(0);
    fForEachGroupWave(
        [&](tWaveDesc& wave)
        {
            // A barrage wave gives the barrage to the list's country and also keeps the whole
            // group out of the players' count of launched waves further down.
            if (wave.fIsBarrageSpin())
            {
                barrage = true;
                tWaveListServices::fGet().fGiveBarrage(mCountry);
            }
            if (!wave.mGenerators.empty() && !wave.mUnits.empty())
            {
                fFindLaunchSounds(wave.mUnits.front(), level, sounds);
            }
            for (u32 j = 0; j < wave.mGenerators.size(); ++j)
            {
                tEntity* entity = wave.mGenerators[j].fGetEntity();
                tLevelGenerator* generator = tLevelGenerator::fFromEntity(entity);
                if (generator == nullptr)
                {
                    continue;
                }
                // One live generator without the silent tag is enough for the launch sounds,
                // provided the list is not on player 0's team.
                if (!entity->fHasAnyGameTag(cTagSilentLaunch) && primaryTeam != mTeam)
                {
                    enemyLaunch = true;
                }
                if (versus && localNode)
                {
                    // In versus each generator's launch is queued as an action of its own, with
                    // the generator identified by its position.
                    tRefCounterPtr<tGeneratorLaunchAction> action(new tGeneratorLaunchAction());
                    action->mGenerator = tGeneratorKey::fAt(entity->fGetPosition());
                    mActionNode->fQueue(tNetActionRecordPtr(action.fGetRawPtr()));
                }
                generator->fLaunchWave(wave, wave.fGeneratorShare(j));
            }
            // Called after this wave's own generators have started and before the next wave of the
            // group. A wave with a function and no generators does not hold the launch, so the
            // list advances at its next update.
            if (!wave.mFunctionName.fEmpty() && level != nullptr)
            {
                level->fCallScriptFunction(wave.mFunctionName);
            }
        });
    if (enemyLaunch && mAllowLaunchSFX)
    {
        for (const tStringPtr& sound : sounds)
        {
            if (!sound.fEmpty())
            {
                tWaveListServices::fGet().fPostMasterSound(sound);
            }
        }
    }
    // The level's enemy list leaves a rewind point at the start of each group, made when the
    // group's launch was due: the lateness the list carries (in the level's unit time) before
    // the end of the frame under way. The level is asked again: a launch's script may end it.
    const tLevelLogic* current = tLevelLogic::fCurrent();
    // An enemy list here is one that belongs to no player, has another team than player 0 and is
    // known to the level's wave manager.
    if (current != nullptr && mPlayerId == -1 && fPlayerCount() > 0 && mTeam != fPlayerTeam(0) &&
        fManagerIndex() >= 0)
    {
        // The lateness is divided by the multiplier to turn unit time back into level time: 0.1
        // late at double speed is 0.05 before the frame's end. A multiplier of 0 or below counts
        // as 1, which avoids a division by zero.
        const f32 unitTime = current->mUnitTimeMultiplier > 0.0f ? current->mUnitTimeMultiplier : 1.0f;
        tWaveListServices::fGet().fSaveRewindPoint(static_cast<s32>(mTotalIndex), true,
                                                   current->fFrameEndTime() - fLaunchLateness() / unitTime);
    }
    if (!mPlayers.empty() && !barrage)
    {
        for (u32 player : mPlayers)
        {
            tWaveListServices::fGet().fIncStat(player, "SESSION_STATS_VERSUS_WAVES_LAUNCHED", 1.0f);
        }
    }
    if (localNode)
    {
        // The total index is still that of the group's first wave, since only fAdvance moves it
        // on. A list the manager does not know has no index to send and queues nothing.
        const s32 index = fManagerIndex();
        if (index >= 0)
        {
            tRefCounterPtr<tWaveLaunchedAction> action(new tWaveLaunchedAction());
            action->mListIndex = static_cast<u32>(index);
            action->mTotalIndex = mTotalIndex;
            mActionNode->fQueue(tNetActionRecordPtr(action.fGetRawPtr()));
        }
    }
}

// Leaves the launched group and readies the next, with elapsed as the time since the group ended.
// The body runs once for the launched wave and again for each continuation after it: with A, b, C,
// where b is a continuation, index 0 goes to 2.
void tWaveList::fAdvance(f32 elapsed)
{
    if (mState == cInactive)
    {
        return;
    }
    mVeryFirstWave = false;
    do
    {
        // Erasing moves the next wave into this index, so neither index is raised; doing both
        // would jump over a wave.
        if (mCurrentIndex < mWaves.size() && mWaves[mCurrentIndex]->mRemoveAfterLaunch != 0)
        {
            mWaves.erase(mWaves.begin() + mCurrentIndex);
        }
        else
        {
            ++mTotalIndex;
            ++mCurrentIndex;
        }
    } while (mCurrentIndex < fLaunchLimit() && mCurrentIndex < mWaves.size() &&
             mWaves[mCurrentIndex]->fIsContinuation());
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (mCurrentIndex >= fLaunchLimit())
    {
        if (!mLooping)
        {
            mTimer = 0.0f;
            // Inactive before the level is told, so that a handler sees the list as finished and
            // may start it again.
            mState = cInactive;
            fLogPrint(tWaveDesc::cLogGroup, "Wave list %s finished\n", mName.fEmpty() ? "" : mName.fCStr());
            if (level != nullptr)
            {
                level->fOnWaveListFinished(*this);
            }
            fNotifyChange();
            return;
        }
        // Only the place in the list goes back to 0; the total index keeps counting over the
        // loops.
        mCurrentIndex = 0;
        // Held for the call: the script may drop its last reference.
        const tWaveListPtr self(this);
        if (level != nullptr)
        {
            level->fOnWaveListFinished(*this);
        }
        if (mSurvivalMode)
        {
            // Raised before the wave count grows, so only the waves of the round just played get
            // stronger. With 3 of 5 waves in play, waves 0 to 2 are raised and wave 3 joins the
            // next round with its own values.
            fSurvivalScaleUp(fLaunchLimit());
            ++mSurvivalRound;
            mSurvivalWaveCount = std::min(mSurvivalWaveCount + 1, fWaveCount());
            if (gBonusEveryTime || mBonusWaveActive)
            {
                // The list stops at wave 0 with the new round already counted, and has to be
                // activated again to go on.
                fSetActive(false);
                return;
            }
        }
    }
    fEnterReadying(elapsed);
}

// Each modifier is raised and then capped, so one that was set above the limit, say 5.0 for
// health, comes down to 4.0 here.
void tWaveList::fSurvivalScaleUp(u32 limit) noexcept
{
    for (u32 i = 0; i < limit && i < mWaves.size(); ++i)
    {
        for (tWaveUnitEntry& unit : mWaves[i]->mUnits)
        {
            unit.mHealthModifier = std::min(unit.mHealthModifier + gHealthAdd.mValue, gHealthMax.mValue);
            unit.mTimeModifier = std::min(unit.mTimeModifier + gTimeAdd.mValue, gTimeMax.mValue);
        }
    }
}

// Cuts readying short when the current group's generators are all clear. The very first wave after
// an activation is exempt, or its readying would end at once because nothing has been launched
// yet.
void tWaveList::fAutoFinishReadying()
{
    if (mState == cReadying && mAutoReadyOnKill && !mVeryFirstWave && fFinishedLaunching())
    {
        // The manager asks after this step's updates: the readying ended with this step, and
        // the waiting that follows counts from then.
        mReadyingEndedBeforeStep = mReadyingEndedBeforeStep || mTimer > 0.0f;
        mTimer = 0.0f;
    }
}

// Reaches the units of all the list's waves, including those left over from groups launched
// earlier.
void tWaveList::fKillEveryone()
{
    fForEachGenerator([](tLevelGenerator& generator) { generator.fKillAllWaveUnits(); });
}

void tWaveList::fReleaseTrenched()
{
    fForEachGenerator([](tLevelGenerator& generator) { generator.fReleaseTrenched(); });
}

// Unlike fKillEveryone this has the generators remove their units instead of killing them.
void tWaveList::fExpireUnits()
{
    fForEachGenerator([](tLevelGenerator& generator) { generator.fRemoveAllWaveUnits(); });
}

// Takes a wave out and renumbers, so that the current wave stays current. Removing the current
// wave itself leaves the index alone, and the wave after it moves into its place.
void tWaveList::fRemoveWave(u32 index)
{
    if (index >= mWaves.size())
    {
        return;
    }
    // Each finished loop had one wave more than the list will have, so the total loses one per
    // loop. With 5 waves and a total of 12, which is wave 2 after 2 loops, it becomes 10.
    const u32 loops = mTotalIndex / fWaveCount();
    mTotalIndex -= loops;
    if (mAuthorisedIndex != -1)
    {
        mAuthorisedIndex -= static_cast<s32>(loops);
    }
    // A wave before the current one shifts it down by one. In the same example removing wave 1
    // gives current index 1 and total 9, and 9 % 4 is again 1.
    if (index < mCurrentIndex)
    {
        --mCurrentIndex;
        --mTotalIndex;
        if (mAuthorisedIndex != -1 && mAuthorisedIndex > static_cast<s64>(index))
        {
            --mAuthorisedIndex;
        }
    }
    // Done before the erase, because the list may hold the wave's last reference; a wave kept
    // elsewhere must not go on pointing to this list.
    if (mWaves[index]->mList == this)
    {
        mWaves[index]->mList = nullptr;
    }
    mWaves.erase(mWaves.begin() + index);
}

s32 tWaveList::fWaveCountWithoutContinuations() const noexcept
{
    return static_cast<s32>(
        std::count_if(mWaves.begin(), mWaves.end(), [](const tWaveDescPtr& wave) { return !wave->fIsContinuation(); }));
}

s32 tWaveList::fWaveIndexWithoutContinuations() const noexcept
{
    // The current index can stand past the last wave once a list has finished, so it is clamped to
    // keep the range valid.
    const auto end = mWaves.begin() + std::min<std::size_t>(mCurrentIndex, mWaves.size());
    return static_cast<s32>(
        std::count_if(mWaves.begin(), end, [](const tWaveDescPtr& wave) { return !wave->fIsContinuation(); }));
}

// Counts the shown waves passed since the start, over all loops. The count begins at position 1,
// so the first wave gives 0. With waves shown, continuation, shown and a total of 3, positions 1,
// 2 and 3 (wave 0 again) add 0, 1 and 1, which makes 2.
s32 tWaveList::fCurrentUIWaveListID() const noexcept
{
    if (mWaves.empty())
    {
        return 0;
    }
    s32 shown = 0;
    for (u32 p = 1; p <= mTotalIndex; ++p)
    {
        shown += mWaves[p % mWaves.size()]->fIsShownInUI() ? 1 : 0;
    }
    return shown;
}

// Binds the wave class as well, since Wave and CurrentWave hand out waves; one call is enough for
// both.
void tWaveList::fExportScriptInterface(tScriptVm& vm)
{
    tWaveDesc::fExportScriptInterface(vm);
    vm.fRootTable().fBind("WaveList", tScriptClass<tWaveList, tScriptCountedNoConstructor<tWaveList>>(vm.fVm())
                                          .fFunc("Activate", &fScriptActivate)
                                          .fFunc("Pause", &fScriptPause)
                                          .fFunc("IsActive", &fScriptIsActive)
                                          .fFunc("SetLooping", &fScriptSetLooping)
                                          .fFunc("IsLooping", &fScriptIsLooping)
                                          .fFunc("Reset", &fScriptReset)
                                          .fFunc("Name", &fScriptName)
                                          .fFunc("FinishReadying", &fScriptFinishReadying)
                                          .fFunc("SetHealthModifier", &fScriptSetHealthModifier)
                                          .fFunc("SetMakeSelectableUnits", &fScriptSetMakeSelectableUnits)
                                          .fFunc("Wave", &fScriptWave)
                                          .fFunc("CurrentWave", &fScriptCurrentWave)
                                          .fFunc("TotalWaveIndex", &fScriptTotalWaveIndex)
                                          .fFunc("KillEveryone", &fScriptKillEveryone)
                                          .fFunc("ReleaseTrenched", &fScriptReleaseTrenched)
                                          .fFunc("AllowLaunchSFX", &fScriptAllowLaunchSFX)
                                          .fProp("WaveCount", &fScriptWaveCount)
                                          .fProp("CurrentUIWaveListID", &fScriptUIWaveListID)
                                          .fProp("SurvivalMode", &fScriptSurvivalMode)
                                          .fVar("Saveable", &tWaveList::mSaveable)
                                          .fVar("BonusWave", &tWaveList::mBonusWave)
                                          .fVar("BonusWaveActive", &tWaveList::mBonusWaveActive)
                                          .fVar("DisableAIFire", &tWaveList::mDisableAIFire)
                                          .fVar("AssignPickup", &tWaveList::mAssignPickup));
}

void tWaveList::fExportFlashInterface()
{
    using tFunction = tDataStoreFunction;
    // The wave class must be registered before it is looked up below, as GetWave keeps the pointer
    // found and gives it out with each wave.
    tWaveDesc::fExportFlashInterface();
    tFuiDataStore& store = tFuiDataStore::fInstance();
    const tDataStoreClass* waveClass = store.fFindClass("tWaveDesc");
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"WaveCount", tFunction::tIntFunction([](void* list, tFuiFunctionArgs&)
                                                            { return static_cast<s32>(fList(list).fWaveCount()); })})
        .fAddFunction({"GetWave", tFunction::tObjectFunction(
                                      [waveClass](void* list, tFuiFunctionArgs& args)
                                      {
                                          const s32 index = args.fNextInt();
                                          // A negative index is caught before the cast, and the UI
                                          // then gets an empty object, as it does for an index
                                          // past the end.
                                          tWaveDesc* wave = index >= 0 ? fList(list).fWave(static_cast<u32>(index)) : nullptr;
                                          return wave != nullptr ? tDataStoreObject{wave, waveClass} : tDataStoreObject();
                                      })})
        .fAddFunction({"GetState", tFunction::tIntFunction([](void* list, tFuiFunctionArgs&)
                                                           { return fList(list).fState(); })})
        .fAddFunction({"TimeRemaining", tFunction::tFloatFunction([](void* list, tFuiFunctionArgs&)
                                                                  { return fList(list).fTimeRemaining(); })})
        .fAddFunction({"CurrentWaveIndex", tFunction::tIntFunction([](void* list, tFuiFunctionArgs&)
                                                                   { return static_cast<s32>(fList(list).fCurrentIndex()); })});
}
} // namespace Gav
