#include "game/objects/tWheeledVehicleLogic.hpp"

#include "game/objects/tRoadTestLevel_test.hpp"
#include "game/unit/tCameraTintLogic.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Ekr::Physics::tVehicleDriveInput;

constexpr f32 cFrame = 1.0f / 30.0f;

// The engine tests' car: four wheels on a wheelbase of 3, steering 0.5 rad at most about a pivot
// on the front axle, top speed 20, acceleration 5; its chassis stands at 1 on flat ground at 0.
// Its probes look for tag 1, the road level's ground.
static_assert(Ekr::VehicleTest::cSolid == tRoadTestLevel::cTagGround);

// Counts the special moves its entity is told to make.
class tCountingTruck : public tWheeledVehicleLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mSpecialMoves += event.mId == GAME_EVENT_DO_SPECIAL_MOVE ? 1 : 0;
        return tWheeledVehicleLogic::fHandleLogicEvent(event);
    }
    u32 mSpecialMoves = 0;
};

class VehicleRoad : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        fGround(tVec3f(-100.0f, -1.0f, -100.0f), tVec3f(100.0f, 0.0f, 100.0f));
    }
    void TearDown() override
    {
        mVehicles.clear();
        Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
        tRoadTestLevel::TearDown();
    }

    // A vehicle of team 1 standing on the ground at (x, z), its nose along the heading (radians
    // from +z toward +x).
    tWheeledVehicleLogic& fVehicle(f32 x, f32 z, f32 heading = 0.0f, tWheeledVehicleLogic* vehicle = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tMat3f at = tMat3f::cIdentity;
        at.fSetOrientation(tVec3f(std::sin(heading), 0.0f, std::cos(heading)), tVec3f(0.0f, 1.0f, 0.0f));
        at.fSetTranslation(tVec3f(x, 1.0f, z));
        entity->fMoveToXForm(at);
        vehicle = vehicle != nullptr ? vehicle : new tWheeledVehicleLogic();
        vehicle->fSetTeam(TEAM_1);
        vehicle->fSetUnitType(UNIT_TYPE_VEHICLE);
        EXPECT_TRUE(vehicle->fDrivePhysics().fSetDescription(Ekr::VehicleTest::fCar()));
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        return *vehicle;
    }
    static void fStartPath(tWheeledVehicleLogic& vehicle, Ekr::tPathEntity* start)
    {
        vehicle.fUnitPath()->fAddSequenceEntry(fEntry(start));
        vehicle.fUnitPath()->fStartPathSequence();
    }
    // One drive computation of a frame, its input returned.
    static tVehicleDriveInput fDriveOnce(tWheeledVehicleLogic& vehicle, tVehicleDriveState& state,
                                         f32 dt = cFrame)
    {
        tVehicleDriveInput controls;
        controls.mThrottle = 0.75f;
        controls.mSteer = 0.5f;
        state.fDriveAlongPath(controls, vehicle.fDrivePhysics(), vehicle, *vehicle.fUnitPath(), dt);
        return controls;
    }
    // Frames in run-list order until the path stops or the cap runs out; the frames run.
    static u32 fDrive(tWheeledVehicleLogic& vehicle, u32 cap, f32 dt = cFrame)
    {
        u32 frames = 0;
        while (frames < cap && vehicle.fUnitPath()->fPathMode() == tUnitPath::PATH_MODE_FOLLOW)
        {
            vehicle.fActST(dt);
            vehicle.fPhysicsMT(dt);
            vehicle.fMoveST(dt);
            vehicle.fThinkST(dt);
            ++frames;
        }
        return frames;
    }

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mVehicles;
};
} // namespace

TEST(VehiclePathDrive, LookAheadFollowsTheSpeedWithinItsLimitsAndCornersSlowDown)
{
    EXPECT_FLOAT_EQ(tVehicleDriveState::fLookAhead(2.0f), 4.0f);
    EXPECT_FLOAT_EQ(tVehicleDriveState::fLookAhead(6.5f), 6.5f);
    EXPECT_FLOAT_EQ(tVehicleDriveState::fLookAhead(20.0f), 10.0f);
    // Straight on keeps the top speed, a right angle (or sharper) half of it, 45 deg three
    // quarters.
    EXPECT_FLOAT_EQ(tVehicleDriveState::fCornerSpeed(20.0f, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(tVehicleDriveState::fCornerSpeed(20.0f, 1.57079633f), 10.0f);
    EXPECT_FLOAT_EQ(tVehicleDriveState::fCornerSpeed(20.0f, 3.0f), 10.0f);
    EXPECT_NEAR(tVehicleDriveState::fCornerSpeed(20.0f, 0.785398163f), 15.0f, 1e-4f);
}

// The wheels and fenders of a spawning vehicle take the per-player camera tint; a wheel that
// has a logic of its own keeps it, and other children get nothing.
TEST_F(VehicleRoad, ItsWheelsAndFendersTakeTheCameraTint)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    const auto fChild = [&entity](const char* name)
    {
        Ekr::tEntity* child = new Ekr::tEntity();
        child->fSetName(Ekr::tStringPtr(name));
        entity->fAddChild(child);
        return child;
    };
    Ekr::tEntity* wheel = fChild("LFW");
    Ekr::tEntity* fender = fChild("RRF");
    Ekr::tEntity* hatch = fChild("hatch");
    Ekr::tEntity* owned = fChild("RFW");
    Ekr::tLogic* other = tSpecialCamTintLogic::fAttach(owned);
    tWheeledVehicleLogic* vehicle = new tWheeledVehicleLogic();
    ASSERT_TRUE(vehicle->fDrivePhysics().fSetDescription(Ekr::VehicleTest::fCar()));
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    for (Ekr::tEntity* part : {wheel, fender})
    {
        ASSERT_NE(part->fLogic(), nullptr);
        EXPECT_NE(part->fLogic()->fQueryDerived(tSpecialCamTintLogic::cClassToken), nullptr);
    }
    EXPECT_EQ(hatch->fLogic(), nullptr);
    EXPECT_EQ(owned->fLogic(), other);
}

TEST_F(VehicleRoad, WithoutAPointOrWhileWaitingTheVehicleBrakes)
{
    tWheeledVehicleLogic& vehicle = fVehicle(0.0f, 0.0f);
    tVehicleDriveState state;
    // A fresh path has no point: the reset input with the brake on.
    tVehicleDriveInput controls = fDriveOnce(vehicle, state);
    EXPECT_EQ(controls.mBrake, 1.0f);
    EXPECT_EQ(controls.mSteer, 0.0f);
    EXPECT_EQ(controls.mThrottle, 0.0f);
    EXPECT_EQ(controls.mTorqueScale, 1.0f);
    EXPECT_EQ(controls.mMaxSpeedScale, 1.0f);

    // A path that waits keeps its points and still brakes.
    fStartPath(vehicle, fPoint("a", {0, 0, 20}));
    vehicle.fUnitPath()->fWait();
    ASSERT_GT(vehicle.fUnitPath()->fRingCount(), 0u);
    controls = fDriveOnce(vehicle, state);
    EXPECT_EQ(controls.mBrake, 1.0f);
    EXPECT_EQ(controls.mSteer, 0.0f);
    EXPECT_EQ(controls.mThrottle, 0.0f);
    EXPECT_EQ(state.mAppliedSpeed, 0.0f);
}

TEST_F(VehicleRoad, TheAppliedSpeedBlendsAFifthOfTheGapPerThirtiethAndBacksOffBehind)
{
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 20});
    a->fLinkNext(*fPoint("b", {0, 0, 40}));

    // Straight ahead: no steering, wanted 1 x 20 x 1; 0.2 x 20 = 4, then 4 + 0.2 x 16 = 7.2,
    // and half a thirtieth moves half as far: 7.2 + 0.1 x 12.8 = 8.48.
    tWheeledVehicleLogic& ahead = fVehicle(0.0f, 0.0f);
    fStartPath(ahead, a);
    tVehicleDriveState state;
    tVehicleDriveInput controls = fDriveOnce(ahead, state);
    EXPECT_NEAR(state.mAppliedSpeed, 4.0f, 1e-5f);
    EXPECT_NEAR(controls.mSteer, 0.0f, 1e-5f);
    EXPECT_GT(controls.mThrottle, 0.0f);
    EXPECT_EQ(controls.mBrake, 0.0f);
    fDriveOnce(ahead, state);
    EXPECT_NEAR(state.mAppliedSpeed, 7.2f, 1e-4f);
    fDriveOnce(ahead, state, cFrame * 0.5f);
    EXPECT_NEAR(state.mAppliedSpeed, 8.48f, 1e-4f);

    // Facing away, the point lies behind the pivot: the wanted speed becomes -0.5 x 20, and
    // the first frame applies a fifth of it.
    tWheeledVehicleLogic& away = fVehicle(5.0f, 0.0f, 3.14159265f);
    fStartPath(away, a);
    tVehicleDriveState behind;
    controls = fDriveOnce(away, behind);
    EXPECT_NEAR(behind.mAppliedSpeed, -2.0f, 1e-5f);
    EXPECT_EQ(controls.mThrottle, -1.0f);
}

TEST_F(VehicleRoad, InChaseModeTheVehicleAimsAtTheChasedPointAndSlowsAsItClosesIn)
{
    // The chased point 5 dead ahead of the chassis at (0, 1, 0), kept at 10: half the wanted
    // 20, and the first frame applies a fifth of that, 2; no steering. Its path point lies
    // off to the side and is not aimed at.
    tWheeledVehicleLogic& chaser = fVehicle(0.0f, 0.0f);
    fStartPath(chaser, fPoint("side", {20, 0, 0}));
    tUnitPath& path = *chaser.fUnitPath();
    path.fStartChase(tVec3f(0.0f, 1.0f, 5.0f), 10.0f);
    EXPECT_TRUE(path.fChaseMode());
    EXPECT_FLOAT_EQ(path.fChaseSpeedFactor(tVec3f(0.0f, 1.0f, 0.0f), path.fChasePoint()), 0.5f);
    EXPECT_FLOAT_EQ(path.fChaseSpeedFactor(tVec3f(0.0f, 1.0f, -20.0f), path.fChasePoint()), 1.0f);
    tVehicleDriveState state;
    const tVehicleDriveInput controls = fDriveOnce(chaser, state);
    EXPECT_NEAR(state.mAppliedSpeed, 2.0f, 1e-5f);
    EXPECT_NEAR(controls.mSteer, 0.0f, 1e-5f);
    // Without a point of its own the chase falls back to the head point.
    path.fStopChase();
    EXPECT_FALSE(path.fChaseMode());
    EXPECT_NEAR((path.fChasePoint() - tVec3f(20.0f, 0.0f, 0.0f)).fLength(), 0.0f, 1e-5f);
}

TEST_F(VehicleRoad, APointTooSharpToTurnToBacksOffAtFullLock)
{
    // From the origin toward (10, 0, 10): the look-ahead 4 gives (2.83, 2.83), 1.33 ahead of
    // the pivot and 2.83 to the side, a circle of radius (2.83^2 + 1.33^2) / (2 x 2.83) = 1.73
    // against the tightest 3 / tan(0.5) = 5.49 at rest: full lock, and backing off at half the
    // wanted speed.
    tWheeledVehicleLogic& vehicle = fVehicle(0.0f, 0.0f);
    fStartPath(vehicle, fPoint("a", {10, 0, 10}));
    tVehicleDriveState state;
    const tVehicleDriveInput controls = fDriveOnce(vehicle, state);
    EXPECT_FLOAT_EQ(controls.mSteer, 1.0f);
    EXPECT_NEAR(state.mAppliedSpeed, -2.0f, 1e-5f);
}

TEST_F(VehicleRoad, AVehicleDrivesItsRoadIntoTheGoalBoxTheSameWayTwice)
{
    // A -> B straight on for 40, then a 45 deg bend to C, the goal box around C.
    fGoalBox(tVec3f(16.0f, -1.0f, 56.0f), tVec3f(24.0f, 4.0f, 64.0f));
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 40});
    Ekr::tPathEntity* c = fPoint("c", {20, 0, 60});
    a->fLinkNext(*b);
    b->fLinkNext(*c);
    tVec3f ends[2];
    for (u32 run = 0; run < 2; ++run)
    {
        tWheeledVehicleLogic& vehicle = fVehicle(0.0f, -5.0f);
        fStartPath(vehicle, a);
        // 68 m at no more than 20 m/s and 5 m/s^2 take about 6 s; a minute is far more than
        // enough. The path ends once the vehicle is within 1 of C.
        const u32 frames = fDrive(vehicle, 1800);
        EXPECT_LT(frames, 1800u) << run;
        const tVec3f end = vehicle.fOwnerEntity()->fGetPosition();
        EXPECT_LT(std::hypot(end.x - 20.0f, end.z - 60.0f), 2.0f) << run;
        EXPECT_TRUE(vehicle.fReachedGoal()) << run;
        ends[run] = end;
        mVehicles.back()->fDelete();
    }
    EXPECT_EQ(ends[0], ends[1]);
}

TEST_F(VehicleRoad, ACarrierDropsAtItsDropPointOnceAndStopsForACargoThatAsks)
{
    // A -> drop -> C; the drop point carries FLAG_DROP_CARGO, CARGO_INDEX 0 and a firing
    // duration of 7; C is named "BossSmash".
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* drop = fPoint("drop", {0, 0, 20});
    Ekr::tPathEntity* c = fPoint("BossSmash", {0, 0, 40});
    drop->fAddGameTags(tUnitLogic::cTagDropCargo);
    drop->fSetEnumValue(tUnitLogic::cEnumCargoIndex, 0);
    drop->fSetEnumValue(tUnitLogic::cEnumFiringDuration, 7);
    a->fLinkNext(*drop);
    drop->fLinkNext(*c);
    tCountingTruck* counting = new tCountingTruck();
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f, 0.0f, counting);
    tCargoRecord record;
    record.mStopCarrier = 1;
    truck.fCargo().fAddRecord(record);
    fStartPath(truck, a);
    u32 frames = 0;
    while (frames < 600 && !truck.fCargo().fHasEverDropped())
    {
        fDrive(truck, 1);
        ++frames;
    }
    ASSERT_TRUE(truck.fCargo().fHasEverDropped());
    EXPECT_EQ(truck.fCargo().fCurrentCargo().mTriggerWaypoint, drop);
    // The point's firing duration became the fire delay, run down by at most a frame since.
    EXPECT_GT(truck.fAIFireDelay(), 7.0f - 2.0f * cFrame);
    EXPECT_LE(truck.fAIFireDelay(), 7.0f);
    // Reached again at once: handled once.
    truck.fSetAIFireDelay(-1.0f);
    EXPECT_TRUE(truck.fOnWaypointReached(drop, nullptr));
    EXPECT_EQ(truck.fAIFireDelay(), -1.0f);

    // The cargo stops its carrier: the path waits and moves on; then resumes.
    EXPECT_TRUE(truck.fHandleLogicEvent(Ekr::tLogicEvent(tCargo::GAME_EVENT_CARGO_DROP_READY)));
    EXPECT_TRUE(truck.fCargo().fDroppingEnabled());
    tUnitPath& path = *truck.fUnitPath();
    ASSERT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);
    truck.fStopToDropCargo();
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_STOP);
    truck.fResumeFromDropCargo();
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);
    // A cargo that does not stop its carrier leaves the path alone.
    truck.fCargo().fCurrentCargo().mStopCarrier = 0;
    truck.fStopToDropCargo();
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);

    // Driving on to the end: the point named "BossSmash" asks for the special move once.
    EXPECT_EQ(counting->mSpecialMoves, 0u);
    fDrive(truck, 600);
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_STOP);
    EXPECT_EQ(counting->mSpecialMoves, 1u);
}
} // namespace Gav

#include "game/objects/ObjectScriptExports.hpp"

#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Gav
{
namespace
{
class VehicleScript : public Ekr::tScriptTestVm
{
};
} // namespace

// A wheeled vehicle's script instance reaches the members every vehicle shares through
// "VehicleLogic": the engine switch, the plain flags and the boost effect's name.
TEST_F(VehicleScript, AWheeledVehicleHasTheSharedVehicleMembers)
{
    Ekr::fRegisterSceneScriptExporters();
    fVm().fReset();
    fVm().fRegisterEngineClasses();
    tUnitLogic::fExportScriptInterface(fVm());
    ObjectScriptExports::fExportVehicleLogic(fVm());
    ObjectScriptExports::fExportWheeledVehicleLogic(fVm());
    const Ekr::tRefCounterPtr<tWheeledVehicleLogic> truck(new tWheeledVehicleLogic());
    fVm().fRootTable().fSetInstance("truck", truck.fGetRawPtr());
    for (const char* statement :
         {"truck.Startup(true);", "truck.DoCollisionTest = true;", "truck.BoostEffect = \"fx/boost\";",
          "truck.DontInstaDestroyOFB = true;", "truck.SlaveLinkTurrentChildren = true;"})
    {
        EXPECT_TRUE(fRun(statement)) << statement;
    }
    EXPECT_TRUE(truck->fStarted());
    EXPECT_TRUE(truck->fScriptFlags().mDoCollisionTest);
    EXPECT_FALSE(truck->fScriptFlags().mAICheckForCollisions);
    EXPECT_EQ(truck->fBoostEffect(), Ekr::tStringPtr("fx/boost"));
    EXPECT_TRUE(truck->fDontInstaDestroyOFB());
    EXPECT_TRUE(truck->fSlaveLinkTurrentChildren());
    // Shutting down with false leaves the engine running; with true it stops.
    ASSERT_TRUE(fRun("truck.ShutDown(false);"));
    EXPECT_TRUE(truck->fStarted());
    ASSERT_TRUE(fRun("truck.ShutDown(true);"));
    EXPECT_FALSE(truck->fStarted());
    EXPECT_TRUE(fEval<bool>("truck instanceof VehicleLogic"));
}
} // namespace Gav
