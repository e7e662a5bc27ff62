// The application runs the players' level hooks over a level's life: the level's spawn puts
// every player into the scene graph, the start of play puts them in gameplay, and unloading
// the level takes them out again.

#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using PlayerHooks = Ekr::tEntityScriptTestVm;

// The local player is built with a user and the remote one without, so the same steps can be
// checked for what both players share and for what only a local one gets. Each stage of the
// level's life is followed by its own checks, so the order of the calls is part of what is tested.
TEST_F(PlayerHooks, PlayersJoinTheSceneGraphWithTheLevelAndLeaveWithIt)
{
    tGameApp app;
    // The script interfaces must be exported before any script runs: the level below is made by a
    // script that constructs LevelLogic by name.
    Ekr::tGameAppBase::fExportApplicationScript(fVm());
    Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
    app.fExportScriptInterface(fVm());
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    Ekr::tSceneGraph& scene = *app.fSceneGraph();
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr remote(new tPlayer);
    app.fAddPlayer(local);
    app.fAddPlayer(remote);
    // The 30 gives the level's start something to clear; with no money added, the check for 0
    // below would pass even if nothing were reset.
    local->fAddInGameMoney(30);

    app.fStartLevel();
    EXPECT_EQ(local->fMoney(), 0) << "the level's start resets the players";
    Ekr::tRefCounterPtr<Ekr::tEntity> entity = fEntityScriptNamed("level", &scene.fRootEntity());
    fVm().fRootTable().fSetInstance("entity", entity.fGetRawPtr());
    // Giving the entity its logic from script is the step that brings the level in: the current
    // level is checked right after it, and the players' places in the scene graph follow.
    ASSERT_TRUE(fRun("level <- LevelLogic(); entity.Logic = level;"));
    ASSERT_NE(app.fCurrentLevel(), nullptr);
    for (const tPlayerPtr& player : {local, remote})
    {
        EXPECT_TRUE(scene.fIsLiveLogic(player.fGetRawPtr()));
        EXPECT_NE(player->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    }
    // Both players are in the act list, but only the one with a user has a camera to run, so the
    // remote player must stay out of the camera list.
    EXPECT_NE(local->fRunListSlot(Ekr::cRunListCameraST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(remote->fRunListSlot(Ekr::cRunListCameraST), Ekr::tLogic::cNotInList);

    app.fBeginSimulation();
    EXPECT_TRUE(local->fInGameplay());
    app.fUnloadLevel();
    app.fStopLevel();
    EXPECT_FALSE(local->fInGameplay());
    for (const tPlayerPtr& player : {local, remote})
    {
        EXPECT_FALSE(scene.fIsLiveLogic(player.fGetRawPtr()));
        EXPECT_EQ(player->fSceneGraph(), nullptr);
    }

    // The script's global still holds the level logic, so it is let go before the root's children
    // are cleared.
    ASSERT_TRUE(fRun("level = null;"));
    scene.fRootEntity().fClearChildren();
}

// The level script names players and users; the level finds them in the application's list.
TEST_F(PlayerHooks, TheLevelsGoalNamesTakePlayersAndUsers)
{
    tGameApp app;
    Ekr::tGameAppBase::fExportApplicationScript(fVm());
    Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
    app.fExportScriptInterface(fVm());
    Ekr::tUser::fExportScriptInterface(fVm());
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_OFFLINE;
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(info));
    // The stranger joins first and takes index 0, so a lookup that simply returned the first
    // player would not find the user's player.
    const tPlayerPtr stranger(new tPlayer);
    const tPlayerPtr local(new tPlayer(user));
    app.fAddPlayer(stranger);
    app.fAddPlayer(local);
    app.fStartLevel();
    Ekr::tRefCounterPtr<Ekr::tEntity> entity = fEntityScriptNamed("level", &app.fSceneGraph()->fRootEntity());
    fVm().fRootTable().fSetInstance("entity", entity.fGetRawPtr());
    fVm().fRootTable().fSetInstance("player", local.fGetRawPtr());
    fVm().fRootTable().fSetInstance("user", user.fGetRawPtr());
    ASSERT_TRUE(fRun("level <- LevelLogic(); entity.Logic = level;"));
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    ASSERT_NE(level, nullptr);

    ASSERT_TRUE(local->fMaySaveStats());
    // The progress is compared with its value before the call, so the test doesn't depend on where
    // a started level sets it.
    const Ekr::u16 before = local->fLevelScores().mRankProgress;
    ASSERT_TRUE(fRun("level.IncRankProgress(player, 3);"));
    EXPECT_EQ(local->fLevelScores().mRankProgress, before + 3);
    // The user's player is list index 1.
    EXPECT_EQ(fEval<Ekr::s32>("level.RationTicketHasProgress(0, user)"), 0);
    // The same query gives 0 before this call and 1 after it, which ties the answer to the
    // recorded progress. A null user still gets 0 afterwards, since it names no player.
    level->fRationTicketProgress(0, 2.0f, 5.0f);
    EXPECT_EQ(fEval<Ekr::s32>("level.RationTicketHasProgress(0, user)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("level.RationTicketHasProgress(0, null)"), 0);
    // Not in the player's wave lists: nothing is bought.
    ASSERT_TRUE(fRun("::bought <- level.PurchaseOffensiveWave(WaveDesc(), player);"));
    EXPECT_EQ(fEval<Ekr::s32>("bought"), 0);
    EXPECT_TRUE(fEval<bool>("level.RationTicketUI == null")) << "the goal panel has no script yet";

    ASSERT_TRUE(fRun("level = null;"));
    app.fUnloadLevel();
    app.fStopLevel();
    app.fSceneGraph()->fRootEntity().fClearChildren();
}

// A level's start tells ground cover whether several local players share the screen (then it is
// off) and whether "Game_Renderer_GroundCover_ForceForever" draws every cell.
TEST(GroundCoverAtLevelStart, SplitScreenAndForeverFollowTheLocalPlayers)
{
    using Ekr::Gfx::tGroundCoverCloud;
    tGameApp app;
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    const tPlayerPtr first(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    // Two players are in the list at the first start but only one has a user, so counting list
    // entries instead of local players would wrongly turn ground cover off.
    app.fAddPlayer(first);
    app.fAddPlayer(tPlayerPtr(new tPlayer));
    app.fStartLevel();
    EXPECT_FALSE(tGroundCoverCloud::fIsGloballyDisabled()) << "one local player and a remote one";
    EXPECT_FALSE(tGroundCoverCloud::fHasDistanceOverride());
    app.fAddPlayer(tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))));
    {
        // The variable is set only around the second start. The checks come after the scope
        // closes, so they show that the start itself passed the setting on to ground cover.
        const Ekr::tScopedDevVar forever("Game_Renderer_GroundCover_ForceForever", "true");
        app.fStartLevel();
    }
    EXPECT_TRUE(tGroundCoverCloud::fIsGloballyDisabled()) << "two local players";
    EXPECT_TRUE(tGroundCoverCloud::fHasDistanceOverride());
    app.fStopLevel();
    // These settings are static and outlive the application, so both are put back for the tests
    // that run later in the same process.
    tGroundCoverCloud::fSetSplitScreen(false);
    tGroundCoverCloud::fSetDistanceOverride(-1.f);
}
} // namespace
} // namespace Gav
