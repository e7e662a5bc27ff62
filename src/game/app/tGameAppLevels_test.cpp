#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "game/player/tPlayer.hpp"
#include "engine/user/tUser.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tNetworkAppSide.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameLevelLoadState.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "game/level/data/tResourceSwaps.hpp"

#include "scenec/SceneCompiler.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

tPlayerPtr fPlayerOf(Ekr::s32 team, Ekr::s32 id, Ekr::u32 slot, const char* country)
{
    tPlayerPtr player(new tPlayer);
    player->mTeam = team;
    player->mPlayerId = id;
    player->mNetSlotIndex = slot;
    player->fSetCountry(tStringPtr(country));
    return player;
}

// Without level tables the application answers as for empty ones; a missing table says nothing
// about the end of the campaign.
TEST(tGameAppLevels, WithoutTablesTheAnswersAreEmpty)
{
    tGameApp app;
    EXPECT_EQ(app.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);
    EXPECT_EQ(app.fLevelTable(tGameApp::cDataTableCount), nullptr);
    EXPECT_EQ(app.fNumLevelsInTable(0), 0u);
    tLevelLoadInfo campaign;
    campaign.mMapType = 7;
    app.fSetCurrentLevelLoadInfo(campaign);
    EXPECT_FALSE(app.fIsFinalCampaignLevel());
    EXPECT_EQ(app.fCurrentLevelLoadTextPosition(), 3);
    Ekr::tRandom random(3);
    EXPECT_EQ(app.fPickRandomLevel(random, 5), -1);

    tLevelLoadInfo record;
    app.fGetLevelLoadInfo(record, 5, 0);
    EXPECT_EQ(record.mMapType, -1);

    // The level-wide overrides start from nothing, also when there is no table to add any.
    app.fResourceDepot().fAddRedirect(Ekr::tFilePathPtr("a.mshml"), Ekr::tFilePathPtr("b.mshml"));
    app.fApplyLevelResourceOverrides();
    const Ekr::tResourceId id = Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("a.mshml"));
    EXPECT_EQ(app.fResourceDepot().fApplyRedirects(id).mPath, id.mPath);
}

TEST(tGameAppLevels, SwapCountriesComeFromTeamsHeroesAndTheLevel)
{
    tGameApp app;
    tLevelLoadInfo level;
    level.mCountry = tStringPtr("USA");
    level.mEnemyCountry = tStringPtr("USSR");
    app.fSetCurrentLevelLoadInfo(level);
    app.fAddPlayer(fPlayerOf(0, 0, 5, "GB"));
    app.fAddPlayer(fPlayerOf(0, 1, 2, "FR"));
    app.fAddPlayer(fPlayerOf(2, 2, 0, "DEFAULT"));
    app.fSetThemePlayerPick(0, 3);

    using tSwaps = tResourceSwaps;
    struct tCase
    {
        bool mHasDescription;
        Ekr::s32 mTeam;
        Ekr::s32 mPlayerId;
        Ekr::s32 mBehaviour;
        const char* mCountry;
    };
    const tCase cases[] = {
        // Pick 3 of team 0's two players is its second, in the order of the player list.
        {true, 0, -1, tSwaps::cByTeam, "FR"},
        // A team without players takes the level's enemy country.
        {true, 1, -1, tSwaps::cByTeam, "USSR"},
        {true, 2, -1, tSwaps::cByTeam, ""},
        {true, 3, -1, tSwaps::cByTeam, ""},
        {true, -1, 0, tSwaps::cByHero, "GB"},
        {true, -1, 7, tSwaps::cByHero, ""},
        {true, -1, 8, tSwaps::cByHero, ""},
        {true, -1, -1, tSwaps::cByMap, "USA"},
        {false, 0, 0, tSwaps::cByTeam, ""},
        {false, 0, 0, tSwaps::cByMap, "USA"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(app.fSwapCountry(c.mHasDescription, c.mTeam, c.mPlayerId, c.mBehaviour).fView(), c.mCountry)
            << c.mTeam << " " << c.mPlayerId << " " << c.mBehaviour;
    }

    // In a networked level the team's players are ordered by their network slots.
    level.mGameMode.fAdd(tGameMode::cNetworked);
    app.fSetCurrentLevelLoadInfo(level);
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(0)->fCountry(), tStringPtr("GB"));
    app.fSetThemePlayerPick(0, 0);
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(0)->fCountry(), tStringPtr("FR"));
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(1), nullptr);
}

// In a networked co-op level the defenders (team 0) take the country of the game lobby's host
// player, whichever of them picks the theme; the other teams and other modes keep their own.
TEST(tGameAppLevels, NetworkedCoOpDefendersTakeTheHostsCountry)
{
    struct tHostSide : tNetworkAppSide
    {
        tPlayer* fPlayerOfPlatformId(Ekr::u64 id) const override
        {
            return id == 300 ? mHost.fGetRawPtr() : nullptr;
        }
        tPlayerPtr mHost = fPlayerOf(1, 3, 3, "DE");
    } side;
    tOZMNetwork::tSettings settings;
    settings.mAppSide = &side;
    const tOZMNetworkPtr network(new tOZMNetwork(settings));
    tLobbySlot& seat = network->fGameLobby().mSlots[1];
    seat.mMachineId = 2;
    seat.mPlatformUserId = 300;
    network->fGameLobby().mHostMachineId = 2;
    ASSERT_EQ(network->fHostPlayer(), side.mHost.fGetRawPtr());

    tGameApp app;
    app.fSetNetwork(network);
    app.fAddPlayer(fPlayerOf(0, 0, 0, "FR"));
    app.fAddPlayer(fPlayerOf(2, 1, 1, "GB"));
    struct tCase
    {
        Ekr::u8 mModes;
        Ekr::s32 mTeam;
        const char* mCountry;
    } const cases[] = {
        {tGameMode::cNetworked | tGameMode::cCoOp, 0, "DE"},
        {tGameMode::cNetworked | tGameMode::cCoOp, 2, "GB"},
        {tGameMode::cNetworked, 0, "FR"},
        {tGameMode::cCoOp, 0, "FR"},
    };
    for (const tCase& c : cases)
    {
        tLevelLoadInfo level;
        level.mGameMode.fAdd(c.mModes);
        app.fSetCurrentLevelLoadInfo(level);
        EXPECT_EQ(app.fSwapCountry(true, c.mTeam, -1, tResourceSwaps::cByTeam).fView(), c.mCountry)
            << int(c.mModes) << " " << c.mTeam;
    }
    // Without a host among the players the team's own player counts.
    seat.mPlatformUserId = 400;
    tLevelLoadInfo coop;
    coop.mGameMode.fAdd(tGameMode::cNetworked | tGameMode::cCoOp);
    app.fSetCurrentLevelLoadInfo(coop);
    EXPECT_EQ(app.fSwapCountry(true, 0, -1, tResourceSwaps::cByTeam).fView(), "FR");
    app.fSetNetwork(tOZMNetworkPtr());
}

TEST(tGameAppLevels, TheRandomTeamIsTheRemainderOfTheScaledDraw)
{
    // floor(r x 2^32 + 0.5) mod 3, worked out by hand.
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.0f), 0u);
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.5f), 2u);  // 2^31 = 2147483648 = 3 x 715827882 + 2
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.25f), 1u); // 2^30 = 1073741824 = 3 x 357913941 + 1
    // The largest draw: (1 - 2^-23) x 2^32 = 2^32 - 2^9 = 4294966784 = 3 x 1431655594 + 2.
    EXPECT_EQ(tGameApp::fTeamOfDraw(1.0f - 1.0f / 8388608.0f), 2u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
tLevelLoadInfo fDevLevel(Ekr::s32 row)
{
    // No map: the load has nothing to read.
    tLevelLoadInfo record;
    record.mMapType = 5;
    record.mLevelIndex = row;
    record.mGameMode.mState = tGameMode::cStateNormal;
    return record;
}

TEST(tGameAppLevels, ARequestRunsThePhasesInOrderAtTheNextLevelSwitch)
{
    tGameApp app;
    const tLevelLogicPtr level(new tLevelLogic);
    app.fSetCurrentLevel(level);
    app.fAddTimedCallback(1.0f, Ekr::tScriptFunction(), false);

    app.fRequestLevelLoad(fDevLevel(2));
    EXPECT_TRUE(app.fLevelSwitchPending());
    EXPECT_EQ(level->mLeaveNotices, 1u);
    EXPECT_EQ(app.fNextLevelLoadInfo().mLevelIndex, 2);
    EXPECT_TRUE(app.fLevelPhases().fCount() == 0) << "nothing runs before the switch";

    Testing::fRunLevelLoad(app);
    const char* const expected[] = {"BeginLevelSwitch", "StopLevel",       "SetUpFlashRoots",
                                    "StartLevel",       "BeginLevelSpawn", "EndLevelSpawn",
                                    "LevelReady",       "BeginSimulation"};
    ASSERT_EQ(app.fLevelPhases().fCount(), std::size(expected));
    for (Ekr::u32 i = 0; i < std::size(expected); ++i)
    {
        EXPECT_STREQ(app.fLevelPhases()[i], expected[i]) << i;
    }
    EXPECT_EQ(level->mPlayerReleases, 1u);
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mMapType, 5);
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mLevelIndex, 2);
    EXPECT_EQ(app.fNextLevelLoadInfo().mMapType, -1) << "the next record starts again";
    EXPECT_EQ(app.fTimedCallbackCount(), 0u);
    EXPECT_TRUE(app.fLevelActive());
    EXPECT_FALSE(app.fSpawningCurrentLevel());
    EXPECT_EQ(app.fCurrentLevel(), nullptr) << "the level script sets it again";
    EXPECT_EQ(app.fLevelLoadState(), nullptr);
    EXPECT_FALSE(app.fFrontEndShown());
}

// The switch runs over frames: the level is not active while it loads, its three steps (none of
// which has anything to wait for here) take a frame each once loading begins, and play begins
// once, in the gameplay state the load hands over to.
TEST(tGameAppLevels, TheLoadRunsOverFramesAndPlayBeginsOnce)
{
    tGameApp app;
    app.fSetLevelActive(true);
    app.fRequestLevelLoad(fDevLevel(2));
    app.fStartLevelLoadState();
    EXPECT_FALSE(app.fLevelActive()) << "the load state makes the level inactive";
    const tGameLevelLoadStatePtr load = app.fLevelLoadState();
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->fLoadsFromSave());
    std::vector<Ekr::u32> counters;
    Ekr::u32 frames = 0;
    for (; frames < Testing::cLevelLoadFrames && (app.fLevelLoadState() || app.fPendingState()); ++frames)
    {
        app.fPreTick(1.0f / 30.0f);
        app.fTickStates();
        // One frame a step: the counter moves by one each frame of the loading phase until the start.
        if (load->fPhase() == Ekr::tLoadLevelState::cPhaseLoading && load->fCounter() <= 4 &&
            (counters.empty() || load->fCounter() != counters.back()))
        {
            counters.push_back(load->fCounter());
        }
        if (app.fLevelLoadState())
        {
            EXPECT_FALSE(app.fLevelActive()) << frames;
        }
    }
    EXPECT_EQ(counters, (std::vector<Ekr::u32>{1, 2, 3, 4}));
    EXPECT_TRUE(load->fIsFinished());
    EXPECT_TRUE(app.fLevelActive());
    ASSERT_NE(dynamic_cast<tGameplayState*>(app.fCurrentState()), nullptr);
    const auto fBegun = [&app]
    {
        Ekr::u32 count = 0;
        for (const char* phase : app.fLevelPhases())
        {
            count += std::string_view(phase) == "BeginSimulation" ? 1u : 0u;
        }
        return count;
    };
    EXPECT_EQ(fBegun(), 1u);
    // The gameplay state set again begins again, but its level has started already.
    app.fSetNextState(app.fCurrentState());
    app.fPreTick(1.0f / 30.0f);
    app.fTickStates();
    EXPECT_EQ(fBegun(), 1u);
}

// In a run of fixed frames a level's play begins at one time of its clock, whatever the frames'
// steps. The level spawns in the load's fourth loading frame and its scene graph ticks in every
// frame from then on: the nine frames that count the wait after the start, the tenth that fades
// to black, the frame in which the (at once) faded-out screen hands over to the gameplay state
// and the level becomes active: twelve frames, each of a fast frame's 1/60 s. The frame after,
// whose state switch begins play, is the level's first, of its own step.
TEST(tGameAppLevels, PlayBeginsAtOneLevelTimeAtEveryFixedStep)
{
    const struct
    {
        const char* mName;
        std::vector<Ekr::f32> mSteps;
    } cases[] = {
        {"1/20 s", {1.0f / 20.0f}},
        {"1/60 s", {1.0f / 60.0f}},
        {"1/120 s", {1.0f / 120.0f}},
        // A loaded machine's frames: many of 1/60 s, the others from 1/120 s to the longest, 1/15 s.
        {"uneven",
         {1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 40.0f, 1.0f / 60.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 60.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tGameApp app;
        app.fSetFixedStep(1.0f / 60.0f);
        app.fRequestLevelLoad(fDevLevel(2));
        app.fStartLevelLoadState();
        const auto fPhaseCount = [&app](std::string_view name)
        {
            Ekr::u32 count = 0;
            for (const char* phase : app.fLevelPhases())
            {
                count += std::string_view(phase) == name ? 1u : 0u;
            }
            return count;
        };
        // The level's clock: what the scene graph advances it by in each frame since its spawn.
        Ekr::f64 clock = 0.0;
        Ekr::u32 spawnedFrames = 0;
        Ekr::f32 firstStep = 0.0f;
        Ekr::f32 firstSimulated = 0.0f;
        for (Ekr::u32 frame = 0; frame < Testing::cLevelLoadFrames && firstStep == 0.0f; ++frame)
        {
            const Ekr::f32 step = c.mSteps[frame % c.mSteps.size()];
            app.fPreTick(step);
            app.fTickStates();
            if (fPhaseCount("BeginSimulation") != 0)
            {
                firstStep = step;
                firstSimulated = app.fSimulationTime(step);
            }
            else if (fPhaseCount("BeginLevelSpawn") != 0)
            {
                clock += app.fSimulationTime(step);
                ++spawnedFrames;
            }
        }
        ASSERT_GT(firstStep, 0.0f) << "play began";
        EXPECT_EQ(spawnedFrames, 12u);
        EXPECT_NEAR(clock, 12.0 / 60.0, 1e-5);
        EXPECT_EQ(firstSimulated, firstStep) << "the first frame of play is of its own step";
        EXPECT_EQ(fPhaseCount("BeginSimulation"), 1u);
        // The next load's frames, the old level's last among them, are the load's again.
        app.fRequestLevelLoad(fDevLevel(3));
        app.fStartLevelLoadState();
        EXPECT_EQ(app.fSimulationTime(1.0f / 20.0f), 1.0f / 60.0f);
    }
    // Frames stepped by the clock (no fixed step, as in a window) are their own, the load's too.
    tGameApp window;
    window.fRequestLevelLoad(fDevLevel(2));
    window.fStartLevelLoadState();
    EXPECT_EQ(window.fSimulationTime(1.0f / 20.0f), 1.0f / 20.0f);
}

// While the network manager's session has a peer whose level is not ready, the load holds once
// its level has started (this machine reports its own level ready then): it neither fades nor
// hands over, and play does not begin. Without the session it goes on.
TEST(tGameAppLevels, TheLoadWaitsWhileASessionsPeersAreNotReady)
{
    tGameApp app;
    const tOZMNetworkPtr network(new tOZMNetwork);
    app.fSetNetwork(network);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    network->fSetFirstLocalUser(user.fGetRawPtr());
    network->fGameSession().SetSessionRefId(7);
    network->fCreateStreamFor(5);
    ASSERT_TRUE(network->fHasSession());
    app.fRequestLevelLoad(fDevLevel(1));
    app.fStartLevelLoadState();
    const tGameLevelLoadStatePtr load = app.fLevelLoadState();
    ASSERT_TRUE(load);
    Testing::fFinishLevelLoad(app, 200);
    EXPECT_FALSE(load->fNetworkReady());
    EXPECT_EQ(load->fPhase(), Ekr::tLoadLevelState::cPhaseLoading);
    EXPECT_EQ(load->fCounter(), tGameLevelLoadState::cLoadSteps + 1) << "started, then held";
    EXPECT_FALSE(app.fLevelActive());

    network->fGameSession().SetSessionRefId(-1);
    EXPECT_TRUE(load->fNetworkReady());
    Testing::fFinishLevelLoad(app);
    EXPECT_TRUE(load->fIsFinished());
    EXPECT_TRUE(app.fLevelActive());
    network->fSetFirstLocalUser(nullptr);
    app.fSetNetwork(tOZMNetworkPtr());
}

// During a load the UI's "GetLoadScreen" gives the load screen, through which a Flash movie sets
// its flags; once the load has ended it gives nothing.
TEST(tGameAppLevels, TheUIReachesTheLoadScreenOfTheLoadUnderWay)
{
    tGameApp app;
    app.fRegisterDataStore();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    app.fRequestLevelLoad(fDevLevel(1));
    app.fStartLevelLoadState();
    const tGameLevelLoadStatePtr load = app.fLevelLoadState();
    ASSERT_TRUE(load);
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(store.fRequest(store.fFindInstance("gameApp"), "GetLoadScreen",
                               Ekr::tDataStoreResult::cObject, {}, result));
    ASSERT_NE(load->fLoadScreen(), nullptr);
    EXPECT_EQ(result.mObject.mInstance, load->fLoadScreen());
    const Ekr::tDataStoreObject screen = result.mObject;
    ASSERT_TRUE(store.fRequest(screen, "SetCanvasIsFadedIn", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0);
    EXPECT_EQ(load->fLoadScreen()->fCanvasIsFadedIn(), 1);
    Testing::fFinishLevelLoad(app);
    EXPECT_TRUE(load->fIsFinished());
    ASSERT_TRUE(store.fRequest(store.fFindInstance("gameApp"), "GetLoadScreen",
                               Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
}

TEST(tGameAppLevels, ReloadsRepeatTheRowAndMorePlayersMakeCoOp)
{
    tGameApp app;
    app.fRequestLevelLoad(fDevLevel(1));
    Testing::fRunLevelLoad(app);
    app.fReloadCurrentLevel();
    EXPECT_EQ(app.fNextLevelLoadInfo().mMapType, 5);
    EXPECT_EQ(app.fNextLevelLoadInfo().mLevelIndex, 1);
    EXPECT_EQ(app.fNextLevelLoadInfo().mSkipBriefing, 1u);
    EXPECT_EQ(app.fNextLevelLoadInfo().mHighestRewindableWaveIndex, -1);
    EXPECT_FALSE(app.fNextLevelLoadInfo().mGameMode.fIsCoOp());

    app.fJoinLocalPlayer({});
    app.fJoinLocalPlayer({});
    app.fRequestLevelLoad(fDevLevel(1));
    EXPECT_TRUE(app.fNextLevelLoadInfo().mGameMode.fIsCoOp());
    // The front end stays as it is; a versus level is no single-player level.
    tLevelLoadInfo frontEnd;
    frontEnd.mGameMode.mState = tGameMode::cStateFrontEnd;
    app.fRequestLevelLoad(frontEnd);
    EXPECT_FALSE(app.fNextLevelLoadInfo().mGameMode.fIsCoOp());
    tLevelLoadInfo versus = fDevLevel(0);
    versus.mGameMode.fAdd(tGameMode::cVersus);
    app.fRequestLevelLoad(versus);
    EXPECT_FALSE(app.fNextLevelLoadInfo().mGameMode.fIsCoOp());
    // Two local players on a co-op level play it at difficulty 2.
    app.fRequestLevelLoad(fDevLevel(0));
    Testing::fRunLevelLoad(app);
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mDifficulty, 2);
}

// A local user's player of a level played on this machine alone (single player, or co-op not
// networked) defends team 0 from the level switch on, whether it joined before the level or
// joins while it is current; a versus or networked level's teams are not the application's to
// give, and a player without a local user (a remote one) keeps its team.
TEST(tGameAppLevels, ALocalUsersPlayerOfALevelPlayedHereAloneDefendsTeamZero)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_OFFLINE;
    // In versus play on one machine that no lobby gave teams, the local players take the sides
    // in turn: the second local user plays team 1.
    const struct
    {
        Ekr::u8 mFlags;
        Ekr::s32 mTeam;
        Ekr::s32 mJoinedTeam;
    } cases[] = {
        {0, 0, 0},
        {tGameMode::cCoOp, 0, 0},
        {tGameMode::cVersus, 0, 1},
        {tGameMode::cVersus | tGameMode::cNetworked, 2, 2},
        {tGameMode::cCoOp | tGameMode::cNetworked, 2, 2},
        {tGameMode::cNetworked, 2, 2},
    };
    for (const auto& c : cases)
    {
        tGameApp app;
        app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info)));
        Ekr::tUserInfo away = info;
        away.mIsLocal = 0;
        const tPlayerPtr remote(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(away))));
        app.fAddPlayer(remote);
        tLevelLoadInfo level = fDevLevel(1);
        level.mGameMode.mFlags = c.mFlags;
        app.fSetNextLevelLoadInfo(level);
        app.fBeginLevelSwitch();
        ASSERT_NE(app.fPlayer(0), nullptr);
        EXPECT_EQ(app.fPlayer(0)->fTeam(), c.mTeam) << int(c.mFlags);
        EXPECT_EQ(remote->fTeam(), 2) << int(c.mFlags);
        // A second local user joins the level under way.
        app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info)));
        const tPlayer* const joined = app.fPlayer(app.fPlayers().fCount() - 1);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->fTeam(), c.mJoinedTeam) << int(c.mFlags) << ", joined";
    }
}

TEST(tGameAppLevels, AMapThatDoesNotLoadGoesBackToTheFrontEnd)
{
    Ekr::tLogCapture log;
    tGameApp app;
    tLevelLoadInfo record = fDevLevel(0);
    record.mMapPath = Ekr::tFilePathPtr("levels/dev/missing.ekrml");
    app.fRequestLevelLoad(record);
    const Ekr::u32 frontEnds = app.fFrontEndRequests();
    Testing::fRunLevelLoad(app);
    EXPECT_EQ(app.fFrontEndRequests(), frontEnds + 1);
    EXPECT_TRUE(app.fLevelSwitchPending());
    EXPECT_FALSE(app.fLevelActive());
    // The load goes on to its end without a level: the old level's stop and the UI's movies, set
    // up before the map is asked for, are all it ran.
    ASSERT_EQ(app.fLevelPhases().fCount(), 3u);
    EXPECT_STREQ(app.fLevelPhases()[2], "SetUpFlashRoots");
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mMapType, 5) << "the failed level's record";
    EXPECT_EQ(app.fLevelEntity(), nullptr);
    EXPECT_NE(log.fText().find("levels\\dev\\missing.ekrml did not load; back to the front end"),
              std::string::npos)
        << log.fText();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The level's map spawns below the scene graph's root during the load and is deleted when the
// next level loads.
class GameAppLevelMaps : public tGameAppOnRoot
{
protected:
    GameAppLevelMaps()
    {
        const std::vector<Ekr::u8> image = Ekr::TileTest::fNamedSceneImage("dev");
        fWriteRaw("data/levels/dev/dev.ekrb", std::string(image.begin(), image.end()));
        Ekr::fSetSceneDepot(&mApp.fResourceDepot());
        mApp.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    }
    ~GameAppLevelMaps() override
    {
        mApp.fSceneGraph()->fRootEntity().fClearChildren();
        Ekr::fSetSceneDepot(nullptr);
    }
};

// The steps queue, in order: what the application keeps loaded; the level's wave-list table;
// the environment scene, the UI's two root movies, the in-game movie outside the front end and
// the map last. Files that no provider has are not queued; files that fail to load still end
// their step.
TEST_F(GameAppLevelMaps, TheStepsQueueTheKeptFilesTheTableThenTheSceneTheMoviesAndTheMap)
{
    const std::vector<Ekr::u8> image = Ekr::TileTest::fNamedSceneImage("env");
    fWriteRaw("data/levels/dev/env.ekrb", std::string(image.begin(), image.end()));
    fWriteRaw("data/levels/dev/waves.tabb", "not a table");
    fWriteRaw("data/kept.tabb", "not a table");
    for (const char* movie : {"loadingroot", "systemmenu", "ingameroot"})
    {
        fWriteRaw(std::string("data/gui/flash/") + movie + ".swfb", "not a movie");
    }
    Ekr::tResourcePtr kept;
    mApp.fAddResource(kept, Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("kept.tab")), true);
    ASSERT_TRUE(kept);
    tLevelLoadInfo record = fDevLevel(0);
    record.mMapPath = Ekr::tFilePathPtr("levels/dev/dev.ekrml");
    record.mWaveList = Ekr::tFilePathPtr("levels/dev/waves.tab");
    record.mEnvironmentPath = Ekr::tFilePathPtr("levels/dev/env.ekrml");
    mApp.fRequestLevelLoad(record);
    mApp.fStartLevelLoadState();
    const tGameLevelLoadStatePtr load = mApp.fLevelLoadState();
    ASSERT_TRUE(load);

    using tStep = std::vector<std::pair<Ekr::u32, std::string>>;
    std::vector<tStep> steps;
    for (Ekr::u32 frame = 0; frame < Testing::cLevelLoadFrames && mApp.fLevelLoadState(); ++frame)
    {
        mApp.fPreTick(1.0f / 30.0f);
        mApp.fResourceDepot().fUpdateLoads();
        for (const Ekr::tResourcePtr& resource : load->fLoadList())
        {
            resource->fBlockUntilLoaded();
        }
        mApp.fTickStates();
        tStep step;
        for (const Ekr::tResourcePtr& resource : load->fLoadList())
        {
            step.emplace_back(resource->fId().mClassId, std::string(resource->fId().mPath.fView()));
        }
        if (load->fPhase() == Ekr::tLoadLevelState::cPhaseLoading && (steps.empty() || steps.back() != step))
        {
            steps.push_back(step);
        }
    }
    const auto fPath = [](const char* path) { return std::string(Ekr::tFilePathPtr(path).fView()); };
    const Ekr::u32 table = 0xa687305f;
    const Ekr::u32 scene = 0x54eedb93;
    const Ekr::u32 movie = 0x65fdee83;
    const std::vector<tStep> expected = {
        {{table, fPath("kept.tabb")}},
        {{table, fPath("levels/dev/waves.tabb")}},
        {{scene, fPath("levels/dev/env.ekrb")},
         {movie, fPath("gui/flash/loadingroot.swfb")},
         {movie, fPath("gui/flash/systemmenu.swfb")},
         {movie, fPath("gui/flash/ingameroot.swfb")},
         {scene, fPath("levels/dev/dev.ekrb")}},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(load->fIsFinished());
    ASSERT_NE(mApp.fLevelEntity(), nullptr) << "the map loaded and spawned";
}

// The level start makes the application's swap the engine's hook: a scene placed by the map
// loads the file of its team's country (a player's hero's, else the level's for team 0 and the
// enemy's for the others), or of the level's country under a folder row.
TEST_F(GameAppLevelMaps, APlacedSceneLoadsTheFileOfItsCountry)
{
    mApp.fSetDataTable(tGameApp::cResourceOverridesTable,
                       fTable("datatables/resourceoverrides.tab",
                              "[table IndividualResourceOverrideTable]\n"
                              "row | SwapBehavior:n | GB:f | FR:f\n"
                              "units/tank.ekrb | 0 | units/gb/tank.ekrb | units/fr/tank.ekrb\n"
                              "units/jeep.ekrb | 0 | units/gb/jeep.ekrb |\n"
                              "[table ResourcePathOverrideTable]\n"
                              "row | SwapBehavior:n | GB:f | FR:f\n"
                              "props | 2 | props/gb | props/fr\n"));
    for (const char* name : {"units/tank", "units/gb/tank", "units/fr/tank", "units/jeep", "units/gb/jeep",
                             "props/crates/box", "props/fr/crates/box", "props/gb/crates/box"})
    {
        const std::vector<Ekr::u8> image = Ekr::TileTest::fNamedSceneImage(name);
        fWriteRaw(std::string("data/") + name + ".ekrb", std::string(image.begin(), image.end()));
    }
    // Team 0's player's hero is of France; team 1 has no player, so the level's enemy country
    // (Britain) counts for it; team 2's jeep has no French replacement.
    std::vector<Ekr::u8> map;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileSceneSource("scene\n"
                                                "place units/tank.ekrb\nenum 1 0\n"
                                                "place units/tank.ekrb\nenum 1 1\n"
                                                "place units/jeep.ekrb\nenum 1 2\n"
                                                "place props/crates/box.ekrb\n",
                                                map, error))
        << error;
    fWriteRaw("data/levels/dev/placer.ekrb", std::string(map.begin(), map.end()));
    mApp.fAddPlayer(fPlayerOf(0, 0, 0, "FR"));
    mApp.fAddPlayer(fPlayerOf(2, 1, 1, "FR"));

    tLevelLoadInfo record = fDevLevel(0);
    record.mMapPath = Ekr::tFilePathPtr("levels/dev/placer.ekrml");
    record.mCountry = tStringPtr("FR");
    record.mEnemyCountry = tStringPtr("GB");
    mApp.fRequestLevelLoad(record);
    Testing::fRunLevelLoad(mApp);
    EXPECT_EQ(Ekr::fEntityDescLoadHook().mUser, &mApp);
    const Ekr::tEntity* level = mApp.fLevelEntity();
    ASSERT_NE(level, nullptr);
    std::vector<std::string> placed;
    for (Ekr::u32 i = 0; i < level->fChildCount(); ++i)
    {
        placed.push_back(Ekr::fSceneResourcePath(level->fChild(i)));
    }
    const auto fPath = [](const char* path) { return std::string(Ekr::tFilePathPtr(path).fView()); };
    EXPECT_EQ(placed,
              (std::vector<std::string>{fPath("units/fr/tank.ekrb"), fPath("units/gb/tank.ekrb"),
                                        fPath("units/jeep.ekrb"), fPath("props/fr/crates/box.ekrb")}));

    // An application that goes takes its hook with it.
    {
        tGameApp other;
        other.fInstallEntitySwapHook();
        EXPECT_EQ(Ekr::fEntityDescLoadHook().mUser, &other);
    }
    EXPECT_EQ(Ekr::fEntityDescLoadHook().mSwap, nullptr);
}

TEST_F(GameAppLevelMaps, TheMapSpawnsBelowTheRootAndGoesWithTheNextLoad)
{
    tLevelLoadInfo record = fDevLevel(0);
    record.mMapPath = Ekr::tFilePathPtr("levels/dev/dev.ekrml");
    mApp.fRequestLevelLoad(record);
    Testing::fRunLevelLoad(mApp);
    Ekr::tEntity& root = mApp.fSceneGraph()->fRootEntity();
    ASSERT_NE(mApp.fLevelEntity(), nullptr);
    EXPECT_EQ(mApp.fLevelEntity()->fParent(), &root);
    EXPECT_EQ(root.fChildCount(), 1u);
    EXPECT_EQ(mApp.fLevelPhases().fCount(), 8u);

    // A level without a map: the old one is gone and nothing takes its place.
    mApp.fRequestLevelLoad(fDevLevel(1));
    Testing::fRunLevelLoad(mApp);
    EXPECT_EQ(mApp.fLevelEntity(), nullptr);
    EXPECT_EQ(root.fChildCount(), 0u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using LevelScript = Ekr::tEntityScriptTestVm;

// A pass over the timed callbacks ticks the records there when it began: one a callback adds
// waits for the next pass, so a callback that adds itself again with no delay fires once a
// pass, and one of 0.5 s added in a pass of 0.25 s ticks fires two passes later.
TEST_F(LevelScript, ACallbackAddedDuringAPassWaitsForTheNextPass)
{
    tGameApp app;
    Ekr::tGameAppBase::fExportApplicationScript(fVm());
    Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
    app.fExportScriptInterface(fVm());
    app.fSetLevelActive(true);
    ASSERT_TRUE(fRun("rearmed <- 0; later <- 0;"
                     "function Rearm() { ::rearmed += 1; GameApp.AddTimedCallback(0, Rearm); }"
                     "function Later() { ::later += 1; }"
                     "GameApp.AddTimedCallback(0, Rearm);"
                     "GameApp.AddTimedCallback(0, function() { GameApp.AddTimedCallback(0.5, Later); });"));
    const struct
    {
        int mRearmed;
        int mLater;
        Ekr::u32 mLeft;
    } passes[] = {{1, 0, 2}, {2, 0, 2}, {3, 1, 1}};
    for (const auto& pass : passes)
    {
        app.fTickTimedCallbacks(0.25f);
        EXPECT_EQ(fEval<int>("rearmed"), pass.mRearmed);
        EXPECT_EQ(fEval<int>("later"), pass.mLater) << "after " << pass.mRearmed << " passes";
        EXPECT_EQ(app.fTimedCallbackCount(), pass.mLeft);
    }
}

// The level script's logic becomes the application's current level when it spawns, and its
// thinking runs the callbacks the scripts asked the application for.
TEST_F(LevelScript, TheSpawnedLevelIsCurrentAndRunsTheTimedCallbacks)
{
    tGameApp app;
    Ekr::tGameAppBase::fExportApplicationScript(fVm());
    Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
    app.fExportScriptInterface(fVm());
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> sceneGraph(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    Ekr::tRefCounterPtr<Ekr::tEntity> entity = fEntityScriptNamed("level", &sceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("entity", entity.fGetRawPtr());
    ASSERT_TRUE(fRun("level <- LevelLogic(); entity.Logic = level;"
                     "fired <- 0; GameApp.AddTimedCallback(1.5, function() { ::fired += 1; });"));
    ASSERT_NE(app.fCurrentLevel(), nullptr);
    EXPECT_EQ(app.fCurrentLevel().fGetRawPtr(), tLevelLogic::fFromEntity(entity.fGetRawPtr()));

    // Between levels the callbacks wait.
    sceneGraph->fTick(1.0f);
    EXPECT_EQ(fEval<int>("fired"), 0);
    app.fSetLevelActive(true);
    sceneGraph->fTick(1.0f);
    EXPECT_EQ(fEval<int>("fired"), 0);
    sceneGraph->fTick(1.0f);
    EXPECT_EQ(fEval<int>("fired"), 1);
    EXPECT_EQ(app.fTimedCallbackCount(), 0u);
    // A callback of 0 s runs on the next tick.
    ASSERT_TRUE(fRun("GameApp.AddTimedCallback(0, function() { ::fired += 10; });"));
    EXPECT_EQ(fEval<int>("fired"), 1);
    sceneGraph->fTick(0.016f);
    EXPECT_EQ(fEval<int>("fired"), 11);
    EXPECT_EQ(app.fTimedCallbackCount(), 0u);

    ASSERT_TRUE(fRun("level = null;"));
    sceneGraph->fRootEntity().fClearChildren();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A level-load record takes the difficulty from "Game_InitialDifficulty"; its environment is
// drawn among the teams' countries only while the game lobby is customised or online ranked.
class GameAppLevelRecords : public tGameAppOnRoot
{
};

TEST_F(GameAppLevelRecords, DifficultyAndTheLobbysEnvironmentChoice)
{
    std::string levels;
    for (const char* name : {"FrontEnd", "HeadToHead", "Offense", "Survival", "MiniGame"})
    {
        levels += std::string("[table ") + name + "]\nrow | Map:f\n";
    }
    levels +=
        "[table Dev]\nrow | Map:f | EnvironmentEkrmlPath:f\nonly | levels/a/b.ekrml | levels/env.ekrml\n";
    mApp.fSetDataTable(tGameApp::cLevelResourcesTable, fTable("datatables/levelresources.tab", levels));
    mApp.fSetDataTable(tGameApp::cResourceOverridesTable,
                       fTable("datatables/resourceoverrides.tab",
                              "[table IndividualResourceOverrideTable]\n"
                              "row | SwapBehavior:n | GB:f\n"
                              "levels/env.ekrml | 2 | levels/env_gb.ekrml\n"));
    // Every team has one player, all of one country: whichever team is drawn, its country's.
    for (Ekr::s32 team = 0; team < 3; ++team)
    {
        mApp.fAddPlayer(fPlayerOf(team, team, static_cast<Ekr::u32>(team), "GB"));
    }
    tLevelLoadInfo record;
    mApp.fGetLevelLoadInfo(record, 5, 0);
    EXPECT_EQ(record.mDifficulty, 1) << "the default";
    EXPECT_EQ(record.mEnvironmentPath, Ekr::tFilePathPtr("levels/env.ekrml"))
        << "no lobby mode asks for a choice";

    tGameApp::fSetCurrentDifficulty(3);
    tLevelData& lobby = mApp.fSecondLobbyInfo().mLevelData;
    struct tCase
    {
        Ekr::u8 mFlags;
        const char* mEnvironment;
    } const cases[] = {
        {tLevelData::cModeCustomised, "levels/env_gb.ekrml"},
        {tLevelData::cModeOnline, "levels/env_gb.ekrml"},
        {tLevelData::cModeOnline | tLevelData::cModeCoop, "levels/env.ekrml"},
        {tLevelData::cModeCoop, "levels/env.ekrml"},
    };
    for (const tCase& c : cases)
    {
        lobby.mModeFlags = c.mFlags;
        mApp.fGetLevelLoadInfo(record, 5, 0);
        EXPECT_EQ(record.mDifficulty, 3) << int(c.mFlags);
        EXPECT_EQ(record.mEnvironmentPath, Ekr::tFilePathPtr(c.mEnvironment)) << int(c.mFlags);
    }
    lobby.mModeFlags = 0;
    tGameApp::fSetCurrentDifficulty(1);
}
} // namespace
} // namespace Gav
