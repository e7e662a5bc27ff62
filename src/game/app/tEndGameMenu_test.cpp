#include "game/app/menus/tEndGameMenu.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;

tLevelLoadInfo fLevel(Ekr::u8 flags, const char* missionId = "")
{
    tLevelLoadInfo record;
    record.mGameMode.mState = tGameMode::cStateNormal;
    record.mGameMode.mFlags = flags;
    record.mMapType = 7;
    record.mLevelIndex = 0;
    record.mMissionId = Ekr::tStringPtr(missionId);
    return record;
}

// The store holds an end-game menu from the start of a level that is not the front end to its
// unload; the movie reaches it through "endGameMenu" and calls its actions in their kinds.
TEST(tEndGameMenu, TheStoreHoldsOneForALevelAndTheMovieCallsItsActions)
{
    tGameApp app;
    tGameFuiDataStore& gameStore = tGameFuiDataStore::fInstance();
    gameStore.fExportFuiInterface();
    tEndGameMenu::fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject storeObject = store.fFindInstance("gameFuiDataStore");

    tGameMode frontEnd;
    frontEnd.mState = tGameMode::cStateFrontEnd;
    gameStore.fCreateInGameMenus(frontEnd);
    EXPECT_EQ(gameStore.fEndGameMenu(), nullptr) << "the front end has none";
    gameStore.fShowEndGameMenu();

    const tLevelLoadInfo level = fLevel(0);
    gameStore.fCreateInGameMenus(level.mGameMode);
    tEndGameMenu* const menu = gameStore.fEndGameMenu();
    ASSERT_NE(menu, nullptr);
    gameStore.fCreateInGameMenus(level.mGameMode);
    EXPECT_EQ(gameStore.fEndGameMenu(), menu) << "one per level";
    tDataStoreResult result;
    ASSERT_TRUE(store.fRequest(storeObject, "endGameMenu", tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, menu);
    EXPECT_EQ(result.mObject.mClass, store.fFindClass(tEndGameMenu::cDataStoreName));
    const Ekr::tDataStoreObject menuObject = result.mObject;

    EXPECT_EQ(menu->fShows(), 0u);
    gameStore.fShowEndGameMenu();
    EXPECT_EQ(menu->fShows(), 1u);

    // The kinds: "ExitGame" and "ReloadLevel" answer Int 0, "PlayNextLevel" nothing.
    const Ekr::tLogCapture log;
    EXPECT_FALSE(store.fRequest(menuObject, "ExitGame", tDataStoreResult::cNone, {}, result));
    EXPECT_NE(log.fText().find("ExitGame: the UI asked for a result of another kind than Int"),
              std::string::npos)
        << log.fText();
    EXPECT_FALSE(store.fRequest(menuObject, "PlayNextLevel", tDataStoreResult::cInt, {}, result));
    EXPECT_NE(log.fText().find("PlayNextLevel: the UI asked for a result of another kind than Void"),
              std::string::npos);
    EXPECT_FALSE(app.fLevelSwitchPending()) << "a refused request calls nothing";
    app.fSetCurrentLevelLoadInfo(level);
    ASSERT_TRUE(store.fRequest(menuObject, "CanReloadLevel", tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    EXPECT_FALSE(app.fLevelSwitchPending()) << "asking loads nothing";
    result.mInt = 7;
    ASSERT_TRUE(store.fRequest(menuObject, "ReloadLevel", tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0);
    EXPECT_TRUE(app.fLevelSwitchPending());
    EXPECT_TRUE(store.fRequest(menuObject, "PlayNextLevel", tDataStoreResult::cNone, {}, result));

    gameStore.fReleaseInGameMenus();
    ASSERT_TRUE(store.fRequest(storeObject, "endGameMenu", tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
}

// "ReloadLevel" plays a single-player, co-op or customised match of this machine's own again, never
// another (a networked match's level would load here alone), and the results offer it
// ("CanReloadLevel") only then; "ExitGame"
// tells the level the player leaves and goes back to the front end, also from a co-op match
// while the network manager has no session to leave.
TEST(tEndGameMenu, ReloadAndExitFollowTheGameMode)
{
    struct tCase
    {
        Ekr::u8 mFlags;
        bool mReloads;
    };
    const tCase cases[] = {
        {0, true},
        {tGameMode::cCoOp, true},
        {tGameMode::cVersus, false},
        {tGameMode::cVersus | tGameMode::cCustomise, true},
        {tGameMode::cNetworked, false},
        {tGameMode::cCoOp | tGameMode::cNetworked, false},
        {tGameMode::cVersus | tGameMode::cCustomise | tGameMode::cNetworked, false},
    };
    for (const tCase& c : cases)
    {
        tGameApp app;
        app.fSetCurrentLevelLoadInfo(fLevel(c.mFlags));
        tEndGameMenu menu;
        EXPECT_EQ(tEndGameMenu::fOffersReload(), c.mReloads) << "flags " << int(c.mFlags);
        EXPECT_EQ(menu.fReloadLevel(), 0);
        EXPECT_EQ(app.fLevelSwitchPending(), c.mReloads) << "flags " << int(c.mFlags);
        if (c.mReloads)
        {
            EXPECT_EQ(app.fNextLevelLoadInfo().mSkipBriefing, 1u);
        }
    }
    for (const Ekr::u8 flags : {Ekr::u8(0), tGameMode::cCoOp})
    {
        tGameApp app;
        app.fSetCurrentLevelLoadInfo(fLevel(flags));
        const tLevelLogicPtr level(new tLevelLogic);
        app.fSetCurrentLevel(level);
        const Ekr::u32 before = app.fFrontEndRequests();
        tEndGameMenu menu;
        EXPECT_EQ(menu.fExitGame(), 0);
        EXPECT_TRUE(level->fExitRequested());
        EXPECT_EQ(app.fFrontEndRequests(), before + 1) << "flags " << int(flags);
        EXPECT_EQ(app.fNextLevelLoadInfo().mMapType, -1) << "no level tables: the default record";
        app.fSetCurrentLevel(tLevelLogicPtr());
    }
}

// "PlayNextLevel" goes on to the next row of the current level's table that a single player or a
// co-op team plays (a versus row is passed over), for a single-player or co-op match outside the
// weekly war, and the results offer it ("HasNextLevel") only then; after the table's last such
// row nothing is offered and nothing loads. With the dev variable on, the players take the last
// hero they were rewarded first, also when the level goes nowhere.
using EndGameMenuOnRoot = tGameAppOnRoot;

TEST_F(EndGameMenuOnRoot, TheNextLevelIsTheTablesNextRowItsPlayersPlay)
{
    std::string tables;
    for (const char* name :
         {"FrontEnd", "HeadToHead", "Offense", "Survival", "MiniGame", "DevSinglePlayer", "War"})
    {
        tables += std::string("[table ") + name + "]\nrow | Map:f\n";
    }
    tables += "[table Campaign]\n"
              "row        | Map:f                | GameModeState:Int | GameModeFlags:GameEnumArray(82)\n"
              "c1         | levels/c/one.ekrml   | 1 |\n"
              "c1_versus  | levels/c/one.ekrml   | 1 | VERSUS\n"
              "Campaign_2 | levels/c/two.ekrml   | 1 |\n"
              "c3_versus  | levels/c/three.ekrml | 1 | VERSUS\n";
    mApp.fSetDataTable(tGameApp::cLevelResourcesTable, fTable("datatables/levelresources.tab", tables));
    ASSERT_NE(mApp.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);

    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    mApp.fAddPlayer(player);
    player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    player->fSetHeroReward(Ekr::tStringPtr("hero_b"));
    const tPlayerPtr unrewarded(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    mApp.fAddPlayer(unrewarded);
    unrewarded->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("hero_c"));
    tEndGameMenu menu;

    mApp.fSetCurrentLevelLoadInfo(fLevel(tGameMode::cVersus));
    EXPECT_FALSE(tEndGameMenu::fOffersNextLevel()) << "versus";
    menu.fPlayNextLevel();
    EXPECT_FALSE(mApp.fLevelSwitchPending()) << "versus";
    EXPECT_EQ(player->fGetUserProfile()->fSelectedHeroKey().fView(), "hero_a") << "dev variable off";

    {
        const Ekr::tScopedDevVar autoSelect("Gameplay_EndGameMenu_AutoSelectRewardedHeroes", "true");
        mApp.fSetCurrentLevelLoadInfo(fLevel(0, "week_3"));
        EXPECT_FALSE(tEndGameMenu::fOffersNextLevel()) << "a weekly-war mission";
        menu.fPlayNextLevel();
        EXPECT_FALSE(mApp.fLevelSwitchPending()) << "a weekly-war mission";
        EXPECT_EQ(player->fGetUserProfile()->fSelectedHeroKey().fView(), "hero_b");
        EXPECT_EQ(unrewarded->fGetUserProfile()->fSelectedHeroKey().fView(), "hero_c") << "nothing rewarded";
    }

    tLevelLoadInfo last = fLevel(0);
    last.mLevelIndex = 2;
    mApp.fSetCurrentLevelLoadInfo(last);
    EXPECT_FALSE(tEndGameMenu::fOffersNextLevel()) << "only a versus row after the last";
    menu.fPlayNextLevel();
    EXPECT_FALSE(mApp.fLevelSwitchPending()) << "only a versus row after the last";

    mApp.fSetCurrentLevelLoadInfo(fLevel(tGameMode::cCoOp));
    EXPECT_TRUE(tEndGameMenu::fOffersNextLevel());
    menu.fPlayNextLevel();
    ASSERT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mRowName, Ekr::tStringPtr("Campaign_2"));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mLevelIndex, 2);
}
} // namespace
} // namespace Gav
