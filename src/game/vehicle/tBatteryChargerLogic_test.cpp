/*
 * Drives a charging pad that also sells vehicles by calling its steps directly with chosen times
 * and positions, so no game loop has to run. The fixture builds entities under the level's scene
 * graph and installs fake services holding the players, their purchase targets and a record of
 * spawn requests; pad and tests share that state. A purchase takes three calls in order:
 * fPurchaseVehicle takes the money and leaves the index pending, the "spawn_vehicle" key frame
 * brings the vehicle, and fPurchaseMenuStep frees the pad once that vehicle is gone.
 */
#include "game/vehicle/tBatteryChargerLogic.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "game/vehicle/tBatteryChargerServices.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// The players of the game and their purchase targets, as the game keeps them.
struct tFakeChargerServices : tBatteryChargerServices
{
    std::vector<tPlayer*> fPlayers() override { return mPlayers; }
    // Index 0 costs 100, index 1 costs 200 and index 2 costs 300; the money checks below rest on
    // these sums.
    Ekr::s32 fVehicleCost(tPlayer&, Ekr::s32 index) override { return 100 * (index + 1); }
    Ekr::tEntity* fPurchaseTarget(tPlayer& player) override
    {
        const auto found = mTargets.find(&player);
        return found != mTargets.end() ? found->second : nullptr;
    }
    void fSetPurchaseTarget(tPlayer& player, Ekr::tEntity* pad) override { mTargets[&player] = pad; }
    Ekr::tEntity* fSpawnHeroVehicle(tPlayer&, Ekr::s32 index) override
    {
        // Recorded before the spawn, so a request shows in mSpawned even when mSpawn is unset and
        // the answer is null.
        mSpawned.push_back(index);
        return mSpawn ? mSpawn() : nullptr;
    }
    std::function<Ekr::tEntity*()> mSpawn;
    std::vector<Ekr::s32> mSpawned;
    std::vector<tPlayer*> mPlayers;
    std::map<tPlayer*, Ekr::tEntity*> mTargets;
};

class BatteryCharger : public tRoadTestLevel
{
protected:
    void TearDown() override
    {
        mEntities.clear();
        tRoadTestLevel::TearDown();
    }
    // Tags, position and logic are in place before the entity enters the scene, so whatever runs
    // at spawn already finds them. The reference kept in mEntities holds the entity until
    // TearDown, which lets a test use the plain reference returned here.
    Ekr::tEntity& fSpawn(Ekr::tLogic* logic, const tVec3f& at, Ekr::u32 tags = 0)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAddGameTags(tags);
        entity->fMoveTo(at);
        entity->fAcquireLogic(logic);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mEntities.push_back(entity);
        return *entity;
    }
    tBatteryChargerLogic& fPad(bool sells, Ekr::tEntity* child = nullptr)
    {
        tBatteryChargerLogic* pad = new tBatteryChargerLogic();
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAddGameTags(sells ? tBatteryChargerLogic::cTagSellsVehicles : 0);
        if (child != nullptr)
        {
            // Hung under the pad first, so the child is part of the tree by the time the pad's
            // logic spawns.
            child->fReparent(entity.fGetRawPtr());
        }
        entity->fAcquireLogic(pad);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mEntities.push_back(entity);
        pad->fSetTeam(1);
        return *pad;
    }
    tVehicleLogic& fVehicle(Ekr::f32 battery)
    {
        tVehicleLogic* vehicle = new tVehicleLogic();
        vehicle->fSetPowerLevel(battery);
        fSpawn(vehicle, tVec3f(0.0f, 0.0f, 0.0f));
        // Hit points above 0 keep the vehicle from counting as a wreck, which the pad would drop
        // in its next fChargeStep.
        vehicle->fSetHitPoints(10.0f);
        return *vehicle;
    }
    // A player of the team on foot at the point.
    tPlayerPtr fPlayerOnFoot(const tVec3f& at, Ekr::s32 team = 1)
    {
        tUnitLogic* soldier = new tUnitLogic();
        fSpawn(soldier, at);
        soldier->fSetUnitType(3);
        tPlayerPtr player(new tPlayer());
        player->fSetTeam(team);
        player->fSetCurrentUnitLogic(soldier);
        // The services get a bare pointer, so the test must hold the returned tPlayerPtr for as
        // long as the pad may ask for the players.
        mServices.mPlayers.push_back(player.fGetRawPtr());
        return player;
    }
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    tFakeChargerServices mServices;
    // Declared after mServices, so it is built after the services it installs and destroyed before
    // them.
    tBatteryChargerServices::tScoped mScoped{mServices};
};
} // namespace

TEST_F(BatteryCharger, TheCurrentPadVehicleStaysChosenElseTheFirstFound)
{
    tBatteryChargerLogic& pad = fPad(false);
    tVehicleLogic& a = fVehicle(1.0f);
    tVehicleLogic& b = fVehicle(1.0f);
    const std::vector<Ekr::tEntity*> both{a.fOwnerEntity(), b.fOwnerEntity()};
    EXPECT_EQ(pad.fChoosePadVehicle(both), &a);
    EXPECT_EQ(pad.fChoosePadVehicle({}), nullptr);
    // b is second in the list, so its being chosen next can only come from its already being the
    // pad's unit.
    pad.fSetPadUnit(&b);
    EXPECT_EQ(pad.fChoosePadVehicle(both), &b);
}

TEST_F(BatteryCharger, TheBarRisesHalfABatteryPerSecondAndStopsAtTheBattery)
{
    tBatteryChargerLogic& pad = fPad(false);
    tVehicleLogic& full = fVehicle(1.0f);
    pad.fSetPadUnit(&full);
    // From the construction value 0.5 to a full battery: one second at 0.5 per second.
    pad.fChargeStep(0.5f);
    EXPECT_FLOAT_EQ(pad.fBarValue(), 0.75f);
    pad.fChargeStep(0.5f);
    EXPECT_FLOAT_EQ(pad.fBarValue(), 1.0f);
    pad.fChargeStep(1.0f);
    EXPECT_FLOAT_EQ(pad.fBarValue(), 1.0f) << "no overshoot";

    // A wreck leaves the pad: the bar falls towards 0.
    full.fSetHitPoints(0.0f);
    // One step both drops the wreck and lowers the bar, at the same rate as it rose: 1.0 - 0.5 ×
    // 0.25 = 0.875.
    pad.fChargeStep(0.25f);
    EXPECT_EQ(pad.fPadUnit(), nullptr);
    EXPECT_FLOAT_EQ(pad.fBarValue(), 0.875f);
}

TEST_F(BatteryCharger, LightsShowAFullBatteryFromPointNineEight)
{
    tBatteryChargerLogic& pad = fPad(false);
    const auto light = [&](const char* name)
    {
        // Starting from -1 makes a name the pad leaves unanswered fail, since none of the expected
        // values is negative.
        Ekr::Math::tVector4<Ekr::f32> out(-1.0f, -1.0f, -1.0f, -1.0f);
        pad.fQueryInstanceVector(out, Ekr::tStringPtr(name), 0);
        EXPECT_FLOAT_EQ(out.x, out.w);
        return out.x;
    };
    EXPECT_FLOAT_EQ(light("greenLight"), 0.1f) << "no vehicle";
    EXPECT_FLOAT_EQ(light("batteryBar"), 0.25f) << "half of the bar's 0.5";
    // Exactly 0.98, because the limit itself already counts as full; 2.0 is a lit light and 0.1 an
    // unlit one.
    tVehicleLogic& vehicle = fVehicle(0.98f);
    pad.fSetPadUnit(&vehicle);
    EXPECT_FLOAT_EQ(light("greenLight"), 2.0f);
    EXPECT_FLOAT_EQ(light("redLight"), 0.1f);
    // Below 0.98 without a charge wait (driven, say) neither light is lit.
    vehicle.fSetPowerLevel(0.5f);
    EXPECT_FLOAT_EQ(light("greenLight"), 0.1f);
    EXPECT_FLOAT_EQ(light("redLight"), 0.1f);
}

TEST_F(BatteryCharger, PlayersOnFootStrictlyWithinTwentyAreOfferedTheMenu)
{
    tBatteryChargerLogic& pad = fPad(true);
    // The height of 50 must not count: across the ground the squared distance is 396.81, with the
    // height it would be 2896.81.
    const tPlayerPtr near = fPlayerOnFoot(tVec3f(12.0f, 50.0f, 15.9f)); // 12² + 15.9² < 400
    const tPlayerPtr edge = fPlayerOnFoot(tVec3f(12.0f, 0.0f, 16.0f));  // exactly 20
    const tPlayerPtr enemy = fPlayerOnFoot(tVec3f(1.0f, 0.0f, 0.0f), 2);
    pad.fPurchaseMenuStep();
    EXPECT_EQ(pad.fOfferedPlayers(), std::vector<tPlayer*>{near.fGetRawPtr()});
    Ekr::tEntity* self = pad.fOwnerEntity();
    EXPECT_EQ(mServices.fPurchaseTarget(*near), self);
    EXPECT_EQ(mServices.fPurchaseTarget(*edge), nullptr);
    EXPECT_EQ(mServices.fPurchaseTarget(*enemy), nullptr);

    // Walking away clears the prompt only while it is still this pad's.
    near->fCurrentUnitLogic()->fOwnerEntity()->fMoveTo(tVec3f(40.0f, 0.0f, 0.0f));
    pad.fPurchaseMenuStep();
    EXPECT_EQ(mServices.fPurchaseTarget(*near), nullptr);
    // Back in range to be offered the menu again, so that the pad has a prompt of its own out when
    // the target is swapped before the second walk away.
    near->fCurrentUnitLogic()->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 0.0f));
    pad.fPurchaseMenuStep();
    Ekr::tEntity other;
    near->fCurrentUnitLogic()->fOwnerEntity()->fMoveTo(tVec3f(40.0f, 0.0f, 0.0f));
    mServices.fSetPurchaseTarget(*near, &other);
    pad.fPurchaseMenuStep();
    EXPECT_EQ(mServices.fPurchaseTarget(*near), &other);
    EXPECT_TRUE(pad.fOfferedPlayers().empty());
}

// A player's cursor asking a pad for its unit menu opens the player's purchase panel for the
// pad and gets no menu. A vehicle's entity says it is one (LOGIC_TYPE 2), which is all the pad's
// trigger lets through.
TEST_F(BatteryCharger, AskedForItsMenuThePadOpensThePurchasePanel)
{
    tBatteryChargerLogic& pad = fPad(true);
    const tPlayerPtr player = fPlayerOnFoot(tVec3f(1.0f, 0.0f, 0.0f));
    Gui::tRadialMenuPtr menu;
    pad.fCreateRadialMenu(menu, *player);
    EXPECT_FALSE(menu);
    EXPECT_EQ(player->fPurchaseTarget(), pad.fOwnerEntity());
    EXPECT_EQ(fVehicle(1.0f).fOwnerEntity()->fQueryEnumValue(tUnitLogic::cEnumLogicType, -1), 2);
}

TEST_F(BatteryCharger, APendingOrUnaffordablePurchaseIsRefusedWithoutSpending)
{
    tBatteryChargerLogic& pad = fPad(true);
    const tPlayerPtr buyer = fPlayerOnFoot(tVec3f(1.0f, 0.0f, 0.0f));
    buyer->fSetMoney(250);
    EXPECT_FALSE(pad.fPurchaseVehicle(buyer.fGetRawPtr(), 2)) << "costs 300";
    EXPECT_EQ(buyer->fMoney(), 250);
    EXPECT_EQ(pad.fPendingPurchase(), -1);
    EXPECT_TRUE(pad.fPurchaseVehicle(buyer.fGetRawPtr(), 1));
    EXPECT_EQ(buyer->fMoney(), 50);
    EXPECT_EQ(pad.fPendingPurchase(), 1);
    // 1000 covers the price of 100 for index 0, so the refusal comes from the pending purchase
    // alone.
    buyer->fSetMoney(1000);
    EXPECT_FALSE(pad.fPurchaseVehicle(buyer.fGetRawPtr(), 0)) << "one is pending";
    EXPECT_EQ(buyer->fMoney(), 1000);
}

TEST_F(BatteryCharger, TheKeyFrameBringsThePurchaseToTheSpawnPointUntilItIsGone)
{
    Ekr::tEntity* spawnPt = new Ekr::tEntity();
    spawnPt->fSetName(Ekr::tStringPtr("spawnPt"));
    spawnPt->fMoveTo(tVec3f(5.0f, 0.0f, 3.0f));
    tBatteryChargerLogic& pad = fPad(true, spawnPt);
    EXPECT_EQ(pad.fSpawnPoint(), spawnPt);
    EXPECT_TRUE(pad.fSellsVehicles());
    tVehicleLogic* bought = nullptr;
    mServices.mSpawn = [&]
    {
        // The vehicle appears at the origin, so the position (5, 0, 3) checked later must come
        // from the pad moving it.
        bought = &fVehicle(1.0f);
        return bought->fOwnerEntity();
    };
    // Team 2 differs from the pad's team 1, which shows that the vehicle takes its team from the
    // buyer. The 100 below is the exact price of index 0, so a sum equal to the cost is enough.
    const tPlayerPtr buyer = fPlayerOnFoot(tVec3f(1.0f, 0.0f, 0.0f), 2);
    buyer->fSetMoney(100);
    ASSERT_TRUE(pad.fPurchaseVehicle(buyer.fGetRawPtr(), 0));

    const auto keyFrame = [&](const char* tag)
    {
        Ekr::Anim::tKeyFrameEvent key;
        key.mTag = Ekr::tStringPtr(tag);
        return pad.fHandleLogicEvent(
            Ekr::tLogicEvent(tBatteryChargerLogic::GAME_EVENT_ANIMATION, new Ekr::tKeyFrameEventContext(key)));
    };
    keyFrame("footstep");
    EXPECT_TRUE(mServices.mSpawned.empty());
    EXPECT_TRUE(keyFrame("spawn_vehicle"));
    ASSERT_EQ(mServices.mSpawned, std::vector<Ekr::s32>{0});
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(pad.fPurchasedVehicle(), bought->fOwnerEntity());
    EXPECT_EQ(bought->fTeam(), 2);
    EXPECT_EQ(bought->fOwnerEntity()->fGetPosition(), tVec3f(5.0f, 0.0f, 3.0f));

    // Still pending while the vehicle lives; free again once it is gone.
    pad.fPurchaseMenuStep();
    EXPECT_EQ(pad.fPendingPurchase(), 0);
    bought->fOwnerEntity()->fDeleteImmediate();
    pad.fPurchaseMenuStep();
    EXPECT_EQ(pad.fPendingPurchase(), -1);
    EXPECT_EQ(pad.fPurchasedVehicle(), nullptr);
}
} // namespace Gav
