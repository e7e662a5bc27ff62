#include "game/vehicle/tVehicleLogic.hpp"

#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

class VehicleSeats : public tRoadTestLevel
{
protected:
    void TearDown() override
    {
        mVehicles.clear();
        tRoadTestLevel::TearDown();
    }

    // A vehicle at the origin with, below it: seat 0's enter point at (2, 0, 0), seat 2's at
    // (0, 0, 2), seat 1's seat point, and a door that names no seat.
    tVehicleLogic& fVehicle(Ekr::s32 extraMode)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        const auto child = [&](const char* name, Ekr::s32 seat, const tVec3f& at)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
            point->fSetName(Ekr::tStringPtr(name));
            if (seat >= 0)
            {
                point->fSetEnumValue(tVehicleLogic::cEnumExtraSeatIndex, seat);
            }
            point->fMoveTo(at);
            point->fReparent(entity.fGetRawPtr());
        };
        child("enterPoint", 0, tVec3f(2.0f, 0.0f, 0.0f));
        child("enterPoint", 2, tVec3f(0.0f, 0.0f, 2.0f));
        child("seatPoint", 1, tVec3f(0.0f, 1.0f, 0.0f));
        child("door", -1, tVec3f(1.0f, 0.0f, 0.0f));
        tVehicleLogic* vehicle = new tVehicleLogic();
        vehicle->fSetExtraMode(extraMode);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        return *vehicle;
    }

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mVehicles;
};
} // namespace

TEST_F(VehicleSeats, ChildrenNameTheirSeatsAndPlayersTakeTheNearestFreeOne)
{
    tVehicleLogic& vehicle = fVehicle(0);
    // Two default seats, grown to three by seat 2's enter point; the door names none.
    ASSERT_EQ(vehicle.fSeats().size(), 3u);
    EXPECT_NE(vehicle.fSeats()[0].mEnterPoint.fGetRawPtr(), nullptr);
    EXPECT_EQ(vehicle.fSeats()[1].mEnterPoint.fGetRawPtr(), nullptr);
    EXPECT_NE(vehicle.fSeats()[1].mSeatPoint.fGetRawPtr(), nullptr);
    EXPECT_NE(vehicle.fSeats()[2].mEnterPoint.fGetRawPtr(), nullptr);
    for (const tVehicleSeat& seat : vehicle.fSeats())
    {
        EXPECT_EQ(seat.mDoor.fGetRawPtr(), nullptr);
    }

    // Squared distances against 1.5 x 1.5 = 2.25: (1.5, 0, 0) is 0.25 from seat 0; (1, 0, 1)
    // is 2 from seats 0 and 2 (the lower index); (2, 0, 1.5) is 2.25 from seat 0, exactly the
    // enter distance and so out of reach; (5, 0, 5) is out of reach; seat 1 has no enter point.
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(1.5f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(1.0f, 0.0f, 1.0f)), 0);
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(2.0f, 0.0f, 1.5f)), -1);
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(5.0f, 0.0f, 5.0f)), -1);
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(0.0f, 1.0f, 0.0f)), -1);

    const tPlayerPtr player(new tPlayer());
    EXPECT_EQ(vehicle.fUsingPlayer(), nullptr);
    vehicle.fSetDriver(player.fGetRawPtr(), true);
    EXPECT_TRUE(vehicle.fSeatOccupied(0));
    EXPECT_FALSE(vehicle.fSeatOccupied(7));
    EXPECT_EQ(vehicle.fUsingPlayer(), player.fGetRawPtr());
    EXPECT_EQ(vehicle.fSeatOfPlayer(player.fGetRawPtr()), 0);
    // Seat 0 taken: the one left in reach is seat 2; with both taken, none.
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(1.0f, 0.0f, 1.0f)), 2);
    vehicle.fSeats()[2].mOccupied = 1;
    EXPECT_EQ(vehicle.fNearestFreeSeat(tVec3f(1.0f, 0.0f, 1.0f)), -1);
    vehicle.fSeats()[2].mOccupied = 0;
    vehicle.fSetDriver(player.fGetRawPtr(), false);
    EXPECT_EQ(vehicle.fSeatOfPlayer(player.fGetRawPtr()), -1);
    EXPECT_EQ(vehicle.fUsingPlayer(), nullptr);
}

// A scene file names the seats: seat 63 is the last a vehicle can have, and a number past it
// (up to the largest the file can hold) names no seat instead of growing the list to it.
// A hit's damage flash reaches the vehicle's model in its animate step: full strength (blend 1)
// shows the flash colour (0.87, 0, 0) at once, held for the flash's 0.25 s of the vehicle's own
// (scaled) time, then white again; a fade-in draws the model with alpha 1 - left / fade-in,
// counted on the unscaled frame time, and with alpha 1 from the step it ends.
TEST_F(VehicleSeats, TheDamageFlashAndTheFadeInReachTheModelEachAnimateStep)
{
    struct tCase
    {
        Ekr::f32 mTimeScale;
        Ekr::f32 mStep;
        bool mFlash;
        Ekr::f32 mFadeIn; // 0: none
        int mRedSteps;    // steps that show the flash: 0.25 s over the step x the scale
    };
    const tCase cases[] = {
        {1.0f, 0.1f, true, 0.0f, 2},   // the flash's timer at 0.15, 0.05, then below 0
        {0.4f, 0.1f, true, 0.0f, 6},   // 0.04 a step: 0.21 ... 0.01, then below 0
        {1.0f, 0.1f, true, 0.6f, 2},   // alpha 1/6, 2/6, 3/6 ... while the fade runs
        {0.4f, 0.1f, true, 0.6f, 6},   // the fade runs on unscaled time: 0.5 at step 3
        {1.0f, 0.25f, false, 0.5f, 0}, // alpha 0.5, then the fade ends exactly: alpha 1
    };
    const Ekr::Math::tVec4f red(0.87f, 0.0f, 0.0f, 1.0f);
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.mTimeScale << ", step " << c.mStep << ", fade " << c.mFadeIn);
        tVehicleLogic& vehicle = fVehicle(0);
        Ekr::Gfx::tRenderableEntity* model = new Ekr::Gfx::tRenderableEntity();
        model->fReparent(vehicle.fOwnerEntity());
        vehicle.fSetTimeScale(c.mTimeScale);
        vehicle.fAnimateMT(c.mStep);
        EXPECT_EQ(model->mTint, Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        if (c.mFadeIn > 0.0f)
        {
            vehicle.fStartFadeIn(c.mFadeIn);
        }
        if (c.mFlash)
        {
            vehicle.fFlashDamageTint(1.0f);
        }
        // On to the step after both are over.
        const int steps = std::max(c.mRedSteps + 1, static_cast<int>(c.mFadeIn / c.mStep + 0.5f) + 1);
        for (int step = 1; step <= steps; ++step)
        {
            vehicle.fAnimateMT(c.mStep);
            const Ekr::f32 fadeLeft = c.mFadeIn - c.mStep * static_cast<Ekr::f32>(step);
            const Ekr::f32 alpha = c.mFadeIn > 0.0f && fadeLeft > 0.0f ? 1.0f - fadeLeft / c.mFadeIn : 1.0f;
            const Ekr::Math::tVec4f expected =
                step <= c.mRedSteps ? red : Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
            EXPECT_NEAR(model->mTint.x, expected.x, 1e-5f) << "step " << step;
            EXPECT_NEAR(model->mTint.y, expected.y, 1e-5f) << "step " << step;
            EXPECT_NEAR(model->mTint.z, expected.z, 1e-5f) << "step " << step;
            EXPECT_NEAR(model->mTint.w, alpha, 1e-4f) << "step " << step;
        }
    }
}

TEST_F(VehicleSeats, SeatNumbersPastTheLastSeatAreRefused)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    for (const Ekr::s32 seat : {63, 64, 0x7FFFFFFF})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
        point->fSetName(Ekr::tStringPtr("enterPoint"));
        point->fSetEnumValue(tVehicleLogic::cEnumExtraSeatIndex, seat);
        point->fReparent(entity.fGetRawPtr());
    }
    tVehicleLogic* vehicle = new tVehicleLogic();
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    ASSERT_EQ(vehicle->fSeats().size(), 64u);
    EXPECT_NE(vehicle->fSeats()[63].mEnterPoint.fGetRawPtr(), nullptr);
}

TEST_F(VehicleSeats, InExtraModeOnlyTheNamedSeatsExist)
{
    // Children name seats 0 to 2; a vehicle without such children has no seat.
    EXPECT_EQ(fVehicle(1).fSeats().size(), 3u);
    Ekr::tRefCounterPtr<Ekr::tEntity> bare(new Ekr::tEntity());
    tVehicleLogic* vehicle = new tVehicleLogic();
    bare->fAcquireLogic(vehicle);
    bare->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(bare);
    EXPECT_EQ(vehicle->fSeats().size(), 0u);
    // Back to the default: every vehicle has its two seats.
    fVehicle(0);
    Ekr::tRefCounterPtr<Ekr::tEntity> plain(new Ekr::tEntity());
    tVehicleLogic* second = new tVehicleLogic();
    plain->fAcquireLogic(second);
    plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(plain);
    EXPECT_EQ(second->fSeats().size(), 2u);
}

// Players take seats and leave them: a driver through "use" (the vehicle takes his team, stops
// and becomes his unit), a gunner by his seat; the lowest seated player controls it; the
// driver leaving moves the gunner up, and an ejection empties every seat.
TEST_F(VehicleSeats, PlayersTakeAndLeaveSeatsAndTheLowestControls)
{
    tVehicleLogic& vehicle = fVehicle(0);
    vehicle.fSetTeam(1);
    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(0);
    driver->fSetTeam(0);
    const tPlayerPtr gunner(new tPlayer());
    gunner->fSetPlayerId(1);
    EXPECT_FALSE(vehicle.fTryToUse(nullptr));
    vehicle.fSetHitPoints(0.0f);
    EXPECT_FALSE(vehicle.fTryToUse(driver.fGetRawPtr())) << "a wreck";
    vehicle.fSetHitPoints(10.0f);

    ASSERT_TRUE(vehicle.fTryToUse(driver.fGetRawPtr()));
    EXPECT_EQ(vehicle.fSeatOfPlayer(driver.fGetRawPtr()), 0);
    EXPECT_EQ(vehicle.fTeam(), 0);
    EXPECT_EQ(driver->fCurrentUnitLogic(), &vehicle);
    EXPECT_EQ(vehicle.fControllingPlayer(), 0);
    EXPECT_FALSE(vehicle.fCanEnter(false)) << "the driver's seat is taken";
    EXPECT_FALSE(vehicle.fTryToUse(gunner.fGetRawPtr()));
    EXPECT_FALSE(vehicle.fEnterSeat(*gunner, 0));
    EXPECT_FALSE(vehicle.fEnterSeat(*gunner, 9));
    ASSERT_TRUE(vehicle.fEnterSeat(*gunner, 1));
    EXPECT_EQ(vehicle.fControllingPlayer(), 0) << "the lowest seat";

    EXPECT_FALSE(vehicle.fEndUse(*driver)) << "the gunner still controls it";
    EXPECT_EQ(driver->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(vehicle.fSeatOfPlayer(gunner.fGetRawPtr()), 0);
    EXPECT_FALSE(vehicle.fSeatOccupied(1));
    EXPECT_EQ(vehicle.fControllingPlayer(), 1);
    EXPECT_FALSE(vehicle.fEndUse(*driver)) << "no seat";

    ASSERT_TRUE(vehicle.fEnterSeat(*driver, 2));
    vehicle.fEjectPlayers();
    for (Ekr::u32 seat = 0; seat < 3; ++seat)
    {
        EXPECT_FALSE(vehicle.fSeatOccupied(seat)) << seat;
        EXPECT_EQ(vehicle.fSeatPlayer(seat), nullptr) << seat;
    }
    EXPECT_EQ(vehicle.fControllingPlayer(), -1);
}

namespace
{
// JEEP drains in 60 s (column 33) and charges for 10 s (column 34); BIKE has neither; GUNCAR
// is a JEEP that turns in facing steps of 90 degrees, its turret arc (column 30).
std::string fTimerSource()
{
    std::string header = "row";
    std::string jeep = "JEEP";
    std::string bike = "BIKE";
    std::string gunCar = "GUNCAR";
    for (int column = 0; column <= 34; ++column)
    {
        header += " | c" + std::to_string(column) + ":n";
        const char* cell = column == 34 ? " | 10" : column == 33 ? " | 60" : " | 0";
        jeep += cell;
        gunCar += column == 30 ? " | 90" : cell;
        bike += " | ";
    }
    return "[table USA]\n" + header + "\n" + jeep + "\n" + bike + "\n" + gunCar + "\n";
}

class VehicleTimers : public VehicleSeats, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        VehicleSeats::SetUp();
        ASSERT_TRUE(fLoad(fTimerSource().c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
    }
    void TearDown() override
    {
        VehicleSeats::TearDown();
        fUnload();
    }
    // A live vehicle of the row with the battery it spawns with, and the weapons given.
    tVehicleLogic& fVehicleOf(const char* unitId, Ekr::f32 battery, tWeaponDesc* weaponDesc = nullptr,
                              int weapons = 0)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tVehicleLogic* vehicle = new tVehicleLogic();
        for (int i = 0; i < weapons; ++i)
        {
            vehicle->fWeaponStation(0)
                ->fEnsureBank(static_cast<Ekr::u32>(i))
                ->fAddWeapon(*weaponDesc, Ekr::tStringPtr(""), false);
        }
        vehicle->fSetUnitID(Ekr::tStringPtr(unitId));
        vehicle->fSetCountry(Ekr::tStringPtr("USA"));
        vehicle->fSetTeam(1);
        vehicle->fSetPowerLevel(battery);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        vehicle->fSetHitPoints(10.0f);
        mVehicles.push_back(entity);
        return *vehicle;
    }
    tFakeUnitServices mUnitHost;
};
} // namespace

// An empty battery charges over the row's charge time behind "Vehicle_Wait", during which only
// a remote player (or the cheat) gets in; a battery of exactly 0.99 does not start charging.
TEST_F(VehicleTimers, AnEmptyBatteryChargesBeforeAnyoneLocalGetsIn)
{
    tVehicleLogic& jeep = fVehicleOf("JEEP", 0.0f);
    ASSERT_TRUE(jeep.fHasChargeTimer());
    EXPECT_EQ(jeep.fChargeTimer()->fTextKey(), Ekr::tStringPtr("Vehicle_Wait"));
    EXPECT_FLOAT_EQ(jeep.fChargeTimer()->fDuration(), 10.0f);
    EXPECT_EQ(jeep.fChargeTimer()->fTeam(), 1);
    EXPECT_EQ(jeep.fChargeTimer()->fScreenOffset(), Ekr::Math::tVec2f(0.0f, -30.0f));
    EXPECT_FALSE(jeep.fCanEnter(false));
    EXPECT_TRUE(jeep.fCanEnter(true)) << "a remote player";
    jeep.fOwnerEntity()->fAddGameTags(tUnitLogic::cTagSelectable);
    EXPECT_FALSE(jeep.fSelectionEnabled()) << "charging";
    EXPECT_TRUE(jeep.fEnableSelection()) << "the unit's own test knows no charge timer";
    {
        const Ekr::tScopedDevVar skip("AAACheats_Vehicle_SkipWaitTimer", "true");
        EXPECT_TRUE(jeep.fCanEnter(false));
        jeep.fSetHitPoints(0.0f);
        EXPECT_FALSE(jeep.fCanEnter(true)) << "a wreck, whatever the cheat";
        jeep.fSetHitPoints(10.0f);
    }
    const tPlayerPtr local(new tPlayer());
    EXPECT_FALSE(jeep.fTryToUse(local.fGetRawPtr()));
    EXPECT_FALSE(jeep.fTryStartCharging()) << "already charging";

    // 2.5 of 10 s: a quarter; the rest fills it and the timer goes.
    jeep.fTickChargeWait(2.5f);
    EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 0.25f);
    EXPECT_FALSE(jeep.fCharged());
    jeep.fTickChargeWait(7.5f);
    EXPECT_FALSE(jeep.fHasChargeTimer());
    EXPECT_TRUE(jeep.fSelectionEnabled());
    EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 1.0f);
    EXPECT_TRUE(jeep.fCharged());
    EXPECT_TRUE(jeep.fCanEnter(false));

    jeep.fSetPowerLevel(0.99f);
    EXPECT_FALSE(jeep.fTryStartCharging());
    jeep.fSetPowerLevel(0.5f);
    ASSERT_TRUE(jeep.fTryStartCharging());
    EXPECT_FLOAT_EQ(jeep.fChargeTimer()->fDuration(), 5.0f) << "10 s x what it lacks";
    EXPECT_FALSE(jeep.fCharged());

    // No charge time: full at once, no countdown.
    tVehicleLogic& bike = fVehicleOf("BIKE", 0.0f);
    EXPECT_FALSE(bike.fHasChargeTimer());
    EXPECT_FLOAT_EQ(bike.fPowerLevel(), 1.0f);
}

// A player vehicle parked for the players: under AI its fire is cancelled and its stations
// stay disabled; a driver taking it enables them.
TEST_F(VehicleTimers, AParkedPlayerVehicleHoldsItsFireUntilAPlayerDrives)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tVehicleLogic& jeep = fVehicleOf("JEEP", 1.0f, desc.fGetRawPtr(), 1);
    jeep.fOwnerEntity()->fAddGameTags(tVehicleLogic::cTagParkVehicle);
    tWeaponStation& station = *jeep.fWeaponStation(0);
    station.fSetTriggerHeld(true);
    jeep.fAIControlTick(0.1f);
    EXPECT_FALSE(station.fAnyBankEnabled());
    EXPECT_FALSE(station.fAnyFiring());
    jeep.fAIControlTick(0.1f);
    EXPECT_FALSE(station.fAnyFiring());

    const tPlayerPtr driver(new tPlayer());
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    EXPECT_TRUE(station.fAnyBankEnabled());
}

// The radial menu opens only on a vehicle the player could get in: not while it charges or
// once it is wrecked; the menu script hears "DefaultSetup" with the vehicle and the player.
TEST_F(VehicleTimers, TheRadialMenuOpensOnlyOnAVehicleThePlayerCouldEnter)
{
    tVehicleLogic& jeep = fVehicleOf("JEEP", 0.0f);
    const tPlayerPtr player(new tPlayer());
    Gui::tRadialMenuPtr menu(new Gui::tRadialMenu(Ekr::tResourcePtr(), nullptr, nullptr));
    jeep.fCreateRadialMenu(menu, *player);
    EXPECT_EQ(menu.fGetRawPtr(), nullptr) << "charging";
    jeep.fTickChargeWait(10.0f);
    jeep.fCreateRadialMenu(menu, *player);
    ASSERT_NE(menu.fGetRawPtr(), nullptr);
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(object,object)");
    EXPECT_EQ(menu->fController(), &player->fGameController());
    jeep.fSetHitPoints(0.0f);
    jeep.fCreateRadialMenu(menu, *player);
    EXPECT_EQ(menu.fGetRawPtr(), nullptr) << "wrecked";
}

// A live vehicle its driver leaves counts down "Vehicle_Expires" for 15 s and is destroyed at
// its end; a player taking a seat or a charge wait takes the countdown away, and a gunner moving
// up or a vehicle kept from instant destruction starts none.
TEST_F(VehicleTimers, AnAbandonedVehicleExpiresUnlessSomeoneGetsIn)
{
    tVehicleLogic& jeep = fVehicleOf("JEEP", 1.0f);
    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(0);
    const tPlayerPtr gunner(new tPlayer());
    gunner->fSetPlayerId(1);
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    EXPECT_EQ(jeep.fExpiryTimer(), nullptr);
    jeep.fEndUse(*driver);
    ASSERT_NE(jeep.fExpiryTimer(), nullptr);
    EXPECT_EQ(jeep.fExpiryTimer()->fTextKey(), Ekr::tStringPtr("Vehicle_Expires"));
    EXPECT_FLOAT_EQ(jeep.fExpiryTimer()->fDuration(), 15.0f);

    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    EXPECT_EQ(jeep.fExpiryTimer(), nullptr) << "taken again";
    ASSERT_TRUE(jeep.fEnterSeat(*gunner, 1));
    jeep.fEndUse(*driver);
    EXPECT_EQ(jeep.fExpiryTimer(), nullptr) << "the gunner moved up";
    jeep.fEndUse(*gunner);
    ASSERT_NE(jeep.fExpiryTimer(), nullptr);

    // A charge wait takes the countdown away.
    jeep.fSetPowerLevel(0.5f);
    ASSERT_TRUE(jeep.fTryStartCharging());
    EXPECT_EQ(jeep.fExpiryTimer(), nullptr);
    jeep.fTickChargeWait(5.0f);
    ASSERT_FALSE(jeep.fHasChargeTimer());

    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    jeep.fEndUse(*driver);
    jeep.fTickExpiry(14.9f);
    EXPECT_FALSE(jeep.fIsDestroyed());
    jeep.fTickExpiry(0.2f);
    EXPECT_TRUE(jeep.fIsDestroyed());

    tVehicleLogic& kept = fVehicleOf("JEEP", 1.0f);
    kept.fSetDontInstaDestroyOFB(true);
    ASSERT_TRUE(kept.fTryToUse(driver.fGetRawPtr()));
    kept.fEndUse(*driver);
    EXPECT_EQ(kept.fExpiryTimer(), nullptr);
}

// The unit's forms by player index, which a player's lock into a unit and a unit camera's exit
// use: the session's player of the index takes the first free seat, and leaves it; an index no
// player has, or a player without a seat, changes nothing.
TEST_F(VehicleTimers, PlayersByIndexTakeAndLeaveTheirSeats)
{
    tVehicleLogic& jeep = fVehicleOf("JEEP", 1.0f);
    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(0);
    mUnitHost.mPlayerAt = [&](Ekr::s32 index) { return index == 3 ? driver.fGetRawPtr() : nullptr; };
    EXPECT_FALSE(jeep.fTryToUse(Ekr::s32{2}));
    EXPECT_FALSE(jeep.fEndUse(Ekr::s32{3})) << "not seated";
    ASSERT_TRUE(jeep.fTryToUse(Ekr::s32{3}));
    EXPECT_EQ(jeep.fSeatOfPlayer(driver.fGetRawPtr()), 0);
    EXPECT_EQ(driver->fCurrentUnitLogic(), &jeep);
    EXPECT_FALSE(jeep.fEndUse(Ekr::s32{2}));
    EXPECT_EQ(jeep.fSeatOfPlayer(driver.fGetRawPtr()), 0);
    EXPECT_TRUE(jeep.fEndUse(Ekr::s32{3})) << "nobody controls it after";
    EXPECT_EQ(jeep.fSeatOfPlayer(driver.fGetRawPtr()), -1);
    EXPECT_EQ(driver->fCurrentUnitLogic(), nullptr);
    EXPECT_NE(jeep.fExpiryTimer(), nullptr) << "left, it expires";
}

// Driving drains the battery by 1/60 a second; where the driver plays, the frame it goes below
// 0 destroys the vehicle with its battery back at 1.0. A remote driver's vehicle, or a vehicle
// under the cheat, drains but is not destroyed here.
TEST_F(VehicleTimers, DrivingDrainsTheBatteryUntilTheVehicleIsDestroyed)
{
    tVehicleLogic& jeep = fVehicleOf("JEEP", 1.0f);
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    jeep.fTickBattery(30.0f);
    EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 1.0f) << "nobody drives";
    ASSERT_TRUE(jeep.fTryToUse(local.fGetRawPtr()));
    jeep.fTickBattery(15.0f);
    EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 0.75f);
    {
        const Ekr::tScopedDevVar keep("AAACheats_DontDrainVehicleBattery", "true");
        jeep.fTickBattery(15.0f);
        EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 0.75f);
    }
    jeep.fTickBattery(45.0f);
    EXPECT_FALSE(jeep.fIsDestroyed()) << "exactly 0 is not below";
    jeep.fTickBattery(0.5f);
    EXPECT_TRUE(jeep.fIsDestroyed());
    EXPECT_FLOAT_EQ(jeep.fPowerLevel(), 1.0f);

    tVehicleLogic& remote = fVehicleOf("JEEP", 0.1f);
    remote.fTickChargeWait(100.0f);
    remote.fSetPowerLevel(0.1f);
    const tPlayerPtr stranger(new tPlayer());
    ASSERT_TRUE(remote.fTryToUse(stranger.fGetRawPtr()));
    remote.fTickBattery(12.0f);
    EXPECT_LT(remote.fPowerLevel(), 0.0f);
    EXPECT_FALSE(remote.fIsDestroyed());

    tVehicleLogic& bike = fVehicleOf("BIKE", 1.0f);
    ASSERT_TRUE(bike.fTryToUse(local.fGetRawPtr()));
    bike.fTickBattery(1000.0f);
    EXPECT_FLOAT_EQ(bike.fPowerLevel(), 1.0f) << "no drain time";
}
} // namespace Gav

#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/vehicle/tFakeMobileTurretServices_test.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include <cmath>

namespace Gav
{
namespace
{
constexpr float cPi = 3.14159265f;

// A new mount is for no entity, holds no weapon storage and turns at 2.0.
TEST(VehicleTurret, ANewMountIsForNoEntity)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    {
        const tVehicleTurretMount mount;
        EXPECT_TRUE(mount.fIsFor(nullptr));
        EXPECT_FALSE(mount.fIsFor(entity.fGetRawPtr()));
        EXPECT_EQ(mount.mWeapons.capacity(), 0u);
        EXPECT_FLOAT_EQ(mount.mYawAcceleration, 2.0f);
        EXPECT_FLOAT_EQ(mount.mYaw + mount.mYawSpeed + mount.mAimBlend + mount.mTargetYaw + mount.mAppliedYaw,
                        0.0f);
    }
    EXPECT_EQ(entity->fRefCount(), 1) << "a new mount destroyed at once releases nothing";
}

// The yaw spring on its own: the short way round, and the blend's approach to the aim flag.
TEST(VehicleTurret, TheYawTurnsTheShortWayAndTheBlendFollowsTheAimFlag)
{
    const Ekr::tScopedDevVar acceleration("Gameplay_Vehicle_TurretAcc", "2");
    // -3.0 is first brought to -3 + 2 pi = 3.283185 (within pi of 3.0); at rest, 0.05 s of
    // acceleration 2 gives a rate of -0.1 (less than half of the 0.283185 gap), so the yaw moves
    // by -0.005.
    tVehicleTurret turret;
    turret.mYaw = -3.0f;
    turret.mTargetYaw = 3.0f;
    turret.fStepYaw(false, 0.05f);
    EXPECT_NEAR(turret.mYaw, 3.278185f, 1e-5f);
    EXPECT_NEAR(turret.mYawSpeed, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(turret.mYawAcceleration, 2.0f);
    EXPECT_FLOAT_EQ(turret.mAppliedYaw, turret.mYaw) << "no aim: the applied yaw is the spring's";

    // Aiming without time passing: the blend rises 0.2 of its gap a frame (0.2, 0.36), and the
    // applied yaw lies that far from the yaw 0 towards the target 1.
    tVehicleTurret aimed;
    aimed.mTargetYaw = 1.0f;
    aimed.fStepYaw(true, 0.0f);
    EXPECT_FLOAT_EQ(aimed.mAimBlend, 0.2f);
    EXPECT_FLOAT_EQ(aimed.mAppliedYaw, 0.2f);
    aimed.fStepYaw(true, 0.0f);
    EXPECT_FLOAT_EQ(aimed.mAimBlend, 0.36f);
    EXPECT_FLOAT_EQ(aimed.mAppliedYaw, 0.36f);
    aimed.fStepYaw(false, 0.0f);
    EXPECT_FLOAT_EQ(aimed.mAimBlend, 0.288f);
}

// The driver's view kept within half the arc of the forward axis (0, 0, 1).
TEST(VehicleTurret, TheDriversViewStaysWithinHalfTheArc)
{
    const float r = std::sqrt(0.5f);
    const float quarter = cPi * 0.5f;
    struct tCase
    {
        Ekr::Math::tVec3f mView;
        float mArc;
        Ekr::Math::tVec3f mExpected;
    };
    const tCase cases[] = {
        // Square to either side with an arc of 90 degrees: 45 degrees off forward.
        {{1.0f, 0.0f, 0.0f}, quarter, {r, 0.0f, r}},
        {{-1.0f, 0.0f, 0.0f}, quarter, {-r, 0.0f, r}},
        // Inside the arc: the view flattened, 0.3 / 1.044031 and 1 / 1.044031.
        {{0.3f, 0.5f, 1.0f}, quarter, {0.287348f, 0.0f, 0.957826f}},
        // An arc of 0 follows the view in every direction, unflattened.
        {{0.0f, 0.5f, -1.0f}, 0.0f, {0.0f, 0.5f, -1.0f}},
    };
    for (const tCase& c : cases)
    {
        const Ekr::Math::tVec3f got = tVehicleLogic::fClampToArc(c.mView, {0.0f, 0.0f, 1.0f}, c.mArc);
        EXPECT_NEAR(got.x, c.mExpected.x, 1e-5f) << c.mView.x << " " << c.mArc;
        EXPECT_NEAR(got.y, c.mExpected.y, 1e-5f);
        EXPECT_NEAR(got.z, c.mExpected.z, 1e-5f);
    }
}
} // namespace

// Two weapons on one turret entity make one record; a weapon on none makes none. A player in
// the driver's seat with his camera along +x turns the turret: with no time passing only the
// blend moves, so the turret shows 0.2 of the quarter turn (0.314159), its z axis
// (sin 0.314159, 0, cos 0.314159); leaving the seat resets the spring to that yaw.
namespace
{
// A gun that counts as a turret.
class tTestTurret : public tUnitLogic
{
public:
    bool fIsTurret() const noexcept override { return true; }
};
} // namespace

// At spawn a turret two levels below the vehicle takes its team, country and unit id and hands
// its hits to it; a plain unit beside it keeps its own. A selectable vehicle joins the level's
// controllable units and leaves them with its removal.
TEST_F(VehicleSeats, TurretsBelowTakeTheVehiclesSideAndASelectableOneIsControllable)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAddGameTags(tUnitLogic::cTagSelectable);
    Ekr::tRefCounterPtr<Ekr::tEntity> mount(new Ekr::tEntity());
    mount->fReparent(entity.fGetRawPtr());
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    gun->fReparent(mount.fGetRawPtr());
    tTestTurret* turret = new tTestTurret();
    turret->fSetTeam(0);
    gun->fAcquireLogic(turret);
    Ekr::tRefCounterPtr<Ekr::tEntity> crate(new Ekr::tEntity());
    crate->fReparent(mount.fGetRawPtr());
    tUnitLogic* plain = new tUnitLogic();
    plain->fSetTeam(0);
    crate->fAcquireLogic(plain);
    tVehicleLogic* vehicle = new tVehicleLogic();
    vehicle->fSetTeam(1);
    vehicle->fSetCountry(Ekr::tStringPtr("USSR"));
    vehicle->fSetUnitID(Ekr::tStringPtr("APC"));
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);

    EXPECT_EQ(turret->fTeam(), 1);
    EXPECT_EQ(turret->fCountry(), Ekr::tStringPtr("USSR"));
    EXPECT_EQ(turret->fUnitId(), Ekr::tStringPtr("APC"));
    EXPECT_EQ(gun->fQueryEnumValue(tVehicleLogic::cEnumLinkedHitPoints, -1),
              tVehicleLogic::LINKED_HITPOINTS_TRANSFER);
    EXPECT_EQ(turret->fHitPointParent(), vehicle);
    EXPECT_EQ(plain->fTeam(), 0);
    EXPECT_EQ(plain->fHitPointParent(), nullptr);

    EXPECT_NE(mLevel->fControllableUnitPlacement(entity.fGetRawPtr()), nullptr);
    entity->fDeleteImmediate();
    EXPECT_EQ(mLevel->fControllableUnitPlacement(entity.fGetRawPtr()), nullptr);
}

// A vehicle parked for the players asks, as it spawns, to be kept in step by this machine's
// player (who does it online is the application's); any other vehicle does not.
TEST_F(VehicleSeats, AParkedVehicleAsksToBeKeptInStepAsItSpawns)
{
    std::vector<Ekr::tEntity*> tracked;
    mLevelHost.mTrackParkedVehicle = [&](Ekr::tEntity& vehicle) { tracked.push_back(&vehicle); };
    for (const bool parked : {false, true})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        if (parked)
        {
            entity->fAddGameTags(tVehicleLogic::cTagParkVehicle);
        }
        entity->fAcquireLogic(new tVehicleLogic());
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
    }
    EXPECT_EQ(tracked, std::vector<Ekr::tEntity*>{mVehicles.back().fGetRawPtr()});
    mLevelHost.mTrackParkedVehicle = nullptr;
}

TEST_F(VehicleSeats, TurretsFollowTheDriversCamera)
{
    const tFakeMobileTurretServices cameras(
        [](Ekr::s32, Ekr::Math::tMat3f& out)
        {
            out = Ekr::Math::tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f),
                                    tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
            return true;
        });
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    gun->fMoveTo(tVec3f(0.0f, 1.0f, 0.0f));
    gun->fReparent(entity.fGetRawPtr());
    tVehicleLogic* vehicle = new tVehicleLogic();
    tWeaponBank* bank = vehicle->fWeaponStation(0)->fEnsureBank(0);
    std::vector<tWeapon*> mounted;
    for (int i = 0; i < 3; ++i)
    {
        tWeapon* weapon = bank->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
        ASSERT_NE(weapon, nullptr);
        if (i < 2)
        {
            weapon->fSetTurretEntity(gun.fGetRawPtr());
            mounted.push_back(weapon);
        }
    }
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    ASSERT_EQ(vehicle->fTurrets().size(), 1u);
    ASSERT_EQ(vehicle->fTurrets()[0].mWeapons.size(), 2u);
    EXPECT_EQ(vehicle->fTurrets()[0].mWeapons[0].fGetRawPtr(), mounted[0])
        << "in the order the vehicle met them";
    EXPECT_EQ(vehicle->fTurrets()[0].mWeapons[1].fGetRawPtr(), mounted[1]);
    EXPECT_TRUE(vehicle->fTurrets()[0].fIsFor(gun.fGetRawPtr()));

    vehicle->fAimTurrets(0.0f);
    EXPECT_FLOAT_EQ(vehicle->fTurrets()[0].mAppliedYaw, 0.0f) << "nobody drives, no weapon aims";

    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(0);
    vehicle->fSetHitPoints(10.0f);
    ASSERT_TRUE(vehicle->fTryToUse(driver.fGetRawPtr()));
    vehicle->fAimTurrets(0.0f);
    const tVehicleTurret& turret = vehicle->fTurrets()[0];
    EXPECT_NEAR(turret.mTargetYaw, cPi * 0.5f, 1e-5f);
    EXPECT_NEAR(turret.mAppliedYaw, 0.314159f, 1e-5f);
    const tVec3f z = gun->fParentRelativeXForm().fZAxis();
    EXPECT_NEAR(z.x, 0.309017f, 1e-5f);
    EXPECT_NEAR(z.z, 0.951057f, 1e-5f);
    EXPECT_NEAR(gun->fParentRelativeXForm().fTranslation().y, 1.0f, 1e-6f) << "the rest position stays";

    vehicle->fEndUse(*driver);
    EXPECT_NEAR(turret.mYaw, 0.314159f, 1e-5f);
    EXPECT_FLOAT_EQ(turret.mYawSpeed, 0.0f);
}

// A seat with a door and a hinge gets a joint, the others none. Standing still the door stays;
// moved 0.1 along x in 0.1 s, the hinge's point jolts by 1 along x: the door's arm (0, 0, 0.5)
// turns at -0.5 x 1 x 0.1 = -0.05 for the step, to an angle of -0.005 about the hinge's up axis,
// so the door hangs at (0.5 sin -0.005, 0, 0.5 cos -0.005) from the hinge.
TEST_F(VehicleSeats, ADoorSwingsOnItsHingeAsTheVehicleMoves)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    const auto child = [&](const char* name, const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
        point->fSetName(Ekr::tStringPtr(name));
        point->fSetEnumValue(tVehicleLogic::cEnumExtraSeatIndex, 0);
        point->fMoveTo(at);
        point->fReparent(entity.fGetRawPtr());
        return point;
    };
    const auto door = child("door", tVec3f(1.0f, 0.0f, 0.5f));
    child("doorHinge", tVec3f(1.0f, 0.0f, 0.0f));
    tVehicleLogic* vehicle = new tVehicleLogic();
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    ASSERT_NE(vehicle->fDoorHinge(0), nullptr);
    EXPECT_EQ(vehicle->fDoorHinge(1), nullptr) << "no door";
    EXPECT_EQ(vehicle->fDoorHinge(-1), nullptr);
    EXPECT_EQ(vehicle->fDoorHinge(9), nullptr);

    vehicle->fMoveST(0.1f);
    EXPECT_NEAR(door->fParentRelativeXForm().fTranslation().x, 1.0f, 1e-6f);
    EXPECT_NEAR(door->fParentRelativeXForm().fTranslation().z, 0.5f, 1e-6f);

    entity->fMoveTo(tVec3f(0.1f, 0.0f, 0.0f));
    vehicle->fMoveST(0.1f);
    EXPECT_NEAR(vehicle->fDoorHinge(0)->mAngle, -0.005f, 1e-6f);
    EXPECT_NEAR(door->fParentRelativeXForm().fTranslation().x, 1.0f + 0.5f * std::sin(-0.005f), 1e-5f);
    EXPECT_NEAR(door->fParentRelativeXForm().fTranslation().z, 0.5f * std::cos(-0.005f), 1e-5f);
    EXPECT_NEAR(door->fGetPosition().x, 1.1f + 0.5f * std::sin(-0.005f), 1e-5f);
}

// GUNCAR turns in facing steps, so at the end of its spawn every weapon (one in each of two
// banks) aims within a cone the turret arc (90 degrees, pi/2) wide about the forward axis; a
// JEEP's weapon stays free. Spawned facing +x (turned 90 degrees about y), points at 10 in
// reach: straight ahead (10, 0, 0) and 84.3 degrees off it (1, 0, 10) are in, 95.7 degrees off
// (-1, 0, 10) and behind are out. Turned to face +z, the co-render step turns the cone's axis
// alone: (0, 0, 10) and (10, 0, 1) (84.3 degrees) in, (10, 0, -1) (95.7 degrees) out.
TEST_F(VehicleTimers, WeaponsOfAVehicleTurningInStepsAimAlongItsForwardAxis)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    desc->mMaxRange = 100.0f;
    tVehicleLogic& jeep = fVehicleOf("JEEP", 0.5f, desc.fGetRawPtr(), 1);
    std::vector<tWeapon*> jeepWeapons;
    jeep.fAllWeapons(jeepWeapons);
    ASSERT_EQ(jeepWeapons.size(), 1u);
    EXPECT_FALSE(jeepWeapons[0]->fAimConeSet());
    EXPECT_EQ(jeep.fFacingIndex(), -1);

    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fMoveToXForm(Ekr::Math::tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f),
                                           tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f)));
    tVehicleLogic* car = new tVehicleLogic();
    car->fSetUnitID(Ekr::tStringPtr("GUNCAR"));
    car->fSetCountry(Ekr::tStringPtr("USA"));
    car->fSetTeam(1);
    car->fSetPowerLevel(0.5f);
    for (Ekr::u32 b = 0; b < 2; ++b)
    {
        car->fWeaponStation(0)->fEnsureBank(b)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
    }
    entity->fAcquireLogic(car);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    ASSERT_NE(car->fFacingIndex(), -1);
    EXPECT_NEAR(car->fTurretArc(), cPi * 0.5f, 1e-6f);
    std::vector<tWeapon*> weapons;
    car->fAllWeapons(weapons);
    ASSERT_EQ(weapons.size(), 2u);
    struct tCase
    {
        tVec3f mPoint;
        bool mInReach;
    };
    const auto check = [&weapons](const std::vector<tCase>& cases, const char* when)
    {
        for (const tWeapon* weapon : weapons)
        {
            ASSERT_TRUE(weapon->fAimConeSet()) << when;
            for (const tCase& c : cases)
            {
                EXPECT_EQ(weapon->fInReachRing(c.mPoint), c.mInReach)
                    << when << " (" << c.mPoint.x << ", " << c.mPoint.z << ")";
            }
        }
    };
    check({{tVec3f(10.0f, 0.0f, 0.0f), true},
           {tVec3f(1.0f, 0.0f, 10.0f), true},
           {tVec3f(-1.0f, 0.0f, 10.0f), false},
           {tVec3f(-10.0f, 0.0f, 0.0f), false}},
          "after the spawn");

    entity->fMoveToXForm(Ekr::Math::tMat3f::cIdentity);
    car->fCoRenderMT(0.0f);
    check({{tVec3f(0.0f, 0.0f, 10.0f), true},
           {tVec3f(10.0f, 0.0f, 1.0f), true},
           {tVec3f(10.0f, 0.0f, -1.0f), false}},
          "after the co-render step");
}
} // namespace Gav

namespace Gav
{
// A vehicle facing +x that another machine drives (its replicator is not the authority) turns
// its turret where the replicated weapon aims, the world's +z: -pi/2 in the vehicle's space, with
// the aim flag on, so the blend moves to 0.2 and the turret shows -pi/10; driven here, with no
// camera to follow, the same turret holds its aim flag off and stays at rest.
TEST_F(VehicleSeats, ARemotelyDrivenVehiclesTurretsFollowTheReplicatedAim)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    const auto fVehicle = [&](bool authority)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveToXForm(Ekr::Math::tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f),
                                               tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f)));
        Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
        gun->fReparent(entity.fGetRawPtr());
        tVehicleLogic* vehicle = new tVehicleLogic();
        tWeapon* weapon =
            vehicle->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
        weapon->fSetTurretEntity(gun.fGetRawPtr());
        vehicle->fSetNetSync(tUnitNetSyncPtr(new tUnitNetSync(authority)));
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        vehicle->fSetHitPoints(10.0f);
        return vehicle;
    };
    const tPlayerPtr remoteDriver(new tPlayer());
    remoteDriver->fSetPlayerId(0);
    tVehicleLogic* remote = fVehicle(false);
    ASSERT_TRUE(remote->fTryToUse(remoteDriver.fGetRawPtr()));
    remote->fAimTurrets(0.0f);
    ASSERT_EQ(remote->fTurrets().size(), 1u);
    EXPECT_NEAR(remote->fTurrets()[0].mTargetYaw, -cPi * 0.5f, 1e-5f);
    EXPECT_NEAR(remote->fTurrets()[0].mAimBlend, 0.2f, 1e-6f);
    EXPECT_NEAR(remote->fTurrets()[0].mAppliedYaw, -cPi * 0.1f, 1e-5f);

    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(1);
    tVehicleLogic* local = fVehicle(true);
    ASSERT_TRUE(local->fTryToUse(driver.fGetRawPtr()));
    local->fAimTurrets(0.0f);
    EXPECT_FLOAT_EQ(local->fTurrets()[0].mAimBlend, 0.0f);
    EXPECT_FLOAT_EQ(local->fTurrets()[0].mAppliedYaw, 0.0f);
}
} // namespace Gav

namespace Gav
{
namespace
{
// Of two team vehicles with a free seat in reach, the one later in the level's lists is chosen,
// even when it is farther; nothing in reach gives none.
TEST_F(VehicleSeats, TheSeatSearchTakesTheLaterVehicleNotTheNearer)
{
    tVehicleLogic& near = fVehicle(0);
    tVehicleLogic& far = fVehicle(0);
    far.fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 0.5f));
    for (tVehicleLogic* vehicle : {&near, &far})
    {
        vehicle->fSetTeam(1);
        vehicle->fSetUnitType(UNIT_TYPE_VEHICLE);
        mLevel->fAddToAliveLists(*vehicle);
    }
    // (1.5, 0, 0): 0.25 from the near vehicle's seat 0 at (2, 0, 0), 0.5 from the far one's.
    Ekr::s32 seat = -1;
    EXPECT_EQ(tVehicleLogic::fFindSeat(1, tVec3f(1.5f, 0.0f, 0.0f), seat), far.fOwnerEntity());
    EXPECT_EQ(seat, 0);
    EXPECT_EQ(tVehicleLogic::fFindSeat(0, tVec3f(1.5f, 0.0f, 0.0f), seat), nullptr) << "another team";
    EXPECT_EQ(seat, -1);
    EXPECT_EQ(tVehicleLogic::fFindSeat(1, tVec3f(9.0f, 0.0f, 9.0f), seat), nullptr);
}

// A door swings open until 0.05 short of its full swing and closes until within 0.05 of shut.
TEST(VehicleSeatDoor, OpeningStopsShortOfTheFullSwingAndClosingNearShut)
{
    tVehicleSeat seat;
    seat.mDoorJoint =
        new Ekr::Physics::tOneWayHinge(Ekr::Math::tMat3f::cIdentity, Ekr::Math::tMat3f::cIdentity);
    Ekr::Physics::tOneWayHinge& door = *seat.mDoorJoint;
    door.mLowerLimit = -1.5f;
    door.mUpperLimit = 0.0f;
    seat.mDoorOpening = 1;
    door.mAngle = -1.44f;
    tVehicleLogic::fUpdateSeatDoor(seat, 0.1f);
    EXPECT_EQ(seat.mDoorOpening, 1) << "0.06 short";
    EXPECT_FLOAT_EQ(door.mAngularVelocity, -1.25f) << "12.5 x -1 x 0.1";
    door.mAngle = -1.46f;
    tVehicleLogic::fUpdateSeatDoor(seat, 0.1f);
    EXPECT_EQ(seat.mDoorOpening, 0) << "0.04 short";

    seat.mDoorClosing = 1;
    door.mAngle = -0.05f;
    tVehicleLogic::fUpdateSeatDoor(seat, 0.1f);
    EXPECT_EQ(seat.mDoorClosing, 1);
    door.mAngle = -0.049f;
    tVehicleLogic::fUpdateSeatDoor(seat, 0.1f);
    EXPECT_EQ(seat.mDoorClosing, 0);
    EXPECT_FLOAT_EQ(door.mAngularVelocity, 0.0f);
    EXPECT_NE(door.mLatched, 0);
}
} // namespace
} // namespace Gav

#include "game/character/tCharacterServices.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/vehicle/tCharacterVehicleTransitionGoal.hpp"

namespace Gav
{
namespace
{
// The vehicles answer the characters' seat search.
class tVehicleSeatSearch : public tCharacterServices
{
public:
    Ekr::tEntity* fFindSeat(Ekr::s32 team, const tVec3f& point, Ekr::s32& seat) override
    {
        return tVehicleLogic::fFindSeat(team, point, seat);
    }
};

// A hero in extra mode beside a team vehicle finds its seat; the transition into it, without a
// motion to follow, completes at once and leaves the hero where it is; without a candidate
// vehicle it completes at once too.
TEST_F(VehicleSeats, ATransitionWithoutMotionOrVehicleCompletesAtOnce)
{
    tVehicleSeatSearch search;
    tCharacterServices::tScoped scoped(search);
    tVehicleLogic& vehicle = fVehicle(0);
    vehicle.fSetTeam(1);
    vehicle.fSetUnitType(UNIT_TYPE_VEHICLE);
    mLevel->fAddToAliveLists(vehicle);

    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    auto* hero = new tUserControllableCharacterLogic();
    hero->fSetExtraMode(1);
    entity->fAcquireLogic(hero);
    entity->fMoveTo(tVec3f(1.5f, 0.0f, 0.0f));
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    hero->fSetTeam(1);
    hero->fFindSeat();
    ASSERT_EQ(hero->fSeatCandidate(), vehicle.fOwnerEntity());
    EXPECT_EQ(hero->fSeatIndex(), 0);

    auto* into = new tCharacterVehicleTransitionGoal();
    const Ekr::AI::tGoalRef intoRef(into);
    into->mIntoVehicle = 1;
    into->fOnInsertion(hero);
    into->fOnActivate();
    EXPECT_EQ(hero->fVehicle(), vehicle.fOwnerEntity());
    const tMat3f before = hero->mParentRelativeXform;
    into->fOnProcess(intoRef, 0.1f);
    EXPECT_TRUE(into->fIsCompleted()) << "no transition motion";
    EXPECT_EQ(hero->mParentRelativeXform.fTranslation(), before.fTranslation());
    // A motion of 2 along z: 0.8 of root motion is 0.8 / 2 x 1.25 = 0.5 of the way.
    into->fSetTransitionMotion(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(into->mDistance, 2.0f);
    into->fAdvance(tVec3f(0.0f, 0.0f, 0.8f));
    EXPECT_FLOAT_EQ(into->mProgress, 0.5f);

    hero->fSetVehicle(nullptr);
    entity->fMoveTo(tVec3f(9.0f, 0.0f, 9.0f));
    hero->fFindSeat();
    auto* alone = new tCharacterVehicleTransitionGoal();
    const Ekr::AI::tGoalRef aloneRef(alone);
    alone->mIntoVehicle = 1;
    alone->fOnInsertion(hero);
    alone->fOnActivate();
    EXPECT_TRUE(alone->fIsCompleted()) << "no vehicle";
    mVehicles.push_back(entity);
    // The game remembers the last extra mode set; later vehicles must not see this one.
    hero->fSetExtraMode(0);
}
} // namespace
} // namespace Gav
