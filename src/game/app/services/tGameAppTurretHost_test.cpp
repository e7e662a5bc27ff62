// Turrets reach the application's players, the match's mode and the replacement scenes through
// the turret host it installs.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/turret/tTurretServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
// A player's action node queues the upgrades, repairs and sales of turrets by the key of the
// build site below them (x and z truncated toward zero); without a node nothing is queued.
TEST(GameAppTurretHost, BuildActionsNameTheTurretsSiteByItsKey)
{
    tGameApp app;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    app.fAddPlayer(player);
    const Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity);
    site->fMoveTo(Ekr::Math::tVec3f(3.6f, 0.0f, -8.2f));
    site->fAcquireLogic(new tBuildSiteLogic);
    Ekr::tEntity* mount = new Ekr::tEntity;
    site->fAddChild(mount);
    Ekr::tEntity* gun = new Ekr::tEntity;
    mount->fAddChild(gun);
    tTurretLogic* turret = new tTurretLogic;
    gun->fAcquireLogic(turret);

    tTurretServices& host = tTurretServices::fGet();
    ASSERT_TRUE(tTurretServices::fIsInstalled());
    host.fActionNode(*player, tTurretLogic::cActionSell, -1, *turret);
    const tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    player->fSetActionNode(node);
    host.fActionNode(*player, tTurretLogic::cActionUpgrade, 2, *turret);
    host.fActionNode(*player, tTurretLogic::cActionRepair, -1, *turret);
    host.fActionNode(*player, tTurretLogic::cActionReplaced, -1, *turret);
    host.fActionNode(*player, tTurretLogic::cActionSell, -1, *turret);
    const std::vector<tNetBuildActionSync::tRecord>& queue = node->fBuildActions().fQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].mType, 3u);
    EXPECT_EQ(static_cast<const tNetUpgradeTurretPayload&>(*queue[0].mPayload).mUpgradeIndex, 2);
    // A turret without a step table has no price: the player paid nothing for it.
    EXPECT_EQ(static_cast<const tNetUpgradeTurretPayload&>(*queue[0].mPayload).mPaid, 0);
    EXPECT_EQ(static_cast<const tNetUpgradeTurretPayload&>(*queue[0].mPayload).mKey, (tPositionKey{3, -8}));
    EXPECT_EQ(queue[1].mType, 6u);
    EXPECT_EQ(queue[2].mType, 2u);
    // The replacement got its state tree below the build actions, child 0, and a turret id on
    // the player's (none: the player has no id); a second notice adds no second tree.
    ASSERT_EQ(node->fBuildActions().fChildComponents().size(), 1u);
    const auto* tree =
        static_cast<const tNetTurretSync*>(node->fBuildActions().fChildComponents()[0].fGetRawPtr());
    EXPECT_EQ(tree->fSyncId(), 0);
    EXPECT_EQ(tree->fTurretEntity(), gun);
    EXPECT_EQ(turret->fNetId(), -1);
    host.fActionNode(*player, tTurretLogic::cActionReplaced, -1, *turret);
    EXPECT_EQ(node->fBuildActions().fChildComponents().size(), 1u);
    tNetObjectRegistry::fInstance().fReset();
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryPlayer, 0, player.fGetRawPtr());
    tTurretLogic* replacement = new tTurretLogic;
    Ekr::tEntity* second = new Ekr::tEntity;
    mount->fAddChild(second);
    second->fAcquireLogic(replacement);
    host.fActionNode(*player, tTurretLogic::cActionReplaced, -1, *replacement);
    EXPECT_EQ(node->fBuildActions().fChildComponents().size(), 2u);
    EXPECT_EQ(replacement->fNetId(), 103000);
    tNetObjectRegistry::fInstance().fReset();
}

// In an online match a turret placed for a player joins his tree below his build actions (where
// the other machines replay his placement), whoever this machine's first player is; a turret
// nobody placed joins the first player's tree; outside online play none joins.
TEST(GameAppTurretHost, APlacedTurretJoinsItsPlayersTreeOnline)
{
    tGameApp app;
    const tPlayerPtr first(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr placer(new tPlayer());
    app.fAddPlayer(first);
    const tPlayerActionNodePtr firstNode(new tPlayerActionNode(0, true));
    const tPlayerActionNodePtr placerNode(new tPlayerActionNode(2, false));
    first->fSetActionNode(firstNode);
    placer->fSetActionNode(placerNode);
    const tLevelLogicPtr level(new tLevelLogic());
    const auto turretOf = [](const tPlayerPtr& owner)
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity);
        tTurretLogic* turret = new tTurretLogic;
        entity->fAcquireLogic(turret);
        turret->fSetOwnerPlayer(owner.fGetRawPtr());
        return entity;
    };
    const std::size_t children = firstNode->fChildComponents().size();
    const Ekr::tRefCounterPtr<Ekr::tEntity> offline = turretOf(placer);
    tTurretServices& host = tTurretServices::fGet();
    host.fJoinOnlineTree(*tTurretLogic::fFromEntity(offline.fGetRawPtr()));
    EXPECT_TRUE(placerNode->fBuildActions().fChildComponents().empty());
    EXPECT_EQ(firstNode->fChildComponents().size(), children);

    tLevelLoadInfo online = app.fCurrentLevelLoadInfo();
    online.mGameMode.fAdd(tGameMode::cNetworked);
    app.fSetCurrentLevelLoadInfo(online);
    const tLevelLogicPtr onlineLevel(new tLevelLogic());
    ASSERT_TRUE(onlineLevel->fGameMode().fIsNetworked());
    const Ekr::tRefCounterPtr<Ekr::tEntity> placed = turretOf(placer);
    const Ekr::tRefCounterPtr<Ekr::tEntity> unplaced = turretOf(tPlayerPtr());
    host.fJoinOnlineTree(*tTurretLogic::fFromEntity(placed.fGetRawPtr()));
    host.fJoinOnlineTree(*tTurretLogic::fFromEntity(unplaced.fGetRawPtr()));
    ASSERT_EQ(placerNode->fBuildActions().fChildComponents().size(), 1u);
    EXPECT_EQ(static_cast<const tNetTurretSync&>(*placerNode->fBuildActions().fChildComponents()[0]).fTurretEntity(),
              placed.fGetRawPtr());
    EXPECT_TRUE(firstNode->fBuildActions().fChildComponents().empty());
    ASSERT_EQ(firstNode->fChildComponents().size(), children + 1);
    EXPECT_EQ(static_cast<const tNetTurretSync&>(*firstNode->fChildComponents().back()).fTurretEntity(),
              unplaced.fGetRawPtr());
    tNetObjectRegistry::fInstance().fReset();
}

// A player on keyboard and mouse aims a turret with the mouse: a frame's movement is the aim
// stick, the movement over the turrets' largest step of 50 pixels times the gain of the default
// sensitivity (0.5 times 18, plus 1: 10), x to the right and y up, the screen's y growing down.
TEST(GameAppTurretHost, APlayerOnKeyboardAndMouseAimsTurretsWithTheMouse)
{
    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tMouse> mouse(new Ekr::tMouse);
    user->fBindMouse(mouse.fGetRawPtr());
    const tPlayerPtr local(new tPlayer(user));
    app.fAddPlayer(local);
    local->fGameController().fSetMode(tGameController::cModeKeyboardMouse);
    struct tCase
    {
        Ekr::s16 mDx;
        Ekr::s16 mDy;
        Ekr::f32 mX;
        Ekr::f32 mY;
    };
    for (const tCase& step : {tCase{-3, 0, -0.6f, 0.0f}, tCase{0, 4, 0.0f, -0.8f}, tCase{0, 0, 0.0f, 0.0f}})
    {
        Ekr::tMouseState state = mouse->fNewestState();
        state.mX = static_cast<Ekr::s16>(state.mX + step.mDx);
        state.mY = static_cast<Ekr::s16>(state.mY + step.mDy);
        state.mDeltaX = step.mDx;
        state.mDeltaY = step.mDy;
        mouse->fPushState(state);
        const Ekr::Math::tVec2f stick = tTurretServices::fGet().fAimStick(*local);
        EXPECT_NEAR(stick.x, step.mX, 1e-5f) << step.mDx << ", " << step.mDy;
        EXPECT_NEAR(stick.y, step.mY, 1e-5f) << step.mDx << ", " << step.mDy;
    }
}

TEST(GameAppTurretHost, TurretsReachThePlayersTheirHudsAndNoSceneThatIsNotLoaded)
{
    std::vector<tLevelHud::tCall> hudCalls;
    {
        tGameApp app;
        const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        const tPlayerPtr remote(new tPlayer);
        app.fAddPlayer(local);
        app.fAddPlayer(remote);
        tTurretServices& host = tTurretServices::fGet();
        ASSERT_TRUE(tTurretServices::fIsInstalled());

        EXPECT_EQ(host.fPlayers(), (std::vector<tPlayer*>{local.fGetRawPtr(), remote.fGetRawPtr()}));
        // No tables loaded and no match: no upgrade rows, neither versus nor round-based.
        EXPECT_EQ(host.fUpgradesTable(), nullptr);
        EXPECT_FALSE(host.fVersusOrCustomize());
        EXPECT_FALSE(host.fRoundBasedVersus());
        // Nothing pressed; a player without an audio source hears nothing, and nothing fails.
        EXPECT_FALSE(host.fFireHeld(*local));
        host.fPlayerAudio(*remote, tTurretLogic::cAudioSold);

        // Only a local player's HUD shows the charge (player index 0) or the threshold.
        tLevelHud& hud = tLevelLogic::fHud();
        hud.mCalls.clear();
        host.fChargeDisplay(*local, 0.5f, false);
        host.fChargeDisplay(*local, 0.75f, true);
        host.fChargeDisplay(*remote, 0.25f, false);
        hudCalls = hud.mCalls;

        // Without a hero, a unit row or a loaded scene nothing is spawned.
        const Ekr::tRefCounterPtr<Ekr::tEntity> parent(new Ekr::tEntity);
        const auto spawnClock = [&host](tPlayer* player, bool large, Ekr::tEntity& below)
        {
            Ekr::tEntity* clock = nullptr;
            EXPECT_TRUE(host.fSpawnClock(player, large, below, clock)) << "the game spawns clocks";
            return clock;
        };
        EXPECT_EQ(spawnClock(local.fGetRawPtr(), true, *parent), nullptr);
        EXPECT_EQ(spawnClock(nullptr, false, *parent), nullptr);
        EXPECT_EQ(host.fSpawnUnitScene(Ekr::tStringPtr("TURRET_MG_02"), Ekr::tStringPtr("USA"), *parent),
                  nullptr);
        EXPECT_EQ(parent->fChildCount(), 0u);

        // The level's tutorial switches keep turrets whole and make upgrades free.
        ASSERT_TRUE(tTurretServices::fIsInstalled());
        EXPECT_FALSE(host.fTurretsInvulnerable()) << "no level";
        const tLevelLogicPtr level(new tLevelLogic);
        EXPECT_FALSE(host.fTurretsInvulnerable());
        EXPECT_FALSE(host.fPurchasesIgnoreMoney());
        level->mTutDisableDepleteTurretHealth = 1;
        level->mTutFreeUpgrades = 1;
        EXPECT_TRUE(host.fTurretsInvulnerable());
        EXPECT_TRUE(host.fPurchasesIgnoreMoney());
        // Shared turrets under "TutAllowCoopTurrets"; players' turrets hold fire under
        // "TutDisableUse", which the script sets through its setter.
        ASSERT_TRUE(tTurretServices::fIsInstalled());
        EXPECT_FALSE(host.fSharedTurrets());
        EXPECT_FALSE(host.fFireLockout());
        level->mTutAllowCoopTurrets = 1;
        level->mTutDisableUse = 1;
        EXPECT_TRUE(host.fSharedTurrets());
        EXPECT_TRUE(host.fFireLockout());
    }
    ASSERT_EQ(hudCalls.size(), 2u);
    EXPECT_EQ(hudCalls[0].mPlayer, 0);
    EXPECT_EQ(hudCalls[0].mPath, "tInGameRoot.fChargeUpdate");
    EXPECT_EQ(std::stof(hudCalls[0].mArgument), 0.5f);
    EXPECT_EQ(hudCalls[1].mPath, "tInGameRoot.fChargeThreshold");
    EXPECT_EQ(std::stof(hudCalls[1].mArgument), 0.75f);
    // The application takes its hooks with it.
    EXPECT_FALSE(tTurretServices::fIsInstalled());
}

// A turret's replacement is the scene of its unit row, spawned below the parent only once that
// scene has loaded.
class GameAppTurretScenes : public tGameAppOnRoot
{
protected:
    GameAppTurretScenes()
    {
        const std::vector<Ekr::u8> image = Ekr::TileTest::fNamedSceneImage("mg2");
        fWriteRaw("data/units/turret_mg_02.ekrb", std::string(image.begin(), image.end()));
        Ekr::fSetSceneDepot(&mApp.fResourceDepot());
        mApp.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    }
    ~GameAppTurretScenes() override
    {
        mApp.fSceneGraph()->fRootEntity().fClearChildren();
        Ekr::fSetSceneDepot(nullptr);
    }
};

TEST_F(GameAppTurretScenes, AReplacementSpawnsOnlyOnceItsSceneHasLoaded)
{
    mApp.fSessionData().mUnitTables.fSetFile(fTable("datatables/unitsshared.tab",
                                                    "[table USA]\n"
                                                    "row | Entity:f\n"
                                                    "TURRET_MG_02 | units/turret_mg_02.ekrml\n"));
    tTurretServices& host = tTurretServices::fGet();
    Ekr::tEntity& parent = mApp.fSceneGraph()->fRootEntity();
    const Ekr::tStringPtr unit("TURRET_MG_02");
    const Ekr::tStringPtr usa("USA");
    EXPECT_EQ(host.fSpawnUnitScene(unit, usa, parent), nullptr) << "not loaded yet";
    EXPECT_EQ(parent.fChildCount(), 0u);
    const Ekr::tResourcePtr scene = mApp.fResourceDepot().fQueryLoadBlock(
        Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("units/turret_mg_02.ekrml")), this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    EXPECT_NE(host.fSpawnUnitScene(unit, usa, parent), nullptr);
    EXPECT_EQ(host.fSpawnUnitScene(Ekr::tStringPtr("TURRET_MG_03"), usa, parent), nullptr) << "no such row";
}

// The UI data store lists each hero whose "HeroTable" names a file the depot has; turrets take
// that list, with each hero's country, as their upgrade files. An upgrade step is locked until
// the profile's record of the player's current hero has unlocked it among the turret upgrades
// ("tu"); a player without a hero record is locked out of nothing.
using GameAppHeroFiles = tGameAppOnRoot;

TEST_F(GameAppHeroFiles, TurretsTakeTheHeroesDataFilesAndTheProfilesUnlocks)
{
    fTable("datatables/heroes/usa_hero.tab", "[table p0]\nrow | c0:s\n");
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros.tab", "[table Heros]\n"
                                                      "row | Country:s | HeroTable:f\n"
                                                      "none | GERMAN_EMPIRE | \n"
                                                      "usa | USA | datatables/heroes/usa_hero.tab\n"
                                                      "lost | UK | datatables/heroes/missing.tab\n"));
    mApp.fSharePlayerTables();
    tTurretServices& host = tTurretServices::fGet();
    ASSERT_TRUE(tTurretServices::fIsInstalled());
    const std::vector<tTurretLogic::tHeroUpgrades> heroes = host.fHeroUpgrades();
    ASSERT_EQ(heroes.size(), 1u) << "a hero without a file, or with a missing one, has no entry";
    EXPECT_EQ(heroes[0].mCountry, Ekr::tStringPtr("USA"));
    EXPECT_EQ(heroes[0].mHeroRow, 1);
    ASSERT_TRUE(heroes[0].mFile);
    heroes[0].mFile->fBlockUntilLoaded();
    EXPECT_TRUE(heroes[0].mFile->fIsLoaded());

    tPlayer player;
    const Ekr::tStringPtr step("RANGE1");
    EXPECT_FALSE(host.fStepLocked(player, step)) << "no hero record";
    tUserProfile& profile = *player.fGetUserProfile();
    tHeroRecord& record = profile.fAddHeroRecord(Ekr::tStringPtr("usa"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("usa"));
    EXPECT_TRUE(host.fStepLocked(player, step));
    record.fUnlockItem(Ekr::tStringPtr("t0"), step);
    EXPECT_TRUE(host.fStepLocked(player, step)) << "unlocked as a turret, not as an upgrade";
    record.fUnlockItem(Ekr::tStringPtr("tu"), step);
    EXPECT_FALSE(host.fStepLocked(player, step));

    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
    EXPECT_TRUE(host.fHeroUpgrades().empty()) << "the list follows the hero table";
}
// The player's waves come from its current hero's file: the wave sheet at place 8, launchable
// when the hero record has the wave ("w") unlocked; outside a running level no wave list is made.
TEST_F(GameAppHeroFiles, ThePlayersWavesAreItsHerosWaveSheetWithItsUnlocks)
{
    fTable("datatables/heroes/usa_hero.tab", "[table p0]\nrow | c0:s\n[table p1]\nrow | c0:s\n"
                                             "[table p2]\nrow | c0:s\n[table e0]\nrow | c0:s\n"
                                             "[table e1]\nrow | c0:s\n[table e2]\nrow | c0:s\n"
                                             "[table t0]\nrow | c0:s\n[table tu]\nrow | c0:s\n"
                                             "[table w]\nrow | c0:s\nrush | \n");
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros.tab", "[table Heros]\n"
                                                      "row | Country:s | HeroTable:f\n"
                                                      "usa | USA | datatables/heroes/usa_hero.tab\n"));
    mApp.fSharePlayerTables();
    for (const tGameFuiDataStore::tHeroEntry& hero : tGameFuiDataStore::fInstance().fHeroes())
    {
        hero.mRef.fResource()->fBlockUntilLoaded();
    }
    tPlayer player;
    const tPlayerHost& host = tPlayerHost::fGet();
    EXPECT_EQ(host.fHeroWaveSheet(player), nullptr) << "no hero record";
    tHeroRecord& record = player.fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("usa"));
    record.fConfig().fSetRow(0, Ekr::tStringPtr("usa"));
    player.fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("usa"));
    const Ekr::lip::tDataTable* const sheet = host.fHeroWaveSheet(player);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->fRowCount(), 1u);
    const Ekr::tStringPtr rush("rush");
    EXPECT_EQ(sheet->fRowName(0), rush);
    EXPECT_FALSE(host.fWaveUnlocked(player, rush));
    record.fUnlockItem(Ekr::tStringPtr("w"), rush);
    EXPECT_TRUE(host.fWaveUnlocked(player, rush));
    EXPECT_FALSE(host.fMakeWaveList(player, 0)) << "no running level";

    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
}
} // namespace
} // namespace Gav
