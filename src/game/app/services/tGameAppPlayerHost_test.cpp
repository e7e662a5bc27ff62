#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/user/tCameraController.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
TEST(tGameAppPlayerHost, CoOpTicketsReachTheOtherLocalPlayerOfTheApplication)
{
    tGameApp app;
    EXPECT_TRUE(tPlayerHost::fIsInstalled());
    const tPlayerPtr remote(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()))));
    const tPlayerPtr first(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr second(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    app.fAddPlayer(first);
    app.fAddPlayer(remote);
    app.fAddPlayer(second);
    tLevelLoadInfo level;
    level.mGameMode.mState = tGameMode::cStateNormal;
    level.mGameMode.fAdd(tGameMode::cCoOp);
    app.fSetCurrentLevelLoadInfo(level);

    first->fSubtractTickets(3);
    EXPECT_EQ(second->fTickets(), first->fTickets());
    EXPECT_EQ(first->fTickets(), -3);
    EXPECT_EQ(remote->fTickets(), 0) << "a remote player is no local player";
    EXPECT_EQ(fPlayerHost().fPrimaryPlayer(), first.fGetRawPtr());
    EXPECT_TRUE(fPlayerHost().fIsLocalSplitScreen());
    {
        tGameApp later;
        EXPECT_EQ(fPlayerHost().fPrimaryPlayer(), nullptr) << "the newest application answers";
    }
    EXPECT_FALSE(tPlayerHost::fIsInstalled()) << "no host once the answering application goes";
}

// A unit that records who tried to use it.
class tUsableUnit final : public tUnitLogic
{
public:
    bool fTryToUse(Ekr::s32 player) override
    {
        mUsedBy.push_back(player);
        return true;
    }
    std::vector<Ekr::s32> mUsedBy;
};

// Through the application, a player uses a unit under its own index, a selection shows on the
// unit and hands its first weapon to the player until the selection ends, and the level asks
// for the primary player's selection.
TEST(tGameAppPlayerHost, PlayersUseAndSelectTheUnitsOfTheLevel)
{
    tGameApp app;
    const tPlayerPtr remote(new tPlayer);
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    app.fAddPlayer(remote);
    app.fAddPlayer(local);
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity);
    tUsableUnit* const unit = new tUsableUnit;
    entity->fAcquireLogic(unit);
    const tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mClipSize = desc->mAIClipSize = 10;
    desc->mWeaponId = Ekr::tStringPtr("rifle");
    tWeapon* const weapon =
        unit->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), true);
    ASSERT_NE(weapon, nullptr);

    const tPlayerHost::tUnitFacts facts = fPlayerHost().fUnitFacts(*unit);
    EXPECT_EQ(facts.mType, unit->fUnitType());
    EXPECT_EQ(facts.mFirstWeaponId, Ekr::tStringPtr("rifle"));
    fPlayerHost().fUseUnit(*local, *entity);
    EXPECT_EQ(unit->mUsedBy, std::vector<Ekr::s32>{1});
    EXPECT_EQ(fPlayerHost().fFindControllableUnit(Ekr::tStringPtr("tank")), nullptr) << "no level";

    local->fSelectUnit(entity.fGetRawPtr());
    EXPECT_TRUE(unit->fSelected());
    EXPECT_EQ(weapon->fPlayer(), local.fGetRawPtr());
    tLevelServices& level = tLevelServices::fGet();
    ASSERT_TRUE(tLevelServices::fIsInstalled());
    EXPECT_EQ(level.fSelectedUnit(), nullptr) << "the primary player selected nothing";
    local->fSelectUnit(nullptr);
    EXPECT_FALSE(unit->fSelected());
    EXPECT_FALSE(weapon->fHasPlayer());

    // A remote player's selection is not shown on the unit.
    remote->fSelectUnit(entity.fGetRawPtr());
    EXPECT_FALSE(unit->fSelected());
    EXPECT_FALSE(weapon->fHasPlayer());
    EXPECT_EQ(level.fSelectedUnit(), entity.fGetRawPtr());
}

// New hero records of a player in the front end set up the level's display record of the
// player's index again; in a level, for a player the application does not list, or without a
// level nothing is set up.
TEST(tGameAppPlayerHost, NewHeroRecordsInTheFrontEndRefreshThePlayersDisplay)
{
    tGameApp app;
    const tPlayerPtr first(new tPlayer);
    const tPlayerPtr second(new tPlayer);
    const tPlayerPtr unlisted(new tPlayer);
    app.fAddPlayer(first);
    app.fAddPlayer(second);
    second->fGetUserProfile()->fReportHeroRecordsChanged();
    tLevelLoadInfo info;
    info.mGameMode.mState = tGameMode::cStateFrontEnd;
    app.fSetCurrentLevelLoadInfo(info);
    const tLevelLogicPtr level(new tLevelLogic);
    app.fSetCurrentLevel(level);
    const tFrontEnd3DDisplay& display = level->fPresentation().mFrontEnd[1];
    const Ekr::u32 before = display.mRefreshes;

    second->fGetUserProfile()->fReportHeroRecordsChanged();
    EXPECT_EQ(display.mRefreshes, before + 1);
    EXPECT_EQ(display.mPlayerIndex, 1);
    unlisted->fGetUserProfile()->fReportHeroRecordsChanged();
    EXPECT_EQ(display.mRefreshes, before + 1);

    info.mGameMode.mState = tGameMode::cStateNormal;
    app.fSetCurrentLevelLoadInfo(info);
    second->fGetUserProfile()->fReportHeroRecordsChanged();
    EXPECT_EQ(display.mRefreshes, before + 1);
    app.fSetCurrentLevel(tLevelLogicPtr());
}

// Assists count the players of a team seated in the game lobby, once a session is under way:
// none while the network is idle or without one; a free slot counts for no team.
TEST(tGameAppPlayerHost, TeamMatesAreTheGameLobbysSeatsOfTheTeamInASession)
{
    tGameApp app;
    EXPECT_EQ(fPlayerHost().fSessionTeamMates(0), 0u) << "no network";
    const tOZMNetworkPtr network(new tOZMNetwork());
    app.fSetNetwork(network);
    const Ekr::s32 seats[][2] = {{0, 0}, {1, 0}, {2, 1}, {-1, 0}};
    for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
    {
        network->fGameLobby().mSlots[i].mMachineId = seats[i][0];
        network->fGameLobby().mSlots[i].mTeam = seats[i][1];
    }
    network->fSetState(tOZMNetwork::cStateIdle);
    EXPECT_EQ(fPlayerHost().fSessionTeamMates(0), 0u) << "idle";
    network->fSetState(tOZMNetwork::cStateInGame);
    EXPECT_EQ(fPlayerHost().fSessionTeamMates(0), 2u);
    EXPECT_EQ(fPlayerHost().fSessionTeamMates(1), 1u);
    EXPECT_EQ(fPlayerHost().fSessionTeamMates(2), 0u);
    network->fSetState(tOZMNetwork::cStateNone);
    app.fSetNetwork(tOZMNetworkPtr());
}

// Scene files spawn as plain entities named by their path, below the parent.
Ekr::tEntity* fSpawnPlainScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fSetName(Ekr::tStringPtr(std::string(path.fView())));
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

// A delivery box spawns below the level's entity and lands at the transform it is given; a box
// without the script methods that name its player and contents counts as no delivery, with the
// identity. Without a level, or without a box file, nothing spawns.
TEST(tGameAppPlayerHost, ADeliveryBoxSpawnsBelowTheLevelAtTheGivenTransform)
{
    Ekr::tEntity::tSceneFileSpawning spawning;
    spawning.mSpawnChildImmediate = &fSpawnPlainScene;
    Ekr::tEntity::fSetSceneFileSpawning(spawning);
    tGameApp app;
    const tPlayerPtr player(new tPlayer);
    const Ekr::tFilePathPtr box("box.ekrml");
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetTranslation(Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f));
    EXPECT_FALSE(fPlayerHost().fDeliverUnit(*player, box, Ekr::tFilePathPtr("jeep.ekrml"), at, {}));
    EXPECT_EQ(at.fTranslation().x, 0.0f) << "no level";

    const Ekr::tRefCounterPtr<Ekr::tEntity> root(new Ekr::tEntity);
    tLevelLogic* const level = new tLevelLogic;
    root->fAcquireLogic(level);
    app.fSetCurrentLevel(tLevelLogicPtr(level));
    at.fSetTranslation(Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f));
    EXPECT_FALSE(fPlayerHost().fDeliverUnit(*player, Ekr::tFilePathPtr(), Ekr::tFilePathPtr("jeep.ekrml"), at, {}));
    EXPECT_EQ(root->fFirstChildWithName(Ekr::tStringPtr("box.ekrml"), false), nullptr);

    at.fSetTranslation(Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f));
    EXPECT_FALSE(fPlayerHost().fDeliverUnit(*player, box, Ekr::tFilePathPtr("jeep.ekrml"), at, {}));
    EXPECT_EQ(at.fTranslation().x, 0.0f) << "the box has no script";
    const Ekr::tEntity* const spawned = root->fFirstChildWithName(Ekr::tStringPtr("box.ekrml"), false);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->fGetMatrix().fTranslation().x, 4.0f);
    EXPECT_EQ(spawned->fGetMatrix().fTranslation().z, -2.0f);
    app.fSetCurrentLevel(tLevelLogicPtr());
    Ekr::tEntity::fSetSceneFileSpawning({});
}
// The script instance the scripted delivery box gets as its logic.
Ekr::tScriptObject gBoxLogic;
Ekr::tEntity* fSpawnScriptedBox(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fSetName(Ekr::tStringPtr(std::string(path.fView())));
    entity->fAcquireLogic(Ekr::tLogicHolder(gBoxLogic));
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

// A camera that stays where it is put.
class tStillCamera final : public Ekr::tCameraController
{
public:
    using tCameraController::tCameraController;
    void fOnTick(Ekr::f32) override {}
};

using ScriptedDeliveryBox = Ekr::tEntityScriptTestVm;

// With the identity asked for, a scripted box lands on the "heroVehicleDropPoint" below the
// goal box of the player's team, its axes of unit length, turned level to look where the top
// camera looks; it hears its player, its contents and the start name, in that order. A team
// without a goal box keeps the identity.
TEST_F(ScriptedDeliveryBox, TheBoxLandsOnTheTeamsDropPointFacingTheCamerasWay)
{
    tGameApp app;
    tGameApp::fExportPlayerScript(fVm());
    ASSERT_TRUE(fRun("calls <- [];"
                     "class Box extends Logic {"
                     "  function SetPlayer(p) { calls.append(p == null ? \"no player\" : \"player\"); }"
                     "  function SetContentsEkrmlPath(path) { calls.append(path); }"
                     "  function SetUnitPathStartName(name) { calls.append(name); } }"
                     "function Joined() { local t = \"\"; foreach (c in calls) t += c + \" \"; return t; }"));
    Ekr::tEntity::tSceneFileSpawning spawning;
    spawning.mSpawnChildImmediate = &fSpawnScriptedBox;
    Ekr::tEntity::fSetSceneFileSpawning(spawning);

    const Ekr::tRefCounterPtr<Ekr::tEntity> root(new Ekr::tEntity);
    tLevelLogic* const level = new tLevelLogic;
    root->fAcquireLogic(level);
    app.fSetCurrentLevel(tLevelLogicPtr(level));
    // The goal box of team 0, its drop point below it: stretched axes at (7, 1, -3).
    const Ekr::tRefCounterPtr<Ekr::tEntity> goal(new Ekr::tEntity);
    goal->fAcquireLogic(new tFakeUnit(0, 100.0f, 0));
    goal->fAttachAndSpawn(root.fGetRawPtr());
    ASSERT_TRUE(level->fRegisterGoalBox(goal.fGetRawPtr()));
    const Ekr::tRefCounterPtr<Ekr::tEntity> spot(new Ekr::tEntity);
    spot->fSetName(Ekr::tStringPtr("heroVehicleDropPoint"));
    Ekr::Math::tMat3f spotAt(1.0f);
    spotAt.fSetXAxis(Ekr::Math::tVec3f(2.0f, 0.0f, 0.0f));
    spotAt.fSetYAxis(Ekr::Math::tVec3f(0.0f, 3.0f, 0.0f));
    spotAt.fSetZAxis(Ekr::Math::tVec3f(0.0f, 0.0f, 0.5f));
    spotAt.fSetTranslation(Ekr::Math::tVec3f(7.0f, 1.0f, -3.0f));
    spot->fMoveToXForm(spotAt);
    spot->fAttachAndSpawn(goal.fGetRawPtr());

    const tPlayerPtr player(new tPlayer);
    player->fSetTeam(0);
    const Ekr::tFilePathPtr box("box.ekrml");
    const Ekr::tFilePathPtr jeep("units/jeep.ekrml");
    struct tCase
    {
        const char* mWhat;
        bool mCamera;
        Ekr::Math::tVec3f mZ;
    };
    // The camera's eye at (0, 20, 0) looks at (3, 0, 4): level, its way is (0.6, 0, 0.8).
    const tCase cases[] = {{"no camera", false, {0.0f, 0.0f, 1.0f}}, {"camera", true, {0.6f, 0.0f, 0.8f}}};
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const Ekr::tRefCounterPtr<tStillCamera> camera(new tStillCamera(viewport.fGetRawPtr()));
    for (const tCase& c : cases)
    {
        if (c.mCamera)
        {
            Ekr::Gfx::tTripod tripod;
            tripod.mEye = Ekr::Math::tVec3f(0.0f, 20.0f, 0.0f);
            tripod.mLookAt = Ekr::Math::tVec3f(3.0f, 0.0f, 4.0f);
            viewport->fCamera().fSetTripod(tripod);
            player->fPushCamera(camera.fGetRawPtr());
        }
        ASSERT_TRUE(fRun("calls.clear(); box <- Box();"));
        gBoxLogic = fEval<Ekr::tScriptObject>("box");
        Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
        ASSERT_TRUE(fPlayerHost().fDeliverUnit(*player, box, jeep, at, Ekr::tStringPtr("road_b"))) << c.mWhat;
        EXPECT_EQ(fEval<std::string>("Joined()"), "player units\\jeep.ekrml road_b ") << c.mWhat;
        const Ekr::Math::tVec3f position = at.fTranslation();
        EXPECT_FLOAT_EQ(position.x, 7.0f) << c.mWhat;
        EXPECT_FLOAT_EQ(position.y, 1.0f) << c.mWhat;
        EXPECT_FLOAT_EQ(position.z, -3.0f) << c.mWhat;
        for (Ekr::u32 axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(at.fColumn(axis).fLength(), 1.0f, 1e-5f) << c.mWhat << axis;
        }
        EXPECT_NEAR(at.fZAxis().x, c.mZ.x, 1e-5f) << c.mWhat;
        EXPECT_NEAR(at.fZAxis().y, c.mZ.y, 1e-5f) << c.mWhat;
        EXPECT_NEAR(at.fZAxis().z, c.mZ.z, 1e-5f) << c.mWhat;
        const Ekr::tEntity* const spawned = root->fFirstChildWithName(Ekr::tStringPtr("box.ekrml"), false);
        ASSERT_NE(spawned, nullptr);
        EXPECT_FLOAT_EQ(spawned->fGetMatrix().fTranslation().x, 7.0f) << "the box stands where it is told";
        root->fFirstChildWithName(Ekr::tStringPtr("box.ekrml"), false)->fDeleteImmediate();
    }

    // Team 1 has no goal box: the box takes the identity.
    const tPlayerPtr other(new tPlayer);
    other->fSetTeam(1);
    ASSERT_TRUE(fRun("calls.clear(); box <- Box();"));
    gBoxLogic = fEval<Ekr::tScriptObject>("box");
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    EXPECT_TRUE(fPlayerHost().fDeliverUnit(*other, box, jeep, at, {}));
    EXPECT_EQ(fEval<std::string>("Joined()"), "player units\\jeep.ekrml ") << "no start name, no call";
    EXPECT_EQ(at.fTranslation().x, 0.0f);
    EXPECT_EQ(at.fZAxis().z, 1.0f);

    player->fClearCameraStack();
    gBoxLogic = Ekr::tScriptObject();
    ASSERT_TRUE(fRun("box = null;"));
    root->fClearChildren();
    app.fSetCurrentLevel(tLevelLogicPtr());
    Ekr::tEntity::fSetSceneFileSpawning({});
}
} // namespace
} // namespace Gav
