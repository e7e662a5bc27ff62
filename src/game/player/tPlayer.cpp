/*
 * Drives one player from construction through its levels to teardown, whether a local user, a seat
 * viewport or a bot stands behind it. Binding a user wires up audio, online services and the
 * stored profile, and unbinding reverses this before another user takes over. The level hooks
 * reset the per-level state, place the player in the scene and build its HUD, and the tick then
 * runs input, play, cameras, sound and statistics in a fixed order. Money, refunds and tickets are
 * kept in step with the session statistics, from which the ticket count is partly derived.
 */
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"
#include "game/player/tPlayerDataLink.hpp"
#include "game/player/tPlayerNodeLink.hpp"

#include "game/camera/tShellCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/render/tViewportScreen.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Gav
{
namespace
{
// Sums of money stay inside the signed 32-bit range.
Ekr::s32 fSaturatedSum(Ekr::s32 a, Ekr::s64 b) noexcept
{
    // The sum is formed in 64 bits, so it cannot wrap before the clamp: 2147483600 + 100 gives
    // 2147483700 here and 2147483647 as the result.
    const Ekr::s64 sum = static_cast<Ekr::s64>(a) + b;
    return static_cast<Ekr::s32>(std::clamp<Ekr::s64>(sum, std::numeric_limits<Ekr::s32>::min(),
                                                      std::numeric_limits<Ekr::s32>::max()));
}

Ekr::tDevVarStringPtr gFakeActionId("Orvia_Actions_FakeId", Ekr::tStringPtr());
Ekr::tDevVarBool gGameCamEffects("Renderer_PostEffects_GameCam_Enable", true);
Ekr::tDevVarBool gPauseCamEffects("Renderer_PostEffects_PauseCam_Enable", true);
Ekr::tDevVarBool gFilmGrainOverride("Renderer_PostEffects_FilmGrain_OverrideOn", false);
Ekr::tDevVarBool gFrontEndFilmGrain("FrontEnd_UseFilmGrain", false);
Ekr::tDevVarBool gDamageOverrideOn("Player_DamageEffect_DamageOverrideOn", false);
Ekr::tDevVarFloat gDamageOverrideValue("Player_DamageEffect_DamageOverrideValue", 0.0f);
Ekr::tDevVarFloat gHealthThreshold("Renderer_PostEffects_HealthThreshold", 0.8f);

// The name of a viewport's post-effect sequence: the stem and the viewport's index.
Ekr::tStringPtr fSequenceName(const char* stem, Ekr::s32 viewportIndex)
{
    // A user without a viewport can have a negative index, which counts as 0: "postEffectGameCam"
    // with -1 gives "postEffectGameCam0".
    return Ekr::tStringPtr((stem + std::to_string(std::max(viewportIndex, 0))).c_str());
}
} // namespace

const Ekr::tLogicClassToken tPlayer::cClassToken{"tPlayer"};

// The helper objects are made before the user is set, because fSetUser works through the audio
// listener, the online part and the session statistics. Without a user the player stays unbound
// and can be given a bot or a seat viewport later.
tPlayer::tPlayer(Ekr::tRefCounterPtr<Ekr::tUser> user)
    : mAudioListener(new Ekr::tSoundListener), mControl(new tPlayerControlData),
      mSessionStats(new tGameSessionStats(this)), mStatsRecorder(new tPlayerStatsRecorder(*this)),
      mPerkManager(new tPerkManager(this)),
      mGameController(new tGameController(&mControl->mUser, this,
                                          [](const void* owner) noexcept -> tUserProfile*
                                          { return static_cast<const tPlayer*>(owner)->fGetUserProfile(); }))
{
    fRegisterDebugCommands();
    mHeroHost.reset(new tPlayerHeroHost(*this));
    mSaveStorageState.fBind<&tPlayer::fOnSaveStorageState>(this);
    mUseVehicleAction.fBind<&tPlayer::fUseVehicleAction>(this);
    mUseBarrageAction.fBind<&tPlayer::fUseBarrageAction>(this);
    mUseHeroAction.fBind<&tPlayer::fUseHeroAction>(this);
    mUseBossAction.fBind<&tPlayer::fUseBossAction>(this);
    mOnline.reset(new tPlayerOnline(*this));
    mStore.reset(new tPlayerStore(*this));
    mDataLink.reset(new tPlayerDataLink(*this));
    // The data holds a bare pointer to the link, so the destructor has to take it back before the
    // link goes.
    mData->fSetOwner(mDataLink.get());
    mSessionStats->fSetLongTermStats(&mLongTermStats);
    // A setting changed on the profile (a script, the options) is in effect at once.
    mProfile.fSetSettingsApplier(
        [this]
        {
            fApplyProfileSettings();
            // The vibration setting and the pause share one switch on the gamepad, so the pause
            // state is sent again with its present value. A player outside a scene graph counts as
            // not paused.
            fOnPauseChanged(fSceneGraph() != nullptr && fSceneGraph()->fIsPaused() ? 1u : 0u);
        });
    mProfile.fSetHeroRecordsListener([this] { fOnProfileChanged(); });
    mProfile.fSetOwner(mHeroHost.get());
    fCreateAudioSource();
    if (user)
    {
        fSetUser(user.fGetRawPtr());
    }
}

// The order matters: callbacks and borrowed pointers go first, then the user, then the place in
// the scene, so that nothing called on the way reaches a player that is half gone.
tPlayer::~tPlayer()
{
    // The node may outlive the player in the session's root lists.
    fSetActionNode({});
    // An open menu gives its user's input level back while the user is still bound.
    mActionMenu.fRelease();
    // Both callbacks capture this player and must not fire during the rest of the teardown.
    mProfile.fSetSettingsApplier({});
    mProfile.fSetHeroRecordsListener({});
    mProfile.fSetOwner(nullptr);
    // The UI data may outlive the player in a movie's hands.
    mData->fSetOwner(nullptr);
    fUnbindUser();
    // fUnbindUser leaves this pointer in place, so it is released here, after the unbinding has
    // read it.
    mControl->mUser.fRelease();
    fDeleteFromSceneGraph();
    Ekr::fDetachScriptInstance(mScriptInstance);
    // The UI's handles of the player go stale with it.
    Ekr::tFuiDataStore::fInstance().fForgetObject(this);
    // Weak pointers read null from here on.
    fWeakListClear();
    mControl->mCameraStack.fClear();
}

// Binding ---------------------------------------------------------------------------------------

void tPlayer::fUnbindUser()
{
    // Reverses fBindUser but keeps the pointer to the user. The caller must replace or release it
    // right afterwards, since a second call would lower the user's player count twice.
    Ekr::tUser* const old = fUserPtr();
    if (old == nullptr)
    {
        return;
    }
    old->fAddBoundPlayer(-1);
    // The profile user is cleared when its last player goes: with two players bound to one user,
    // the first unbinding leaves a count of 1 and the profile user stays.
    if (old->fBoundPlayerCount() <= 0 && Ekr::tUser::fProfileUser() == old)
    {
        Ekr::tUser::fClearProfileUser();
    }
    // The menu was opened for the user who is leaving, so the next user must not inherit it.
    if (mInGameMenu)
    {
        mInGameMenu->fClose();
        mInGameMenu.fRelease();
    }
    mControl->mNotificationWords[0] = mControl->mNotificationWords[1] = 0;
    mNetworkSessionWord = 0;
    mPlatformLinkState.reset();
    for (tPlayerControlData::tUserListener& delegate : mControl->mServiceDelegates)
    {
        delegate.fDisconnectAll();
    }
    mControl->mStorageStateDelegate.fDisconnectAll();
    mAudioListener->fUnregisterAudioListener();
    mOnline->fUnbind();
    mWebClient.fRelease();
}

// Expects the old user to be unbound already. Null is allowed and leaves the player without user,
// web client and listener registration, and a bot, if there is one, stays.
void tPlayer::fBindUser(Ekr::tUser* user)
{
    mControl->mUser = user;
    if (user == nullptr)
    {
        return;
    }
    user->fAddBoundPlayer(1);
    // A player has a user or a bot, never both.
    mBot.fRelease();
    mAudioListener->fRegisterAudioListener();
    mWebClient = Client::tClient::fForUser(user);
    mWebClient->fConnectToConfiguredServer();
    mOnline->fBind(user);
    mPlatformLinkState.reset();
    // The clan and platform-account delegates stay unconnected: their clients do not exist.
}

// Order of the steps: unbind, bind, load or start loading the profile, reset the level state, then
// report the profile as loaded if it already is.
void tPlayer::fSetUser(Ekr::tUser* user)
{
    // Held across the unbinding, which releases the old user.
    const Ekr::tRefCounterPtr<Ekr::tUser> keep(user);
    mUserBound = 1;
    fUnbindUser();
    fBindUser(user);
    fRefreshDisplayName();
    // Nothing is saved over the stored profile before it is loaded.
    mProfile.fAwaitStoredProfile();
    // True means the stored profile is still being read: the settings held now are applied for the
    // time being and fOnProfileLoaded is not called from here. False means it has to be loaded on
    // the spot.
    const bool reading = fStartStoredProfileRead();
    if (reading)
    {
        fApplyProfileSettings();
    }
    else
    {
        fLoadAndApplyProfile();
    }
    // Replaces the session statistics object, so the listeners must be reset after this and not
    // before.
    fResetForLevel();
    mSessionStats->fResetListeners();
    if (!reading)
    {
        // Comes after the reset, so it meets the new session statistics and its results are not
        // wiped by fResetForLevel.
        fOnProfileLoaded();
    }
}

void tPlayer::fRefreshDisplayName()
{
    const Ekr::tUser* const user = fUserPtr();
    // Without a signed-in user the former name stays and the UI gets no event.
    if (user != nullptr && user->fSignedIn())
    {
        mName = Ekr::tStringPtr(user->fGamerTag().fToCString().c_str());
        fPlayerHost().fRaiseUIEvent("PlayerDisplayNameChanged", *this);
    }
}

void tPlayer::fOnClanChanged(const Client::tClan* clan)
{
    // Comparing the pointers drops late news about a clan that this player no longer holds.
    if (clan != nullptr && clan == mClan.fGetRawPtr() && clan->fHasCurrentClan())
    {
        fRefreshDisplayName();
    }
}

void tPlayer::fOnClanOperationComplete(const Client::tClanReply& reply)
{
    const tPlayerHost& host = fPlayerHost();
    if (reply.mHttpStatus == 200)
    {
        // A successful reply with a name shorter than two characters is taken as having no usable
        // clan name, so the player asks to leave the clan instead of storing it.
        if (reply.mClanName.size() < 2)
        {
            fRequestLeaveClan();
        }
        else if (mClan)
        {
            mClan->fSetName(reply.mClanName);
        }
    }
    else if (reply.mError)
    {
        host.fShowMessageBox("Clans_InvalidName", "Clans_InvalidNameMsg");
    }
    // Raised for success and failure alike, so a UI waiting for the operation is released either
    // way.
    host.fRaiseUIEvent("OnClanOperationComplete", *this);
}

bool tPlayer::fRequestLeaveClan()
{
    return mClan && mClan->fHasCurrentClan() && mClan->fRequestLeave();
}

Ekr::s32 tPlayer::fLocalUserIndex() const
{
    // Without a user the result is 0, the same as for the first user. Callers that must tell the
    // two apart test the user as well, as fCreateAudioSource does.
    return fUserPtr() != nullptr ? fPlayerHost().fLocalUserIndex(fUserPtr()) : 0;
}

std::string tPlayer::fHudLayerName() const
{
    // The user's viewport comes before the seat's here and in the three rectangle methods below.
    // With index 1 the name is "viewport1", and with neither viewport it is empty.
    if (fUserPtr() != nullptr)
    {
        return "viewport" + std::to_string(fUserPtr()->fViewportIndex());
    }
    const Ekr::Gfx::tViewport* const seat = fSeatViewport();
    return seat != nullptr ? "viewport" + std::to_string(seat->fIndex()) : std::string();
}

Ekr::Math::tRect tPlayer::fComputeViewportRect() const
{
    if (fUserPtr() != nullptr)
    {
        return fUserPtr()->fComputeViewportRect();
    }
    const Ekr::Gfx::tViewport* const seat = fSeatViewport();
    return seat != nullptr ? seat->fVirtualRect() : Ekr::Math::tRect();
}

Ekr::Math::tRect tPlayer::fComputeViewportSafeRect() const
{
    if (fUserPtr() != nullptr)
    {
        return fUserPtr()->fComputeViewportSafeRect();
    }
    const Ekr::Gfx::tViewport* const seat = fSeatViewport();
    return seat != nullptr ? seat->fSafeRect() : Ekr::Math::tRect();
}

Ekr::Math::tRect tPlayer::fComputeScissorRect() const
{
    if (fUserPtr() != nullptr)
    {
        return fUserPtr()->fComputeScissorRect();
    }
    const Ekr::Gfx::tViewport* const seat = fSeatViewport();
    // A seat's pixel rectangle is scaled by the back buffer of its screen, so a viewport without a
    // screen gives an empty rectangle.
    if (seat == nullptr || mSeatScreen == nullptr)
    {
        return Ekr::Math::tRect();
    }
    return seat->fRectInPixels(static_cast<Ekr::f32>(mSeatScreen->fBackBufferWidth()),
                               static_cast<Ekr::f32>(mSeatScreen->fBackBufferHeight()));
}

void tPlayer::fSetSeatViewport(const Ekr::Gfx::tViewportScreen* screen,
                               Ekr::Gfx::tViewport* viewport) noexcept
{
    // The screen is kept only together with a viewport, so clearing the seat clears both.
    mSeatScreen = viewport != nullptr ? screen : nullptr;
    mSeatViewport = viewport;
}

tPlayerViewInfo tPlayer::fViewInfo(const void* entity) const
{
    tPlayerViewInfo info;
    if (!fIsLocalUser() || mControl->mCameraStack.fEmpty())
    {
        return info;
    }
    // The last camera on the stack is the active one. The test for an empty stack above keeps this
    // index from running below zero.
    info.mCamera = mControl->mCameraStack[mControl->mCameraStack.fCount() - 1];
    info.mUser = fUserPtr();
    const Ekr::tEntity* const unit = mCurrentUnit != nullptr ? mCurrentUnit->fOwnerEntity() : nullptr;
    // With a shell camera on top the focus moves to the camera's eye even while a unit is under
    // control.
    if (unit != nullptr && info.mCamera->fCast<tShellCamera>() == nullptr)
    {
        info.mFocus = unit->fGetPosition();
    }
    else if (const Ekr::Gfx::tViewport* const viewport = info.mCamera->fViewport())
    {
        // Without a unit under control the view is about the top camera's eye.
        info.mFocus = viewport->fCamera().fEye();
    }
    // The test of the unit for null is needed: without a unit, a null entity would otherwise
    // compare equal and count as the current one.
    info.mIsCurrentUnit = unit != nullptr && entity == unit ? 1u : 0u;
    return info;
}

Ekr::tGameEffectViewer tPlayer::fEffectViewer(const Ekr::tEntity* target) const
{
    const tPlayerViewInfo info = fViewInfo(target);
    Ekr::tGameEffectViewer viewer;
    viewer.mCamera = info.mCamera;
    viewer.mUser = info.mUser;
    viewer.mPosition = info.mFocus;
    // Effects play at full strength just for the unit this player controls at the moment.
    viewer.mFullStrength = info.mIsCurrentUnit;
    return viewer;
}

void tPlayer::fDebugPrint(std::ostream& out) const
{
    out << " Team: " << mTeam << " Country: " << fCountry().fView();
    if (const Ekr::tUser* const user = fUserPtr())
    {
        out << "\n User: " << static_cast<const void*>(user) << " " << user->fGamerTag().fToCString();
    }
    else if (mBot)
    {
        mBot->fDebugText(out);
    }
}

// Level hooks -----------------------------------------------------------------------------------

void tPlayer::fOnLevelStart()
{
    mInGameplay = 0;
    mLevelWon = 0;
    mDone = 0;
    fResetForLevel();
    mSessionStats->fResetListeners();
    fCreateAudioSource();
    mNotAllowedToSaveStats = 0;
    if (fPlayerHost().fIsFrontEnd())
    {
        fGrantPendingLevelUpRewards();
    }
}

void tPlayer::fOnLevelSpawned()
{
    mHeroUnit.fRelease();
    fUpdateGauges();
    fCreateMinimap();
    if (fIsLocalUser())
    {
        const tPlayerHost& host = fPlayerHost();
        fCreateFocalPrompt();
        fCreateScreenNotification();
        if (!host.fIsFrontEnd())
        {
            fCreateOutOfBoundsIndicator();
            if (host.fIsVersus())
            {
                fCreateCaptureDisplay();
            }
        }
    }
    if (Ekr::tSceneGraph* const scene = fPlayerHost().fSceneGraph())
    {
        // A player spawned again leaves its old place first.
        fDeleteFromSceneGraph();
        // The player must be in the scene before it joins the run lists below, and
        // fOnLeaveGameplay undoes this in reverse.
        fSpawn(*scene);
        fRunListInsert(Ekr::cRunListActST);
        if (fUserPtr() != nullptr || fSeatViewport() != nullptr)
        {
            // While the player is in this list the scene moves its cameras through fCameraST, and
            // fTick, which tests the slot, leaves them alone. The cameras therefore do not move
            // twice in a frame.
            fRunListInsert(Ekr::cRunListCameraST);
        }
    }
    fOnPauseChanged(0);
    if (fPlayerHost().fLevelLoaded() && fUserPtr() != nullptr)
    {
        fBuildWaveLists();
    }
    for (const Ekr::tStringPtr* id :
         {&SessionStatIds::fTurretsLost(), &SessionStatIds::fWaveUnitsLost(),
          &SessionStatIds::fTurretsDestroyed(), &SessionStatIds::fWaveUnitsDestroyed()})
    {
        mSessionStats->fSetStat(*id, 0.0f);
    }
    if (mWantsBot != 0)
    {
        fCreatePlayerBot();
    }
}

void tPlayer::fOnTeamUnitKilled(Ekr::tEntity* dead, Ekr::tEntity* killer)
{
    if (mBot)
    {
        mBot->fOnTeamUnitKilled(dead, killer);
    }
}

const Ekr::tStringPtr& tPlayer::fNoHeroCountry() noexcept
{
    static const Ekr::tStringPtr country("GERMAN_EMPIRE");
    return country;
}

void tPlayer::fSetHeroUnit(Ekr::tEntity* hero)
{
    // Null is accepted and clears the hero. The bot hears of new heroes but not of a cleared one.
    mHeroUnit = hero;
    if (hero != nullptr && mBot)
    {
        mBot->fOnHeroSpawned(*hero);
    }
}

void tPlayer::fCreatePlayerBot()
{
    // A bound user makes this do nothing, even if a bot was asked for.
    if (fUserPtr() == nullptr)
    {
        mBot = new tPlayerBot(*this);
    }
}

void tPlayer::fOnLevelReady()
{
    // A local user's player, or a seat shown here, gets its HUD.
    if (!fHasLocalView() || !fPlayerHost().fLevelLoaded())
    {
        return;
    }
    // A restarted level gives back what the hero and the profile gained in the failed try.
    if (tHeroConfigInfo* const config = mProfile.fCurrentHeroConfig())
    {
        config->fRestoreStartXP();
    }
    tUserProfile& profile = mProfile.fProfile();
    // With 10 tokens at the start and 3 earned in the failed try, the count goes back from 13 to
    // 10.
    profile.mSilverTokens = profile.mOriginalSilverTokens;
    // Must exist before the goal boxes are read and the gauges updated below, as both show their
    // values in it.
    mInGameMenu = new tInGameMenu(*this);
    mInGameMenu->fInit(fPlayerHost().fLocalPlayerCount());
    // The goal boxes told the HUDs of their health as the level spawned, before this one was
    // made: it reads each box's health now, and a level without a goal box shows no bar.
    if (const tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        for (Ekr::u32 i = 0; i < level->fGoalBoxCount(); ++i)
        {
            if (const tLevelUnit* const box = tLevelUnit::fFromEntity(level->fGoalBoxEntity(i)))
            {
                const Ekr::u32 team = static_cast<Ekr::u32>(box->fTeam());
                // The player's own box feeds one health bar, and a box of another team feeds the
                // enemy's bar.
                if (box->fTeam() == fTeam())
                {
                    mInGameMenu->fRefreshToyBoxHealthUI(team);
                }
                else
                {
                    mInGameMenu->fRefreshEnemyToyBoxHealthUI(team);
                }
            }
        }
    }
    // The HUD's first frame shows the money the level gave, not the movie's 0.
    fUpdateGauges();
    fCreatePowerPool();
}

void tPlayer::fOnEnterGameplay()
{
    mInGameplay = 1;
    if (fPlayerHost().fLevelLoaded())
    {
        fReactivateRTSCameras();
    }
}

void tPlayer::fResetRefreshTimes()
{
    if (fSceneGraph() == nullptr || !fSceneGraph()->fIsPaused())
    {
        // A lock requested during a pause stays pending until the first tick after the pause.
        fApplyPendingLock();
    }
    // The first frame back in the front end refreshes the feed at once.
    mControl->mLastFeedRefresh = -tPlayerOnline::fFeedRefreshTime();
}

void tPlayer::fTick(Ekr::f32 dt)
{
    ++mTicks;
    // Runs ahead of the play, because fFireTutorialInputEvents and other steps read this frame's
    // buttons from the controller.
    mGameController->fUpdate();
    fUpdatePersistentEffects();
    if (mInGameplay == 0)
    {
        fResetRefreshTimes();
    }
    else
    {
        fTickGameplay(dt);
    }
    mOnline->fTick(dt);
    if (tPlayerOnline::fFakeActions())
    {
        fCompleteOrviaAction(gFakeActionId.mValue);
        // Ends the request at once, so one request completes the fake action a single time and not
        // on each tick.
        tPlayerOnline::fEndFakeActions();
    }
    if (Ekr::Gfx::tViewport* const seat = fSeatViewport())
    {
        // A seat's view: its cameras move as a local user's do (below), and it is what the
        // player sees; the seat has no listener to place.
        if (fRunListSlot(Ekr::cRunListCameraST) == cNotInList)
        {
            fTickCameraPath(dt);
        }
        mCamera.fCopy(seat->fCamera());
    }
    if (fIsLocalUser())
    {
        // Outside a scene graph's camera list the cameras move with the player's tick.
        if (fRunListSlot(Ekr::cRunListCameraST) == cNotInList)
        {
            fTickCameraPath(dt);
        }
        Ekr::tUser* const user = fUserPtr();
        // Without a viewport mCamera keeps its last view, and the listener below stays where that
        // view was.
        if (const Ekr::Gfx::tViewport* const viewport = user->fViewport())
        {
            mCamera.fCopy(viewport->fCamera());
        }
        const Ekr::s32 viewportIndex = user->fViewportIndex();
        mAudioListener->fSetAudioListener(mCamera.fCameraToWorld(),
                                          static_cast<Ekr::u32>(std::max(viewportIndex, 0)));
        if (user->fViewport() != nullptr)
        {
            const tPlayerHost& host = fPlayerHost();
            Ekr::f32 reference = 0.0f;
            const Ekr::tAudioSystemPtr& audio = Ekr::tAudioSystem::fInstance();
            if (audio && host.fLevelReferenceHeight(reference))
            {
                // The sound gets the height above the level's reference and not the world height:
                // an eye at 12 over a reference of 5 gives 7.
                audio->fSetParam(cCameraHeightParam, mCamera.fEye().y - reference);
            }
            // One of these conditions is enough to replace the game look with the pause look.
            const bool pauseLook = mPausedView != 0 || host.fPauseMenuOnViewport(viewportIndex) ||
                                   host.fPostEffectsActive(viewportIndex) || gFilmGrainOverride ||
                                   (gFrontEndFilmGrain && host.fIsFrontEnd());
            if (pauseLook)
            {
                mPostEffectSequence = gPauseCamEffects ? fSequenceName("postEffectFilmGrain", viewportIndex)
                                                       : Ekr::tStringPtr();
            }
            else
            {
                mPostEffectSequence =
                    gGameCamEffects ? fSequenceName("postEffectGameCam", viewportIndex) : Ekr::tStringPtr();
            }
            // The viewport carries the sequence's name as its own. It is set again on each tick,
            // so a pause or a changed dev var shows on the next one.
            user->fViewport()->fSetName(mPostEffectSequence);
        }
    }
    if (mMenuEventPending != 0)
    {
        // However often the flag was raised since the last tick, it counts as one event.
        mMenuEventPending = 0;
        ++mMenuEvents;
    }
    fTickSaveDevice();
    mSessionStats->fReloadIfChanged();
    mSessionStats->fTick();
}

void tPlayer::fTickGameplay(Ekr::f32 dt)
{
    // A paused scene stops the play: no bot, no combo windows, no statistics time.
    if (fSceneGraph() != nullptr && fSceneGraph()->fIsPaused())
    {
        return;
    }
    if (mCurrentUnit != nullptr && fIsLocalUser())
    {
        fQuickSwitch();
    }
    if (mBot)
    {
        mBot->fTick(dt);
    }
    mSessionStats->fTickCombos(dt);
    fApplyPendingLock();
    // Tests the barrage controller before its own update, so it sees the state that the previous
    // update left.
    fTickOverchargeBarrage();
    mBarrageController->fUpdate(dt);
    fUpdateOverchargeState(dt);
    fTickWaveMenuInput();
    fTickActionMenu();
    // The units tested the perks in their act steps; the marks they left are cleared here.
    mPerkManager->fResetActivatedTriggers();
    fTickHud(dt);
    if (fIsLocalUser())
    {
        fUpdateFocusEvents(dt);
    }
    if (!fPlayerHost().fIsFrontEnd())
    {
        fDepleteActionMeter(dt);
    }
    fUpdateGauges();
    fFireTutorialInputEvents();
    if (gDamageOverrideOn)
    {
        // Needed each tick because the override value can change at any time. Otherwise the effect
        // is refreshed when tickets are lost, an enemy reaches the goal or the effect is switched.
        fUpdateDamageEffect();
    }
    mSessionStats->fIncStat(SessionStatIds::fTotalTime(), dt);
    // The three times are nested: ten seconds in a vehicle add ten to the total time, to the time
    // in units and to the time in vehicles.
    if (mCurrentUnit != nullptr)
    {
        mSessionStats->fIncStat(SessionStatIds::fTimeInUnits(), dt);
        const tLevelUnit* const unit = tLevelUnit::fFromEntity(mCurrentUnit->fOwnerEntity());
        if (unit != nullptr && unit->fUnitType() == UNIT_TYPE_VEHICLE)
        {
            mSessionStats->fIncStat(SessionStatIds::fTimeInVehicles(), dt);
        }
    }
    fTickBombingRun(dt);
    fLaunchOffensiveWaves();
}

void tPlayer::fTickActionMenu()
{
    if (fIsLocalUser() && !fPlayerHost().fIsFrontEnd())
    {
        mActionMenu.fUpdate(*this);
    }
}

void tPlayer::fTickOverchargeBarrage()
{
    // A controller without barrages cannot give one: the earned barrage waits, uncounted.
    if (mCurrentUnit == nullptr || mBarrageController->fState() != tBarrageController::cIdle ||
        mBarrageController->fBarrageCount() == 0)
    {
        return;
    }
    const tLevelUnit* const unit = tLevelUnit::fFromEntity(mCurrentUnit->fOwnerEntity());
    if (unit == nullptr || !mSessionStats->fCanComboBarrage(unit->fUnitType()))
    {
        return;
    }
    // Reached just when the barrage is really given, so the statistic counts barrages and not the
    // ticks spent waiting for an idle controller.
    mSessionStats->fIncStat(SessionStatIds::fBarragesFromOvercharge(), 1.0f);
    if (mPowerPool)
    {
        mPowerPool->fShowBarrage(true);
    }
    fGiveBarrage(false);
}

Ekr::f32 tPlayer::fUpdateDamageEffect()
{
    ++mDamageEffectUpdates;
    const tPlayerHost& host = fPlayerHost();
    Ekr::f32 health = 1.0f;
    // Without a goal box there is no health to show. This returns before the override is looked
    // at, so the override needs a goal box too, and the effect on the screen stays as it was.
    if (!fIsLocalUser() || !host.fGoalBoxHealth(mTeam, health))
    {
        return 0.0f;
    }
    const Ekr::f32 damage = gDamageOverrideOn ? gDamageOverrideValue.mValue : 1.0f - health;
    // At a threshold of 0.8, a health of 0.1 means a damage of 0.9 and a strength of 0.1 / 0.2 =
    // 0.5. The host then gets 0.5 and 0.5 * 14 + 2 = 9. At zero health it gets 1 and 16.
    const Ekr::f32 threshold = gHealthThreshold.mValue;
    // A threshold of 1 or more leaves nothing to show (and nothing to divide by).
    const Ekr::f32 strength =
        damage > threshold && threshold < 1.0f ? (damage - threshold) / (1.0f - threshold) : 0.0f;
    const Ekr::s32 viewport = fUserPtr()->fViewportIndex();
    if (mDamageEffectDisabled != 0)
    {
        host.fClearDamageEffect(viewport);
    }
    else
    {
        // A strength of 0 is sent as well, since it has to replace a stronger effect from an
        // earlier call.
        host.fSetDamageEffect(viewport, strength, strength * 14.0f + 2.0f);
    }
    return strength;
}

void tPlayer::fSetDamageEffectDisabled(bool disabled)
{
    mDamageEffectDisabled = disabled ? 1 : 0;
    // Applied at once, so the switch does not wait for the next damage to show.
    fUpdateDamageEffect();
}

void tPlayer::fFireTutorialInputEvents() const
{
    const tPlayerHost& host = fPlayerHost();
    if (host.fTutorialPlayer() != this)
    {
        return;
    }
    tPlayerHost::tUnitFacts unit;
    bool described = false;
    for (Ekr::u32 profile = 0; profile < tGameController::cProfileCount; ++profile)
    {
        for (Ekr::u32 action = 0; action < tGameController::cActionCount; ++action)
        {
            if (!mGameController->fButtonDown(profile, action))
            {
                continue;
            }
            // The unit's facts are fetched at the first button found down and reused for the
            // others, so a tick without input costs no lookup.
            if (!described && mCurrentUnit != nullptr)
            {
                unit = host.fUnitFacts(*mCurrentUnit);
            }
            described = true;
            tTutorialEvent event =
                tTutorialEvent::fConstruct(TUTORIAL_EVENT_INPUT, static_cast<Ekr::s32>(action));
            event.mControlProfile = static_cast<Ekr::s32>(profile);
            // An unnamed unit or weapon leaves the event's empty texts.
            if (!unit.mName.fNull())
            {
                event.mCurrentUnitId = unit.mName;
            }
            if (!unit.mFirstWeaponId.fNull())
            {
                event.mWeaponId = unit.mFirstWeaponId;
            }
            host.fFireTutorialEvent(event);
        }
    }
}

void tPlayer::fCameraST(Ekr::f32 dt)
{
    if (fHasLocalView())
    {
        fTickCameraPath(dt);
    }
}

void tPlayer::fOnPauseChanged(Ekr::u32 paused)
{
    if (Ekr::tUser* const user = fUserPtr())
    {
        if (Ekr::tGamepad* const gamepad = user->fGamepad())
        {
            // Either reason keeps the rumble still, so the end of a pause does not bring it back
            // for a player who turned vibration off.
            gamepad->fRumble().fSetPaused(paused != 0 || mProfile.fProfile().fGetSetting(
                                                             tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE));
        }
    }
}

void tPlayer::fCompleteOrviaAction(const Ekr::tStringPtr& id)
{
    if (!id.fEmpty())
    {
        // Ids are not checked for duplicates: an action completed twice is listed and reported
        // twice.
        mCompletedActions.fPushBack(id);
        mOnline->fCompleteOrviaActions(&id, 1);
    }
}

void tPlayer::fOnLeaderboardWriteDone(const Ekr::Time::tDateTime& dueTime)
{
    mLeaderboardWritesDone.fPushBack(dueTime);
}

void tPlayer::fOnLeaveGameplay()
{
    mControl->mCameraStack.fClear();
    mPathController.fRelease();
    // The unit and its weapons belong to the level that is going away. mInGameplay is cleared
    // later, in fOnLevelEnd, so gameplay steps must cope with a null unit until then.
    mCurrentUnit = nullptr;
    mCurrentWeapons.clear();
    mControl->mSelectedUnit.fUnlink();
    // The run lists are left before the scene graph, the opposite of the order in fOnLevelSpawned.
    fRunListRemove(Ekr::cRunListCameraST);
    fRunListRemove(Ekr::cRunListActST);
    fDeleteFromSceneGraph();
    if (mInGameMenu)
    {
        mInGameMenu->fClose();
        mInGameMenu.fRelease();
    }
}

void tPlayer::fOnLevelEnd()
{
    mInGameplay = 0;
    // Wipes money, statistics and scores, so whatever is to be kept from the level must have been
    // read before this point.
    fResetForLevel();
    mControl->fResetFocusEvents();
    mCameraPathEnabled = 1;
    fRemoveFocalPrompt();
    fRemoveMinimap();
    fRemovePowerPool();
    fRemoveScreenNotification();
    fRemoveOutOfBoundsIndicator();
    fRemoveCaptureDisplay();
    if (fIsLocalUser())
    {
        fPlayerHost().fOnViewportGone(fUserPtr()->fViewportIndex());
    }
    fCloseRadialMenus();
    fSetupWaveRadialMenu(false);
    mLevelWon = 0;
    mSelectedUnitChangedCallback = Ekr::tScriptObject();
    mSaveDeviceChecked = 0;
    mDoesntWantRewind = 0;
    if (mActionNode)
    {
        mActionNode->fReleaseLevelObjects();
    }
    if (const Ekr::tAudioSystemPtr& audio = Ekr::tAudioSystem::fInstance())
    {
        audio->fSetStateById(audio->fIdFromName(Ekr::tStringPtr(cLevelEndStateGroup)), 0);
    }
    if (mAudioSource)
    {
        mAudioSource->fAudioEvent(cLevelEndEvent);
    }
    // The bot lasts for one level. fOnLevelSpawned makes a new one as long as mWantsBot is set.
    mBot.fRelease();
}

// Called for a new user, at the start of a level and at its end, so it must work with or without a
// level or a user.
void tPlayer::fResetForLevel()
{
    fClearPersistentEffects();
    fSetMoney(0);
    // Cleared together with the money, or a debt from the last level would be taken off refunds in
    // the next one.
    mUnpaid = 0;
    fNewSessionStats();
    mStatsRecorder = new tPlayerStatsRecorder(*this);
    mLevelWon = 0;
    mNotAllowedToSaveStats = 0;
    // The level's goal descriptions stay; what the hero reached there before is read back.
    tLevelGoalScores scores;
    for (Ekr::s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        scores.mGoals[goal] = mLevelScores.mGoals[goal];
    }
    mLevelScores = scores;
    // Has to follow the assignment of the scores, which would overwrite what is read back here.
    fLoadStoredGoals();
    mFirstCompletion = 0;
    mLevelScoreAndStats = Ekr::tScriptObject();
    mCurrentUnit = nullptr;
    mCurrentWeapons.clear();
    mControl->mSelectedUnit.fUnlink();
    mTimeSaved = 0.0f;
    mLastKillValue = 0;
    mSpeedBonuses.fDeleteArray();
    mWaveBonuses.fDeleteArray();
    mWaveChain = 0;
    mBombingRuns.fDeleteArray();
    mBombingRunKills = 0;
    mBombingRunTimer = 0.0f;
    mBombingRunPosition = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    mStarShatterTotal = 0.0f;
    mCameraPathEnabled = 1;
    mPausedView = 0;
    mQuickSwitchDisabled = 0;
    mControl->mPendingOffensiveWaves.fDeleteArray();
    mActiveOffensiveWaves.fDeleteArray();
    mWaveLists.clear();
    mPendingLock = 0;
    mPendingLockEntity.fRelease();
    mSwitchingByQuickSwitch = 0;
    mLockedIn = 0;
    mDPadSwitchAllowed = 0;
    mTiltShiftDisable = 0;
    mControl->fResetFocusEvents();
    mPathRunning = 0;
    mPathFinished = 0;
    mEarnedItems.clear();
    mAudioListener->fClearAudioZones();
}

// Both must hold: saving was not forbidden for this level, and the player has a signed-in local
// user.
bool tPlayer::fMaySaveStats() const noexcept
{
    return mNotAllowedToSaveStats == 0 && tPlayerProfile::fIsSignedInLocalUser(fUserPtr());
}

void tPlayer::fNewSessionStats()
{
    mStoredSessionStats.clear();
    mSessionStats = new tGameSessionStats(this);
    // A new statistics object does not know the long-term statistics, so they are connected again
    // each time, as in the constructor.
    mSessionStats->fSetLongTermStats(&mLongTermStats);
}

void tPlayer::fCreateAudioSource()
{
    // The source is made once. Later calls just work out again who hears it.
    if (!mAudioSource)
    {
        mAudioSource = new Ekr::tAudioSource("Player");
    }
    const bool heard = fUserPtr() != nullptr && fUserPtr()->fViewport() != nullptr;
    const Ekr::s32 index = fLocalUserIndex();
    // One bit per local user: index 2 gives 1 << 2 = 4. An index outside 0 to 31 cannot be shifted
    // and gives 0, as does a player without a viewport, so no listener is active.
    mAudioSource->fSetActiveListeners(heard && index >= 0 && index < 32 ? 1u << index : 0u);
}

// Statistics ------------------------------------------------------------------------------------

void tPlayer::fCountDistanceTraveled(Ekr::s32 unitType, const Ekr::Math::tVec3f& velocity, Ekr::f32 dt)
{
    // Speed times time: a velocity of (3, 4, 0) over half a second gives 5 * 0.5 = 2.5. Unit types
    // other than vehicles and heroes are not counted.
    const Ekr::f32 distance =
        std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z) * dt;
    if (unitType == UNIT_TYPE_VEHICLE)
    {
        mSessionStats->fIncStat(SessionStatIds::fDistanceTraveledVehicle(), distance);
    }
    else if (unitType == UNIT_TYPE_HERO)
    {
        mSessionStats->fIncStat(SessionStatIds::fDistanceTraveledHero(), distance);
    }
}

// Money and tickets -----------------------------------------------------------------------------

void tPlayer::fSetMoney(Ekr::s32 amount)
{
    mMoney = amount;
    // Fires even if the amount is the same as before, so listeners must tolerate repeated news.
    mMoneyChanged.fFire(this);
}

void tPlayer::fAddInGameMoney(Ekr::s32 amount)
{
    fSetMoneyClamped(fSaturatedSum(mMoney, amount));
    // The statistic takes the amount asked for, even where the clamp kept part of it out of the
    // player's money.
    mSessionStats->fIncStat(SessionStatIds::fMoneyEarned(), static_cast<Ekr::f32>(amount));
}

void tPlayer::fSpendMoney(Ekr::s32 amount)
{
    if (amount > 0)
    {
        // Remembers the part of a price that the player did not have. With 30 in hand, a forced
        // purchase for 100 adds 70. Negative money counts as 0, so an existing shortfall is not
        // added again.
        mUnpaid += std::max<Ekr::s64>(static_cast<Ekr::s64>(amount) - std::max<Ekr::s32>(mMoney, 0), 0);
    }
    // The amount is widened before its sign is changed, because the negative of -2147483648 does
    // not fit in 32 bits.
    fSetMoneyClamped(fSaturatedSum(mMoney, -static_cast<Ekr::s64>(amount)));
    mSessionStats->fIncStat(SessionStatIds::fMoneySpent(), static_cast<Ekr::f32>(amount));
}

bool tPlayer::fAttemptPurchase(Ekr::s32 cost, bool force)
{
    // Money equal to the cost is enough. A forced purchase skips this test, and fSpendMoney then
    // records what was missing.
    if (!force && cost > mMoney)
    {
        return false;
    }
    fSpendMoney(cost);
    return true;
}

Ekr::s32 tPlayer::fRefundPurchase(Ekr::s32 price)
{
    if (price <= 0)
    {
        return 0;
    }
    // Gives back what was really paid. With 70 unpaid, a refund of 100 settles the 70 and pays 30.
    // The debt is shared by all purchases, so a refund of 50 would pay nothing and leave 20
    // unpaid.
    const Ekr::s64 unpaid = std::min<Ekr::s64>(mUnpaid, price);
    mUnpaid -= unpaid;
    const Ekr::s32 paid = static_cast<Ekr::s32>(price - unpaid);
    // A refund also counts as money earned, and the money spent is not lowered.
    fAddInGameMoney(paid);
    return paid;
}

Ekr::s32 tPlayer::fTickets() const
{
    const Ekr::f32 reached = mSessionStats->fStat(SessionStatIds::fEnemiesReachedGoal());
    // Toward zero, saturated.
    const Ekr::f64 whole = std::trunc(static_cast<Ekr::f64>(reached));
    // The clamp comes before the cast, as a value out of range could not be converted, and NaN
    // counts as 0. With 20 tickets from the host and 3 enemies through, 17 remain. The result may
    // fall below zero.
    const Ekr::s64 count =
        std::isnan(whole) ? 0 : static_cast<Ekr::s64>(std::clamp(whole, -2147483648.0, 2147483647.0));
    return fSaturatedSum(fPlayerHost().fTicketCount(), -count);
}

void tPlayer::fSubtractTickets(Ekr::s32 count)
{
    // Tickets are not stored in the player: a loss raises this statistic, which fTickets subtracts
    // from the host's count.
    mSessionStats->fIncStat(SessionStatIds::fEnemiesReachedGoal(), static_cast<Ekr::f32>(count));
    fUpdateDamageEffect();
    const tPlayerHost& host = fPlayerHost();
    if (host.fIsCoOp())
    {
        // In co-op a loss counts for both local players, so the other one's statistic and damage
        // effect follow in the same call.
        if (tPlayer* const other = host.fOtherLocalPlayer(this))
        {
            other->mSessionStats->fIncStat(SessionStatIds::fEnemiesReachedGoal(),
                                           static_cast<Ekr::f32>(count));
            other->fUpdateDamageEffect();
        }
    }
}

void tPlayer::fOnEnemyReachedGoal(Ekr::s32 unitType)
{
    tPlayerStatsRecorder::tGoalReach unit;
    unit.mType = unitType;
    fOnEnemyReachedGoal(unit);
}

void tPlayer::fOnEnemyReachedGoal(const tPlayerStatsRecorder::tGoalReach& unit)
{
    // The recorder goes first, so the damage effect is worked out after the arrival has been
    // recorded.
    mStatsRecorder->fOnReachedGoal(unit);
    fUpdateDamageEffect();
}

// Cameras ---------------------------------------------------------------------------------------

void tPlayer::fSetDisableTiltShift(bool disable) noexcept
{
    if (disable)
    {
        // Requests are counted and not just flagged: after two calls to disable, it takes two
        // calls to enable before the count is 0 again.
        ++mTiltShiftDisable;
    }
    else if (mTiltShiftDisable != 0)
    {
        // The test above ignores an enable without a matching disable, which would otherwise take
        // the count below zero.
        --mTiltShiftDisable;
    }
}
} // namespace Gav
