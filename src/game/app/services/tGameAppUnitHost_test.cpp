// Units reach the application's players through the unit host it installs: their teams,
// statistics and user, and the kill credit of the killing team.

#include "game/character/tCharacterServices.hpp"
#include "game/app/tGameApp.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveListServices.hpp"
#include "game/wave/tWaveServices.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/air/tHoverLogic.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSessionPlayer.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/unit/logics/tCameraTintLogic.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/unit/tHudUnitControls.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gav
{
namespace
{
TEST(GameAppUnitHost, UnitsReachThePlayersTeamsStatisticsAndUsers)
{
    tGameApp app;
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr remote(new tPlayer);
    const tPlayerPtr other(new tPlayer);
    local->mTeam = TEAM_1;
    remote->mTeam = TEAM_1;
    other->mTeam = TEAM_0;
    for (const tPlayerPtr& player : {local, remote, other})
    {
        app.fAddPlayer(player);
    }
    tUnitServices& host = tUnitServices::fGet();
    ASSERT_TRUE(tUnitServices::fIsInstalled());
    EXPECT_EQ(host.fMainPlayerTeam(), TEAM_1);
    EXPECT_EQ(host.fPlayerTeam(2), TEAM_0);
    EXPECT_EQ(host.fPlayerTeam(3), -1);
    EXPECT_EQ(host.fPlayerTeam(-1), -1);
    EXPECT_TRUE(host.fIsLocalUser(0));
    EXPECT_FALSE(host.fIsLocalUser(1));
    EXPECT_FALSE(host.fIsLocalUser(7));
    ASSERT_TRUE(tUnitServices::fIsInstalled());
    EXPECT_TRUE(host.fHasUser(0));
    EXPECT_FALSE(host.fHasUser(1));
    host.fCountStat(1, SessionStatIds::fHitsTaken(), 1.0f);
    host.fCountStat(9, SessionStatIds::fHitsTaken(), 1.0f);
    EXPECT_FLOAT_EQ(remote->fStats().fStat(SessionStatIds::fHitsTaken()), 1.0f);
    EXPECT_FLOAT_EQ(local->fStats().fStat(SessionStatIds::fHitsTaken()), 0.0f);
    // A soldier's flight keeps the killer's highest; a hero soldier's run counts its distance.
    ASSERT_TRUE(tUnitServices::fIsInstalled());
    host.fMaxStat(2, SessionStatIds::fHighestFlyingSoldier(), 12.5f);
    host.fMaxStat(2, SessionStatIds::fHighestFlyingSoldier(), 4.0f);
    host.fMaxStat(9, SessionStatIds::fHighestFlyingSoldier(), 40.0f);
    EXPECT_FLOAT_EQ(other->fStats().fStat(SessionStatIds::fHighestFlyingSoldier()), 12.5f);
    host.fCountDistance(0, UNIT_TYPE_HERO, Ekr::Math::tVec3f(3.0f, 0.0f, 4.0f), 0.5f);
    host.fCountDistance(-1, UNIT_TYPE_HERO, Ekr::Math::tVec3f(3.0f, 0.0f, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(local->fStats().fStat(SessionStatIds::fDistanceTraveledHero()), 2.5f);
    // Players without audio sources hear nothing, and nothing fails.
    host.fPostPlayerAudio(0, Ekr::tStringPtr("Play_HitConfirm"));
    host.fPlayerAudioSwitch(0, tUnitLogic::cDeliverySwitch, tUnitLogic::cDeliverySpawned);
    host.fPlayerAudioSwitch(-1, tUnitLogic::cDeliverySwitch, tUnitLogic::cDeliverySpawned);

    // Unit effects play as game effects: with no effects table bound nothing plays. A player
    // without cameras sees no effect.
    ASSERT_TRUE(tUnitServices::fIsInstalled());
    const Ekr::tRefCounterPtr<Ekr::tEntity> at(new Ekr::tEntity);
    EXPECT_EQ(host.fSpawnEffect(Ekr::tStringPtr("Voc_Death"), *at, Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f), 1.0f),
              nullptr);
    const Ekr::tGameEffectViewer viewer = local->fEffectViewer(at.fGetRawPtr());
    EXPECT_FALSE(viewer.mCamera);
    EXPECT_EQ(viewer.mFullStrength, 0u);

    // A removed unit leaves its owner's hands, not another unit's owner.
    const Ekr::tRefCounterPtr<tUnitLogic> held(new tUnitLogic());
    const Ekr::tRefCounterPtr<tUnitLogic> another(new tUnitLogic());
    local->fSetCurrentUnitLogic(held.fGetRawPtr());
    host.fReleaseFromPlayer(0, *another);
    EXPECT_EQ(local->fCurrentUnitLogic(), held.fGetRawPtr());
    host.fReleaseFromPlayer(0, *held);
    EXPECT_EQ(local->fCurrentUnitLogic(), nullptr);

    // A kill by the remote player: both players of team 1 take part, only the killer counts
    // it; team 0 takes no part.
    const Ekr::tRefCounterPtr<tUnitLogic> unit(new tUnitLogic());
    unit->fSetUnitType(UNIT_TYPE_INFANTRY);
    unit->fSetTeam(TEAM_0);
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = TEAM_1;
    source.mAttackerPlayer = 1;
    hit.fSetSource(source);
    host.fKillCredit(TEAM_1, hit, 100.0f, *unit);
    EXPECT_FLOAT_EQ(remote->fStats().fStat(SessionStatIds::fKills()), 1.0f);
    EXPECT_FLOAT_EQ(local->fStats().fStat(SessionStatIds::fKills()), 0.0f);
    EXPECT_FLOAT_EQ(other->fStats().fStat(SessionStatIds::fKills()), 0.0f);
}

// In co-op each machine holds its own players and, as a seat of the session, a copy of the
// other machine's player, who has no index among this machine's players. A damage record names
// its attacker by the seat's network slot: a record naming the other machine's seat (slot 1)
// counts its kill for that seat here, and the record this machine passes on names it again; a
// slot no seat holds, from a peer's stale or hostile bytes, counts for nobody. A shot of a
// turret nobody is in goes out under its owner's slot.
TEST(GameAppUnitHost, APeersRecordCountsItsKillForTheSeatItNames)
{
    tGameApp app;
    tLevelLoadInfo info;
    info.mGameMode.fAdd(tGameMode::cCoOp | tGameMode::cNetworked);
    app.fSetCurrentLevelLoadInfo(info);
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    local->fSetTeam(TEAM_0);
    local->fSetNetSlotIndex(0);
    app.fAddPlayer(local);
    const tOZMNetworkPtr network(new tOZMNetwork());
    app.fSetNetwork(network);
    tLobbySlot other;
    other.mMachineId = 7;
    other.mPlatformUserId = 77;
    other.mTeam = TEAM_0;
    network->fAttachSlotPlayer(other, 1);
    ASSERT_EQ(network->fSlotPlayers().size(), 1u);
    // The copy the application seats for the other machine's player.
    const tPlayerPtr seat(new tPlayer);
    seat->fSetTeam(TEAM_0);
    seat->fSetNetSlotIndex(1);
    network->fSlotPlayers()[0]->mPlayer = seat;
    ASSERT_EQ(app.fPlayerIndex(seat.fGetRawPtr()), -1) << "the copy is no player of this machine";
    // A wave's kills are counted by these seats: this machine's player, then the copy.
    EXPECT_EQ(tWaveServices::fGet().fSeats(), (std::vector<tPlayer*>{local.fGetRawPtr(), seat.fGetRawPtr()}));

    tUnitServices& host = tUnitServices::fGet();
    const Ekr::tRefCounterPtr<tUnitLogic> unit(new tUnitLogic());
    unit->fSetUnitType(UNIT_TYPE_INFANTRY);
    unit->fSetTeam(TEAM_1);
    const auto fKills = [](const tPlayerPtr& player)
    { return player->fStats().fStat(SessionStatIds::fKills()); };
    struct tCase
    {
        const char* mName;
        Ekr::u8 mSlot;
        const tPlayer* mCredited;
        Ekr::u8 mPassedOn;
    };
    const tCase cases[] = {
        {"the other machine's seat", 1, seat.fGetRawPtr(), 1},
        {"this machine's seat", 0, local.fGetRawPtr(), 0},
        {"a slot no seat holds", 2, nullptr, tNetDamageRecord::cNone8},
        {"a slot past every seat", 0xfe, nullptr, tNetDamageRecord::cNone8},
        {"no slot", tNetDamageRecord::cNone8, nullptr, tNetDamageRecord::cNone8},
    };
    for (const tCase& c : cases)
    {
        tNetDamageRecord received;
        received.mAmount = 10.0f;
        received.mAttackerSlot = c.mSlot;
        received.mAttackerTeam = TEAM_0;
        // A hero flag for a slot nobody holds links no hero.
        received.mAttackerIsHero = 1;
        const tHitRecord hit = tHitPointSyncComponent::fRebuildHit(received);
        EXPECT_EQ(host.fAttackingPlayer(hit), c.mCredited) << c.mName;
        tNetDamageRecord passedOn = tNetDamageRecord::fFrom(hit);
        tHitPointSyncComponent::fFillNetFields(passedOn, hit);
        EXPECT_EQ(passedOn.mAttackerSlot, c.mPassedOn) << c.mName;
        const Ekr::f32 seatBefore = fKills(seat);
        const Ekr::f32 localBefore = fKills(local);
        host.fKillCredit(TEAM_0, hit, 100.0f, *unit);
        EXPECT_FLOAT_EQ(fKills(seat) - seatBefore, c.mCredited == seat.fGetRawPtr() ? 1.0f : 0.0f) << c.mName;
        EXPECT_FLOAT_EQ(fKills(local) - localBefore, c.mCredited == local.fGetRawPtr() ? 1.0f : 0.0f)
            << c.mName;
    }

    const Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity);
    tTurretLogic* const turret = new tTurretLogic;
    gun->fAcquireLogic(turret);
    turret->fSetOwnerPlayer(seat.fGetRawPtr());
    tHitRecord shot;
    tDamageSource source;
    source.mTeam = TEAM_0;
    source.mAttacker.fReset(turret);
    shot.fSetSource(source);
    tNetDamageRecord fromTurret = tNetDamageRecord::fFrom(shot);
    tHitPointSyncComponent::fFillNetFields(fromTurret, shot);
    EXPECT_EQ(fromTurret.mAttackerSlot, 1u) << "the turret's owner";
    app.fSetNetwork(tOZMNetworkPtr());
}

// A local player drives a vehicle of team 1 at x = 100 whose team's area ends at x = 1000:
// nothing is shown. With the edge moved to x = 50 the think steps show his indicator once
// ("Show(1)" for two frames outside); back inside it is hidden ("Show(0)"); outside again it is
// shown, and leaving the vehicle there hides it. A remote driver, who has no indicator, is
// shown nothing and nothing fails.
TEST(GameAppUnitHost, AVehicleOutsideItsTeamsAreaWarnsItsLocalDriver)
{
    tGameApp app;
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr remote(new tPlayer);
    app.fAddPlayer(local);
    app.fAddPlayer(remote);
    local->fCreateOutOfBoundsIndicator();
    ASSERT_NE(local->fOutOfBoundsIndicator(), nullptr);
    ASSERT_TRUE(tUnitServices::fGet().fShowsOutOfBounds());
    // The team area is the test's, the rest the application's.
    const auto area = std::make_shared<Ekr::f32>(1000.0f);
    Ekr::f32& edge = *area;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mInsideTeamArea = [area](Ekr::s32, const Ekr::Math::tVec3f& at) { return at.x < *area; };

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> entities;
    const auto fVehicle = [&]() -> tVehicleLogic&
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(Ekr::Math::tVec3f(100.0f, 0.0f, 0.0f));
        tVehicleLogic* vehicle = new tVehicleLogic();
        vehicle->fSetTeam(1);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&app.fSceneGraph()->fRootEntity());
        vehicle->fSetHitPoints(10.0f);
        entities.push_back(entity);
        return *vehicle;
    };
    tVehicleLogic& jeep = fVehicle();
    ASSERT_TRUE(jeep.fTryToUse(local.fGetRawPtr()));
    const Gui::tOutOfBoundsIndicator& indicator = *local->fOutOfBoundsIndicator();
    const auto fFrames = [](tVehicleLogic& vehicle, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            vehicle.fThinkST(1.0f / 30.0f);
        }
    };
    fFrames(jeep, 2);
    EXPECT_TRUE(indicator.fCalls().empty());
    edge = 50.0f;
    fFrames(jeep, 2);
    EXPECT_EQ(indicator.fCalls(), (std::vector<std::string>{"Show(1)"}));
    EXPECT_EQ(indicator.fShown(), 1);
    edge = 1000.0f;
    fFrames(jeep, 2);
    EXPECT_EQ(indicator.fCalls(), (std::vector<std::string>{"Show(1)", "Show(0)"}));
    edge = 50.0f;
    fFrames(jeep, 1);
    EXPECT_TRUE(jeep.fEndUse(*local));
    EXPECT_EQ(indicator.fCalls(), (std::vector<std::string>{"Show(1)", "Show(0)", "Show(1)", "Show(0)"}));
    EXPECT_EQ(indicator.fShown(), 0);

    tVehicleLogic& truck = fVehicle();
    ASSERT_TRUE(truck.fTryToUse(remote.fGetRawPtr()));
    fFrames(truck, 2);
    EXPECT_TRUE(truck.fOutOfBoundsWarningShown());
    EXPECT_EQ(indicator.fCalls().size(), 4u) << "the local player's stays as it was";
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& entity : entities)
    {
        entity->fDelete();
    }
}

// Two split-screen players each get a control above a unit; a local user whose viewport is
// virtual and a remote player get none.
TEST(GameAppUnitHost, TheControlsAboveUnitsHaveOneEntryForEachUserThatSeesThem)
{
    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> left(new Ekr::Gfx::tViewport(0, nullptr));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> right(new Ekr::Gfx::tViewport(1, nullptr));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> hidden(new Ekr::Gfx::tViewport(2, nullptr));
    hidden->fSetVirtual(true);
    std::vector<tPlayerPtr> players;
    for (Ekr::Gfx::tViewport* viewport : {left.fGetRawPtr(), static_cast<Ekr::Gfx::tViewport*>(nullptr),
                                          hidden.fGetRawPtr(), right.fGetRawPtr()})
    {
        // The second player is remote.
        const tPlayerPtr player =
            viewport != nullptr ? tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))))
                                : tPlayerPtr(new tPlayer);
        if (viewport != nullptr)
        {
            player->fUser()->fSetViewport(nullptr, viewport);
        }
        app.fAddPlayer(player);
        players.push_back(player);
    }
    tUnitServices& host = tUnitServices::fGet();
    ASSERT_TRUE(tUnitServices::fIsInstalled());
    const Ekr::tRefCounterPtr<tUnitLogic> unit(new tUnitLogic());

    // The bar is the HUD's, with one control for each of the users of players 0 and 3.
    const Ekr::tRefCounterPtr<tUnitHealthBar> made = host.fCreateHealthBar(*unit);
    const tHudHealthBar* bar = dynamic_cast<const tHudHealthBar*>(made.fGetRawPtr());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->fBar().fControlCount(), 2u);
    EXPECT_EQ(bar->fBar().fUser(0), players[0]->fUser());
    EXPECT_EQ(bar->fBar().fUser(1), players[3]->fUser());

    // So is the marker, for the same players.
    const Ekr::tRefCounterPtr<tUnitIconMarker> marked = host.fCreateIconMarker(*unit, 37);
    const tHudIconMarker* marker = dynamic_cast<const tHudIconMarker*>(marked.fGetRawPtr());
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->fViewers().size(), 2u);
    EXPECT_EQ(marker->fViewers()[0].mPlayer, 0);
    EXPECT_EQ(marker->fViewers()[1].mPlayer, 3);
    EXPECT_EQ(marker->fViewers()[1].mUser.fGetRawPtr(), players[3]->fUser());
    EXPECT_EQ(marker->fControl().fControlCount(), 2u);
}

// An attached part's camera tint is the unit tint of the post effects of its player's viewport:
// while the post effects' dev values are on, the dev colour with alpha 0; before the post
// effects exist, the default tint.
TEST(GameAppUnitHost, AnAttachedPartTakesThePostEffectsUnitTintOfItsPlayer)
{
    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    player->fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    app.fAddPlayer(player);
    Ekr::tRefCounterPtr<Ekr::tEntity> part(new Ekr::tEntity());
    tSpecialCamTintLogic* logic = tSpecialCamTintLogic::fAttachSpecialCamTintLogic(part.fGetRawPtr());
    Ekr::Math::tVec4f out;
    logic->fQueryInstanceVector(out, tUnitLogic::fCameraTintKey(), 0);
    EXPECT_EQ(out, Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    app.fCreatePostEffects();
    Ekr::tScopedDevVar dev("Renderer_PostEffects_GameCam_UseDevMenuValues", "true");
    Ekr::tScopedDevVar red("Renderer_PostEffects_GameCam_CharacterTint", "0.5");
    logic->fQueryInstanceVector(out, tUnitLogic::fCameraTintKey(), 0);
    EXPECT_EQ(out, Ekr::Math::tVec4f(0.5f, 0.0f, 0.0f, 0.0f));
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The soldiers' context table comes from the application while it lives: none before a level's
// tables are kept, and the interface's own answer again once the application goes.
TEST(GameAppCharacterHost, AnswersWhileTheAppLives)
{
    {
        tGameApp app;
        ASSERT_TRUE(tCharacterServices::fIsInstalled());
        EXPECT_EQ(tCharacterServices::fGet().fContextTable(), nullptr);
    }
    EXPECT_FALSE(tCharacterServices::fIsInstalled());
}

// The vehicle side of a hero's vehicle base: marked as one, placed for the ride with the rider as
// its user and let go at its end, its request flag cleared; a plain vehicle has no camera and no
// acceleration, a hover base's camera is its flight's, turned with the hero, and its acceleration
// is the force on its flight over its mass and the frame. Without players no host has a jetpack.
TEST(GameAppCharacterHost, AVehicleBaseIsMarkedRiddenAndLetGo)
{
    tGameApp app;
    tCharacterServices& host = tCharacterServices::fGet();
    EXPECT_FALSE(host.fHostJetpack());
    Ekr::tRefCounterPtr<Ekr::tEntity> base(new Ekr::tEntity());
    tVehicleLogic* const vehicle = new tVehicleLogic();
    base->fAcquireLogic(vehicle);
    host.fMarkVehicleBase(*base);
    EXPECT_TRUE(vehicle->fVehicleBaseFlag());
    const tPlayerPtr rider(new tPlayer());
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetTranslation(Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    // The hero faces +x.
    Ekr::Math::tMat3f facing = Ekr::Math::tMat3f::cIdentity;
    facing.fSetOrientation(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    host.fStartVehicleBaseRide(*base, rider.fGetRawPtr(), at, facing);
    EXPECT_EQ(base->fGetPosition(), Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(vehicle->fUsingPlayer(), rider.fGetRawPtr());
    vehicle->fRaiseRequestFlag();
    host.fClearVehicleBaseRequest(*base);
    EXPECT_FALSE(vehicle->fRequestFlag());
    EXPECT_EQ(host.fVehicleBaseCamera(*base), nullptr);
    Ekr::Math::tVec3f acceleration(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(host.fVehicleBaseAcceleration(*base, 0.5f, acceleration));
    host.fEndVehicleBaseRide(*base, rider.fGetRawPtr());
    EXPECT_EQ(vehicle->fUsingPlayer(), nullptr);

    Ekr::tRefCounterPtr<Ekr::tEntity> hovering(new Ekr::tEntity());
    tHoverLogic* const hover = new tHoverLogic();
    hovering->fAcquireLogic(hover);
    ASSERT_EQ(host.fVehicleBaseCamera(*hovering), &hover->fCameraState());
    host.fStartVehicleBaseRide(*hovering, rider.fGetRawPtr(), at, facing);
    EXPECT_NEAR(hover->fCameraState().fForward().x, 1.0f, 1e-4f) << "turned as the hero faces";
    EXPECT_EQ(hover->fPhysics().fPosition(), Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    hover->fPhysics().mMass = 2.0f;
    hover->fPhysics().mForce = Ekr::Math::tVec3f(0.0f, 0.0f, 6.0f);
    ASSERT_TRUE(host.fVehicleBaseAcceleration(*hovering, 0.5f, acceleration));
    EXPECT_NEAR(acceleration.z, 6.0f, 1e-5f);
}

// A wave skipped by a player counts its seconds in the player's statistics and the time it
// saved on the player; the skip press is the player's LAUNCH_WAVE in the camera profile, which a
// player without a user never presses.
TEST(GameAppWaveListHost, SkipsReachThePlayersStatisticsTimeAndPress)
{
    tGameApp app;
    const tPlayerPtr player(new tPlayer);
    app.fAddPlayer(player);
    tWaveListServices& host = tWaveListServices::fGet();
    ASSERT_TRUE(tWaveListServices::fIsInstalled());
    EXPECT_FALSE(host.fSkipPressed(0));
    EXPECT_FALSE(host.fSkipPressed(4));
    host.fIncStat(0, "SESSION_STATS_SECONDS_SKIPPED", 4.5f);
    host.fIncStat(0, "SESSION_STATS_SECONDS_SKIPPED", 1.0f);
    host.fIncStat(3, "SESSION_STATS_SECONDS_SKIPPED", 1.0f);
    EXPECT_FLOAT_EQ(player->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_SECONDS_SKIPPED")), 5.5f);
    host.fAddTimeSaved(0, 12.0f);
    host.fAddTimeSaved(0, 3.0f);
    host.fAddTimeSaved(2, 3.0f);
    EXPECT_FLOAT_EQ(player->fTimeSaved(), 15.0f);
    // The sound goes to the player's own source; none for a player out of range.
    host.fPostEvent(0, tWaveList::cSkipSoundId);
    host.fPostEvent(5, tWaveList::cSkipSoundId);
}

// A wave spawn of a player's list joins that player's active offensive waves, which are full at
// "Gameplay_Waves_MaxOffensive" (10); a player out of range is none of them. Dropped cargo
// units go to the wave spawns.
TEST(GameAppWaveListHost, OffensiveWavesReachThePlayerAndDropsTheirWaves)
{
    tGameApp app;
    const tPlayerPtr player(new tPlayer);
    app.fAddPlayer(player);
    tWaveListServices& host = tWaveListServices::fGet();
    ASSERT_TRUE(tWaveListServices::fIsInstalled());
    std::vector<tWaveSpawnRecordPtr> spawns;
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FALSE(host.fOffensiveWavesFull(0)) << i;
        spawns.emplace_back(new tWaveSpawnRecord());
        host.fAddActiveOffensiveWave(0, *spawns.back());
    }
    EXPECT_EQ(player->fActiveOffensiveWaveCount(), 10u);
    EXPECT_TRUE(host.fOffensiveWavesFull(0));
    host.fAddActiveOffensiveWave(3, *spawns.front());
    EXPECT_EQ(player->fActiveOffensiveWaveCount(), 10u);
    EXPECT_FALSE(host.fOffensiveWavesFull(-1));
    // A unit a carrier of a wave drops joins that wave (tWaveSpawn::fOnCargoUnitDropped).
    const tWaveDescPtr wave(new tWaveDesc());
    const Ekr::tRefCounterPtr<tWaveSpawn> spawn(new tWaveSpawn(*wave, 1, nullptr));
    const Ekr::tRefCounterPtr<Ekr::tEntity> carrierEntity(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> droppedEntity(new Ekr::tEntity());
    tUnitLogic* carrier = new tUnitLogic();
    tUnitLogic* dropped = new tUnitLogic();
    carrierEntity->fAcquireLogic(carrier);
    droppedEntity->fAcquireLogic(dropped);
    carrier->fSetWaveSpawn(spawn.fGetRawPtr());
    tUnitServices::fGet().fUnitDropped(*carrier, *dropped, Ekr::Math::tVec3f(1.0f, 0.0f, 4.0f),
                                       Ekr::tStringPtr());
    EXPECT_EQ(dropped->fWaveSpawn(), spawn.fGetRawPtr());
    EXPECT_EQ(spawn->fAliveCount(), 1u);
    // The spawn holds the dropped unit's entity and the units hold the spawn: let go of it.
    dropped->fSetWaveSpawn(nullptr);
    carrier->fSetWaveSpawn(nullptr);
}

// The waves' spawns see the application's players: their count, teams and seats, and a wave
// wiped out by one of them becomes that player's wave bonus; a player past the list is nobody.
TEST(GameAppUnitHost, WaveSpawnsReachThePlayersAndTheirWaveBonuses)
{
    {
        tGameApp app;
        const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        const tPlayerPtr remote(new tPlayer);
        local->fSetTeam(TEAM_0);
        remote->fSetTeam(TEAM_1);
        app.fAddPlayer(local);
        app.fAddPlayer(remote);
        tWaveServices& host = tWaveServices::fGet();
        ASSERT_TRUE(tWaveServices::fIsInstalled());
        EXPECT_EQ(host.fPlayerCount(), 2u);
        EXPECT_EQ(host.fPlayerTeam(1), TEAM_1);
        EXPECT_EQ(host.fPlayerEnemyTeam(1), TEAM_0);
        EXPECT_EQ(host.fPlayerTeam(2), -1);
        EXPECT_TRUE(host.fPlayerIsLocal(0));
        EXPECT_FALSE(host.fPlayerIsLocal(1));
        const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity);
        EXPECT_EQ(host.fSeats(), (std::vector<tPlayer*>{local.fGetRawPtr(), remote.fGetRawPtr()}));
        host.fAwardWaveBonus(*local, *unit, 25.0f);
        host.fAwardWaveBonus(*local, *unit, 25.0f);
        EXPECT_EQ(local->fWaveChain(), 2u);
        host.fResetWaveChain(*local);
        EXPECT_EQ(local->fWaveChain(), 0u);
        EXPECT_EQ(local->fWaveBonuses().fCount(), 2u);
    }
    EXPECT_FALSE(tWaveServices::fIsInstalled()) << "the application takes its host with it";
}
} // namespace
} // namespace Gav
