// The player as a logic of the level's scene graph, its per-frame work and the leaderboard
// writes that come back to it.

#include "game/player/tPlayer.hpp"
#include "game/player/stats/tComboCounter.hpp"

#include "game/camera/tCameraPathController.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/app/tOnlineSession.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
// Answers a scene graph, a level and the players of users, and whether a pause menu covers
// the viewport.
class tFrameHost final : public tPlayerHost
{
public:
    tFrameHost() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tFrameHost(const tFrameHost&) = delete;
    tFrameHost& operator=(const tFrameHost&) = delete;

    Ekr::tSceneGraph* fSceneGraph() const override { return mScene.fGetRawPtr(); }
    bool fIsFrontEnd() const override { return mFrontEnd; }
    bool fPauseMenuOnViewport(Ekr::s32) const override { return mPauseMenu; }
    bool fPostEffectsActive(Ekr::s32 viewport) const override { return viewport == mPostEffectsActive; }
    tPlayer* fPlayerByUser(const Ekr::tUser* user) const override
    {
        for (tPlayer* player : mPlayers)
        {
            if (player->fUserPtr() == user)
            {
                return player;
            }
        }
        return nullptr;
    }

    Ekr::tCameraController* fMakeCameraPath(tPlayer&, const Ekr::tStringPtr&, bool) const override
    {
        return mPath.fGetRawPtr();
    }

    void fOnCameraPathOver(const Ekr::tStringPtr& name) const override { mPathsOver.push_back(name); }
    tPlayer* fPrimaryPlayer() const override { return mPrimary; }
    void fShowFlyInCaption(bool skippable) const override
    {
        mCaptions.push_back(skippable ? "show skip" : "show");
    }
    void fHideFlyInCaption() const override { mCaptions.push_back("hide"); }
    bool fIsRoundBased() const override { return mRoundBased; }
    bool fIsVersus() const override { return mVersus; }
    const tPlayer* fTutorialPlayer() const override { return mTutorialPlayer; }
    void fFireTutorialEvent(const tTutorialEvent& event) const override { mTutorialEvents.push_back(event); }
    tUnitFacts fUnitFacts(const Ekr::tLogic&) const override { return mFacts; }
    bool fGoalBoxHealth(Ekr::s32 team, Ekr::f32& health) const override
    {
        health = mGoalHealth;
        return team == 0 && mGoalHealth >= 0.0f;
    }
    void fSetDamageEffect(Ekr::s32 viewport, Ekr::f32 strength, Ekr::f32 intensity) const override
    {
        mDamageEffects.push_back({static_cast<Ekr::f32>(viewport), strength, intensity});
    }
    void fClearDamageEffect(Ekr::s32 viewport) const override
    {
        mDamageEffects.push_back({static_cast<Ekr::f32>(viewport), -1.0f, -1.0f});
    }

    Ekr::tCameraControllerPtr mPath;
    mutable std::vector<Ekr::tStringPtr> mPathsOver;
    tPlayer* mPrimary = nullptr;
    mutable std::vector<std::string> mCaptions;
    bool mRoundBased = false;
    bool mVersus = false;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    bool mFrontEnd = false;
    bool mPauseMenu = false;
    Ekr::s32 mPostEffectsActive = -1;
    std::vector<tPlayer*> mPlayers;
    const tPlayer* mTutorialPlayer = nullptr;
    mutable std::vector<tTutorialEvent> mTutorialEvents;
    tUnitFacts mFacts;
    // No goal box while negative.
    Ekr::f32 mGoalHealth = -1.0f;
    // Viewport, strength and intensity; -1 and -1 for switched off.
    mutable std::vector<std::array<Ekr::f32, 3>> mDamageEffects;
};

// Counts its ticks.
class tCountingCamera final : public Ekr::tCameraController
{
public:
    tCountingCamera() : tCameraController(nullptr) {}
    void fOnTick(Ekr::f32) override { ++mTicks; }
    Ekr::u32 mTicks = 0;
};

void fSetDevVar(const char* name, const char* value)
{
    Ekr::tDevVarBase* const variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
    ASSERT_NE(variable, nullptr) << name;
    variable->fSetItemFromText(0, value);
}

class PlayerFrame : public ::testing::Test
{
protected:
    PlayerFrame()
    {
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        EXPECT_TRUE(mUser->fBindGamepad(mPad.fGetRawPtr()));
        mPlayer = new tPlayer(mUser);
        mHost.mPlayers.push_back(mPlayer.fGetRawPtr());
    }
    ~PlayerFrame() override { mUser->fBindGamepad(nullptr); }

    bool fInList(const tPlayer& player, Ekr::u32 list) const
    {
        return player.fRunListSlot(list) != Ekr::tLogic::cNotInList;
    }

    tFrameHost mHost;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    Ekr::tRefCounterPtr<Ekr::tGamepad> mPad{new Ekr::tGamepad(mUser.fGetRawPtr(), 2)};
    tPlayerPtr mPlayer;
};

// Spawned with the level, a player with a user joins the act and camera lists, one without
// only the act list; the camera list then moves the cameras instead of the player's tick, and
// leaving gameplay takes the player out of the scene graph.
TEST_F(PlayerFrame, TheSpawnedPlayerRunsInTheSceneGraphUntilItLeavesGameplay)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    // The scene's own logics.
    const Ekr::u32 actCount = scene.fRunListArray(Ekr::cRunListActST).fCount();
    const Ekr::u32 cameraCount = scene.fRunListArray(Ekr::cRunListCameraST).fCount();
    const Ekr::tRefCounterPtr<tCountingCamera> camera(new tCountingCamera);
    mPlayer->fPushCamera(camera.fGetRawPtr());
    mPlayer->fTick(0.1f);
    EXPECT_EQ(camera->mTicks, 1u) << "outside a scene graph the tick moves the cameras";

    mPlayer->fOnLevelSpawned();
    EXPECT_TRUE(scene.fIsLiveLogic(mPlayer.fGetRawPtr()));
    EXPECT_TRUE(fInList(*mPlayer, Ekr::cRunListActST));
    EXPECT_TRUE(fInList(*mPlayer, Ekr::cRunListCameraST));
    const tPlayerPtr remote(new tPlayer);
    remote->fOnLevelSpawned();
    EXPECT_TRUE(fInList(*remote, Ekr::cRunListActST));
    EXPECT_FALSE(fInList(*remote, Ekr::cRunListCameraST));

    mPlayer->fSetQuickSwitchDisabled(true);
    mPlayer->fTick(0.1f);
    scene.fTick(0.1f);
    EXPECT_EQ(camera->mTicks, 2u) << "one move per frame, from the camera list";
    EXPECT_FALSE(mPlayer->fQuickSwitchDisabled()) << "the act list clears it";

    // Spawning again keeps one place in each list.
    mPlayer->fOnLevelSpawned();
    EXPECT_EQ(scene.fRunListArray(Ekr::cRunListCameraST).fCount(), cameraCount + 1);

    // Leaving gameplay forgets the unit and keeps the other reasons to disable tilt-shift.
    const Ekr::tRefCounterPtr<Ekr::tLogic> unit(new Ekr::tLogic());
    mPlayer->fSetCurrentUnitLogic(unit.fGetRawPtr());
    mPlayer->fSetDisableTiltShift(true);
    mPlayer->fOnLeaveGameplay();
    EXPECT_EQ(mPlayer->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(mPlayer->fTiltShiftDisableCount(), 1u);
    EXPECT_EQ(mPlayer->fSceneGraph(), nullptr);
    EXPECT_FALSE(scene.fIsLiveLogic(mPlayer.fGetRawPtr()));
    EXPECT_FALSE(fInList(*mPlayer, Ekr::cRunListActST));
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u);

    // A player that goes while spawned leaves nothing behind in the scene graph.
    const tPlayer* const gone = remote.fGetRawPtr();
    const_cast<tPlayerPtr&>(remote).fRelease();
    EXPECT_FALSE(scene.fIsLiveLogic(gone));
    EXPECT_EQ(scene.fRunListArray(Ekr::cRunListActST).fCount(), actCount);
    scene.fTick(0.1f);
}

// The view is about the controlled unit unless a shell camera is on top; the asked entity is
// flagged when it is the unit's.
TEST_F(PlayerFrame, TheViewFollowsTheCurrentUnitUnlessAShellCameraRides)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fMoveToXForm(
        Ekr::Math::tMat3f(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f),
                          Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f), Ekr::Math::tVec3f(5.0f, 0.0f, 7.0f)));
    const Ekr::tRefCounterPtr<Ekr::tLogic> unit(new Ekr::tLogic());
    unit->fSetOwnerEntity(entity.fGetRawPtr());
    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity());

    mPlayer->fPushRTSCamera(nullptr);
    const Ekr::Math::tVec3f eye = mViewport->fCamera().fEye();
    mPlayer->fSetCurrentUnitLogic(unit.fGetRawPtr());
    tPlayerViewInfo view = mPlayer->fViewInfo(entity.fGetRawPtr());
    EXPECT_EQ(view.mCamera, mPlayer->fTopCameraSlot());
    EXPECT_EQ(view.mUser, mUser.fGetRawPtr());
    EXPECT_EQ(view.mFocus.x, 5.0f);
    EXPECT_EQ(view.mFocus.z, 7.0f);
    EXPECT_EQ(view.mIsCurrentUnit, 1u);
    EXPECT_EQ(mPlayer->fViewInfo(other.fGetRawPtr()).mIsCurrentUnit, 0u);

    mPlayer->fPushShellCamera(nullptr);
    view = mPlayer->fViewInfo(entity.fGetRawPtr());
    EXPECT_EQ(view.mFocus.x, eye.x);
    EXPECT_EQ(view.mFocus.z, eye.z);
    EXPECT_EQ(view.mIsCurrentUnit, 1u);

    mPlayer->fPopCamera();
    mPlayer->fResetForLevel();
    EXPECT_EQ(mPlayer->fCurrentUnitLogic(), nullptr);
    view = mPlayer->fViewInfo(entity.fGetRawPtr());
    EXPECT_EQ(view.mFocus.z, eye.z);
    EXPECT_EQ(view.mIsCurrentUnit, 0u);
}

// A running camera path waits out a pause of the scene; other cameras do not.
TEST_F(PlayerFrame, ARunningCameraPathWaitsWhileTheSceneIsPaused)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    const Ekr::tRefCounterPtr<tCountingCamera> path(new tCountingCamera);
    mPlayer->fOnLevelSpawned();
    scene.fSetPauseMask(1);
    mPlayer->fPushCamera(path.fGetRawPtr());
    scene.fTick(0.1f);
    EXPECT_EQ(path->mTicks, 1u) << "no path runs";
    mPlayer->fPopCamera();

    mHost.mPath = path.fGetRawPtr();
    mPlayer->fBeginCameraPath(Ekr::tStringPtr("intro"), true);
    ASSERT_TRUE(mPlayer->fCameraPathRunning());
    scene.fTick(0.1f);
    EXPECT_EQ(path->mTicks, 1u);
    scene.fSetPauseMask(0);
    scene.fTick(0.1f);
    EXPECT_EQ(path->mTicks, 2u);
    mPlayer->fStopCameraPath();
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u);
}

// A path that ends is stopped at the next camera step outside round-based play; in round-based
// play it stays until stopped.
TEST_F(PlayerFrame, AnEndedCameraPathStopsAtTheNextCameraStep)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    const Ekr::tStringPtr intro("intro");
    mHost.mPath = new tCountingCamera;
    mPlayer->fOnLevelSpawned();
    for (const bool roundBased : {true, false})
    {
        mHost.mRoundBased = roundBased;
        mHost.mPathsOver.clear();
        mPlayer->fBeginCameraPath(intro, true);
        ASSERT_TRUE(mPlayer->fCameraPathRunning());
        EXPECT_EQ(mPlayer->fTiltShiftDisableCount(), 1u);
        mPlayer->fOnCameraPathEnded(intro);
        ASSERT_EQ(mHost.mPathsOver.size(), 1u);
        EXPECT_EQ(mHost.mPathsOver[0], intro);
        scene.fTick(0.1f);
        EXPECT_EQ(mPlayer->fCameraPathRunning(), roundBased) << roundBased;
        EXPECT_EQ(mPlayer->fCameraStack().fCount(), roundBased ? 1u : 0u) << roundBased;
        mPlayer->fStopCameraPath();
        EXPECT_EQ(mPlayer->fTiltShiftDisableCount(), 0u);
    }
}

// The fly-in caption follows the primary player's camera path only: a path of another player
// neither shows nor hides it.
TEST_F(PlayerFrame, OnlyThePrimaryPlayersCameraPathShowsTheCaption)
{
    const Ekr::tStringPtr intro("intro");
    mHost.mPath = new tCountingCamera;
    mPlayer->fOnLevelSpawned();
    mPlayer->fBeginCameraPath(intro, true);
    mPlayer->fStopCameraPath();
    EXPECT_TRUE(mHost.mCaptions.empty()) << "not the primary player";
    mHost.mPrimary = mPlayer.fGetRawPtr();
    mPlayer->fBeginCameraPath(intro, true);
    mPlayer->fStopCameraPath();
    mHost.mPath = new tCountingCamera;
    mPlayer->fBeginCameraPath(intro, false);
    mPlayer->fStopCameraPath();
    EXPECT_EQ(mHost.mCaptions, (std::vector<std::string>{"show skip", "hide", "show", "hide"}));
}

// In versus play an ended path waits while the skip input is held; the top camera then blends
// back and stops following the focus. Both unsticks act only on what they need.
TEST_F(PlayerFrame, AVersusPathWaitsForTheSkipInputAndCamerasComeUnstuck)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    const Ekr::tStringPtr intro("intro");
    const Ekr::tRefCounterPtr<tCameraPathController> path(
        new tCameraPathController(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr(), intro, true));
    mHost.mPath = path.fGetRawPtr();
    mHost.mVersus = true;
    mPlayer->fGameController().fSetGamepadBinding(tGameController::cProfileUI, tPlayer::cSkipAction,
                                                  Ekr::GAMEPAD_BUTTON_A);
    mPlayer->fOnLevelSpawned();
    mPlayer->fUnstickPathCameraFromNode();
    mPlayer->fBeginCameraPath(intro, true);
    path->fStickToNode();
    mPlayer->fUnstickPathCameraFromNode();
    EXPECT_FALSE(path->fStuckToNode());
    // A camera above the path (a focus view) is the one told to blend back.
    mPlayer->fPushRTSCamera(nullptr);
    tUseUnitCamera* const rts = mPlayer->fTopCameraSlot()->fCast<tUseUnitCamera>();
    ASSERT_NE(rts, nullptr);
    rts->mUpdateFlags = tUseUnitCamera::cFollowFocus;

    mPlayer->fOnCameraPathEnded(intro);
    Ekr::tGamepadState state;
    state.mButtons = Ekr::GAMEPAD_BUTTON_A;
    mPad->fPushState(state);
    mPad->fPushState(state);
    scene.fTick(0.1f);
    EXPECT_TRUE(mPlayer->fCameraPathRunning()) << "the skip input is still held";
    state.mButtons = 0;
    mPad->fPushState(state);
    scene.fTick(0.1f);
    EXPECT_FALSE(mPlayer->fCameraPathRunning());
    ASSERT_EQ(mPlayer->fTopCameraSlot(), rts);
    EXPECT_EQ(rts->mUpdateFlags, 6u) << "bits 1 and 2 set, bit 0 cleared";

    // The focus comes unstuck only once its time has run out.
    tPlayerControlData& control = mPlayer->fControlData();
    rts->mUpdateFlags = tUseUnitCamera::cFollowFocus;
    control.mHasCurrentFocus = 1;
    control.mFocusTimer = 0.5f;
    mPlayer->fUnstickFocus();
    EXPECT_EQ(rts->mUpdateFlags, tUseUnitCamera::cFollowFocus);
    control.mFocusTimer = -0.25f;
    mPlayer->fUnstickFocus();
    EXPECT_EQ(control.mFocusTimer, 0.0f);
    EXPECT_EQ(rts->mUpdateFlags, 0u);
}

// The scene's pause stills the user's rumble; so does the profile's no-rumble option, paused
// or not.
TEST_F(PlayerFrame, APauseOrTheProfileStillsTheRumble)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    mPlayer->fOnLevelSpawned();
    EXPECT_FALSE(mPad->fRumble().fIsPaused());
    scene.fSetPauseMask(1);
    scene.fTick(0.1f);
    EXPECT_TRUE(mPad->fRumble().fIsPaused());
    scene.fSetPauseMask(0);
    scene.fTick(0.1f);
    EXPECT_FALSE(mPad->fRumble().fIsPaused());
    mPlayer->fGetUserProfile()->fSetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE, true);
    mPlayer->fOnPauseChanged(0);
    EXPECT_TRUE(mPad->fRumble().fIsPaused());
    mPlayer->fGetUserProfile()->fSetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE, false);
    mPlayer->fGetUserProfile()->fSetSetting(tUserProfile::SETTINGS_CHARACTERSOUTHPAW, true);
    mPlayer->fOnPauseChanged(0);
    EXPECT_FALSE(mPad->fRumble().fIsPaused());
}

// A no-rumble setting applied on the profile (as a script's SetSetting does) stills the rumble at
// once, without a pause change.
TEST_F(PlayerFrame, TheNoRumbleSettingTakesEffectWhenApplied)
{
    mPlayer->fOnLevelSpawned();
    tUserProfile& profile = *mPlayer->fGetUserProfile();
    // Setting a bit applies the working block itself.
    profile.fSetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE, true);
    EXPECT_TRUE(mPad->fRumble().fIsPaused());
    profile.fSetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE, false);
    EXPECT_FALSE(mPad->fRumble().fIsPaused());
    profile.fSettings().mFlags |= 1u << tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE;
    profile.fApplySettings();
    EXPECT_TRUE(mPad->fRumble().fIsPaused());
}

// The viewport's post-effect sequence, chosen every tick.
TEST_F(PlayerFrame, TheViewportsPostEffectSequenceFollowsThePauseLook)
{
    const struct
    {
        bool mPausedView, mPauseMenu, mOverride, mFrontEndGrain, mFrontEnd, mGameCam, mPauseCam;
        const char* mExpected;
    } cases[] = {
        {false, false, false, false, false, true, true, "postEffectGameCam0"},
        {true, false, false, false, false, true, true, "postEffectFilmGrain0"},
        {false, true, false, false, false, true, true, "postEffectFilmGrain0"},
        {false, false, true, false, false, true, true, "postEffectFilmGrain0"},
        {false, false, false, true, true, true, true, "postEffectFilmGrain0"},
        // The front end's film grain only in the front end, and only when asked for.
        {false, false, false, true, false, true, true, "postEffectGameCam0"},
        {false, false, false, false, true, true, true, "postEffectGameCam0"},
        // A camera whose effects are off renders none.
        {false, false, false, false, false, false, true, ""},
        {true, false, false, false, false, true, false, ""},
    };
    for (const auto& c : cases)
    {
        mPlayer->fSetPausedView(c.mPausedView);
        mHost.mPauseMenu = c.mPauseMenu;
        mHost.mFrontEnd = c.mFrontEnd;
        fSetDevVar("Renderer_PostEffects_FilmGrain_OverrideOn", c.mOverride ? "true" : "false");
        fSetDevVar("FrontEnd_UseFilmGrain", c.mFrontEndGrain ? "true" : "false");
        fSetDevVar("Renderer_PostEffects_GameCam_Enable", c.mGameCam ? "true" : "false");
        fSetDevVar("Renderer_PostEffects_PauseCam_Enable", c.mPauseCam ? "true" : "false");
        mPlayer->fTick(0.1f);
        EXPECT_EQ(std::string(mPlayer->fPostEffectSequence().fView()), c.mExpected)
            << c.mPausedView << c.mPauseMenu << c.mOverride << c.mFrontEndGrain << c.mFrontEnd << c.mGameCam
            << c.mPauseCam;
    }
    fSetDevVar("Renderer_PostEffects_GameCam_Enable", "true");
    fSetDevVar("Renderer_PostEffects_PauseCam_Enable", "true");
    fSetDevVar("FrontEnd_UseFilmGrain", "false");
    fSetDevVar("Renderer_PostEffects_FilmGrain_OverrideOn", "false");

    // The post effects' own film look (a fade, a health effect, a look with film grain) on the
    // player's viewport, then on another one.
    mPlayer->fSetPausedView(false);
    mHost.mPostEffectsActive = 0;
    mPlayer->fTick(0.1f);
    EXPECT_EQ(std::string(mPlayer->fPostEffectSequence().fView()), "postEffectFilmGrain0");
    mHost.mPostEffectsActive = 1;
    mPlayer->fTick(0.1f);
    EXPECT_EQ(std::string(mPlayer->fPostEffectSequence().fView()), "postEffectGameCam0");
    mHost.mPostEffectsActive = -1;

    // A level reset clears the paused view.
    mPlayer->fSetPausedView(true);
    mPlayer->fResetForLevel();
    mHost.mPauseMenu = false;
    mPlayer->fTick(0.1f);
    EXPECT_EQ(std::string(mPlayer->fPostEffectSequence().fView()), "postEffectGameCam0");
}

// Outside gameplay the feed refresh time goes back so that the next refresh comes at once; a
// fake platform action completes once; a pending menu event goes out once.
TEST_F(PlayerFrame, TheTickResetsTheFeedTimeAndRunsOneShotRequests)
{
    mPlayer->fControlData().mLastFeedRefresh = 50.0f;
    mPlayer->fOnEnterGameplay();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mPlayer->fControlData().mLastFeedRefresh, 50.0f) << "kept during gameplay";
    mPlayer->fOnLevelEnd();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mPlayer->fControlData().mLastFeedRefresh, -900.0f);

    fSetDevVar("Orvia_Actions_FakeId", "ACTION_7");
    fSetDevVar("Orvia_Actions_DoFake", "true");
    mPlayer->fSetMenuEventPending();
    mPlayer->fTick(0.1f);
    mPlayer->fTick(0.1f);
    ASSERT_EQ(mPlayer->mCompletedActions.fCount(), 1u);
    EXPECT_EQ(mPlayer->mCompletedActions[0], Ekr::tStringPtr("ACTION_7"));
    EXPECT_EQ(mPlayer->mMenuEvents, 1u);
    EXPECT_FALSE(
        *static_cast<Ekr::tDevVarBool*>(Ekr::tDevMenu::fInstance().fFindVariable("Orvia_Actions_DoFake")));

    // An empty id completes nothing.
    fSetDevVar("Orvia_Actions_FakeId", "");
    fSetDevVar("Orvia_Actions_DoFake", "true");
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mPlayer->mCompletedActions.fCount(), 1u);
}

// While a host is installed, a finished leaderboard write reaches the player of its user;
// writes of users without a player go nowhere; without a host nothing is installed.
TEST(PlayerLeaderboardWrites, AFinishedWriteReachesThePlayerOfItsUser)
{
    const Ekr::Time::tDateTime due(2024, 3, 9, 18, 30, 0);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tUser> stranger(new Ekr::tUser(false));
    const tPlayerPtr player(new tPlayer(user));
    {
        tFrameHost host;
        host.mPlayers.push_back(player.fGetRawPtr());
        const Ekr::tLeaderboardWriteCallback callback = Ekr::fLeaderboardWriteCallback();
        ASSERT_NE(callback, nullptr);
        callback(user.fGetRawPtr(), due);
        callback(stranger.fGetRawPtr(), due);
        callback(nullptr, due);
        ASSERT_EQ(player->mLeaderboardWritesDone.fCount(), 1u);
        EXPECT_EQ(player->mLeaderboardWritesDone[0].fSeconds(), due.fSeconds());
    }
    EXPECT_EQ(Ekr::fLeaderboardWriteCallback(), nullptr);
}

// In play the tick counts the play time (in units, and in vehicles for a vehicle) and drains
// the action meter once its wait is over: at 5 a second a 0.5 s frame adds 2.5, one point goes
// and 1.5 stays; at most one point a frame, never below 0. A paused scene counts nothing, and
// the front end drains nothing.
TEST_F(PlayerFrame, TheGameplayTickCountsPlayTimeAndDrainsTheActionMeter)
{
    Ekr::tSceneGraph& scene = *mHost.mScene;
    mPlayer->fOnLevelSpawned();
    mPlayer->fOnEnterGameplay();
    const Ekr::tRefCounterPtr<Ekr::tEntity> tank(new Ekr::tEntity);
    tank->fAcquireLogic(new tFakeUnit(UNIT_TYPE_VEHICLE, 1.0f));
    const Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity);
    turret->fAcquireLogic(new tFakeUnit(UNIT_TYPE_TURRET, 1.0f));
    tActionMeter& meter = mPlayer->fActionMeter();
    meter.fInit(nullptr, 10, 2, 1);
    mPlayer->fResetActionMeterDepletion();
    ASSERT_EQ(mPlayer->fActionMeterDepletion(), 8.0f);
    const tGameSessionStats& stats = mPlayer->fStats();

    // A running combo's window: it runs down in play, not while paused.
    tComboCounter combo;
    combo.mWindow = 2.0f;
    combo.fAddToCombo(3, {0.0f, 0.0f});
    mPlayer->fStats().fCombos().push_back(combo);

    mPlayer->fSetCurrentUnitLogic(tank->fLogic());
    mPlayer->fTick(0.5f);
    // The pause takes hold at the scene's next step.
    scene.fSetPauseMask(1);
    scene.fTick(0.0f);
    mPlayer->fTick(0.5f);
    EXPECT_EQ(mPlayer->fStats().fCombos().back().mTimer, 1.5f) << "paused";
    scene.fSetPauseMask(0);
    scene.fTick(0.0f);
    EXPECT_EQ(mPlayer->fActionMeterDepletion(), 7.5f);
    mPlayer->fSetCurrentUnitLogic(turret->fLogic());
    mPlayer->fTick(7.5f);
    EXPECT_EQ(mPlayer->fActionMeterDepletion(), 0.0f);
    EXPECT_EQ(meter.fPoints(), 2u);

    mPlayer->fSetCurrentUnitLogic(nullptr);
    // 5 points a second: each 0.5 s frame adds 2.5 and takes one whole point (at most one a
    // frame) while there are points.
    const Ekr::f32 expected[][2] = {{1.0f, 1.5f}, {0.0f, 3.0f}, {0.0f, 4.5f}};
    for (const auto& step : expected)
    {
        mPlayer->fTick(0.5f);
        EXPECT_EQ(static_cast<Ekr::f32>(meter.fPoints()), step[0]);
        EXPECT_EQ(mPlayer->fActionMeterAccumulator(), step[1]);
    }
    mHost.mFrontEnd = true;
    mPlayer->fTick(0.5f);
    EXPECT_EQ(mPlayer->fActionMeterAccumulator(), 4.5f);

    // 0.5 + 7.5 + 4 x 0.5 in play; 8 in units, 0.5 of them in the vehicle.
    EXPECT_EQ(stats.fStat(SessionStatIds::fTotalTime()), 10.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fTimeInUnits()), 8.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fTimeInVehicles()), 0.5f);
    mPlayer->fOnLeaveGameplay();
}

// The tutorial player's presses of this frame become tutorial input events: the action as value,
// its controller profile and what the player uses; a held button and another player fire none.
TEST_F(PlayerFrame, TheTutorialPlayersPressesBecomeTutorialInputEvents)
{
    mPad->fSetConnected(true);
    tGameController& controller = mPlayer->fGameController();
    controller.fClearGameControlsBindings();
    controller.fSetGamepadBinding(2, 5, Ekr::GAMEPAD_BUTTON_A);
    controller.fSetGamepadBinding(4, 69, Ekr::GAMEPAD_BUTTON_A);
    mPlayer->fOnLevelSpawned();
    mPlayer->fOnEnterGameplay();
    const Ekr::tRefCounterPtr<Ekr::tEntity> tank(new Ekr::tEntity);
    tank->fAcquireLogic(new tFakeUnit(UNIT_TYPE_VEHICLE, 1.0f));
    mPlayer->fSetCurrentUnitLogic(tank->fLogic());
    mHost.mFacts.mName = Ekr::tStringPtr("tank");
    mHost.mFacts.mFirstWeaponId = Ekr::tStringPtr("cannon");
    const auto press = [this](Ekr::u32 before, Ekr::u32 now)
    {
        Ekr::tGamepadState state;
        state.mButtons = before;
        mPad->fPushState(state);
        state.mButtons = now;
        mPad->fPushState(state);
    };

    press(0, Ekr::GAMEPAD_BUTTON_A);
    mPlayer->fTick(0.1f);
    EXPECT_TRUE(mHost.mTutorialEvents.empty()) << "not the tutorial player";
    mHost.mTutorialPlayer = mPlayer.fGetRawPtr();
    mPlayer->fTick(0.1f);
    ASSERT_EQ(mHost.mTutorialEvents.size(), 2u);
    const Ekr::s32 expected[][2] = {{5, 2}, {69, 4}};
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        const tTutorialEvent& event = mHost.mTutorialEvents[i];
        EXPECT_EQ(event.mEventId, TUTORIAL_EVENT_INPUT);
        EXPECT_EQ(event.mEventValue, expected[i][0]);
        EXPECT_EQ(event.mControlProfile, expected[i][1]);
        EXPECT_EQ(event.mCurrentUnitId, Ekr::tStringPtr("tank"));
        EXPECT_EQ(event.mWeaponId, Ekr::tStringPtr("cannon"));
    }
    press(Ekr::GAMEPAD_BUTTON_A, Ekr::GAMEPAD_BUTTON_A);
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mHost.mTutorialEvents.size(), 2u) << "held, not pressed";
    mPlayer->fOnLeaveGameplay();
}

// The damage effect follows the player's goal box: with the threshold 0.8, health 1 shows
// strength 0 (intensity 2), health 0.1 strength 0.5 (intensity 9), health 0 strength 1
// (intensity 16); disabled it is switched off; the override's damage 0.9 counts from the
// gameplay tick whatever the health. A player without a goal box or a user changes nothing.
TEST_F(PlayerFrame, TheDamageEffectFollowsTheGoalBoxsHealth)
{
    EXPECT_EQ(mPlayer->fUpdateDamageEffect(), 0.0f) << "no goal box";
    mPlayer->fSetTeam(0);
    const struct
    {
        Ekr::f32 mHealth;
        Ekr::f32 mStrength;
        Ekr::f32 mIntensity;
    } cases[] = {{1.0f, 0.0f, 2.0f}, {0.1f, 0.5f, 9.0f}, {0.0f, 1.0f, 16.0f}};
    for (const auto& each : cases)
    {
        mHost.mGoalHealth = each.mHealth;
        EXPECT_NEAR(mPlayer->fUpdateDamageEffect(), each.mStrength, 1e-5f) << each.mHealth;
        ASSERT_FALSE(mHost.mDamageEffects.empty());
        EXPECT_EQ(mHost.mDamageEffects.back()[0], 0.0f);
        EXPECT_NEAR(mHost.mDamageEffects.back()[2], each.mIntensity, 1e-4f) << each.mHealth;
    }
    mPlayer->fSetDamageEffectDisabled(true);
    EXPECT_EQ(mHost.mDamageEffects.back()[1], -1.0f) << "switched off at once";
    mPlayer->fSetDamageEffectDisabled(false);

    mHost.mGoalHealth = 1.0f;
    mPlayer->fOnLevelSpawned();
    mPlayer->fOnEnterGameplay();
    {
        const Ekr::tScopedDevVar on("Player_DamageEffect_DamageOverrideOn", "true");
        const Ekr::tScopedDevVar value("Player_DamageEffect_DamageOverrideValue", "0.9");
        mPlayer->fTick(0.1f);
        EXPECT_NEAR(mHost.mDamageEffects.back()[1], 0.5f, 1e-5f);
    }
    mPlayer->fOnLeaveGameplay();

    const std::size_t calls = mHost.mDamageEffects.size();
    const tPlayerPtr remote(new tPlayer);
    remote->fSetTeam(0);
    EXPECT_EQ(remote->fUpdateDamageEffect(), 0.0f);
    EXPECT_EQ(mHost.mDamageEffects.size(), calls);
}
} // namespace
} // namespace Gav
