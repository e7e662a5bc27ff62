#include "game/level/tLevelLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/units/tLevelUnit.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Gav
{
namespace
{
using LevelLogic = tLevelLogicTestVm;
using tSoundCall = tLevelSound::tCall;

TEST_F(LevelLogic, TheLevelScriptMakesItAndItsSpawnStartsTheLevel)
{
    mMode.fAdd(tGameMode::cSurvival);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(tLevelLogic::fCurrent(), level);
    EXPECT_EQ(mSpawned, std::vector<tLevelLogic*>{level}) << "the application is told once";
    EXPECT_TRUE(level->fGameMode().fIsSurvival()) << "the application's game mode, copied";
    EXPECT_EQ(level->fMapType(), 3);
    EXPECT_EQ(fEval<int>("atmospheres"), 1) << "SetAtmosphere ran once";
    for (const Ekr::u32 list : {Ekr::cRunListActST, Ekr::cRunListThinkST, Ekr::cRunListCoRenderMT})
    {
        EXPECT_NE(level->fRunListSlot(list), Ekr::tLogic::cNotInList) << list;
    }
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListMoveST), Ekr::tLogic::cNotInList);
    // The goal-driven AI rides on the level's entity, and script reaches it.
    ASSERT_EQ(level->fOwnerEntity()->fExtraLogicCount(), 1u);
    EXPECT_EQ(level->fOwnerEntity()->fExtraLogic(0), level->mGoalDriven.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("level.GoalDriven != null"));
    // The time since the start runs on the level's clock.
    mClockMs = 28000.5;
    EXPECT_FLOAT_EQ(level->fTimeSinceStart(), 27000.5f);

    // Without a bounds object or volume the level keeps the default box.
    level->fApplyLevelBounds();
    EXPECT_EQ(level->fBoundsMin(), Ekr::Math::tVec3f(-500.0f, -100.0f, -500.0f));
    EXPECT_EQ(level->fBoundsMax(), Ekr::Math::tVec3f(500.0f, 100.0f, 500.0f));
    EXPECT_NEAR(level->fBoundsDiagonal(), std::sqrt(1000.0f * 1000.0f * 2.0f + 200.0f * 200.0f), 0.01f);

    // Event 39 is handled without the script, even with no sound source; others reach it and
    // are not handled.
    EXPECT_TRUE(level->fHandleLogicEvent(Ekr::tLogicEvent(tLevelLogic::cSurfaceSoundEvent)));
    EXPECT_TRUE(mSound.mCalls.empty());
    EXPECT_FALSE(level->fHandleLogicEvent(Ekr::tLogicEvent(5)));
    // With a sound source that carries a surface type, the source's surface switch is set.
    const auto source = fMakeEntity("source", {{tLevelLogic::cEnumSurfaceType, SURFACE_TYPE_DIRT}});
    const auto silent = fMakeEntity("silent");
    EXPECT_TRUE(level->fHandleLogicEvent(
        Ekr::tLogicEvent(tLevelLogic::cSurfaceSoundEvent,
                         new Ekr::tObjectEventContext(Ekr::fEntityScriptObject(silent.fGetRawPtr())))));
    EXPECT_TRUE(mSound.mCalls.empty());
    EXPECT_TRUE(level->fHandleLogicEvent(
        Ekr::tLogicEvent(tLevelLogic::cSurfaceSoundEvent,
                         new Ekr::tObjectEventContext(Ekr::fEntityScriptObject(source.fGetRawPtr())))));
    EXPECT_EQ(mSound.mCalls, (std::vector<tSoundCall>{{tSoundCall::cSwitch, 0, 0, "SURFACE_TYPE=DIRT"}}));
    // A path camera's payload arrives as event 10 with the payload as its context.
    ASSERT_TRUE(fRun("payload <- { name = \"intro\" };"));
    level->fSendPathCameraEvent(fEval<Ekr::tScriptObject>("payload"));
    EXPECT_EQ(fEval<int>("events.len()"), 2);
    EXPECT_EQ(fEval<int>("events[0]"), 5);
    EXPECT_EQ(fEval<int>("events[1]"), 10);
    EXPECT_EQ(fEval<std::string>("contexts[1].name"), "intro");
}

// What the level's "SetAtmosphere" hook sees of the current level's bounds.
Ekr::f32 gAtmosphereBoundsMaxX = 0.0f;
void fNoteAtmosphereBounds()
{
    gAtmosphereBoundsMaxX = tLevelLogic::fCurrent()->fBoundsMax().x;
}

// The hook runs once the spawn has set the bounds (they are zero before it).
TEST_F(LevelLogic, SetAtmosphereRunsAfterTheBoundsAreSet)
{
    fVm().fRootTable().fFunc("NoteAtmosphereBounds", &fNoteAtmosphereBounds);
    ASSERT_TRUE(fRun("class BoundsLevel extends DevLevel {"
                     "  function SetAtmosphere() { ::atmospheres += 1; ::NoteAtmosphereBounds(); } }"));
    gAtmosphereBoundsMaxX = 0.0f;
    ASSERT_NE(fSpawnLevel("level", "BoundsLevel()"), nullptr);
    EXPECT_EQ(fEval<int>("atmospheres"), 1);
    EXPECT_EQ(gAtmosphereBoundsMaxX, 500.0f);
}

TEST_F(LevelLogic, TheBoundsComeFromTheFirstBoundsVolume)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const Ekr::tRefCounterPtr<Ekr::tSpatialEntity> first(
        new Ekr::tSpatialEntity(Ekr::Math::tAabbf({-10.0f, -1.0f, -20.0f}, {10.0f, 5.0f, 20.0f}), 0));
    const Ekr::tRefCounterPtr<Ekr::tSpatialEntity> second(
        new Ekr::tSpatialEntity(Ekr::Math::tAabbf({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}), 0));
    first->fSetName(Ekr::tStringPtr("first"));
    first->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    second->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("first", static_cast<Ekr::tEntity*>(first.fGetRawPtr()));
    fVm().fRootTable().fSetInstance("second", static_cast<Ekr::tEntity*>(second.fGetRawPtr()));
    ASSERT_TRUE(fRun("kept <- level.RegisterLevelBoundsVolume(first);"
                     "keptAgain <- level.RegisterLevelBoundsVolume(second);"));
    EXPECT_EQ(fEval<std::string>("kept.GetName()"), "first");
    EXPECT_EQ(fEval<std::string>("keptAgain.GetName()"), "first") << "the first volume stays";
    level->fApplyLevelBounds();
    EXPECT_EQ(level->fBoundsMin(), Ekr::Math::tVec3f(-10.0f, -1.0f, -20.0f));
    EXPECT_EQ(level->fBoundsMax(), Ekr::Math::tVec3f(10.0f, 5.0f, 20.0f));
    EXPECT_NEAR(level->fBoundsDiagonal(), std::sqrt(20.0f * 20.0f + 6.0f * 6.0f + 40.0f * 40.0f), 1e-3f);
}

TEST_F(LevelLogic, StartingMoneyHonoursTheCheatsAndNeverGoesNegative)
{
    struct tCase
    {
        Ekr::s32 mLevelAmount;
        const char* mMinimum;
        const char* mMinimumPlayer0;
        Ekr::s32 mPlayer0;
        Ekr::s32 mPlayer1;
    };
    const tCase cases[] = {
        {500, "0", "0", 500, 500},     {500, "800", "0", 800, 800}, {500, "0", "900", 900, 500},
        {500, "700", "600", 700, 700}, {-50, "0", "0", 0, 0},
    };
    mPlayerCount = 2;
    for (const tCase& c : cases)
    {
        Ekr::tScopedDevVar minimum("AAACheats_MinimumStartingMoney", c.mMinimum);
        Ekr::tScopedDevVar minimum0("AAACheats_MinimumStartingMoneyPlayer0", c.mMinimumPlayer0);
        mStartingMoney = c.mLevelAmount;
        mMoney.clear();
        ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
        EXPECT_EQ(mMoney[0], c.mPlayer0) << c.mLevelAmount << " " << c.mMinimum << " " << c.mMinimumPlayer0;
        EXPECT_EQ(mMoney[1], c.mPlayer1) << c.mLevelAmount << " " << c.mMinimum << " " << c.mMinimumPlayer0;
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }
}

TEST_F(LevelLogic, PausedOnlyThinkRunsAndAPathCameraStopsTheLevelClock)
{
    mMode.fAdd(tGameMode::cSurvival);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    int deferred = 0;
    level->fDeferCall(
        [&]
        {
            ++deferred;
            // Queued from a deferred call: the next frame's.
            level->fDeferCall([&] { deferred += 10; });
        });
    level->mEndGameStopTimer = 0.6f;

    // Paused, the level leaves ActST and CoRenderMT but keeps thinking.
    mPaused = true;
    level->fOnPause(1);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListCoRenderMT), Ekr::tLogic::cNotInList);
    EXPECT_NE(level->fRunListSlot(Ekr::cRunListThinkST), Ekr::tLogic::cNotInList);
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(mTicked, 0.5f);
    ASSERT_TRUE(level->mWaveManager);
    EXPECT_EQ(level->mWaveManager->fPauses(), 0u);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(deferred, 11);
    EXPECT_EQ(mTicked, 0.75f);
    EXPECT_EQ(level->mWaveManager->fPauses(), 1u) << "the stop timer ran out while paused";
    EXPECT_EQ(level->mWaveManager->fUpdates(), 0u) << "paused, no ActST";
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(deferred, 11) << "each call runs once";
    EXPECT_EQ(level->mWaveManager->fPauses(), 1u);
    EXPECT_EQ(level->mSurvivalTime, 0.0f);

    mPaused = false;
    level->fOnPause(0);
    EXPECT_NE(level->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(level->mSurvivalTime, 0.5f);

    // While a path camera plays the survival time stands still.
    level->fPathCameraStarted();
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(level->mSurvivalTime, 0.5f);
    level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(level->mSurvivalTime, 0.75f);
}

TEST_F(LevelLogic, ScriptsReadTheLevelClockWhateverSetsIt)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(fEval<Ekr::f32>("level.LevelTime"), 0.0f) << "from the level's making";
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(fEval<Ekr::f32>("level.LevelTime"), 0.5f);
    mPaused = true;
    level->fOnPause(1);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(fEval<Ekr::f32>("level.LevelTime"), 0.5f) << "paused, the clock stands";
    mPaused = false;
    level->fOnPause(0);
    // A networked client's clock is the owner's, set by the level's root: scripts read that.
    level->fSetLevelTime(42.25f);
    EXPECT_EQ(fEval<Ekr::f32>("level.LevelTime"), 42.25f);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(fEval<Ekr::f32>("level.LevelTime"), 42.5f);
    // Scripts only read it.
    EXPECT_FALSE(fRun("level.LevelTime = 1.0;"));
    EXPECT_EQ(level->fLevelTime(), 42.5f);
}

TEST_F(LevelLogic, FrontEndRecordsFollowTheActive3DUI)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    tLevelPresentation& presentation = level->fPresentation();
    EXPECT_EQ(&level->fPlayerState(-1), &presentation.mFrontEnd[0]);
    ASSERT_TRUE(fRun("level.SetActive3DUI(1);"));
    EXPECT_EQ(fEval<int>("level.Active3DUI"), 1);
    EXPECT_EQ(&level->fPlayerState(-1), &presentation.mFrontEnd[1]);
    EXPECT_EQ(&level->fPlayerState(1), &presentation.mFrontEnd[1]);
    EXPECT_EQ(&level->fPlayerState(5), &presentation.mFrontEnd[0]);
    // Any non-zero flag makes record 1 the active one.
    ASSERT_TRUE(fRun("level.SetActive3DUI(0); level.SetActive3DUI(5);"));
    EXPECT_EQ(fEval<int>("level.Active3DUI"), 1);
    EXPECT_EQ(&level->fPlayerState(-1), &presentation.mFrontEnd[1]);
}

TEST_F(LevelLogic, TheFrontEndMenusReachTheActiveRecordsCase)
{
    mMode.mState = tGameMode::cStateFrontEnd;
    mPlayerCount = 2;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fSetActive3DUI(1);
    tFrontEnd3DDisplay& active = level->fPresentation().mFrontEnd[1];
    EXPECT_EQ(active.mPlayerIndex, 1) << "set up at the spawn for its slot";
    // Three heroes: two hero items, then a turret item.
    Ekr::s32 heroes[3] = {};
    const tDisplayCaseItem items[3] = {
        {{&heroes[0], nullptr}, 0, {}}, {{&heroes[1], nullptr}, 0, {}}, {{&heroes[2], nullptr}, 2, {}}};
    active.mHeroCase.fSetItems(items, 3, 0);

    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject object{level, store.fFindClass(tLevelLogic::cDataStoreName)};
    Ekr::tDataStoreResult result;
    const auto fInt = [&](const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, Ekr::tDataStoreResult::cInt, args, result))
            << name;
        return result.mInt;
    };
    const auto fItem = [&](const char* name)
    {
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, Ekr::tDataStoreResult::cObject, {}, result))
            << name;
        return result.mObject.mInstance;
    };

    // The store: its case alone is shown, and with no items it never turns.
    EXPECT_EQ(fInt("Show3DFrontEndStore"), 0);
    EXPECT_EQ(fInt("Current3DFrontEndState"), 6);
    EXPECT_EQ(active.mStoreCase.mVisible, 1);
    EXPECT_EQ(active.mHeroCase.mVisible, 0);
    EXPECT_EQ(fInt("ToggleNext3DUIItem"), 0);
    EXPECT_EQ(fInt("3DUIReadyForToggle"), 0);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetails"), nullptr);
    EXPECT_EQ(level->fPresentation().mFrontEnd[0].fState(), 7) << "the other slot's record is untouched";

    // The heroes: the case turns round its three items either way.
    EXPECT_EQ(fInt("Show3DFrontEndHeroes"), 0);
    EXPECT_EQ(active.mHeroCase.mVisible, 1);
    EXPECT_EQ(active.mStoreCase.mVisible, 0);
    EXPECT_EQ(fInt("3DUIReadyForToggle"), 1);
    EXPECT_EQ(fInt("3DUILoading"), 0);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetailsHero"), &heroes[0]);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetailsTurret"), nullptr) << "a hero is no turret";
    EXPECT_EQ(fInt("TogglePrevious3DUIItem"), 1);
    EXPECT_EQ(fInt("GetCurrent3DUIIndex"), 2);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetailsTurret"), &heroes[2]);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetails"), &heroes[2]);
    EXPECT_EQ(fInt("ToggleNext3DUIItem"), 1);
    EXPECT_EQ(fInt("ToggleNext3DUIItem"), 1);
    EXPECT_EQ(fInt("fGetCurrentUIItemStuffIndex"), 1);
    EXPECT_EQ(fInt("Select3DUIItem", {2}), 0);
    EXPECT_EQ(fInt("GetCurrent3DUIIndex"), 1) << "selecting does nothing";
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "Hide3DFrontEnd", {}, result));
    EXPECT_EQ(active.mHeroCase.mVisible, 0);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "ShowCurrentDisplayCase", {1}, result));
    EXPECT_EQ(active.mHeroCase.mVisible, 1);
    EXPECT_EQ(active.mHeroCase.mCurrentIndex, 1) << "the case keeps its items and selection";

    // The customise state has a case of its own; a state without a case has none.
    EXPECT_EQ(fInt("Show3DFrontEndCustomize"), 0);
    EXPECT_EQ(active.mStuffCase.mVisible, 1);
    active.fSetState(4);
    EXPECT_EQ(fInt("GetCurrent3DUIIndex"), -1);
    EXPECT_EQ(fInt("ToggleNext3DUIItem"), 0);
    EXPECT_EQ(fItem("fGetCurrentUIItemDetails"), nullptr);

    // After a purchase the records are set up again and keep their state.
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "SpawnPurchasedHero", {}, result));
    EXPECT_EQ(active.fState(), 4);
    EXPECT_EQ(active.mRefreshes, 2u);

    // In a match the records stand in state 7 and show nothing.
    mMode.mState = tGameMode::cStateNormal;
    tLevelLogic* match = fSpawnLevel("plain", "DevLevel()");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->fPresentation().mFrontEnd[0].fState(), 7);
    EXPECT_EQ(match->fCurrent3DUIIndex(), -1);
}

TEST_F(LevelLogic, TheRewardScreensGoToTheEndGameMenuOnlyInAMatch)
{
    std::vector<std::pair<std::string, bool>> screens;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mRewardsScreen = [&](const char* function, bool inMatch)
    { screens.emplace_back(function, inMatch); };
    mPlayerCount = 1;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(fRun("level.ShowBlindBoxRewards(); level.OnHeroPurchaseAnimationFinished();"));
    using tScreen = std::pair<std::string, bool>;
    EXPECT_EQ(screens, (std::vector<tScreen>{{"tEndGameRoot.fShowBlindBoxRewards", true},
                                             {"tEndGameRoot.fShowHeroRewards", true}}));
    // The blind-box screen needs the record's player; the hero screen does not.
    screens.clear();
    level->fPresentation().mFrontEnd[0].mPlayerIndex = -1;
    level->fPresentation().mFrontEnd[0].fSetState(0);
    ASSERT_TRUE(fRun("level.ShowBlindBoxRewards(); level.OnHeroPurchaseAnimationFinished();"));
    EXPECT_EQ(screens, (std::vector<tScreen>{{"tEndGameRoot.fShowHeroRewards", false}}));
}

TEST_F(LevelLogic, BeginPlayPostsTheLevelSoundsAndPicksTheFirstOffensiveTeam)
{
    struct tCase
    {
        Ekr::u8 mState;
        Ekr::u32 mExpectedState;
    };
    for (const tCase& c : {tCase{tGameMode::cStateNormal, tLevelLogic::cSoundStateInPlay},
                           tCase{tGameMode::cStateFrontEnd, tLevelLogic::cSoundStateFrontEnd}})
    {
        mMode = tGameMode();
        mMode.mState = c.mState;
        mSound.mCalls.clear();
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fBeginPlay();
        const std::vector<tSoundCall> expected = {
            {tSoundCall::cEvent, 2569313388u, 0, {}},
            {tSoundCall::cEvent, 278617630u, 0, {}},
            {tSoundCall::cState, 56066024u, c.mExpectedState, {}},
        };
        EXPECT_EQ(mSound.mCalls, expected) << int(c.mState);
        EXPECT_TRUE(level->fLevelStarted());
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }

    // Round-based play starts its first round with a random offensive team.
    for (const auto& [r, team] : {std::pair{0.25f, 0}, std::pair{0.75f, 1}})
    {
        mMode = tGameMode();
        mMode.mState = tGameMode::cStateNormal;
        mMode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
        mRandom = r;
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->fPresentation().mRound.mAttackingSide, tVersusRoundState::cNoSide);
        ASSERT_TRUE(level->mVersusWaveManager) << "versus play has the versus wave manager";
        EXPECT_EQ(level->mWaveManager, level->mVersusWaveManager);
        level->fBeginPlay();
        EXPECT_EQ(level->fPresentation().mRound.mAttackingSide, team) << r;
        level->fEndPlay();
        EXPECT_EQ(level->mWaveManager->fShutDowns(), 1u);
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }
}

TEST_F(LevelLogic, AScriptWithoutHooksAndTheCurrentPointerOfTwoLevels)
{
    tLevelLogic* first = fSpawnLevel("level", "DevLevel()");
    tLevelLogic* plain = fSpawnLevel("plain", "LevelLogic()");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tLevelLogic::fCurrent(), plain);
    EXPECT_FALSE(plain->fHandleLogicEvent(Ekr::tLogicEvent(5)));
    EXPECT_EQ(fEval<int>("events.len()"), 0);
    EXPECT_FALSE(plain->fCallScriptHook("SetAtmosphere"));

    // The first level goes while the second is current: the pointer stays.
    ASSERT_NE(first, nullptr);
    const Ekr::s32 live = Ekr::tLogic::fLiveCount();
    ASSERT_TRUE(fRun("level.OwnerEntity.Logic = null; level = null;"));
    EXPECT_EQ(Ekr::tLogic::fLiveCount(), live - 1) << "the first level logic is gone";
    EXPECT_EQ(tLevelLogic::fCurrent(), plain);
    // Its own destruction clears it.
    ASSERT_TRUE(fRun("plain.OwnerEntity.Logic = null; plain = null;"));
    EXPECT_EQ(tLevelLogic::fCurrent(), nullptr);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST(LevelOutlets, KeepOnlyTheirLatestCalls)
{
    tLevelPostEffects outlet;
    for (int i = 0; i < 5000; ++i)
    {
        outlet.fSetExposure(static_cast<Ekr::f32>(i));
    }
    EXPECT_LE(outlet.mExposures.size(), 1024u);
    EXPECT_GE(outlet.mExposures.size(), 512u);
    EXPECT_EQ(outlet.mExposures.back(), 4999.0f);
    EXPECT_EQ(outlet.mExposures[outlet.mExposures.size() - 2], 4998.0f);
}
TEST_F(LevelLogic, TheEnvironmentSceneGivesTheBoundsUnlessAVolumeIsRegistered)
{
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    Ekr::tEntity* sceneOwner = nullptr;
    host.mLoadEnvironmentScene = [&](Ekr::tEntity& owner)
    {
        sceneOwner = &owner;
        Ekr::tRefCounterPtr<Ekr::tSpatialEntity> scene(
            new Ekr::tSpatialEntity(Ekr::Math::tAabbf({-30.0f, -2.0f, -40.0f}, {30.0f, 8.0f, 40.0f}), 0));
        scene->fAttachAndSpawn(&owner);
        return static_cast<Ekr::tEntity*>(scene.fGetRawPtr());
    };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fApplyLevelBounds();
    EXPECT_EQ(sceneOwner, level->fOwnerEntity());
    EXPECT_EQ(level->fBoundsMin(), Ekr::Math::tVec3f(-30.0f, -2.0f, -40.0f));
    EXPECT_EQ(level->fBoundsMax(), Ekr::Math::tVec3f(30.0f, 8.0f, 40.0f));

    const Ekr::tRefCounterPtr<Ekr::tSpatialEntity> volume(
        new Ekr::tSpatialEntity(Ekr::Math::tAabbf({-5.0f, 0.0f, -5.0f}, {5.0f, 1.0f, 5.0f}), 0));
    volume->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    level->fRegisterLevelBoundsVolume(volume.fGetRawPtr());
    level->fApplyLevelBounds();
    EXPECT_EQ(level->fBoundsMin(), Ekr::Math::tVec3f(-5.0f, 0.0f, -5.0f));
    EXPECT_EQ(level->fBoundsMax(), Ekr::Math::tVec3f(5.0f, 1.0f, 5.0f));
}

// "PushStandardCameras" hands the application the level's camera points in their order.
TEST_F(LevelLogic, PushStandardCamerasHandsTheCameraPointsOn)
{
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    std::vector<std::vector<Ekr::tEntity*>> calls;
    host.mPushStandardCameras = [&](const std::vector<Ekr::tEntity*>& points) { calls.push_back(points); };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(fRun("level.PushStandardCameras();"));
    const Ekr::tRefCounterPtr<Ekr::tEntity> first = fMakeEntity("first");
    const Ekr::tRefCounterPtr<Ekr::tEntity> second = fMakeEntity("second");
    level->fRegisterCameraPoint(first.fGetRawPtr());
    level->fRegisterCameraPoint(second.fGetRawPtr());
    EXPECT_TRUE(fRun("level.PushStandardCameras();"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].empty());
    EXPECT_EQ(calls[1], (std::vector<Ekr::tEntity*>{first.fGetRawPtr(), second.fGetRawPtr()}));
}

TEST_F(LevelLogic, TheOffenseClockShowsWholeSecondsAndEndsTheMatchOnce)
{
    mMode.fAdd(tGameMode::cOffense);
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mVersusTimes = [](Ekr::f32& matchTime, Ekr::f32& overtime)
    {
        matchTime = 2.5f;
        overtime = 9.0f;
    };
    std::vector<std::pair<Ekr::s32, Ekr::s32>> ends;
    host.mEndMatch = [&](Ekr::s32 reason, Ekr::s32 outcome) { ends.emplace_back(reason, outcome); };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    mHud.mCalls.clear();
    level->fPrepareLevel();
    EXPECT_EQ(mHud.mCalls, (std::vector<tLevelHud::tCall>{{0, "tInGameRoot.fTimer_Show", "300"}}));
    level->fBeginPlay();
    EXPECT_EQ(level->mOffenseTime, 2.5f);

    mHud.mCalls.clear();
    for (const Ekr::f32 dt : {0.4f, 0.4f, 0.5f, 1.5f, 0.1f})
    {
        level->fActST(dt);
    }
    // 2.1 and 1.2 stay within their second; 1.7 enters second 1; 0 ends the match instead.
    EXPECT_EQ(mHud.mCalls, (std::vector<tLevelHud::tCall>{{0, "tInGameRoot.fTimer_Show", "1"}}));
    EXPECT_EQ(level->mOffenseTime, 0.0f);
    EXPECT_EQ(ends, (std::vector<std::pair<Ekr::s32, Ekr::s32>>{{0, 2}}));
}

// A client level of one local player, whose action node is his machine's, over the fixture's
// host; it notes each end of the match.
struct tFollowingClient
{
    tFakeLevelServices mHost{tFakeLevelServices::cOverInstalled};
    Ekr::tRefCounterPtr<tPlayerActionNode> mNode{new tPlayerActionNode(0, true)};
    std::vector<std::pair<Ekr::s32, Ekr::s32>> mEnds;
    tFollowingClient()
    {
        mHost.mLocalPlayers = [] { return std::vector<Ekr::u32>{0}; };
        mHost.mActionNode = [this](Ekr::u32 index) { return index == 0 ? mNode.fGetRawPtr() : nullptr; };
        mHost.mEndMatch = [this](Ekr::s32 reason, Ekr::s32 outcome) { mEnds.emplace_back(reason, outcome); };
    }
};

// A machine that follows the owner's match end ends its own match only once the owner has
// answered every build and every use of the action bar its player sent (so that what the owner
// refused is taken back before the results), however far its level has caught up; a quit ends
// it at once, and an owner that never answers holds it at most the catch-up limit.
TEST_F(LevelLogic, AFollowedEndWaitsForTheOwnersAnswerToThisMachinesBuilds)
{
    for (const bool answers : {true, false})
    {
        SCOPED_TRACE(answers ? "the owner answers" : "the owner never answers");
        tFollowingClient client;
        const std::vector<std::pair<Ekr::s32, Ekr::s32>>& ends = client.mEnds;
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fPrepareLevel();
        level->fBeginPlay();
        tNetBuildActionSync& builds = client.mNode->fBuildActions();
        builds.fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
        builds.fUpgradeTurret({4, 9}, 0, 60);
        builds.fNoteUseSent();

        // The tally is reached here already: only the answers hold the end.
        level->fFollowMatchEnd(false, true, tMatchEndTally{});
        level->fActST(0.1f);
        EXPECT_TRUE(ends.empty());
        if (answers)
        {
            builds.fTakeAnswers(2, 1, 0);
            level->fActST(0.1f);
            EXPECT_TRUE(ends.empty()) << "the refusal has not come";
            builds.fNoteRefusalHeard();
            level->fActST(0.1f);
            EXPECT_TRUE(ends.empty()) << "the use of the bar waits for its check there";
            builds.fTakeAnswers(2, 1, 1);
            level->fActST(0.1f);
            EXPECT_EQ(ends.size(), 1u);
            continue;
        }
        // 9.9 s of frames in all, then the limit's 10 s.
        for (int frame = 0; frame < 98; ++frame)
        {
            level->fActST(0.1f);
        }
        EXPECT_TRUE(ends.empty());
        level->fActST(0.15f);
        EXPECT_EQ(ends.size(), 1u);
    }

    // A quit is not held.
    tFollowingClient client;
    tLevelLogic* level = fSpawnLevel("quitter", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fPrepareLevel();
    level->fBeginPlay();
    client.mNode->fBuildActions().fSellTurret({1, 1});
    level->fFollowMatchEnd(true, false, tMatchEndTally{});
    EXPECT_EQ(client.mEnds.size(), 1u);
}

TEST_F(LevelLogic, CampaignLevelsAreRecordedInTheProfile)
{
    struct tCase
    {
        Ekr::s32 mMapType;
        bool mCoOp;
        Ekr::s32 mSubIndex;
        std::vector<tLevelProfile::tLevelRecord> mExpected;
    };
    tLevelProfile profile;
    Ekr::s32 subIndex = -1;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mProfile = &profile;
    host.mLevelIdentity = [&](Ekr::s32& levelNumber, Ekr::s32& sub)
    {
        levelNumber = 12;
        sub = subIndex;
    };
    for (const tCase& c : {tCase{7, false, -1, {{12, 0}}}, tCase{8, false, 3, {{12, 3}}},
                           tCase{6, false, 3, {}}, tCase{7, true, 3, {}}})
    {
        mMapType = c.mMapType;
        mMode = tGameMode();
        mMode.mState = tGameMode::cStateNormal;
        if (c.mCoOp)
        {
            mMode.fAdd(tGameMode::cCoOp);
        }
        subIndex = c.mSubIndex;
        profile.mLevels.clear();
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fBeginPlay();
        EXPECT_EQ(profile.mLevels, c.mExpected) << c.mMapType << " " << c.mCoOp;
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }
}
TEST_F(LevelLogic, TheUIReachesTheFlyInServiceParticlesAndBarrageSwitch)
{
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mLevelLoadInfo = []
    {
        tLevelLoadInfo record;
        record.mMapDisplayName = Ekr::tLocalizedString::fFromCString("Dev Valley");
        return record;
    };
    tFlyInService::fExportFuiInterface();
    tFlyInData::fExportFuiInterface();
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject object{level, store.fFindClass(tLevelLogic::cDataStoreName)};
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "FlyInService", {}, result));
    EXPECT_EQ(result.mObject.mInstance, &level->fPresentation().mFlyInService);
    EXPECT_EQ(result.mObject.mClass, store.fFindClass(tLevelLogic::cFlyInServiceDataStoreName));
    // The fly-in reads the level's record: its name; no decorations, so every index is empty.
    const Ekr::tDataStoreObject service = result.mObject;
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(service, "fFlyInData", Ekr::tDataStoreResult::cObject, {}, result));
    const Ekr::tDataStoreObject data = result.mObject;
    ASSERT_EQ(data.mInstance, &level->fPresentation().mFlyInService.fData());
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(data, "Title", Ekr::tDataStoreResult::cText, {}, result));
    EXPECT_EQ(result.mText.fToCString(), "Dev Valley");
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(data, "Description", Ekr::tDataStoreResult::cText, {}, result));
    EXPECT_EQ(result.mText.fToCString(), "") << "the record names no description";
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(data, "DecorationCount", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0);
    for (const char* member : {"DecorationName", "DecorationDescription"})
    {
        ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(data, member, Ekr::tDataStoreResult::cText, {0}, result));
        EXPECT_EQ(result.mText.fToCString(), "") << member;
    }
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(data, "DecorationPath", Ekr::tDataStoreResult::cString, {0}, result));
    EXPECT_EQ(result.mString, "");
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "SetVictoryParticlesVisible", {1}, result));
    EXPECT_EQ(level->fPresentation().mVictoryParticlesVisible, 1u);
    ASSERT_TRUE(fRun("level.TutDisableBarrage = 1;"));
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "DisableBarrage", {}, result));
    EXPECT_EQ(result.mInt, 1);
}
// What scripts and the UI read of the kind of level: its number and DLC, a weekly-war mission,
// whether a fly-in may be skipped; names that change nothing; the focus of a named item; and the
// HUD's timer: survival time, 0 outside versus, in versus the time left plus 0.9 (then the
// overtime left, never below 0), -1 without limit or overtime.
TEST_F(LevelLogic, ScriptsAndTheUIReadTheKindOfLevelAndItsTimer)
{
    std::vector<std::string> focused;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mLevelLoadInfo = []
    {
        tLevelLoadInfo record;
        record.mDlcNumber = 2;
        record.mMissionId = Ekr::tStringPtr("week_1");
        return record;
    };
    host.mLevelIdentity = [](Ekr::s32& levelNumber, Ekr::s32& subIndex)
    {
        levelNumber = 6;
        subIndex = -1;
    };
    host.mFocusTarget = [&](Ekr::tEntity& entity, const Ekr::tStringPtr& item)
    { focused.push_back(std::string(entity.fGetName()) + " " + item.fCStr()); };
    host.mVersusTimes = [](Ekr::f32& limit, Ekr::f32& overtime)
    {
        limit = 60.0f;
        overtime = 30.0f;
    };
    std::vector<bool> tiltShift;
    host.mTiltShiftCameras = [&](bool push) { tiltShift.push_back(push); };
    host.mToyBoxIconForTeam = [](Ekr::s32 team)
    { return team == 1 ? Ekr::tFilePathPtr("gui/icons/usa_box.png") : Ekr::tFilePathPtr(); };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(fEval<Ekr::s32>("level.LevelNumber * 10 + level.DlcNumber"), 62);
    EXPECT_EQ(fEval<Ekr::s32>("level.IsFlyInSkippable()"), 1);
    ASSERT_TRUE(fRun("level.SetPlayerMoney(500); level.AddOffensiveWave(null); level.OnHeroDestroyed();"));
    const Ekr::tRefCounterPtr<Ekr::tEntity> crate = fMakeEntity("crate");
    fVm().fRootTable().fSetInstance("crate", crate.fGetRawPtr());
    ASSERT_TRUE(fRun("level.FocusTarget(crate, \"FocusCrate\"); level.FocusTarget(null, \"FocusCrate\");"));
    EXPECT_EQ(focused, std::vector<std::string>{"crate FocusCrate"});

    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const auto fUi = [&](tLevelLogic* on, const char* name, Ekr::tDataStoreResult::eKind kind)
    {
        const Ekr::tDataStoreObject object{on, store.fFindClass(tLevelLogic::cDataStoreName)};
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, {}, result)) << name;
        return result;
    };
    EXPECT_EQ(fUi(level, "IsWar", Ekr::tDataStoreResult::cInt).mInt, 1);
    for (const Ekr::s32 team : {1, 0})
    {
        const Ekr::tDataStoreObject object{level, store.fFindClass(tLevelLogic::cDataStoreName)};
        Ekr::tDataStoreResult icon;
        ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(object, "GetToyBoxIconForTeam", Ekr::tDataStoreResult::cText,
                                                 {team}, icon));
        EXPECT_EQ(icon.mText.fToCString(),
                  team == 1 ? Ekr::tFilePathPtr("gui/icons/usa_box.png").fCStr() : "")
            << team;
    }
    EXPECT_EQ(fUi(level, "IsSurvival", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(fUi(level, "GameTimer", Ekr::tDataStoreResult::cFloat).mFloat, 0.0f) << "single player";
    // The tilt-shift cameras go on and off at once; the HUD hears of it at the next think step.
    mHud.mCalls.clear();
    EXPECT_EQ(fUi(level, "ActivateTiltShiftCam", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(fUi(level, "DeactivateTiltShiftCam", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(tiltShift, (std::vector<bool>{true, false}));
    EXPECT_TRUE(mHud.mCalls.empty());
    level->fThinkST(0.0f);
    EXPECT_EQ(mHud.mCalls, (std::vector<tLevelHud::tCall>{{0, "tInGameRoot.fTiltShiftCamActivated", ""},
                                                          {0, "tInGameRoot.fTiltShiftCamDeactivated", ""}}));
    // The HUD's launched units: an entry by index, null past the list; no type icon reads "".
    // Their UI class comes with the game's other UI classes.
    GameFuiStoreProviders::tLaunchedWaveForUI::fExportFuiInterface();
    level->fPresentation().mLaunchedWavesUI.fPushBack(
        {Ekr::tFilePathPtr("gui/tank.png"), Ekr::tFilePathPtr(), 2});
    {
        const Ekr::tDataStoreObject object{level, store.fFindClass(tLevelLogic::cDataStoreName)};
        Ekr::tDataStoreResult entry;
        ASSERT_TRUE(
            Ekr::tFuiDataStore::fRequest(object, "GetEnemyUnit", Ekr::tDataStoreResult::cObject, {0}, entry));
        ASSERT_EQ(entry.mObject.mInstance, &level->fPresentation().mLaunchedWavesUI[0]);
        const Ekr::tDataStoreObject wave = entry.mObject;
        Ekr::tDataStoreResult value;
        ASSERT_TRUE(
            Ekr::tFuiDataStore::fRequest(wave, "NumLaunchedUnits", Ekr::tDataStoreResult::cInt, {}, value));
        EXPECT_EQ(value.mInt, 2);
        ASSERT_TRUE(
            Ekr::tFuiDataStore::fRequest(wave, "GetIconPath", Ekr::tDataStoreResult::cText, {}, value));
        EXPECT_EQ(value.mText.fToCString(), Ekr::tFilePathPtr("gui/tank.png").fCStr());
        ASSERT_TRUE(
            Ekr::tFuiDataStore::fRequest(wave, "UnitTypeIconPath", Ekr::tDataStoreResult::cText, {}, value));
        EXPECT_EQ(value.mText.fToCString(), "");
        ASSERT_TRUE(
            Ekr::tFuiDataStore::fRequest(object, "GetEnemyUnit", Ekr::tDataStoreResult::cObject, {1}, entry));
        EXPECT_EQ(entry.mObject.mInstance, nullptr);
    }
    EXPECT_EQ(fUi(level, "VersusRoundNumber", Ekr::tDataStoreResult::cInt).mInt, 1);
    EXPECT_EQ(fUi(level, "VersusToyboxDamage", Ekr::tDataStoreResult::cFloat).mFloat, 0.0f) << "no offense";
    mMode.fAdd(tGameMode::cSurvival);
    tLevelLogic* survival = fSpawnLevel("plain", "DevLevel()");
    ASSERT_TRUE(fRun("plain.SurvivalLevelTime = 12.5;"));
    EXPECT_EQ(fUi(survival, "GameTimer", Ekr::tDataStoreResult::cFloat).mFloat, 12.5f);
    EXPECT_EQ(fUi(survival, "IsSurvival", Ekr::tDataStoreResult::cInt).mInt, 1);

    mMode = tGameMode();
    mMode.mState = tGameMode::cStateNormal;
    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* versus = fSpawnLevel("bossLevel", "DevLevel()");
    ASSERT_NE(versus, nullptr);
    EXPECT_EQ(fEval<Ekr::s32>("bossLevel.IsFlyInSkippable()"), 0);
    versus->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    // Limit 60 and overtime 30: 60.9 at the start, 40.9 after 20 s, 30 + 60 - 70 + 0.9 after
    // 70 s, 0 after 95 s (30 + 60 - 95 + 0.9 < 0).
    const std::pair<Ekr::f32, Ekr::f32> steps[] = {
        {0.0f, 60.9f}, {20.0f, 40.9f}, {50.0f, 20.9f}, {25.0f, 0.0f}};
    for (const auto& [seconds, shown] : steps)
    {
        versus->fActST(seconds);
        EXPECT_NEAR(fUi(versus, "GameTimer", Ekr::tDataStoreResult::cFloat).mFloat, shown, 1e-4f) << seconds;
    }
    EXPECT_EQ(fUi(versus, "IsOverTime", Ekr::tDataStoreResult::cInt).mInt, 1);
    EXPECT_EQ(fUi(versus, "IsNonOverTimeGame", Ekr::tDataStoreResult::cInt).mInt, 0);
    host.mVersusTimes = [](Ekr::f32& limit, Ekr::f32& overtime)
    {
        limit = -1.0f;
        overtime = 0.0f;
    };
    tLevelLogic* endless = fSpawnLevel("endless", "DevLevel()");
    EXPECT_EQ(fUi(endless, "GameTimer", Ekr::tDataStoreResult::cFloat).mFloat, -1.0f);
    EXPECT_EQ(fUi(endless, "IsNonOverTimeGame", Ekr::tDataStoreResult::cInt).mInt, 1);
    fRun("endless <- null;");
}
// Two launched units of one icon make one entry of 2; once both are gone it stays at 0 and a
// third launch of the icon starts a new entry of 1. A unit the list never held changes nothing.
TEST_F(LevelLogic, LaunchedUnitsOfOneIconShareAnEntryUntilItEmpties)
{
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    const Ekr::tFilePathPtr tank("gui/tank_wave.png");
    const Ekr::tFilePathPtr armour("gui/armour.png");
    const auto& waves = level->fPresentation().mLaunchedWavesUI;
    level->fOnWaveUnitSpawned(*unit, UNIT_TYPE_VEHICLE, tank, armour);
    level->fOnWaveUnitSpawned(*unit, UNIT_TYPE_VEHICLE, tank, armour);
    ASSERT_EQ(waves.fCount(), 1u);
    EXPECT_EQ(waves[0].fNumLaunchedUnits(), 2);
    level->fOnWaveUnitRemoved(tank);
    level->fOnWaveUnitRemoved(tank);
    level->fOnWaveUnitRemoved(tank);
    level->fOnWaveUnitRemoved(Ekr::tFilePathPtr("gui/other.png"));
    ASSERT_EQ(waves.fCount(), 1u);
    EXPECT_EQ(waves[0].fNumLaunchedUnits(), 0);
    level->fOnWaveUnitSpawned(*unit, UNIT_TYPE_VEHICLE, tank, armour);
    ASSERT_EQ(waves.fCount(), 2u);
    EXPECT_EQ(waves[0].fNumLaunchedUnits(), 0);
    EXPECT_EQ(waves[1].fNumLaunchedUnits(), 1);
    EXPECT_EQ(waves[1].fUnitTypeIconPath(), armour);
}

TEST_F(LevelLogic, ALaunchedWaveAnnouncesTheFinalWaveInSinglePlayerPlay)
{
    struct tCase
    {
        bool mCoOp;
        tLevelLogic::tWaveLaunch mWave;
        const char* mMessage; // null: none
    };
    for (const tCase& c :
         {tCase{false, {false, 5, 4}, "MESSAGE_FINAL_WAVE"}, tCase{false, {false, 5, 3}, "WAVES_LAUNCHED"},
          tCase{false, {true, 5, 4}, "WAVES_LAUNCHED"}, tCase{true, {false, 5, 4}, nullptr}})
    {
        mMode = tGameMode();
        mMode.mState = tGameMode::cStateNormal;
        if (c.mCoOp)
        {
            mMode.fAdd(tGameMode::cCoOp);
        }
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        mHud.mCalls.clear();
        level->fOnWaveLaunched(c.mWave);
        std::vector<tLevelHud::tCall> expected;
        if (c.mMessage != nullptr)
        {
            expected.push_back({0, "tInGameRoot.fShowOnScreenMessage", c.mMessage});
        }
        EXPECT_EQ(mHud.mCalls, expected) << c.mWave.mCountedBefore << c.mWave.mListLoops << c.mCoOp;
        level->fActST(0.0f);
        EXPECT_EQ(mHud.mCalls.back().mPath, "tInGameRoot.fUpdateUnitDisplay") << "the next frame refreshes";
        level->fOnWaveKilled();
        EXPECT_EQ(level->mPlayersNeedUpdate, 1);
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }
}

// A matrix with axes of lengths 2, 3 and 0.5 at the position.
Ekr::Math::tMat3f fStretchedAt(const Ekr::Math::tVec3f& position)
{
    Ekr::Math::tMat3f xform(1.0f);
    xform.fSetXAxis(Ekr::Math::tVec3f(2.0f, 0.0f, 0.0f));
    xform.fSetYAxis(Ekr::Math::tVec3f(0.0f, 3.0f, 0.0f));
    xform.fSetZAxis(Ekr::Math::tVec3f(0.0f, 0.0f, 0.5f));
    xform.fSetTranslation(position);
    return xform;
}

TEST_F(LevelLogic, PointAtGroundDropsOntoGroundOnlyAndKeepsTheFrontEndMatrix)
{
    // Ground: a box whose top is at 2.5 over x, z in -10..10, tagged as ground; above it an
    // untagged roof at 20..21 that the ray must pass through.
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    const auto fBox = [&](const Ekr::Math::tVec3f& lo, const Ekr::Math::tVec3f& hi, Ekr::u32 tags)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(Ekr::Math::tAabbf(lo, hi), false));
        box->fAddGameTags(tags);
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        kept.push_back(box);
    };
    fBox({-10.0f, -1.0f, -10.0f}, {10.0f, 2.5f, 10.0f}, tLevelLogic::cTagGround);
    fBox({-10.0f, 20.0f, -10.0f}, {10.0f, 21.0f, 10.0f}, 0x2u);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);

    struct tCase
    {
        Ekr::Math::tVec3f mFrom;
        Ekr::Math::tVec3f mTo;
    };
    const tCase cases[] = {
        {{3.0f, 50.0f, 4.0f}, {3.0f, 2.5f, 4.0f}},    // from above
        {{-6.0f, -7.0f, 9.0f}, {-6.0f, 2.5f, 9.0f}},  // from below: the ray starts at 10000
        {{30.0f, 50.0f, 4.0f}, {30.0f, 50.0f, 4.0f}}, // beside the ground: no hit
    };
    for (const tCase& test : cases)
    {
        const Ekr::Math::tMat3f placed = level->fPointAtGround(fStretchedAt(test.mFrom));
        for (Ekr::u32 axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(placed.fColumn(axis).fLength(), 1.0f, 1e-6f);
        }
        EXPECT_FLOAT_EQ(placed.fXAxis().x, 1.0f);
        EXPECT_FLOAT_EQ(placed.fTranslation().x, test.mTo.x);
        EXPECT_NEAR(placed.fTranslation().y, test.mTo.y, 2e-3f); // a float step at 10000 is 1e-3
        EXPECT_FLOAT_EQ(placed.fTranslation().z, test.mTo.z);
    }
    // The script name reaches it.
    ASSERT_TRUE(fRun("local m = Math.Mat3.Identity(); m.Translation = Math.Vec3.Construct(1.0, 9.0, 2.0);"
                     "::placedY <- level.GetPointAtGround(m).Translation.y;"));
    EXPECT_NEAR(fEval<Ekr::f32>("placedY"), 2.5f, 2e-3f);

    // In the front end the matrix comes back as it is.
    mMode.mState = tGameMode::cStateFrontEnd;
    tLevelLogic* frontEnd = fSpawnLevel("plain", "DevLevel()");
    ASSERT_NE(frontEnd, nullptr);
    const Ekr::Math::tMat3f kept3 = frontEnd->fPointAtGround(fStretchedAt({3.0f, 50.0f, 4.0f}));
    EXPECT_FLOAT_EQ(kept3.fYAxis().y, 3.0f);
    EXPECT_FLOAT_EQ(kept3.fTranslation().y, 50.0f);
}

// Three players: 0 and 2 on team 0, 1 on team 1, all on this machine; the level never looks
// inside a player, so the players are stand-in addresses.
struct tVersusPlayers
{
    // The players' answers, over the fixture's, from the players' making.
    tFakeLevelServices mHost{tFakeLevelServices::cOverInstalled};
    Ekr::u8 mPlayers[3] = {};
    Ekr::s32 mMoney[3] = {500, 500, 500};
    std::vector<Ekr::s32> mPaid;
    Ekr::tRefCounterPtr<tPlayerActionNode> mNode{new tPlayerActionNode(2, true)};
    Ekr::tRefCounterPtr<Ekr::tEntity> mSelected;
    bool mAccepts = true;

    tPlayer* fPlayer(Ekr::u32 index) { return reinterpret_cast<tPlayer*>(&mPlayers[index]); }
    // The players' one wave list has the name.
    void fInstall(const char* listName)
    {
        mList->fSetName(Ekr::tStringPtr(listName));
        const tWaveList* const list = mList.fGetRawPtr();
        tFakeLevelServices& host = mHost;
        host.mPlayerCount = [] { return 3u; };
        host.mPlayerTeam = [](Ekr::u32 index) { return index == 1 ? 1 : 0; };
        host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1, 2}; };
        host.mPlayerIndexOf = [this](const tPlayer& player)
        { return static_cast<Ekr::s32>(reinterpret_cast<const Ekr::u8*>(&player) - mPlayers); };
        host.mPlayer = [this](Ekr::u32 index) { return index < 3 ? fPlayer(index) : nullptr; };
        host.mIsLocalPlayer = [](const tPlayer&) { return true; };
        host.mOffensiveWaveEntry = [list](Ekr::u32, const tWaveList* of, Ekr::f32(&increments)[3])
        {
            increments[0] = 0.5f, increments[1] = 0.25f, increments[2] = 1.5f;
            return of == list;
        };
        host.mAttemptPurchase = [this](Ekr::u32 index, Ekr::s32 cost)
        {
            if (cost > mMoney[index])
            {
                return false;
            }
            mMoney[index] -= cost;
            mPaid.push_back(cost);
            return true;
        };
        host.mActionNode = [this](Ekr::u32 index) { return index == 2 ? mNode.fGetRawPtr() : nullptr; };
        host.mPlayerSelectedUnit = [this](Ekr::u32) { return mSelected.fGetRawPtr(); };
        host.mGeneratorAcceptsWave = [this](Ekr::tEntity&, const tWaveDesc&, Ekr::u32) { return mAccepts; };
    }

    // A wave of the list, 100 with one unit, as every attacker's first purchase.
    tWaveDescPtr fOfferOneWave()
    {
        tWaveDescPtr wave(new tWaveDesc(mList.fGetRawPtr(), 4));
        wave->mGameDollarCost = 100;
        wave->mUnits.resize(1);
        mHost.mFirstPurchasableWave = [wave](Ekr::u32) { return wave.fGetRawPtr(); };
        return wave;
    }

    tWaveListPtr mList{new tWaveList()};
};

TEST_F(LevelLogic, VersusPurchasesPayScaleForTheRoundAndReachTheWaveManager)
{
    mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
    tVersusPlayers players;
    players.fInstall("Tanks");
    const tWaveListPtr& list = players.mList;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->mVersusWaveManager);
    level->fPresentation().mRound.mRoundsPlayed = 2;
    level->fPresentation().mRound.mPhaseTimer = 17.5f;

    tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), 4));
    wave->mGameDollarCost = 300;
    wave->mUnits.resize(2);
    tWaveDescPtr foreign(new tWaveDesc(nullptr, 4));
    foreign->mUnits.resize(1);
    tWaveDescPtr empty(new tWaveDesc(list.fGetRawPtr(), 4));

    // Refused: a wave of no list of the player, a wave without units, no player.
    EXPECT_EQ(level->fPurchaseOffensiveWave(foreign.fGetRawPtr(), players.fPlayer(2)), 0);
    EXPECT_EQ(level->fPurchaseOffensiveWave(empty.fGetRawPtr(), players.fPlayer(2)), 0);
    EXPECT_EQ(level->fPurchaseOffensiveWave(wave.fGetRawPtr(), nullptr), 0);
    EXPECT_TRUE(players.mPaid.empty());

    mHud.mCalls.clear();
    EXPECT_EQ(level->fPurchaseOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 1);
    EXPECT_EQ(players.mPaid, std::vector<Ekr::s32>{300});
    // Round 2: health 2 x 0.5 + 1, time min(3, 2 x 1.5 + 1), third 2 x 0.25 + 1.
    for (const tWaveUnitEntry& unit : wave->mUnits)
    {
        EXPECT_FLOAT_EQ(unit.mHealthModifier, 2.0f);
        EXPECT_FLOAT_EQ(unit.mTimeModifier, 3.0f);
        EXPECT_FLOAT_EQ(unit.mThirdModifier, 1.5f);
    }
    EXPECT_EQ(level->fPurchasedWaveCount(2), 1);
    EXPECT_EQ(level->fPurchasedWaveCount(0), 0);
    // Player 2 is team 0's second player: slot 1.
    auto* versus = static_cast<tVersusWaveManager*>(level->mVersusWaveManager.fGetRawPtr());
    EXPECT_EQ(versus->fSlotWaveCount(1), 1u);
    EXPECT_EQ(versus->fSlotWaveCount(0), 0u);
    ASSERT_EQ(players.mNode->fOutgoing().size(), 1u);
    EXPECT_EQ(players.mNode->fOutgoing()[0].mKind, 6u);
    const auto* bought =
        dynamic_cast<const tOffensiveWavePurchaseAction*>(players.mNode->fOutgoing()[0].mRecord.fGetRawPtr());
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->mWaveName, Ekr::tStringPtr("Tanks"));
    // On one machine the team mate (player 0) sees the wave, not the buyer or the other team.
    ASSERT_EQ(mHud.mCalls.size(), 1u);
    EXPECT_EQ(mHud.mCalls[0].mPlayer, 0);
    EXPECT_EQ(mHud.mCalls[0].mPath, "tInGameRoot.fWaveSelectionAddTeamUnit");
    // Three seconds later 5.99 - |17.5 - 14.5| leaves 2 whole seconds.
    level->fPresentation().mRound.mPhaseTimer = 14.5f;
    EXPECT_EQ(level->fSelectionTimeLeft(2), 2);

    // 200 left: the next purchase is refused and changes nothing.
    wave->mUnits[0].mHealthModifier = 7.0f;
    EXPECT_EQ(level->fPurchaseOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 0);
    EXPECT_FLOAT_EQ(wave->mUnits[0].mHealthModifier, 7.0f);
    EXPECT_EQ(level->fPurchasedWaveCount(2), 1);
    EXPECT_EQ(versus->fSlotWaveCount(1), 1u);

    // The lone player of team 1 sees its own purchase.
    mHud.mCalls.clear();
    EXPECT_EQ(level->fPurchaseOffensiveWave(wave.fGetRawPtr(), players.fPlayer(1)), 1);
    ASSERT_EQ(mHud.mCalls.size(), 1u);
    EXPECT_EQ(mHud.mCalls[0].mPlayer, 1);
    EXPECT_EQ(versus->fSlotWaveCount(2), 1u);
}

// A selection entered an update after it was due (0.5 s late) counts the players' countdowns
// from when it was due: the first wave is bought once 4.99 s have gone by since then, not since
// the update that entered it. Each purchase is due 4.99 s after the one before, so the fourth,
// found at 25 s of game time, was due at 5 + 4 * 4.99 = 24.96 s; the attack, entered 0.25 s later,
// counts its list's first launch (no readying, a countdown of 10 s) from then: after the list's
// next update of 0.1 s, 10 - (25.35 - 24.96) = 9.61 s are left.
TEST_F(LevelLogic, ATurnsPurchasesAndItsAttackCountFromWhenTheyWereDue)
{
    mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
    tVersusPlayers players;
    players.fInstall("Tanks");
    const tWaveDescPtr wave = players.fOfferOneWave();
    mRandom = 0.25f;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fBeginPlay();
    level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    tVersusRoundState& round = level->fPresentation().mRound;
    ASSERT_EQ(round.mAttackingSide, 0);

    level->fUpdateRounds(0.0f);
    level->fUpdateRounds(5.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseDefendOver);
    level->fUpdateRounds(0.5f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseWaveSelect);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 29.5f);
    level->fUpdateRounds(4.4f);
    EXPECT_EQ(level->fPurchasedWaveCount(0), 0) << "4.9 s since the selection was due";
    level->fUpdateRounds(0.1f);
    EXPECT_EQ(level->fPurchasedWaveCount(0), 1) << "5.0 s since the selection was due";
    for (int bought = 2; bought <= 4; ++bought)
    {
        level->fUpdateRounds(5.0f);
        EXPECT_EQ(level->fPurchasedWaveCount(0), bought);
    }
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundStart);
    level->fUpdateRounds(0.25f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseAttack);
    tWaveList* attack = level->mVersusWaveManager->fList(0);
    ASSERT_NE(attack, nullptr);
    attack->fUpdate(0.1f);
    ASSERT_EQ(attack->fState(), tWaveList::cWaiting);
    EXPECT_NEAR(attack->fTimeRemaining(), 9.61f, 1e-3f);
}

// The level ran before the rounds' first update (the fly-in ended at a frame's end): the first
// announcement counts from the start of that update's step, and every phase after it keeps its game
// time from there at every frame step, uneven ones too. With t the game time since the level began
// to run, the announcement ends at 5 s, so in the selection the timer reads 30 - (t - 5); the first
// wave is bought for the attacker in the first update past 5 + 4.99 s, the fourth was due at
// 5 + 4 x 4.99 = 24.96 s, and the attack's list, whose first launch comes 10 s after the attack was
// due, has 34.96 - t left after its next update. Counted from the end of the first update, each
// would be one step late.
TEST_F(LevelLogic, TheRoundsCountFromWhenTheLevelBeganToRunAtEveryFrameStep)
{
    const struct
    {
        const char* mName;
        std::vector<Ekr::f32> mSteps;
    } cases[] = {{"1/20 s", {1.0f / 20.0f}},
                 {"1/60 s", {1.0f / 60.0f}},
                 {"1/120 s", {1.0f / 120.0f}},
                 {"uneven", {1.0f / 120.0f, 1.0f / 15.0f, 1.0f / 60.0f, 0.043f, 1.0f / 60.0f, 0.061f}}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
        tVersusPlayers players;
        players.fInstall("Tanks");
        const tWaveDescPtr wave = players.fOfferOneWave();
        mRandom = 0.25f;
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fBeginPlay();
        level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
        tVersusRoundState& round = level->fPresentation().mRound;
        ASSERT_EQ(round.mAttackingSide, 0);

        double time = 0.0;
        std::size_t update = 0;
        double worst = 0.0;
        double before = -1.0;
        double boughtAt = -1.0;
        while (round.mPhase != tVersusRoundState::cPhaseAttack && update < 100000)
        {
            const double last = time;
            const Ekr::f32 step = test.mSteps[update++ % test.mSteps.size()];
            time += static_cast<double>(step);
            level->fUpdateRounds(step);
            if (round.mPhase == tVersusRoundState::cPhaseWaveSelect)
            {
                worst = std::max(worst, std::fabs(static_cast<double>(round.mPhaseTimer) - (35.0 - time)));
            }
            if (boughtAt < 0.0 && level->fPurchasedWaveCount(0) > 0)
            {
                before = last;
                boughtAt = time;
            }
        }
        EXPECT_LT(worst, 1e-3) << "the selection's timer against 30 - (t - 5)";
        EXPECT_LE(before, 5.0 + 4.99) << "the first wave bought at " << boughtAt;
        EXPECT_GT(boughtAt, 5.0 + 4.99);
        ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseAttack);
        EXPECT_EQ(level->fPurchasedWaveCount(0), 4);
        tWaveList* attack = level->mVersusWaveManager->fList(0);
        ASSERT_NE(attack, nullptr);
        const Ekr::f32 next = test.mSteps[update % test.mSteps.size()];
        attack->fUpdate(next);
        ASSERT_EQ(attack->fState(), tWaveList::cWaiting);
        EXPECT_NEAR(attack->fTimeRemaining(), 34.96 - (time + static_cast<double>(next)), 1e-3);
        fRun("level <- null;");
        mSceneGraph->fRootEntity().fClearChildren();
    }
}

// The rounds on one machine with the three players: team 0 (players 0 and 2) attacks first and
// buys nothing itself, so each attacker gets a wave bought whenever its whole-second countdown
// (5.99 - time since its last purchase, truncated) reaches 0, up to four waves.
TEST_F(LevelLogic, RoundsAnnounceSelectAttackAndSummariseThenSwapSides)
{
    mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
    tVersusPlayers players;
    players.fInstall("Tanks");
    tFakeLevelServices& host = players.mHost;
    const tWaveDescPtr wave = players.fOfferOneWave();
    std::vector<std::pair<Ekr::u32, Ekr::u32>> setUps;
    std::vector<Ekr::u32> ended;
    std::vector<std::pair<Ekr::u32, Ekr::s32>> money;
    host.mSetUpWavePurchases = [&](Ekr::u32 player, Ekr::u32 limit) { setUps.push_back({player, limit}); };
    host.mEndWavePurchases = [&](Ekr::u32 player) { ended.push_back(player); };
    host.mGiveMoney = [&](Ekr::u32 player, Ekr::s32 amount) { money.push_back({player, amount}); };
    mRandom = 0.25f;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fBeginPlay();
    level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    tVersusRoundState& round = level->fPresentation().mRound;
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseWaiting);
    ASSERT_EQ(round.mAttackingSide, 0);
    const auto fHudPaths = [&](Ekr::s32 player)
    {
        std::vector<std::string> paths;
        for (const tLevelHud::tCall& call : mHud.mCalls)
        {
            if (call.mPlayer == player)
            {
                paths.push_back(call.mPath);
            }
        }
        return paths;
    };

    mHud.mCalls.clear();
    level->fUpdateRounds(0.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefend);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 5.0f);
    EXPECT_EQ(fHudPaths(0), std::vector<std::string>{"tInGameRoot.fAttackRoundIn"});
    EXPECT_EQ(fHudPaths(1), std::vector<std::string>{"tInGameRoot.fDefendRoundIn"});
    level->fUpdateRounds(4.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefend);
    level->fUpdateRounds(1.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefendOver);
    level->fUpdateRounds(0.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseWaveSelect);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 30.0f);
    EXPECT_EQ(setUps, (std::vector<std::pair<Ekr::u32, Ekr::u32>>{{0, 4}, {2, 4}})) << "the attackers only";
    EXPECT_EQ(level->mTutDisableBarrage, 1);

    // 5.99 - 4.9 leaves a whole second; at 5.0 the countdown shows 0 and a wave is bought.
    level->fUpdateRounds(4.9f);
    EXPECT_EQ(level->fPurchasedWaveCount(0), 0);
    level->fUpdateRounds(0.1f);
    EXPECT_EQ(level->fPurchasedWaveCount(0), 1);
    EXPECT_EQ(level->fPurchasedWaveCount(2), 1);
    EXPECT_EQ(level->fPurchasedWaveCount(1), 0) << "a defender buys nothing";
    for (int bought = 2; bought <= 4; ++bought)
    {
        EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseWaveSelect);
        level->fUpdateRounds(5.0f);
        EXPECT_EQ(level->fPurchasedWaveCount(0), bought);
    }
    // The fourth purchase reaches the limit: selection ends in that update, 10 s early.
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundStart);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 10.0f);
    EXPECT_EQ(players.mMoney[0], 100);
    EXPECT_EQ(players.mMoney[1], 500);

    level->fUpdateRounds(0.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseAttack);
    EXPECT_EQ(level->mTutDisableBarrage, 0);
    tWaveList* attack = level->mVersusWaveManager->fList(0);
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(attack->fActive()) << "team 0's bought waves went out";
    EXPECT_EQ(attack->fWaveCount(), 8u);
    level->fUpdateRounds(1.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseAttack) << "its list is still active";
    level->fUpdateRounds(1.0f);
    EXPECT_TRUE(attack->fActive()) << "a list that has launched none of its waves yet goes on";
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseAttack);
    attack->fSetActive(false);
    level->fUpdateRounds(1.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundOver);
    EXPECT_EQ(level->fPresentation().mRoundBonusMoney, 1000);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 5.0f);

    // After the summary team 1 attacks; with no purchases allowed its selection ends on the
    // update after it began.
    const Ekr::tScopedDevVar none("Gameplay_RoundBased_MaxPurchasedWaves", "0");
    level->fUpdateRounds(5.0f);
    EXPECT_EQ(round.mAttackingSide, 1);
    EXPECT_EQ(round.mRoundsPlayed, 0);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefend);
    level->fUpdateRounds(5.0f);
    money.clear();
    level->fUpdateRounds(0.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseWaveSelect);
    EXPECT_EQ(money, (std::vector<std::pair<Ekr::u32, Ekr::s32>>{{0, 1000}, {1, 1000}, {2, 1000}}));
    level->fUpdateRounds(0.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundStart);
    level->fUpdateRounds(0.0f);
    level->fUpdateRounds(0.0f);
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundOver) << "nothing was bought, nothing runs";
    EXPECT_EQ(level->fPresentation().mRoundBonusMoney, 1000) << "still the first round";
    // Team 0 attacks again in the second round, whose end brings 2000.
    level->fUpdateRounds(5.0f);
    EXPECT_EQ(round.mAttackingSide, 0);
    EXPECT_EQ(round.mRoundsPlayed, 1);
    for (int step = 0; step < 5; ++step)
    {
        level->fUpdateRounds(5.0f);
    }
    ASSERT_EQ(round.mPhase, tVersusRoundState::cPhaseRoundOver);
    EXPECT_EQ(level->fPresentation().mRoundBonusMoney, 2000);
}

// Only the authority steps the round: another machine counts down and stops at the states it
// must be sent; a received first side starts the rounds only when it is a side or none.
TEST_F(LevelLogic, AMachineThatIsNotTheAuthorityOnlyCountsDown)
{
    mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased | tGameMode::cNetworked;
    tVersusPlayers players;
    players.fInstall("Tanks");
    players.mHost.mIsRoundAuthority = [] { return false; };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fBeginPlay();
    level->fOnPathCameraFinished(Ekr::tStringPtr("intro"));
    tVersusRoundState& round = level->fPresentation().mRound;
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseNone) << "a peer waits for the host's first side";
    for (const Ekr::s32 side : {2, 7, -1})
    {
        level->fStartRoundsFromMessage(side);
        EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseNone) << side;
    }
    level->fStartRoundsFromMessage(1);
    EXPECT_EQ(round.mAttackingSide, 1);
    level->fUpdateRounds(0.0f);
    level->fUpdateRounds(5.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefendOver);
    level->fUpdateRounds(1.0f);
    EXPECT_EQ(round.mPhase, tVersusRoundState::cPhaseDefendOver) << "the authority starts the selection";
    level->fFollowRoundState(tVersusRoundState::cPhaseWaveSelect, 1, 1, 0, 12.0f);
    level->fUpdateRounds(2.0f);
    EXPECT_FLOAT_EQ(round.mPhaseTimer, 10.0f);
}

// The debug commands show the selection messages on the first player's HUD.
TEST_F(LevelLogic, TheVersusMessageCommandsReachTheHud)
{
    const Ekr::tScopedDevVar limit("Gameplay_RoundBased_MaxPurchasedWaves", "3");
    mHud.mCalls.clear();
    for (const char* name : {"AAACheats_Versus_Message_WaveSelectionIn", "AAACheats_Versus_Message_WaveSelectionOut",
                             "AAACheats_Versus_Message_WaveSelectionAddUnit"})
    {
        Ekr::tDevVarBase* variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->fSetFromText("");
    }
    EXPECT_EQ(mHud.mCalls,
              (std::vector<tLevelHud::tCall>{
                  {0, "tInGameRoot.fWaveSelectionIn", "3"},
                  {0, "tInGameRoot.fWaveSelectionOut", ""},
                  {0, "tInGameRoot.fWaveSelectionAddUnit",
                   "Gui/Textures/Icons/Infantry/german_infantry_standard_w_g.png"}}));
}

// A toy box of a team for the overtime: it loses what it is dealt.
class tOvertimeToyBox final : public tLevelUnit, public tLevelGoalBox
{
public:
    explicit tOvertimeToyBox(Ekr::s32 team) : mTeam(team) {}
    Ekr::s32 fTeam() const noexcept override { return mTeam; }
    Ekr::s32 fUnitType() const noexcept override { return 0; }
    Ekr::f32 fHitPoints() const noexcept override { return mHitPoints; }
    bool fIsDestroyed() const noexcept override { return false; }
    void fDealDamage(Ekr::f32 amount, Ekr::s32) override { mHitPoints -= amount; }
    void fDestroy() override {}
    bool fIsBossWithBar() const noexcept override { return false; }
    void fSetBossWithBar(bool) noexcept override {}
    tLevelGoalBox* fGoalBox() noexcept override { return this; }
    bool fZoneContains(const Ekr::Math::tVec3f&) const override { return false; }
    void fAddPathPoint(Ekr::tEntity*) override {}
    void fOnRegistered() override {}
    void fTakeTeamHitPoints(Ekr::f32) override {}
    Ekr::f32 fGoalBoxHitPoints() const override { return mHitPoints; }
    Ekr::f32 fGoalBoxMaxHitPoints() const override { return 500.0f; }
    Ekr::f32 fGoalBoxHealthFraction() const override { return mHitPoints / 500.0f; }

    Ekr::s32 mTeam;
    Ekr::f32 mHitPoints = 500.0f;
};

// The match timer runs while an attack does; past the limit an overtime of 20 s takes 100 hit
// points from each toy box over its length, and without overtime the match ends at the limit.
TEST_F(LevelLogic, OvertimeWearsBothToyBoxesDownOrTheLimitEndsTheMatch)
{
    mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
    tVersusPlayers players;
    players.fInstall("Tanks");
    Ekr::f32 overtimeLength = 20.0f;
    players.mHost.mVersusTimes = [&](Ekr::f32& limit, Ekr::f32& overtime)
    {
        limit = 60.0f;
        overtime = overtimeLength;
    };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    Ekr::tRefCounterPtr<Ekr::tEntity> boxes[2];
    tOvertimeToyBox* units[2] = {};
    for (Ekr::s32 team = 0; team < 2; ++team)
    {
        boxes[team] = fMakeEntity("toybox", {});
        units[team] = new tOvertimeToyBox(team);
        boxes[team]->fAcquireLogic(units[team]);
        ASSERT_TRUE(level->fRegisterGoalBox(boxes[team].fGetRawPtr()));
    }
    tVersusRoundState& round = level->fPresentation().mRound;
    round.mPhase = tVersusRoundState::cPhaseWaveSelect;
    level->fUpdateMatchTimer(30.0f);
    EXPECT_FLOAT_EQ(level->mToyBoxTimerElapsed, 0.0f) << "no attack, no match time";
    round.mPhase = tVersusRoundState::cPhaseAttack;
    level->fUpdateMatchTimer(59.0f);
    EXPECT_EQ(level->mOvertimeStarted, 0);
    mHud.mCalls.clear();
    // Twenty one-second frames at or past the limit, 100 / 20 a second each.
    for (int second = 0; second < 20; ++second)
    {
        level->fUpdateMatchTimer(1.0f);
    }
    EXPECT_EQ(level->mOvertimeStarted, 1);
    ASSERT_EQ(mHud.mCalls.size(), 3u) << "the overtime message once, to each local player";
    EXPECT_EQ(mHud.mCalls[0].mPath, "tInGameRoot.fOvertimeMessage");
    for (const tOvertimeToyBox* unit : units)
    {
        EXPECT_NEAR(unit->mHitPoints, 400.0f, 1e-3f);
    }
    EXPECT_EQ(level->mMatchEnded, 0);

    overtimeLength = -1.0f;
    tLevelLogic* sudden = fSpawnLevel("sudden", "DevLevel()");
    ASSERT_NE(sudden, nullptr);
    sudden->fPresentation().mRound.mPhase = tVersusRoundState::cPhaseAttack;
    sudden->fUpdateMatchTimer(59.0f);
    EXPECT_EQ(sudden->mMatchEnded, 0);
    sudden->fUpdateMatchTimer(1.0f);
    EXPECT_NE(sudden->mMatchEnded, 0);
    fRun("sudden <- null;");
}

// A logic of the think list that runs a call in the think step of one frame.
class tThinkingLogic final : public Ekr::tLogic
{
public:
    // Runs `act` in the think step of the scene graph's `frame`-th tick from now (the first is 1).
    static Ekr::tRefCounterPtr<tThinkingLogic> fInFrame(Ekr::tSceneGraph& graph, int frame,
                                                        std::function<void()> act)
    {
        Ekr::tRefCounterPtr<tThinkingLogic> logic(new tThinkingLogic());
        logic->mFrame = frame;
        logic->mAct = std::move(act);
        logic->fSpawn(graph);
        logic->fRunListInsert(Ekr::cRunListThinkST);
        return logic;
    }
    void fThinkST(Ekr::f32) override
    {
        if (++mThinks == mFrame && mAct)
        {
            mAct();
        }
    }

private:
    int mFrame = 0;
    int mThinks = 0;
    std::function<void()> mAct;
};

// The goal box's fall ends the match in the frame it fell in, when the box falls in a list that
// runs after the level's own think: at 1/20 s frames, a fall in the third frame ends the match
// with the clock at 0.15 s. A level that is gone before the frame's end is left alone.
TEST_F(LevelLogic, TheGoalBoxEndsTheMatchInTheFrameItFellIn)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    Ekr::tRefCounterPtr<Ekr::tEntity> box = fMakeEntity("toybox", {});
    box->fAcquireLogic(new tOvertimeToyBox(0));
    ASSERT_TRUE(level->fRegisterGoalBox(box.fGetRawPtr()));
    const Ekr::tRefCounterPtr<tLevelLogic> gone(fSpawnLevel("plain", "DevLevel()"));
    ASSERT_NE(gone, nullptr);

    const Ekr::tRefCounterPtr<tThinkingLogic> hitter =
        tThinkingLogic::fInFrame(*mSceneGraph, 3,
                                 [&]
                                 {
                                     level->fOnGoalBoxDestroyed(box.fGetRawPtr());
                                     gone->fOnGoalBoxDestroyed(box.fGetRawPtr());
                                     gone->fDeleteFromSceneGraph();
                                 });
    const Ekr::f32 step = 0.05f;
    for (int i = 0; i < 3; ++i)
    {
        mSceneGraph->fTick(step);
    }
    EXPECT_NE(level->mMatchEnded, 0) << "the match ended in the frame the box fell in";
    EXPECT_FLOAT_EQ(level->mMatchEndTime, step + step + step);
    EXPECT_EQ(gone->mMatchEnded, 0);
    mSceneGraph->fTick(step);
    EXPECT_FLOAT_EQ(level->mMatchEndTime, step + step + step) << "it ends once";
    EXPECT_EQ(gone->mMatchEnded, 0);
    hitter->fDeleteFromSceneGraph();
}

// A script that finds its level won at a tick of its clock, in the frame's think (as the frame's
// timed callbacks run its ticks), dates the end at the tick: at 1/20 s frames the third frame
// runs from 0.10 to 0.15 s, so its tick 7 (7/60 s) dates the end there, a time before the frame
// its start (0.10), one after it its end (0.15); without a time, or with one that is not a number,
// the end is the frame's end. An end that came before stands with its own time.
TEST_F(LevelLogic, AScriptEndsTheMatchAtTheTimeItFoundItWon)
{
    const Ekr::f32 step = 0.05f;
    const struct
    {
        const char* mCall;
        Ekr::f32 mEnd;
    } cases[] = {
        {"won.SetMatchWon(7 / 60.0);", 7.0f / 60.0f},  {"won.SetMatchWon(0.05);", step + step},
        {"won.SetMatchWon(0.2);", step + step + step}, {"won.SetMatchWon(0);", step + step},
        {"won.SetMatchWon();", step + step + step},    {"won.SetMatchWon(\"0.11\");", step + step + step}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCall);
        tLevelLogic* level = fSpawnLevel("won", "DevLevel()");
        ASSERT_NE(level, nullptr);
        const Ekr::tRefCounterPtr<tThinkingLogic> script =
            tThinkingLogic::fInFrame(*mSceneGraph, 3, [&] { EXPECT_TRUE(fRun(c.mCall)); });
        // Whole frames: the tick, then the late lists that run while the frame is drawn.
        for (int i = 0; i < 4; ++i)
        {
            mSceneGraph->fTick(step);
            mSceneGraph->fStartCoRender();
            mSceneGraph->fJoinCoRender();
        }
        EXPECT_NE(level->mMatchEnded, 0);
        EXPECT_FLOAT_EQ(level->fMatchTime(), c.mEnd);
        script->fDeleteFromSceneGraph();
        level->fDeleteFromSceneGraph();
        fRun("won <- null;");
    }

    tLevelLogic* level = fSpawnLevel("won", "DevLevel()");
    ASSERT_NE(level, nullptr);
    mSceneGraph->fTick(step);
    level->fEndMatch(false, 2);
    ASSERT_TRUE(fRun("won.SetMatchWon(0.025);"));
    EXPECT_FLOAT_EQ(level->fMatchTime(), step) << "the first end stands";
    level->fDeleteFromSceneGraph();
    fRun("won <- null;");

    // A dated win is a win, not a quit: the level's player is victorious.
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mPlayerCount = [] { return 1u; };
    std::vector<std::pair<Ekr::u32, Ekr::s32>> victorious;
    host.mSetVictorious = [&victorious](Ekr::u32 player, Ekr::s32 won) {
        victorious.push_back({player, won});
    };
    level = fSpawnLevel("won", "DevLevel()");
    ASSERT_NE(level, nullptr);
    mSceneGraph->fTick(step);
    ASSERT_TRUE(fRun("won.SetMatchWon(0.025);"));
    EXPECT_EQ(victorious, (std::vector<std::pair<Ekr::u32, Ekr::s32>>{{0u, 1}}));
    level->fDeleteFromSceneGraph();
    fRun("won <- null;");
}

TEST_F(LevelLogic, AnOffensiveLaunchNeedsASelectedUnitAndPaysBeforeTheGenerator)
{
    mMode.mFlags = tGameMode::cVersus;
    tVersusPlayers players;
    players.fInstall("Planes");
    const tWaveListPtr& list = players.mList;
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), 2));
    wave->mGameDollarCost = 200;

    EXPECT_EQ(level->fLaunchOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 0) << "nothing selected";
    EXPECT_TRUE(players.mPaid.empty());

    players.mSelected = fMakeEntity("generator", {}, {12.7f, 0.0f, -3.2f});
    EXPECT_EQ(level->fLaunchOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 1);
    ASSERT_EQ(players.mNode->fOutgoing().size(), 1u);
    EXPECT_EQ(players.mNode->fOutgoing()[0].mKind, 5u);
    const auto* launched =
        dynamic_cast<const tOffensiveWaveLaunchAction*>(players.mNode->fOutgoing()[0].mRecord.fGetRawPtr());
    ASSERT_NE(launched, nullptr);
    EXPECT_EQ(launched->mGenerator.mX, 12); // truncated towards 0
    EXPECT_EQ(launched->mGenerator.mZ, -3);
    EXPECT_EQ(launched->mWaveName, Ekr::tStringPtr("Planes"));

    // A generator that refuses still leaves the payment made; 100 left then pays for nothing.
    players.mAccepts = false;
    EXPECT_EQ(level->fLaunchOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 1);
    EXPECT_EQ(players.mNode->fOutgoing().size(), 1u);
    EXPECT_EQ(level->fLaunchOffensiveWave(wave.fGetRawPtr(), players.fPlayer(2)), 0);
    EXPECT_EQ(players.mPaid, (std::vector<Ekr::s32>{200, 200}));
}
// The level script's class and the UI's functions of the level, as the level's interface lists
// them: every name is there, "GetWaveList" is the UI's alone, the six progression constants are
// 0 to 5, and the names kept for old scripts and movies change nothing.
TEST_F(LevelLogic, TheScriptClassAndTheUIOfferTheWholeInterface)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const char* const scriptNames[] = {
        "GoalDriven", "SetRootMenu", "GetRootMenu", "RegisterCameraPoint", "CameraPointCount",
        "GetCameraPoint", "IsFlyInSkippable", "SetCameraBox", "RegisterCameraBox", "RegisterTiltShiftCameraBox",
        "RegisterBombDropperBox", "RegisterCameraBlocker", "RegisterCameraGround", "RegisterBuildSiteSmall", "RegisterBuildSiteLarge",
        "BuildSiteNamed", "RegisterPathStart", "UnregisterPathStart", "RegisterTrenchStart", "RegisterCaptainTrenchStart",
        "RegisterExitGenStart", "RegisterContextPathStart", "RegisterFlightPathStart", "RegisterNamedObject", "RegisterAirSpace",
        "RegisterObjectivePoint", "RegisterVehicleLaunchPoint", "NamedObject", "NamedPathPoint", "RegisterGenerator",
        "RegisterBreakableUnitForSync", "RegisterGoalBox", "RegisterHeroSpawner", "SetTeamOrientation", "PushStandardCameras",
        "AddWaveList", "AddAllyWaveList", "AddEnemyWaveList", "WaveList", "WaveListCount",
        "SetUIWaveList", "SetPlayerMoney", "AddArtilleryBarragePt", "AddArtilleryBarrageSpawnPt", "AddBarrageDropPt",
        "RegisterCameraPathStart", "SetCurrentLevelProgression", "MatchEnded", "GroundHeight", "AddOffensiveWave",
        "LaunchOffensiveWave", "PurchaseOffensiveWave", "RegisterToyBoxAlarm", "SetMatchEnded", "QuitNetGameEarly",
        "DefeatedTeam", "RegisterPlayerSpawn", "LevelNumber", "DlcNumber", "MapType",
        "ExtraMode", "RespawnEntity", "FocusTarget", "ShowWaveListUI", "WavesEnabled",
        "NeutralAudioTimer", "HandleTutorialEvent", "HandleTutorialEventObj", "TurretMenuChanged", "DestroyTurretsByTeamIndex",
        "MiniGameTime", "MiniGameCurrentScore", "AwardRationTicket", "FailRationTicket", "RationTicketProgress",
        "RationTicketHasProgress", "RationTicketActive", "RationTicketStatus", "RationTicketInfo", "PlatformPrice",
        "SurvivalLevelTime", "OffenseLevelTime", "AllowDebugSkip", "IncRankProgress", "NukeGloablAudioState",
        "RationTicketUI", "OnHeroDestroyed", "GetPointAtGround", "OnHeroPurchaseAnimationFinished", "RegisterTriggerVolume",
        "RegisterLevelBoundsVolume", "RegisterBossSpawnPt", "ShowBlindBoxRewards", "LevelTime",
        "TutUnitTimeMultiplier", "TutOnlyPlaceThisUnit", "TutDisablePlaceSmallUnits",
        "TutDisablePlaceLargeUnits", "TutDisableDepleteTurretHealth", "TutDisableSell", "TutDisableRepair", "TutDisableUpgrade",
        "TutDisableUse", "TutFreeUpgrades", "TutHideKillHoverText", "TutDisableBarrage", "TutDisableOvercharge",
        "TutForceWeaponOvercharge", "TutDisableVehicleRespawn", "TutEnablePlatformLocking", "TutDisableLaunchArrows", "TutLockPlaceMenuUpUntilBuild",
        "TutLockSelectionMenuUpUntilUse", "TutDisableRewind", "TutAllowCoopTurrets", "TutDisablePlaceMenu", "TutDisableSelectionMenu",
        "TutDisableVehicleInput", "TutSaveFirstWave", "TutDisableRandomPickups", "TutContinuousCombo", "TutDisablePropMoney",
        "DisableOverkills", "UseMinigameScoring", "TutDisableQuickSwitch", "TutLightUpOnlyTutorialPlatforms", "TutAlwaysShowUnitControls",
        "TutDisableBonusHoverText", "TutDisableComboText", "TutAllowSpeedBonus", "TutDisableRTSRings", "TutAllyLaunchArrows",
    };
    for (const char* name : scriptNames)
    {
        // Functions are members of the class, properties answer a read of the instance.
        EXPECT_EQ(fEval<int>(std::string("function() { try { local member = level[\"") + name +
                             "\"]; return 1; } catch (error) { return 0; } }()"),
                  1)
            << name;
    }
    // The walk meets each name once.
    EXPECT_EQ(fEval<int>("function() { local seen = {}; foreach (name, member in LevelLogic) {"
                         " if (name in seen) return 0; seen[name] <- 1; } return 1; }()"),
              1);
    EXPECT_EQ(fEval<int>("function() { try { local member = level[\"GetWaveList\"]; return 1; }"
                         " catch (error) { return 0; } }()"),
              0);
    EXPECT_EQ(fEval<int>("LEVEL_PROGRESSION_INTRO * 100000 + LEVEL_PROGRESSION_PLAYING * 10000 +"
                         " LEVEL_PROGRESSION_MINIGAME * 1000 + LEVEL_PROGRESSION_BOSS * 100 +"
                         " LEVEL_PROGRESSION_VICTORY * 10 + LEVEL_PROGRESSION_DEFEAT"),
              12345);

    const Ekr::tDataStoreClass* const ui = Ekr::tFuiDataStore::fInstance().fFindClass(tLevelLogic::cDataStoreName);
    ASSERT_NE(ui, nullptr);
    const char* const uiNames[] = {
        "FlyInService", "GetWaveList", "GetToyBoxIconForTeam", "GetEnemyUnit", "GameTimer",
        "ToggleNext3DUIItem", "TogglePrevious3DUIItem", "Current3DFrontEndState", "GetCurrent3DUIIndex", "SelectCurrent3DUIItem",
        "Select3DUIItem", "3DUILoading", "Show3DFrontEndStore", "Show3DFrontEndHeroes", "Show3DFrontEndCustomize",
        "Hide3DFrontEnd", "3DUIReadyForToggle", "fGetCurrentUIItemDetails", "fGetCurrentUIItemDetailsTurret", "fGetCurrentUIItemDetailsVehicle",
        "fGetCurrentUIItemDetailsHero", "fGetCurrentUIItemDetailsWave", "fGetCurrentBlindBoxItemDetails", "fGetCurrentHeroStoreItemDetails", "fSet3DUIFrontEndStuffVisible",
        "fGetCurrentUIItemStuffIndex", "PurchaseSelectedItem", "ActivateTiltShiftCam", "DeactivateTiltShiftCam", "IsWar",
        "IsSurvival", "ActivateBlindBoxReward", "ActivateHeroPurchase", "SpawnPurchasedHero", "ShowCurrentDisplayCase",
        "SetActive3DUI", "Active3DUI", "GetToyBoxHealthPercent", "GetToyBoxHitPoints", "GetMaxToyBoxHitPoints",
        "GetLastDisplayWaveList", "VersusOffensiveTeam", "VersusCountdownTimeS", "IsOverTime", "IsNonOverTimeGame",
        "SetVictoryParticlesVisible", "VersusRoundNumber", "VersusUnitsSpawned", "VersusUnitsKilled", "VersusToyboxDamage",
        "VersusRoundBonusMoney", "DisableBarrage",
    };
    for (const char* name : uiNames)
    {
        void* instance = level;
        EXPECT_NE(ui->fFindMember(Ekr::tStringPtr(name), instance), nullptr) << name;
    }

    // The names that do nothing: the record's selection stays where it was.
    level->fSetActive3DUI(0);
    tFrontEnd3DDisplay& record = level->fPresentation().mFrontEnd[0];
    Ekr::s32 items[3] = {};
    const tDisplayCaseItem entries[3] = {
        {{&items[0], nullptr}, 0, {}}, {{&items[1], nullptr}, 0, {}}, {{&items[2], nullptr}, 0, {}}};
    record.fSetState(tFrontEnd3DDisplay::cStateHeroSelect);
    record.mHeroCase.fSetItems(entries, 3, 1);
    record.mHeroCase.mVisible = 1;
    const Ekr::tDataStoreObject object{level, ui};
    Ekr::tDataStoreResult result;
    for (const auto& [name, args] : {std::pair<const char*, Ekr::tFuiFunctionArgs>{"SelectCurrent3DUIItem", {}},
                                     {"Select3DUIItem", {2}},
                                     {"fSet3DUIFrontEndStuffVisible", {0}}})
    {
        ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, Ekr::tDataStoreResult::cInt, args, result)) << name;
        EXPECT_EQ(result.mInt, 0) << name;
    }
    EXPECT_EQ(record.mHeroCase.mCurrentIndex, 1);
    EXPECT_EQ(record.mHeroCase.mVisible, 1);
    const Ekr::s32 money = level->fPresentation().mFrontEnd[0].fState();
    ASSERT_TRUE(fRun("level.SetPlayerMoney(500); level.AddOffensiveWave(null); level.OnHeroDestroyed();"));
    EXPECT_EQ(record.fState(), money);
    EXPECT_EQ(record.mHeroCase.mCurrentIndex, 1);
}
} // namespace
} // namespace Gav
