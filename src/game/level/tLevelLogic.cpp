/*
 * Runs a level from construction through spawn, frame updates and teardown. The constructor reads
 * the mode and map from tLevelServices and picks the wave manager; fOnSpawn then enters the run
 * lists, sets the players' money and routes the trigger volumes. In a frame, fActST moves the
 * waves, triggers, clocks and match timers, fThinkST runs the queued calls, and fCoRenderMT
 * settles the match's end time. The path camera methods switch mLevelRunning, which gates the
 * match clocks in fActST and the unit list in fOnWaveUnitSpawned.
 */
#include "game/level/tLevelLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tLevelLogic::cClassToken{"tLevelLogic"};
tLevelLogic* tLevelLogic::gCurrent = nullptr;

namespace
{
tDevVarS32 gMinimumStartingMoney("AAACheats_MinimumStartingMoney", 0);
tDevVarS32 gMinimumStartingMoneyPlayer0("AAACheats_MinimumStartingMoneyPlayer0", 0);
tDevVarFloat gOffenseDefaultTime("Gameplay_Offense_DefaultTime", 300.0f);
tDevVarFloat gNukeStateDuration("Gameplay_Audio_NukeStateDuration", 5.0f);
tDevVarFloat gNukeExposureMax("Renderer_PostEffects_Nuke_ExposureMax", 1.1f);
constexpr u32 cSoundNukeState = 700239502u;

f64 fClockMs()
{
    return tLevelServices::fGet().fClockMs();
}

constexpr u32 cActiveRunLists[] = {cRunListActST, cRunListThinkST, cRunListCoRenderMT};
// The think list is absent here, so a paused level stays in it: deferred calls and timed callbacks
// in fThinkST go on while fActST and fCoRenderMT stop.
constexpr u32 cPausedRunLists[] = {cRunListActST, cRunListCoRenderMT};
} // namespace

tLevelSound& tLevelLogic::fSound() noexcept
{
    return tLevelServices::fGet().fSound();
}

tLevelHud& tLevelLogic::fHud() noexcept
{
    return tLevelServices::fGet().fHud();
}

tLevelPostEffects& tLevelLogic::fPostEffects() noexcept
{
    return tLevelServices::fGet().fPostEffects();
}

tLevelProfile& tLevelLogic::fProfile() noexcept
{
    return tLevelServices::fGet().fProfile();
}

// The level becomes current before anything else is set up, so code reached from this constructor
// can already find it through gCurrent. The mode has to be read before the wave manager is chosen,
// since versus play needs its own kind.
tLevelLogic::tLevelLogic() : mGoalDriven(new tGoalDrivenLogic), mPresentation(new tLevelPresentation)
{
    gCurrent = this;
    for (Math::tMat3f& orientation : mTeamOrientations)
    {
        orientation = Math::tMat3f::cIdentity;
    }
    tLevelServices& host = tLevelServices::fGet();
    if (const std::optional<tGameMode> mode = host.fGameMode())
    {
        mGameMode = *mode;
    }
    if (const std::optional<s32> mapType = host.fMapType())
    {
        mMapType = *mapType;
    }
    if (mGameMode.fIsVersus())
    {
        // Both members refer to the same object in versus play, so updates through mWaveManager
        // reach it and fOnDelete has to release both. Outside versus play a level without a
        // description gets no manager at all, hence the null tests before its use.
        mVersusWaveManager = new tVersusWaveManager();
        mWaveManager = mVersusWaveManager;
    }
    else if (host.fHasLevelDescription())
    {
        mWaveManager = new tWaveManager("LevelWaveManager");
    }
    mOffenseTime = gOffenseDefaultTime;
    if (mMapType == cMapTypeMiniGame)
    {
        mTutAllowSpeedBonus = 1;
    }
    if (const std::optional<tLevelLoadInfo> loaded = host.fLevelLoadInfo())
    {
        const tLevelLoadInfo& record = *loaded;
        mPresentation->mFlyInService = tFlyInService(record, host.fLevelProgress(record));
        mIsWar = record.mMissionId.fEmpty() ? 0 : 1;
        mDlcNumber = record.mDlcNumber;
    }
    s32 subIndex = -1;
    host.fLevelIdentity(mLevelNumber, subIndex);
    mBossHealthBars = host.fMakeBossHealthBars();
}

void tLevelLogic::fActivateTiltShiftCamera(bool on)
{
    const char* const call =
        on ? "tInGameRoot.fTiltShiftCamActivated" : "tInGameRoot.fTiltShiftCamDeactivated";
    // The HUD call waits for fThinkST. The lambda captures only a pointer to a string literal,
    // which lives as long as the program, and not the level itself.
    fDeferCall([call] { fHud().fCall(0, call); });
    tLevelServices::fGet().fTiltShiftCameras(on);
}

f32 tLevelLogic::fGameTimer() const noexcept
{
    // Survival counts up and versus counts down; other modes report 0. In versus play, -1 stands
    // for no time limit: a negative limit with no overtime.
    if (mGameMode.fIsSurvival())
    {
        return mSurvivalTime;
    }
    if (!mGameMode.fIsVersus())
    {
        return 0.0f;
    }
    if (mToyBoxTimerLimit < 0.0f && mToyBoxOvertime <= 0.0f)
    {
        return -1.0f;
    }
    // Once the limit has passed, the remaining overtime is shown. With a limit of 300, an overtime
    // of 60 and 310 elapsed, 60 + 300 - 310 leaves 50, and the result is 50.9.
    const f32 left = mToyBoxTimerElapsed < mToyBoxTimerLimit
                         ? mToyBoxTimerLimit - mToyBoxTimerElapsed
                         : mToyBoxOvertime + mToyBoxTimerLimit - mToyBoxTimerElapsed;
    return std::max(left + 0.9f, 0.0f);
}

tLevelLogic::~tLevelLogic()
{
    fSetNetLevelSync({});
    // A newer level may have taken gCurrent over in its constructor; clearing it without this test
    // would drop that one.
    if (gCurrent == this)
    {
        gCurrent = nullptr;
    }
}

void tLevelLogic::fOnSpawn()
{
    mStartMs = fClockMs();
    mStarted = 1;
    if (tEntity* owner = fOwnerEntity(); owner != nullptr && mGoalDriven->fOwnerEntity() == nullptr)
    {
        owner->fAddExtraLogic(mGoalDriven.fGetRawPtr());
    }
    // A zero mask means running, so this call is what puts the level into its three run lists.
    fOnPause(0);
    // Bounds to start from until fTakeBounds finds a real box. Their diagonal is the root of 1000²
    // + 200² + 1000², about 1428.
    mBoundsMin = Math::tVec3f(-500.0f, -100.0f, -500.0f);
    mBoundsMax = Math::tVec3f(500.0f, 100.0f, 500.0f);
    mBoundsDiagonal = (mBoundsMax - mBoundsMin).fLength();
    fCallScriptHook("SetAtmosphere");

    tLevelServices& host = tLevelServices::fGet();
    const u32 players = host.fPlayerCount();
    for (u32 i = 0; i < players; ++i)
    {
        host.fResetPlayerForLevel(i);
        host.fSetPlayerMoney(i, fStartingMoney(i == 0));
    }

    // The level's trigger volumes; those registered before now are routed now.
    mTriggerHandler = tTriggerVolumeSetPtr(new tTriggerVolumeSet(fOwnerEntity()));
    // Routing comes after mTriggerHandler is made and before the list is emptied, so volumes that
    // registered early are not lost.
    for (u32 i = 0; i < mTriggerVolumes.fCount(); ++i)
    {
        fRouteTriggerVolume(mTriggerVolumes[i].fGetRawPtr());
    }
    mTriggerVolumes.fSetCount(0);

    fHud().fCall(0, "tInGameRoot.fTimer_Hide");
    if (mGameMode.fIsVersus())
    {
        mLevelRunning = 0;
        host.fVersusTimes(mToyBoxTimerLimit, mToyBoxOvertime);
    }
    // The front-end records of the local player slots.
    for (u32 i = 0; i < std::min<u32>(players, 2); ++i)
    {
        fRefreshPlayerDisplay(i);
    }
    for (s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        fRunGoalSetupScript(goal);
    }
    if (mGameMode.fIsCoOp() || mGameMode.fIsVersus())
    {
        fHud().fCall(-1, "tInGameRoot.fSetIsVisibleLeaderboard", "false");
    }
    host.fLevelSpawned(*this);
}

s32 tLevelLogic::fStartingMoney(bool firstPlayer) const
{
    // The larger value wins at each step. With 100 from the services, a minimum of 500 and a
    // first-player minimum of 1000, the first player starts with 1000 and the others with 500; the
    // last step turns a negative result into 0.
    s32 money = std::max(tLevelServices::fGet().fStartingMoney(), gMinimumStartingMoney.fValue());
    if (firstPlayer)
    {
        money = std::max(money, gMinimumStartingMoneyPlayer0.fValue());
    }
    return std::max(money, 0);
}

void tLevelLogic::fOnDelete()
{
    fSetNetLevelSync({});
    fClearRegistries();
    mWaveManager.fRelease();
    mVersusWaveManager.fRelease();
    mGoalHud.fRelease();
    // Calls still queued for fThinkST are dropped with the level rather than run during teardown.
    mDeferredCalls.fSetCount(0);
    mRootMenu = tScriptObject();
    mPresentation->mFinalUnit.fUnlink();
    for (tFrontEnd3DDisplay& display : mPresentation->mFrontEnd)
    {
        display.mOwner.fUnlink();
    }
    tLogic::fOnDelete();
}

void tLevelLogic::fOnPause(u32 pauseMask)
{
    if (pauseMask != 0)
    {
        fRunListsRemove(cPausedRunLists, static_cast<u32>(std::size(cPausedRunLists)));
    }
    else
    {
        fRunListsInsert(cActiveRunLists, static_cast<u32>(std::size(cActiveRunLists)));
    }
}

bool tLevelLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    if (event.mId == cSurfaceSoundEvent)
    {
        // The context names the sound source's entity and carries the surface type on it.
        const tObjectEventContext* context = event.fContextAs<tObjectEventContext>();
        tEntity* source = context != nullptr ? fScriptInstancePointer<tEntity>(context->mValue) : nullptr;
        const s32 surface = source != nullptr ? source->fQueryEnumValue(cEnumSurfaceType, -1) : -1;
        if (surface != -1)
        {
            fSound().fSetSwitch(*source, "SURFACE_TYPE",
                                SURFACE_TYPEEnumToValueString(static_cast<u32>(surface)));
        }
        // A surface sound event counts as handled even when its context gives no entity or no
        // surface type, and the script hook does not see it. Other events go to the script and
        // still return false.
        return true;
    }
    tScriptObject context = event.mContext.fScriptObject();
    if (context.fIsNull())
    {
        // A tutorial event fired natively reaches the script as an instance of its own.
        if (tTutorialEvent* tutorial = event.fContextAs<tTutorialEvent>())
        {
            context = tTutorialEvent::fMakeOwnedInstance(fCurrentScriptVm(), new tTutorialEvent(*tutorial));
        }
    }
    fCallScriptHook("HandleLogicEventScript", event.mId, context);
    return false;
}

void tLevelLogic::fActST(f32 frameTime)
{
    tLevelServices& host = tLevelServices::fGet();
    // While the waves and triggers run, mLevelTime still stands at the frame's start and
    // mStepUnderWay holds the time to come. It is cleared before the clock takes the step, so the
    // two do not count the same time twice. mFrameStep keeps the value after that.
    mStepUnderWay = host.fIsPaused() ? 0.0f : frameTime;
    mFrameStep = mStepUnderWay;
    if (mWaveManager)
    {
        mWaveManager->fUpdate(frameTime);
    }
    if (mTriggerHandler)
    {
        // The volumes' script calls may delete the level.
        const tTriggerVolumeSetPtr triggers(mTriggerHandler);
        triggers->fActST();
    }
    // Asked again, because the waves and trigger scripts that just ran may have changed the pause
    // state.
    const bool paused = host.fIsPaused();
    mStepUnderWay = 0.0f;
    if (!paused)
    {
        mLevelTime += frameTime;
    }
    if (mMatchEnded == 0 && !paused && mLevelRunning != 0)
    {
        if (mGameMode.fIsSurvival())
        {
            mSurvivalTime += frameTime;
        }
        if (mGameMode.fIsVersus())
        {
            fUpdateMatchTimer(frameTime);
        }
        // mMatchEnded is tested a second time so that a match ended by the timer update above does
        // not go on to its rounds.
        if (mGameMode.fIsRoundBased() && mMatchEnded == 0)
        {
            fUpdateRounds(frameTime);
        }
    }
    // Takes the plain frame time and the game's time separately; the second is 0 while paused.
    fTickHeldFollow(frameTime, paused ? 0.0f : frameTime);
    fTickEndGame(frameTime);
    if (mMatchEnded == 0 && mGameMode.fIsOffense())
    {
        fOffenseCountdown(frameTime);
    }
    if (mIntroTimer > 0.0f)
    {
        mIntroTimer -= frameTime;
        if (mIntroTimer <= 0.0f)
        {
            mProgression = cProgressionPlaying;
        }
    }
    if (mPlayersNeedUpdate != 0)
    {
        mPlayersNeedUpdate = 0;
        fHud().fCall(-1, "tInGameRoot.fUpdateUnitDisplay");
    }
    fDrawLaunchPoints();
    if (mNukeTimer > 0.0f)
    {
        mNukeTimer -= frameTime;
        if (mNukeTimer <= 0.0f)
        {
            if (!mGameMode.fIsFrontEnd())
            {
                fSound().fSetState(cSoundFrontEndGroup, cSoundStateInPlay);
            }
            fPostEffects().fSetExposure(1.0f);
        }
        else
        {
            const f32 duration = gNukeStateDuration;
            // The boost fades in a straight line with the time left. With the defaults of 5
            // seconds and 1.1, 2.5 seconds left give 0.5 * 1.1, so the exposure is 1.55. A
            // duration of 0 or less gives no boost instead of dividing by it.
            const f32 boost = duration > 0.0f ? mNukeTimer / duration * gNukeExposureMax.fValue() : 0.0f;
            fPostEffects().fSetExposure(1.0f + boost);
        }
    }
    if (mTurretMenuChanged != 0)
    {
        // A count of frames, not a flag: a value of 2 stays non-zero through one more update and
        // is 0 after the second.
        --mTurretMenuChanged;
    }
    if (mGameMode.fIsFrontEnd())
    {
        fUpdateDisplays(frameTime);
    }
}

void tLevelLogic::fUpdateDisplays(f32 frameTime)
{
    for (tFrontEnd3DDisplay& display : mPresentation->mFrontEnd)
    {
        display.fUpdate(frameTime);
    }
}

void tLevelLogic::fThinkST(f32 frameTime)
{
    fDrawPaths();
    fShowEnemyAlerts();
    // Taken first: a call may queue another, which waits for the next frame.
    tGrowableArray<std::function<void()>> calls;
    std::swap(calls, mDeferredCalls);
    for (const std::function<void()>& call : calls)
    {
        call();
    }
    // A negative value means no stop is pending. The timer pauses the waves once, on the frame
    // that takes it below 0, and that negative value then keeps this block from running again.
    if (mEndGameStopTimer >= 0.0f)
    {
        mEndGameStopTimer -= frameTime;
        if (mEndGameStopTimer < 0.0f && mWaveManager)
        {
            mWaveManager->fPauseAll();
        }
    }
    tLevelServices::fGet().fTickTimedCallbacks(frameTime);
}

void tLevelLogic::fOffenseCountdown(f32 frameTime)
{
    const f32 previous = mOffenseTime;
    mOffenseTime = std::max(mOffenseTime - frameTime, 0.0f);
    const f32 second = std::floor(mOffenseTime);
    if (mOffenseTime > 0.0f)
    {
        // The HUD is called only when the whole second changes: going from 12.01 to 11.99 shows
        // 11, and going on to 11.97 calls nothing.
        if (second != std::floor(previous))
        {
            fHud().fCall(0, "tInGameRoot.fTimer_Show",
                         std::to_string(Ekr::fTruncateSaturated<Ekr::s32>(second)));
        }
    }
    else if (previous > 0.0f)
    {
        // Reached on the one step that brings the time from above 0 to 0; afterwards previous is 0
        // as well, so the match is not ended again from here.
        fEndMatch(false, 2);
    }
}

void tLevelLogic::fNukeAudioState()
{
    mNukeTimer = gNukeStateDuration;
    if (mGameMode.fIsFrontEnd())
    {
        // The front end keeps its sound state and gets a shorter timer, so its exposure boost also
        // starts lower, at no more than 0.8 of the maximum.
        mNukeTimer = 0.8f * gNukeStateDuration.fValue();
    }
    else
    {
        fSound().fSetState(cSoundFrontEndGroup, cSoundNukeState);
    }
}

void tLevelLogic::fSpawnTextForLocalPlayers(const tLevelText& text,
                                            tGrowableArray<tRefCounterPtr<tEntity>>* made) const
{
    tLevelServices& host = tLevelServices::fGet();
    for (const u32 player : host.fLocalPlayers())
    {
        // A player whose text could not be spawned is skipped, so made can end up with fewer
        // entries than there are local players. Callers that don't need the entities pass null.
        tEntity* spawned = host.fSpawnPlayerText(player, text);
        if (spawned != nullptr && made != nullptr)
        {
            made->fPushBack(tRefCounterPtr<tEntity>(spawned));
        }
    }
}

void tLevelLogic::fCoRenderMT(f32 frameTime)
{
    // The frame's last step: the match that ended within it took the clock as the frame left it.
    if (mMatchEndTimeOpen != 0)
    {
        // fActST has already moved mLevelTime for this frame, so a match ended early in the frame
        // still gets the clock with the whole step in it.
        mMatchEndTime = mLevelTime;
        mMatchEndTimeOpen = 0;
    }
    // An owner's copies end at the clock its end went out with, which may be the clock before
    // the frame moved it: the owner's match took that one too, so every results screen shows
    // one time.
    if (mMatchEnded != 0 && mNetLevelRoot != nullptr && mNetLevelRoot->fOwnsLevel() &&
        mNetLevelRoot->fEndSentAt() >= 0.0f)
    {
        mMatchEndTime = mNetLevelRoot->fEndSentAt();
    }
    if (mTriggerHandler)
    {
        mTriggerHandler->fStep(frameTime);
    }
}

void tLevelLogic::fPrepareLevel()
{
    mPhases.fPushBack("PrepareLevel");
    tLevelServices& host = tLevelServices::fGet();
    if (host.fReplicaActive())
    {
        fRegisterWithReplica([&host](tEntity& entity) { host.fReplicaRegister(entity); });
    }
    if (mGameMode.fIsOffense())
    {
        fHud().fCall(0, "tInGameRoot.fTimer_Show",
                     std::to_string(Ekr::fTruncateSaturated<Ekr::s32>(std::floor(mOffenseTime))));
    }
    if (!mGameMode.fIsFrontEnd() && (mGameMode.fIsSinglePlayer() || mGameMode.fIsCoOp()))
    {
        mGoalHud = new tLevelGoalHud();
    }
    if (mBossHealthBars)
    {
        mBossHealthBars->fPutOnHudLayer(tBossHealthBars::cHudLayer);
    }
    host.fRefillLevelPlayers(!mGameMode.fIsFrontEnd());
}

void tLevelLogic::fApplyLevelBounds()
{
    mPhases.fPushBack("ApplyLevelBounds");
    tEntity* owner = fOwnerEntity();
    if (owner != nullptr)
    {
        // The environment scene goes first and the bounds volume second, so a usable volume box
        // replaces the scene's. If neither has one, the values from fOnSpawn stay.
        fTakeBounds(tLevelServices::fGet().fLoadEnvironmentScene(*owner));
    }
    fTakeBounds(mLevelBoundsVolume.fGetEntity());
}

void tLevelLogic::fTakeBounds(tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    const Math::tAabbf box = entity->fCombinedWorldSpaceBox();
    // A minimum above the maximum marks an empty box, as for an entity without shapes; taking it
    // would turn the level's bounds inside out.
    if (box.mMin.x > box.mMax.x)
    {
        return;
    }
    mBoundsMin = box.mMin;
    mBoundsMax = box.mMax;
    mBoundsDiagonal = (mBoundsMax - mBoundsMin).fLength();
}

void tLevelLogic::fBeginPlay()
{
    mPhases.fPushBack("BeginPlay");
    tLevelSound& sound = fSound();
    sound.fPostEvent(cSoundLevelStartA);
    sound.fPostEvent(cSoundLevelStartB);
    sound.fSetState(cSoundFrontEndGroup, mGameMode.fIsFrontEnd() ? cSoundStateFrontEnd : cSoundStateInPlay);
    mNukeTimer = -1.0f;

    fPreparePathStarts();
    for (u32 team = 0; team < cTeamCount; ++team)
    {
        // A team without a bomb dropper box of its own uses its camera box.
        if (!mBombDropperBoxes[team])
        {
            mBombDropperBoxes[team] = mCameraBoxes[team];
        }
    }
    mLevelStarted = 1;
    tLevelServices& host = tLevelServices::fGet();
    host.fSetHudPlayer(0);
    // Campaign levels are recorded in the primary player's profile.
    if (mMapType >= cMapTypeCampaign && !mGameMode.fIsCoOp())
    {
        s32 levelNumber = 0;
        s32 subIndex = -1;
        host.fLevelIdentity(levelNumber, subIndex);
        fProfile().fRecordLevel(levelNumber, subIndex == -1 ? 0 : subIndex);
    }
    if (mGameMode.fIsOffense())
    {
        f32 overtime = 0.0f;
        // Replaces the default offense time from the constructor; the overtime is a required
        // output that this mode leaves unused.
        host.fVersusTimes(mOffenseTime, overtime);
    }
    // In a networked game the session host alone draws the first team; if each machine drew for
    // itself, they could disagree.
    if (mGameMode.fHas(tGameMode::cRoundBased) &&
        (!mGameMode.fIsNetworked() || (tLevelServices::fGet().fIsSessionHost())))
    {
        // For r from 0 to 1 the sum runs from 0.01 to 1.99, so its floor is 0 or 1 and changes at
        // r = 0.5. An r of 0.4 gives 0.802 and team 0, while 0.6 gives 1.198 and team 1.
        const f32 r = tLevelServices::fGet().fRandom();
        // Rounded to the nearer of 0 and 1, slightly biased towards 0.
        const s32 pick = static_cast<s32>(std::floor(r * 1.98f - 0.49f + 0.5f));
        fStartRounds(pick == 1 ? 1 : 0);
    }
}

void tLevelLogic::fOnWaveLaunched(const tWaveLaunch& wave)
{
    if (mGameMode.fIsSinglePlayer())
    {
        // With 10 counted waves, the launch that finds 9 counted before it is the final one. A
        // looping list has no final wave.
        const bool finalWave = !wave.mListLoops && wave.mCountedWaves == wave.mCountedBefore + 1;
        const u32 message =
            finalWave ? ON_SCREEN_MESSAGE_MESSAGE_FINAL_WAVE : ON_SCREEN_MESSAGE_WAVES_LAUNCHED;
        fHud().fCall(0, "tInGameRoot.fShowOnScreenMessage",
                     ON_SCREEN_MESSAGEEnumToValueString(message).fCStr());
    }
    mPlayersNeedUpdate = 1;
}

void tLevelLogic::fOnWaveUnitSpawned(const tEntity& unit, s32 unitType, const tFilePathPtr& icon,
                                     const tFilePathPtr& unitTypeIcon)
{
    const bool listed =
        unitType == UNIT_TYPE_VEHICLE || unitType == UNIT_TYPE_INFANTRY || unitType == UNIT_TYPE_AIR;
    if (mLevelRunning == 0 || !listed || unit.fHasAllGameTags(0x2 | 0x40))
    {
        return;
    }
    mPlayersNeedUpdate = 1;
    tGrowableArray<tLevelPresentation::tLaunchedWave>& waves = mPresentation->mLaunchedWavesUI;
    for (u32 i = 0; i < waves.fCount(); ++i)
    {
        // An entry whose count fell to 0 is left alone, and a later unit with the same icon starts
        // a new entry at the end. Two units in and out leave a 0 entry; the next one adds an entry
        // with 1.
        if (waves[i].mIconPath == icon && waves[i].mCount != 0)
        {
            ++waves[i].mCount;
            return;
        }
    }
    waves.fPushBack({icon, unitTypeIcon, 1});
}

void tLevelLogic::fOnWaveUnitRemoved(const tFilePathPtr& icon)
{
    tGrowableArray<tLevelPresentation::tLaunchedWave>& waves = mPresentation->mLaunchedWavesUI;
    for (u32 i = 0; i < waves.fCount(); ++i)
    {
        // Skipping entries at 0 keeps a count from going below zero and finds the entry still in
        // use among older ones with the same icon. Emptied entries stay in the list.
        if (waves[i].mIconPath == icon && waves[i].mCount != 0)
        {
            --waves[i].mCount;
            mPlayersNeedUpdate = 1;
            return;
        }
    }
}

void tLevelLogic::fQuitMatch()
{
    if (mMatchEnded != 0 || mMapType == 0)
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    // The match is ended before the profiles are saved, so whatever its end writes to them is
    // included.
    fEndMatch(true, 2);
    host.fSaveProfiles();
}

void tLevelLogic::fStartRounds(s32 team)
{
    mPresentation->mRound.fStart(team);
    fLogPrint(tWaveDesc::cLogGroup, "Versus round: rounds start, team %d attacks first\n", team);
}

void tLevelLogic::fEndPlay()
{
    mPhases.fPushBack("EndPlay");
    mGoalDriven->fClearGoals();
    tLevelServices::fGet().fSetHudPlayer(0);
    if (mBossHealthBars)
    {
        mBossHealthBars->fDetachCanvas();
        mBossHealthBars.fRelease();
    }
    if (mWaveManager)
    {
        // The manager is shut down but still referenced; fOnDelete lets go of it later.
        mWaveManager->fShutDown();
    }
    mRootMenu = tScriptObject();
}

void tLevelLogic::fPathCameraStarted()
{
    // Stops the survival, match and round clocks in fActST and the listing of new wave units.
    // mLevelTime keeps moving.
    mLevelRunning = 0;
    tLevelServices::fGet().fSetCinematic(true);
}

void tLevelLogic::fOnPathCameraFinished(const tStringPtr& name)
{
    tLevelServices::fGet().fSetCinematic(false);
    // Set before the script hook below, so the script finds the level running.
    mLevelRunning = 1;
    // A level can have several path cameras; the voice relations are set up after the first one
    // alone.
    if (mPathCameraDone == 0)
    {
        mPathCameraDone = 1;
        tLevelServices::fGet().fSetVoiceRelations(0, 0);
        tLevelServices::fGet().fSetVoiceRelations(1, 1);
    }
    fCallScriptHook("OnPathCameraFinished", name);
}

void tLevelLogic::fSendPathCameraEvent(const tScriptObject& payload)
{
    if (tEntity* owner = fOwnerEntity())
    {
        tLogicEvent event(cPathCameraEvent);
        event.mContext = tScriptInstanceRef<tEventContext>(payload, nullptr);
        owner->fHandleLogicEvent(event);
    }
}

f32 tLevelLogic::fTimeSinceStart() const noexcept
{
    // In milliseconds, and 0 before fOnSpawn. The subtraction is done in f64 and narrowed
    // afterwards, because a large clock value would lose its small steps in f32.
    return mStarted == 0 ? 0.0f : static_cast<f32>(fClockMs() - mStartMs);
}

tFrontEnd3DDisplay& tLevelLogic::fPlayerState(s32 index) noexcept
{
    // An index of -1 means the active display. Other values than 1 fall back to slot 0, so an
    // index of 5 gives the first record instead of reading past the array.
    const s32 slot = index == -1 ? mActive3DUI : index;
    return mPresentation->mFrontEnd[slot == 1 ? 1 : 0];
}

tScriptFunction tLevelLogic::fScriptHook(const char* name) const
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr || !owner->fLogicHolder().fHasScriptObject())
    {
        // Without an owner or a script object the caller gets an empty function rather than an
        // error.
        return tScriptFunction();
    }
    return tScriptFunction(owner->fLogicHolder().fScriptObject(), name);
}
} // namespace Gav
