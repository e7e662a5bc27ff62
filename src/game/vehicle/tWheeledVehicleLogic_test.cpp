#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/vehicle/tVehicleCamera.hpp"
#include "game/vehicle/tVehicleLagCamera.hpp"
#include "game/unit/logics/tCameraTintLogic.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec2f;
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
    // A road of two points from (0, 0, 20) to (0, 0, 40); its first point.
    Ekr::tPathEntity* fStraightRoad()
    {
        Ekr::tPathEntity* const a = fPoint("a", {0, 0, 20});
        a->fLinkNext(*fPoint("b", {0, 0, 40}));
        return a;
    }
    static void fStartPath(tWheeledVehicleLogic& vehicle, Ekr::tPathEntity* start)
    {
        vehicle.fUnitPath()->fAppendSegment(fEntry(start));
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
    Ekr::tLogic* other = tSpecialCamTintLogic::fAttachSpecialCamTintLogic(owned);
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

// Placed (as a ridden vehicle base is), the body goes with the entity; the driver's camera state
// is seat 0's.
TEST_F(VehicleRoad, APlacementMovesTheBodyAndTheDriverAimsWithSeatZerosCamera)
{
    tWheeledVehicleLogic& vehicle = fVehicle(0.0f, 0.0f);
    tMat3f at = tMat3f::cIdentity;
    at.fSetTranslation(tVec3f(7.0f, 1.0f, -3.0f));
    vehicle.fSetPlacement(at);
    EXPECT_EQ(vehicle.fOwnerEntity()->fGetPosition(), tVec3f(7.0f, 1.0f, -3.0f));
    EXPECT_EQ(vehicle.fPhysicsXForm().fTranslation(), tVec3f(7.0f, 1.0f, -3.0f));
    tVehicleLogic& base = vehicle;
    EXPECT_EQ(base.fDriverCameraState(), &vehicle.fCameraState(0));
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
    Ekr::tPathEntity* const a = fStraightRoad();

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

// Driven from the network at half throttle (wanted 0.5 x 20 = 10): a steer target 4 m ahead
// (16 above 9) asks for the top speed, one 0.5 m ahead (0.25 below 0.5) for none, one 2 m ahead
// keeps the wanted 10; the first frame applies a fifth of each. Told the drift its owner's unit
// goes between records (1 m), a copy more than that behind where the records put its owner's
// unit asks for a full boost's top speed, 1.5 x 20 = 30; one within it steered 2 m beyond it
// (the lead) keeps the wanted 10. The owner's records there went 10 m in 0.5 s: at 20 a second
// its place bounds none of these. An owner whose records told no pace bounds the copy to what
// closes the gap to its place in 0.5 s: 2 m behind it, 4 a second (0.8 applied); 4 m behind it
// with the drift, 8 a second and no boost. Records that came together (a lot) tell no pace, yet
// the owner drives on as the copy would, at its own wanted 10: 2 m behind, 10 and what closes the
// gap, 10 + (2 + 0.5 x 10) / 0.5 = 24, which the wanted 10 bounds; 4 m behind with the drift,
// 10 + (4 + 5) / 0.5 = 28, a boost (a fifth of it applied).
TEST_F(VehicleRoad, DrivenFromTheNetworkTheSteerTargetsDistanceSetsTheWantedSpeed)
{
    Ekr::tPathEntity* const a = fStraightRoad();
    const struct
    {
        f32 mAhead;
        f32 mApplied;
        f32 mDrift = 0.0f;
        f32 mLead = 0.0f;
        bool mPace = true;
        bool mLot = false;
    } cases[] = {{4.0f, 4.0f},
                 {0.5f, 0.0f},
                 {2.0f, 2.0f},
                 {4.0f, 6.0f, 1.0f},
                 {0.5f, 2.0f, 1.0f, 2.0f},
                 {2.0f, 0.8f, 0.0f, 0.0f, false},
                 {4.0f, 1.6f, 1.0f, 0.0f, false},
                 {2.0f, 2.0f, 0.0f, 0.0f, false, true},
                 {4.0f, 5.6f, 1.0f, 0.0f, false, true}};
    for (const auto& c : cases)
    {
        tWheeledVehicleLogic& vehicle = fVehicle(0.0f, 0.0f);
        vehicle.fSetThrottleScale(0.5f);
        fStartPath(vehicle, a);
        tUnitPath& path = *vehicle.fUnitPath();
        path.fResetNetTarget(1u, true);
        const tVec3f p = vehicle.fDrivePhysics().mTransform.fTranslation();
        path.fSetNetSegment(p + tVec3f(0.0f, 0.0f, c.mAhead + 10.0f), p + tVec3f(0.0f, 0.0f, c.mAhead));
        path.fSetNetDrift(c.mDrift);
        path.fSetNetLead(c.mLead);
        if (c.mPace || c.mLot)
        {
            path.fSetNetProgress(-10.0f);
            path.fUpdate(c.mLot ? 0.0f : 0.5f);
            path.fSetNetProgress(0.0f);
        }
        tVehicleDriveState state;
        const tVehicleDriveInput controls = fDriveOnce(vehicle, state);
        EXPECT_EQ(controls.mMaxSpeedScale > 1.0f,
                  (c.mPace || c.mLot) && c.mDrift > 0.0f && c.mAhead > c.mDrift)
            << c.mAhead << " m ahead, drift " << c.mDrift;
        EXPECT_NEAR(state.mAppliedSpeed, c.mApplied, 1e-4f) << c.mAhead << " m ahead, drift " << c.mDrift;
    }
}

// A copy more than 2 m behind where its owner's last record put the owner's vehicle, or more
// than 2 m off the owner's trail, is put on the trail (at the recorded place, or at its own place
// along it when only off it), facing along it; within 2 m it drives on from where it is. One whose
// first frame finds the record there (born late) is put at the recorded place once it is more
// than the drift of 1 m behind it. The trail runs from (0, 0, 0) to (0, 0, 20) along +z.
TEST_F(VehicleRoad, DrivenFromTheNetworkACopyFarFromItsOwnersTrailIsPutOnIt)
{
    Ekr::tPathEntity* const a = fStraightRoad();
    const struct
    {
        tVec3f mAt;
        f32 mHeading;
        f32 mProgress;
        bool mPut;
        tVec3f mPutAt;
        bool mBorn = false;
    } cases[] = {{{0.0f, 0.0f, 0.0f}, 0.0f, 5.0f, true, {0.0f, 0.0f, 5.0f}},
                 {{0.0f, 0.0f, 0.0f}, 0.0f, 1.5f, false, {}},
                 {{0.0f, 0.0f, 6.0f}, 0.0f, 5.0f, false, {}},
                 {{3.0f, 0.0f, 4.0f}, 1.5707963f, 2.0f, true, {0.0f, 0.0f, 4.0f}},
                 {{0.0f, 0.0f, 0.0f}, 0.0f, 1.5f, true, {0.0f, 0.0f, 1.5f}, true},
                 {{0.0f, 0.0f, 0.0f}, 0.0f, 0.5f, false, {}, true}};
    for (const auto& c : cases)
    {
        tWheeledVehicleLogic& vehicle = fVehicle(c.mAt.x, c.mAt.z, c.mHeading);
        fStartPath(vehicle, a);
        tUnitPath& path = *vehicle.fUnitPath();
        path.fResetNetTarget(1u, true);
        path.fSetNetDrift(1.0f);
        tVehicleDriveState state;
        Ekr::Physics::tVehicle& body = vehicle.fDrivePhysics();
        if (!c.mBorn)
        {
            // Seen a frame before its owner's records came.
            ASSERT_FALSE(state.fSnapToOwner(body, path));
        }
        path.fSetNetSegment(tVec3f(0.0f, 0.0f, 20.0f), tVec3f(0.0f, 0.0f, 0.0f));
        path.fSetNetProgress(c.mProgress);
        const f32 height = body.mTransform.fTranslation().y;
        EXPECT_EQ(state.fSnapToOwner(body, path), c.mPut) << c.mAt.x << " " << c.mAt.z << ", " << c.mProgress;
        const tVec3f at = body.mTransform.fTranslation();
        const tVec3f expected =
            c.mPut ? tVec3f(c.mPutAt.x, height, c.mPutAt.z) : tVec3f(c.mAt.x, height, c.mAt.z);
        EXPECT_NEAR((at - expected).fLength(), 0.0f, 1e-4f)
            << c.mAt.x << " " << c.mAt.z << ", " << c.mProgress;
        if (c.mPut)
        {
            EXPECT_NEAR(body.mTransform.fZAxis().z, 1.0f, 1e-4f) << "along the trail";
            EXPECT_NEAR(body.mTransform.fYAxis().y, 1.0f, 1e-4f) << "upright";
        }
    }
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

// The driver looks two points ahead: a look-ahead running past the corner 2 ahead, at (0, 0, 2),
// goes on along the next leg toward (10, 0, 2), to (2, 0, 2) for the 4 of a standing vehicle.
// Taken to the pivot on the front axle (1.5 ahead) that is 2 to the side and 0.5 ahead: a circle
// of radius (2^2 + 0.5^2) / (2 x 2) = 1.06, far tighter than the 5.49 it can turn, so it steers
// full right and backs off (a fifth of -0.5 x 20 the first frame). A driver that looked only to
// the corner would aim straight on past it, 4 ahead, and drive on.
TEST_F(VehicleRoad, AtACornerTheDriverAimsAlongTheNextLeg)
{
    tWheeledVehicleLogic& vehicle = fVehicle(0.0f, 0.0f);
    Ekr::tPathEntity* corner = fPoint("corner", {0, 0, 2});
    corner->fLinkNext(*fPoint("leg", {10, 0, 2}));
    fStartPath(vehicle, corner);
    EXPECT_EQ(vehicle.fUnitPath()->fRingCount(), 2u) << "the corner and the point after it";
    tVehicleDriveState state;
    const tVehicleDriveInput controls = fDriveOnce(vehicle, state);
    EXPECT_FLOAT_EQ(controls.mSteer, 1.0f);
    EXPECT_NEAR(state.mAppliedSpeed, -2.0f, 1e-5f);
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

// Three AI trucks side by side on roads of their own, stepped by a scene graph's run lists for
// five seconds: with the collide, physics and co-render steps spread over four workers they end
// bit for bit where they end on one.
TEST_F(VehicleRoad, TrucksDriveTheirRoadsAlikeOnOneAndOnFourWorkers)
{
    std::vector<tVec3f> ends[2];
    const Ekr::s32 workers[2] = {1, 4};
    for (u32 run = 0; run < 2; ++run)
    {
        Ekr::tRandom::fSeedObjectiveRand(1234u);
        Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(
            new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(workers[run])));
        Ekr::tEntity& root = scene->fRootEntity();
        Ekr::tRefCounterPtr<Ekr::tEntity> ground(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-100.0f, -1.0f, -100.0f), tVec3f(100.0f, 0.0f, 100.0f)), false));
        ground->fAddGameTags(cTagGround);
        ground->fAttachAndSpawn(&root);
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> trucks;
        for (u32 i = 0; i < 3; ++i)
        {
            const f32 x = 10.0f * static_cast<f32>(i);
            Ekr::tPathEntity* a = fPoint(nullptr, {x, 0.0f, 0.0f}, true, &root);
            Ekr::tPathEntity* b = fPoint(nullptr, {x + 5.0f, 0.0f, 40.0f}, true, &root);
            a->fLinkNext(*b);
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fMoveTo(tVec3f(x, 1.0f, -5.0f));
            tWheeledVehicleLogic* truck = new tWheeledVehicleLogic();
            truck->fSetTeam(TEAM_1);
            truck->fSetUnitType(UNIT_TYPE_VEHICLE);
            EXPECT_TRUE(truck->fDrivePhysics().fSetDescription(Ekr::VehicleTest::fCar()));
            entity->fAcquireLogic(truck);
            entity->fAttachAndSpawn(&root);
            fStartPath(*truck, a);
            trucks.push_back(entity);
        }
        for (u32 frame = 0; frame < 150; ++frame)
        {
            scene->fTick(cFrame);
            scene->fStartCoRender();
            scene->fJoinCoRender();
        }
        for (const auto& truck : trucks)
        {
            ends[run].push_back(truck->fGetPosition());
            EXPECT_GT(truck->fGetPosition().z, 5.0f) << "it drove";
        }
        trucks.clear();
        scene->fClear();
    }
    EXPECT_EQ(ends[0], ends[1]);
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

// A road like the dev level's main road, driven at frames of 1/20, 1/30, 1/60 and 1/120 s: 20 m
// north from the origin, then a quarter circle of radius 10 about (-10, 0, 20) west, a point every
// 30 degrees (chords of 2 x 10 x sin 15 = 5.18 m), and 20 m on west to C at (-30, 0, 30). From
// (0, 0, -5) the road is 5 + 20 + 3 x 5.18 + 20 = 60.5 m long, the path ending 2 m short of C: the
// way driven is at least the straight 44.8 m from the start to there and at most the road. Every
// run's way is the 1/60 s run's within 0.15 m, and its arrival within one frame of the longer
// step; so it is with the AI control goal's ticks giving the input. A frame that held its first
// input throughout ran the bend wide: 58.42 m at 1/20 and 1/30 s against 57.94 at 1/60 s.
TEST_F(VehicleRoad, AVehicleDrivesItsRoadAlikeAtEveryFrameStep)
{
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 20});
    Ekr::tPathEntity* b1 = fPoint("b1", {-1.34f, 0, 25});
    Ekr::tPathEntity* b2 = fPoint("b2", {-5, 0, 28.66f});
    Ekr::tPathEntity* b3 = fPoint("b3", {-10, 0, 30});
    Ekr::tPathEntity* c = fPoint("c", {-30, 0, 30});
    a->fLinkNext(*b);
    b->fLinkNext(*b1);
    b1->fLinkNext(*b2);
    b2->fLinkNext(*b3);
    b3->fLinkNext(*c);
    const f32 cSteps[] = {1.0f / 60.0f, 1.0f / 20.0f, 1.0f / 30.0f, 1.0f / 120.0f};
    // Each step with the vehicle finding its own input, and with the AI control goal's tick
    // giving it (in the act step, as the goal ticks).
    f32 lengths[2][4] = {};
    f32 times[2][4] = {};
    for (u32 byGoal = 0; byGoal < 2; ++byGoal)
    {
        for (u32 run = 0; run < 4; ++run)
        {
            const f32 dt = cSteps[run];
            tWheeledVehicleLogic& vehicle = fVehicle(0.0f, -5.0f);
            fStartPath(vehicle, a);
            // 60 m at no more than 20 m/s take well under 20 s.
            const u32 cap = static_cast<u32>(20.0f / dt);
            tVec3f last = vehicle.fOwnerEntity()->fGetPosition();
            u32 frames = 0;
            while (frames < cap && vehicle.fUnitPath()->fPathMode() == tUnitPath::PATH_MODE_FOLLOW)
            {
                vehicle.fActST(dt);
                if (byGoal != 0)
                {
                    vehicle.fAIControlTick(dt);
                }
                vehicle.fPhysicsMT(dt);
                vehicle.fMoveST(dt);
                vehicle.fThinkST(dt);
                const tVec3f at = vehicle.fOwnerEntity()->fGetPosition();
                lengths[byGoal][run] += std::hypot(at.x - last.x, at.z - last.z);
                last = at;
                ++frames;
            }
            SCOPED_TRACE(std::string(byGoal != 0 ? "the goal's input" : "its own input") + " at 1/" +
                         std::to_string(static_cast<int>(std::lround(1.0f / dt))) + " s");
            ASSERT_LT(frames, cap) << "the road did not end";
            times[byGoal][run] = static_cast<f32>(frames) * dt;
            EXPECT_GT(lengths[byGoal][run], 44.8f);
            EXPECT_LT(lengths[byGoal][run], 60.5f);
            EXPECT_NEAR(lengths[byGoal][run], lengths[0][0], 0.15f);
            EXPECT_NEAR(times[byGoal][run], times[0][0], std::max(dt, cSteps[0]) + 1e-4f);
            mVehicles.back()->fDelete();
        }
    }
    EXPECT_EQ(tWheeledVehicleLogic::fDriveSteps(1.0f / 20.0f), 3u);
    EXPECT_EQ(tWheeledVehicleLogic::fDriveSteps(1.0f / 30.0f), 2u);
    EXPECT_EQ(tWheeledVehicleLogic::fDriveSteps(1.0f / 60.0f), 1u);
    EXPECT_EQ(tWheeledVehicleLogic::fDriveSteps(1.0f / 120.0f), 1u);
    EXPECT_EQ(tWheeledVehicleLogic::fDriveSteps(1.0f / 12.0f), 5u);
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

#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/goals/GoalScriptExports.hpp"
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
    Ekr::fExportGoals(fVm());
    tUnitLogic::fExportScriptInterface(fVm());
    tVehicleLogic::fExportScriptInterface(fVm());
    tWheeledVehicleLogic::fExportScriptInterface(fVm());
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
    EXPECT_TRUE(fEval<bool>("truck.Animatable != null")) << "the vehicle animates";

    // A unit's script makes its own wheeled vehicle; the four control goals are goals.
    ASSERT_TRUE(fRun("local own = WheeledVehicleLogic(); own.CameraAutoCenteringRotation = false;"
                     "::made <- own.CameraAutoCenteringRotation;"));
    EXPECT_FALSE(fEval<bool>("::made"));
    for (const char* goal : {"VehicleWaitForUserInput", "VehicleWaitingForShutdown",
                             "VehicleUnderAiControlGoal", "VehicleUnderUserControlGoal"})
    {
        EXPECT_TRUE(fEval<bool>((std::string(goal) + "() instanceof AI.EkrAIGoal").c_str())) << goal;
    }
}
} // namespace Gav

#include "game/level/tTestUnitTables_test.hpp"
#include "game/vehicle/tVehicleGoals.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
namespace
{
// The row TRUCK of "VEHICLE" describes the engine tests' car: mass 1000, acceleration 5,
// brake 10, rolling drag 1, tilt 1, spring 0.2, damping 0.3 and 0.3, top speed 20, steering
// 28.64789 deg (0.5 rad), half of it at top speed, grip 1, gravity -11.8, travel 0.5, the full
// dynamics springs and dampers; a four-step box up to 1 x 20. SKIDDER skid-steers (column 19)
// and is tracked (column 40); BROKEN asks for 1e30 steps.
std::string fVehicleSource()
{
    std::map<int, std::string> truck = {
        {0, "1000"},  {1, "1"},     {2, "5"},        {3, "10"},   {4, "20"},    {5, "1"},
        {7, "1"},     {9, "1"},     {10, "0.2"},     {11, "0.3"}, {12, "0.3"},  {15, "28.64789"},
        {16, "0.5"},  {18, "1"},    {28, "4"},       {29, "1"},   {30, "0.1"},  {31, "0.75"},
        {32, "0.25"}, {33, "0.75"}, {34, "-11.8"},   {35, "0.5"}, {36, "1.68"}, {37, "0.275"},
        {38, "0.4"},  {39, "0.15"}, {24, "-10, 30"}, {21, "45"},  {22, "0.5"},  {23, "0.2"},
        {26, "2"},    {27, "0.5"}};
    std::map<int, std::string> skidder = truck;
    skidder[19] = "1";
    skidder[40] = "1";
    std::map<int, std::string> broken = truck;
    broken[28] = "1e30";
    const std::map<int, std::string>* cells[3] = {&truck, &skidder, &broken};
    std::string header = "row";
    std::string rows[3] = {"TRUCK", "SKIDDER", "BROKEN"};
    for (int column = 0; column <= 40; ++column)
    {
        // Column 24 is a pair of angles.
        header += " | c" + std::to_string(column) + (column == 24 ? ":v" : ":n");
        for (int row = 0; row < 3; ++row)
        {
            const auto cell = cells[row]->find(column);
            rows[row] +=
                " | " + (cell != cells[row]->end() ? cell->second : std::string(column == 24 ? "0, 0" : "0"));
        }
    }
    return "[table VEHICLE]\n" + header + "\n" + rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n";
}

class VehicleFromRow : public VehicleRoad, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        VehicleRoad::SetUp();
        ASSERT_TRUE(fLoad(fVehicleSource().c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
        mUnitHost.mPostAudioEvent = [this](tUnitLogic&, u32 id) { mAudio.push_back(id); };
        mUnitHost.mSpawnEffect = [this](const Ekr::tStringPtr& name, Ekr::tEntity&, const tVec3f&, f32)
        {
            mEffects.push_back(name.fCStr());
            return nullptr;
        };
    }
    void TearDown() override
    {
        VehicleRoad::TearDown();
        fUnload();
    }
    // A vehicle of the row at (x, z) with the named children: the wheels are boxes 1 high at
    // the test car's wheel places, "vehicleShape" scaled to (1, 0.5, 2), the fenders 0.3 above
    // their wheels.
    tWheeledVehicleLogic& fFromRow(const char* unitId, std::initializer_list<const char*> children,
                                   f32 z = -5.0f)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(tVec3f(0.0f, 1.0f, z));
        const std::map<std::string, tVec3f> places = {
            {"LFW", {1.0f, -0.5f, 1.5f}},   {"RFW", {-1.0f, -0.5f, 1.5f}}, {"LRW", {1.0f, -0.5f, -1.5f}},
            {"RRW", {-1.0f, -0.5f, -1.5f}}, {"LFF", {1.0f, -0.2f, 1.5f}},  {"RRF", {-1.0f, -0.2f, -1.5f}}};
        for (const char* name : children)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> child;
            tMat3f at = tMat3f::cIdentity;
            if (std::string(name) == "vehicleShape")
            {
                child = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
                at.fScaleLocal(tVec3f(1.0f, 0.5f, 2.0f));
            }
            else
            {
                // The wheel's shape: the box entity's cube (-1..1) at half size.
                child = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
                Ekr::tRefCounterPtr<Ekr::tEntity> shape(new Ekr::tBoxEntity(
                    Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f)), false));
                shape->fReparent(child.fGetRawPtr());
                tMat3f half = tMat3f::cIdentity;
                half.fScaleLocal(tVec3f(0.2f, 0.5f, 0.5f));
                shape->fSetParentRelativeXForm(half);
                at.fSetTranslation(places.at(name));
            }
            child->fSetName(Ekr::tStringPtr(name));
            child->fReparent(entity.fGetRawPtr());
            child->fSetParentRelativeXForm(at);
        }
        tWheeledVehicleLogic* vehicle = new tWheeledVehicleLogic();
        vehicle->fSetUnitID(Ekr::tStringPtr(unitId));
        vehicle->fSetTeam(TEAM_1);
        vehicle->fSetUnitType(UNIT_TYPE_VEHICLE);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        return *vehicle;
    }
    // A local player with a connected pad in the live vehicle's driving seat (null seat when
    // it could not get in).
    static tPlayerPtr fPadDriver(tWheeledVehicleLogic& vehicle)
    {
        vehicle.fSetHitPoints(10.0f);
        const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
        const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
        pad->fSetConnected(true);
        EXPECT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
        const tPlayerPtr driver(new tPlayer(user));
        EXPECT_TRUE(vehicle.fTryToUse(driver.fGetRawPtr()));
        return driver;
    }
    static f32 fChannel(tWheeledVehicleLogic& vehicle, const char* name)
    {
        Ekr::Math::tVector4<f32> out;
        vehicle.fQueryInstanceVector(out, Ekr::tStringPtr(name), 0);
        EXPECT_EQ(out.x, out.w) << name;
        return out.x;
    }

    std::vector<u32> mAudio;
    tFakeUnitServices mUnitHost;
    std::vector<std::string> mEffects;
};
} // namespace

// The row and the children make the body: values in the row's column order, the chassis from
// "vehicleShape", a wheel entry per wheel child in slot order (radius half the box's height),
// the front ones steering unless the vehicle skid-steers; a vehicle without a row keeps the
// body its owner described.
TEST_F(VehicleFromRow, TheRowAndTheChildrenDescribeTheBody)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {"LFW", "RRW", "vehicleShape"});
    const Ekr::Physics::tVehicleDescription& d = truck.fDrivePhysics().fDescription();
    EXPECT_FLOAT_EQ(d.mMass, 1000.0f);
    EXPECT_FLOAT_EQ(d.mAcceleration, 5.0f);
    EXPECT_FLOAT_EQ(d.mBrakeDeceleration, 10.0f);
    EXPECT_FLOAT_EQ(d.mRollingDrag, 1.0f);
    EXPECT_FLOAT_EQ(d.mSpringForce, 0.2f);
    EXPECT_FLOAT_EQ(d.mMaxSpeed, 20.0f);
    EXPECT_NEAR(d.mMaxSteerAngle, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(d.mTopSpeedSteerFraction, 0.5f);
    EXPECT_FLOAT_EQ(d.mLateralGrip, 1.0f);
    EXPECT_FLOAT_EQ(d.mGravity, -11.8f);
    EXPECT_FLOAT_EQ(d.mSpringMin, 0.275f);
    EXPECT_FLOAT_EQ(d.mSpringMax, 1.68f);
    EXPECT_FLOAT_EQ(d.mDampingMin, 0.15f);
    EXPECT_FLOAT_EQ(d.mDampingMax, 0.4f);
    EXPECT_EQ(d.mHalfExtents, tVec3f(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(d.mSkidSteer, 0);
    EXPECT_FALSE(truck.fTracked());
    // Only LFW and RRW: slots 1 and 2 stay empty.
    ASSERT_EQ(d.mWheels.fCount(), 2u);
    EXPECT_EQ(truck.fBodyWheel(0), 0);
    EXPECT_EQ(truck.fBodyWheel(1), -1);
    EXPECT_EQ(truck.fBodyWheel(2), -1);
    EXPECT_EQ(truck.fBodyWheel(3), 1);
    EXPECT_EQ(truck.fWheel(1), nullptr);
    EXPECT_FLOAT_EQ(d.mWheels[0].mRadius, 0.5f);
    EXPECT_FLOAT_EQ(d.mWheels[0].mTravel, 0.5f);
    EXPECT_EQ(d.mWheels[0].mSteerFactor, 1.0f);
    EXPECT_EQ(d.mWheels[1].mSteerFactor, 0.0f);
    EXPECT_FLOAT_EQ(d.mFrontAxleZ, 1.5f);
    EXPECT_FLOAT_EQ(d.mRearAxleZ, -1.5f);
    EXPECT_FLOAT_EQ(d.mSteerPivotZ, 1.5f);
    ASSERT_EQ(truck.fTransmission().mSteps.fCount(), 4u);
    EXPECT_FLOAT_EQ(truck.fTransmission().mSteps[3].mTopSpeed, 20.0f);
    EXPECT_FLOAT_EQ(truck.fTransmission().mShiftUpTime, 0.75f);

    tWheeledVehicleLogic& skidder = fFromRow("SKIDDER", {"LFW", "RFW"});
    const Ekr::Physics::tVehicleDescription& s = skidder.fDrivePhysics().fDescription();
    EXPECT_EQ(s.mSkidSteer, 1);
    EXPECT_TRUE(skidder.fTracked());
    ASSERT_EQ(s.mWheels.fCount(), 2u);
    EXPECT_EQ(s.mWheels[0].mSteerFactor, 0.0f);
    EXPECT_FLOAT_EQ(s.mSteerPivotZ, 0.0f);

    // A row asking for 1e30 steps gets the box's 64.
    EXPECT_EQ(fFromRow("BROKEN", {}).fTransmission().mSteps.fCount(), 64u);

    // No row: the owner's description (the test car's) stays, its wheels taken in slot order.
    tWheeledVehicleLogic& plain = fVehicle(10.0f, -5.0f);
    EXPECT_EQ(plain.fDrivePhysics().fDescription().mWheels.fCount(), 4u);
    EXPECT_EQ(plain.fBodyWheel(3), 3);
}

// A truck made from its row drives its road: its wheel entities sit where the body's wheels
// are and have turned, its fender rides with its wheel, the transmission shifts up with a shift
// sound each time, and the brake lights burn bright once it brakes at the end.
TEST_F(VehicleFromRow, ATruckFromItsRowDrivesItsRoadOnItsWheels)
{
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 60});
    a->fLinkNext(*b);
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {"LFW", "RFW", "LRW", "RRW", "LFF", "vehicleShape"});
    const tMat3f restWheel = truck.fWheel(0)->fGetMatrix();
    fStartPath(truck, a);
    EXPECT_FLOAT_EQ(fChannel(truck, "brake_lights"), 0.6f);
    const u32 frames = fDrive(truck, 1800);
    ASSERT_LT(frames, 1800u);
    EXPECT_FLOAT_EQ(fChannel(truck, "brake_lights"), 0.6f) << "driving on";
    // The road is over: the next frame brakes.
    truck.fPhysicsMT(cFrame);
    ASSERT_GT(truck.fDrivePhysics().fDriveInput().mBrake, 0.0f);
    EXPECT_FLOAT_EQ(fChannel(truck, "brake_lights"), 2.0f);
    truck.fMoveST(cFrame);
    const tVec3f end = truck.fOwnerEntity()->fGetPosition();
    EXPECT_LT(std::hypot(end.x, end.z - 60.0f), 3.0f);
    for (u32 slot = 0; slot < tWheeledVehicleLogic::cWheelSlots; ++slot)
    {
        const tMat3f& pose = truck.fDrivePhysics().fWheels()[static_cast<u32>(truck.fBodyWheel(slot))].mPose;
        const tMat3f& wheel = truck.fWheel(slot)->fGetMatrix();
        EXPECT_LT((wheel.fTranslation() - pose.fTranslation()).fLength(), 1e-4f) << slot;
        EXPECT_LT((wheel.fZAxis() - pose.fZAxis()).fLength(), 1e-4f) << slot;
    }
    EXPECT_GT((truck.fWheel(0)->fGetMatrix().fYAxis() - restWheel.fYAxis()).fLength(), 1e-3f) << "spun";
    // The fender rides at its rest height plus the wheel's rise from its attachment point.
    const tMat3f toChassis = truck.fDrivePhysics().mTransform.fInverse();
    const f32 rise = (toChassis * truck.fWheel(0)->fGetMatrix()).fTranslation().y + 0.5f;
    EXPECT_NEAR(truck.fFender(0)->fParentRelativeXForm().fTranslation().y, -0.2f + rise, 1e-4f);
    // Up to 20 m/s the box went past step 0; each shift was heard.
    const auto shifts = std::count(mAudio.begin(), mAudio.end(), tWheeledVehicleLogic::cAudioShift);
    EXPECT_GE(shifts, 1);
}

// The engine's own sounds come before the shared ones.
TEST_F(VehicleFromRow, TheTrucksEngineSoundsComeFirst)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {});
    mAudio.clear();
    truck.fStartup(true);
    truck.fShutDown(false);
    truck.fShutDown(true);
    EXPECT_EQ(mAudio, (std::vector<u32>{tWheeledVehicleLogic::cAudioStart, tVehicleLogic::cAudioEngineStart,
                                        tVehicleLogic::cAudioExhaustStart, tWheeledVehicleLogic::cAudioStop,
                                        tVehicleLogic::cAudioEngineStop, tVehicleLogic::cAudioExhaustStop}));
    EXPECT_EQ(tWheeledVehicleLogic::fShiftState(0, false), 0x5C80E7C1u);
    EXPECT_EQ(tWheeledVehicleLogic::fShiftState(5, false), 0x5C80E7C6u);
    EXPECT_EQ(tWheeledVehicleLogic::fShiftState(9, false), 0x5C80E7C6u);
    EXPECT_EQ(tWheeledVehicleLogic::fShiftState(2, true), 0x9737158Fu);
}

// A driven truck runs over the enemy soldiers its box meets (100 times their hit points), not
// its own team's or a player's hero, and plays "drove_over_infantry"; without a driver nobody.
TEST_F(VehicleFromRow, ADrivenTruckRunsOverTheEnemySoldiersItMeets)
{
    // The test car's box (-1, -0.5, -2) .. (1, 0.5, 2) at (0, 1, -5) reaches to z = -3.
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    truck.fSetHitPoints(10.0f);
    truck.fScriptFlags().mDoCollisionTest = true;
    truck.fScriptFlags().mAICheckForCollisions = true;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    const auto fSoldier = [&](f32 x, Ekr::s32 team)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        Ekr::tRefCounterPtr<Ekr::tEntity> body(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-0.3f, 0.0f, -0.3f), tVec3f(0.3f, 2.0f, 0.3f)), false));
        body->fReparent(entity.fGetRawPtr());
        entity->fMoveTo(tVec3f(x, 0.0f, -3.5f));
        tCharacterLogic* soldier = new tCharacterLogic();
        soldier->fSetTeam(team);
        soldier->fSetUnitType(UNIT_TYPE_INFANTRY);
        entity->fAcquireLogic(soldier);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        soldier->fSetHitPoints(5.0f);
        kept.push_back(entity);
        return soldier;
    };
    tCharacterLogic* enemy = fSoldier(-0.5f, TEAM_0);
    tCharacterLogic* friendly = fSoldier(0.5f, TEAM_1);
    truck.fCollideMT(cFrame);
    ASSERT_EQ(truck.fUnitsMet().size(), 2u);
    EXPECT_EQ(truck.fRunOver(), 0u) << "nobody drives";
    EXPECT_FALSE(enemy->fIsDestroyed());

    const tPlayerPtr driver(new tPlayer());
    driver->fSetTeam(TEAM_1);
    ASSERT_TRUE(truck.fTryToUse(driver.fGetRawPtr()));
    truck.fCollideMT(cFrame);
    EXPECT_EQ(truck.fRunOver(), 1u);
    EXPECT_LE(enemy->fHitPoints(), 0.0f);
    EXPECT_EQ(friendly->fHitPoints(), 5.0f);
    EXPECT_TRUE(friendly->fPhysics().fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_PENDING_VELOCITY))
        << "the friend is thrown clear";
    EXPECT_EQ(mEffects, (std::vector<std::string>{"drove_over_infantry"}));
    for (const auto& entity : kept)
    {
        entity->fDelete();
    }
}

// A soldier thrown clear: the vehicle's velocity (1, 0, 0) plus, times max(fraction, 0.25), the
// horizontal direction to him times 8, 6 up and the spread times 4. Towards (3, 5, 4) the
// direction is (0.6, 0, 0.8); with the spread (0, 1, 0) the push is (4.8, 10, 6.4). At fraction
// 0.1 the factor is 0.25, at 0.8 it is 0.8; a soldier right at the vehicle gets no direction.
TEST(VehicleRunOver, AFriendThrownClearFliesAtLeastAQuarterOfThePush)
{
    const tVec3f v(1.0f, 0.0f, 0.0f);
    const tVec3f up(0.0f, 1.0f, 0.0f);
    const tVec3f origin(0.0f, 0.0f, 0.0f);
    const struct
    {
        tVec3f mTo;
        f32 mFraction;
        tVec3f mExpected;
    } cases[] = {{{3.0f, 5.0f, 4.0f}, 0.1f, {2.2f, 2.5f, 1.6f}},
                 {{3.0f, 5.0f, 4.0f}, 0.8f, {4.84f, 8.0f, 5.12f}},
                 {{0.0f, 2.0f, 0.0f}, 0.1f, {1.0f, 2.5f, 0.0f}}};
    for (const auto& c : cases)
    {
        const tVec3f got = tWheeledVehicleLogic::fLaunchVelocity(v, origin, c.mTo, up, c.mFraction);
        EXPECT_NEAR(got.x, c.mExpected.x, 1e-5f) << c.mFraction;
        EXPECT_NEAR(got.y, c.mExpected.y, 1e-5f) << c.mFraction;
        EXPECT_NEAR(got.z, c.mExpected.z, 1e-5f) << c.mFraction;
    }
}

// The road scene with a player: an AI truck drives its road into the goal box; a player with a
// pad gets in, drives it off with the stick under the user-control goal and gets out, which
// leaves the abandoned truck counting down "Vehicle_Expires".
TEST_F(VehicleFromRow, AnAITruckReachesTheGoalBoxAndAPlayerDrivesItOffAndLeavesIt)
{
    fGoalBox(tVec3f(-4.0f, -1.0f, 26.0f), tVec3f(4.0f, 4.0f, 34.0f));
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 30});
    a->fLinkNext(*b);
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    truck.fSetCameraAutoCentering(false);
    fStartPath(truck, a);
    EXPECT_LT(fDrive(truck, 1800), 1800u);
    EXPECT_TRUE(truck.fReachedGoal());
    const tVec3f reached = truck.fOwnerEntity()->fGetPosition();

    const tPlayerPtr driver = fPadDriver(truck);
    ASSERT_EQ(truck.fSeatOfPlayer(driver.fGetRawPtr()), 0);
    tVehicleUnderUserControlGoal control;
    control.fOnInsertion(&truck);
    control.fOnActivate();
    Ekr::tGamepad* pad = driver->fUserPtr()->fGamepad();
    Ekr::tGamepadState state;
    state.mLeftStick = Ekr::Math::tVec2f(0.0f, 1.0f);
    for (u32 i = 0; i < 60; ++i)
    {
        pad->fPushState(state);
        truck.fActST(cFrame);
        truck.fPhysicsMT(cFrame);
        truck.fMoveST(cFrame);
        control.fOnProcess(Ekr::AI::tGoalRef(), cFrame);
        truck.fThinkST(cFrame);
    }
    EXPECT_GT(truck.fOwnerEntity()->fGetPosition().z, reached.z + 1.0f) << "driven on";
    EXPECT_EQ(truck.fExpiryTimer(), nullptr);

    EXPECT_TRUE(truck.fEndUse(*driver));
    ASSERT_NE(truck.fExpiryTimer(), nullptr);
    EXPECT_EQ(truck.fExpiryTimer()->fTextKey(), Ekr::tStringPtr("Vehicle_Expires"));
    EXPECT_FLOAT_EQ(truck.fExpiryTimer()->fDuration(), 15.0f);
}

// Without the camera centring a local driver drives with his pad's left stick as a direction
// in his camera's view (which looks along the truck): forward at full stick picks up speed
// along the nose; full right as well turns the nose towards +x (the side the body steers to for
// a positive steer); let go, it brakes. A vehicle nobody drives stays where it is.
TEST_F(VehicleFromRow, TheDriversStickDrivesTheTruck)
{
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    truck.fSetCameraAutoCentering(false);
    const tPlayerPtr driver = fPadDriver(truck);
    Ekr::tGamepad* pad = driver->fUserPtr()->fGamepad();
    ASSERT_TRUE(driver->fIsLocalUser());
    ASSERT_TRUE(truck.fSeatOfPlayer(driver.fGetRawPtr()) == 0);
    const auto fFrames = [&](f32 x, f32 y, u32 frames)
    {
        Ekr::tGamepadState state;
        state.mLeftStick = Ekr::Math::tVec2f(x, y);
        for (u32 i = 0; i < frames; ++i)
        {
            pad->fPushState(state);
            truck.fActST(cFrame);
            truck.fPhysicsMT(cFrame);
            truck.fMoveST(cFrame);
            truck.fThinkST(cFrame);
        }
    };
    fFrames(0.0f, 1.0f, 60);
    const tVec3f straight = truck.fOwnerEntity()->fGetPosition();
    EXPECT_GT(truck.fDrivePhysics().fForwardSpeed(), 1.0f);
    EXPECT_GT(straight.z, -4.0f);
    EXPECT_NEAR(straight.x, 0.0f, 1e-3f);
    fFrames(1.0f, 1.0f, 30);
    EXPECT_GT(truck.fOwnerEntity()->fGetMatrix().fZAxis().x, 0.05f) << "turned right";
    const f32 fast = truck.fDrivePhysics().fForwardSpeed();
    fFrames(0.0f, 0.0f, 30);
    EXPECT_LT(truck.fDrivePhysics().fForwardSpeed(), fast);
    EXPECT_GT(truck.fDrivePhysics().fDriveInput().mBrake, 0.0f);
}

// The boost button pressed (not held) boosts: its sound, the "wheeled_vehicle_boost" effect,
// and while the boost lasts (1 s) the drive pushes by fraction x 3 and may run to 1 + fraction / 2
// of the top speed; holding the button does not boost again.
TEST_F(VehicleFromRow, TheBoostButtonBoostsTheTruck)
{
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    const tPlayerPtr driver = fPadDriver(truck);
    Ekr::tGamepad* pad = driver->fUserPtr()->fGamepad();
    driver->fGameController().fSetGamepadBinding(tVehicleLogic::cSeatInputSet, GAME_CONTROLS_BOOST, 2);
    ASSERT_TRUE(truck.fSeatOfPlayer(driver.fGetRawPtr()) == 0);
    const auto fFrame = [&](u32 buttons)
    {
        Ekr::tGamepadState state;
        state.mButtons = buttons;
        state.mLeftStick = Ekr::Math::tVec2f(0.0f, 1.0f);
        pad->fPushState(state);
        truck.fPhysicsMT(cFrame);
        truck.fThinkST(cFrame);
    };
    fFrame(0);
    fFrame(0);
    EXPECT_EQ(truck.fBoostFraction(), 0.0f);
    mAudio.clear();
    fFrame(2);
    EXPECT_EQ(std::count(mAudio.begin(), mAudio.end(), tVehicleLogic::cAudioBoost), 1);
    EXPECT_EQ(mEffects, (std::vector<std::string>{"wheeled_vehicle_boost"}));
    EXPECT_FLOAT_EQ(truck.fDrivePhysics().fDriveInput().mBoostAcceleration, 3.0f);
    EXPECT_FLOAT_EQ(truck.fDrivePhysics().fDriveInput().mMaxSpeedScale, 1.5f);
    fFrame(2);
    EXPECT_EQ(std::count(mAudio.begin(), mAudio.end(), tVehicleLogic::cAudioBoost), 1) << "held";
    // One think step since the boost: 1 - 1/30 of it is left for this frame's drive.
    EXPECT_NEAR(truck.fDrivePhysics().fDriveInput().mBoostAcceleration, 3.0f * (1.0f - cFrame), 1e-5f);
}
} // namespace Gav

namespace Gav
{
// The camera centring steers by -k dt sign(v) sqrt|v|, v = cz vx - cx vz: a camera 30 degrees
// towards +x of a truck heading +z gives v = -0.5, so at rest (k = 24) a 1/30 s frame steers
// 0.8 x 0.70711 = 0.56569 towards +x, at speed 5 (k = 11) 0.25927; a camera along the nose none.
// Driven so, the right stick turns the camera and the truck follows it; the left stick's x does
// not steer, its y asks for speed.
TEST_F(VehicleFromRow, WithTheCameraCentringTheTruckTurnsTowardsTheDriversView)
{
    const tVec3f view(0.5f, 0.0f, 0.8660254f);
    const tVec3f nose(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(tWheeledVehicleLogic::fCenteringSteer(view, nose, 0.0f, cFrame), 0.565685f, 1e-5f);
    EXPECT_NEAR(tWheeledVehicleLogic::fCenteringSteer(view, nose, 5.0f, cFrame), 0.259272f, 1e-5f);
    EXPECT_FLOAT_EQ(tWheeledVehicleLogic::fCenteringSteer(nose, nose, 5.0f, cFrame), 0.0f);

    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    ASSERT_TRUE(truck.fCameraAutoCentering());
    const tPlayerPtr driver = fPadDriver(truck);
    Ekr::tGamepad* pad = driver->fUserPtr()->fGamepad();
    const auto fFrames = [&](tVec2f left, tVec2f right, u32 frames)
    {
        Ekr::tGamepadState state;
        state.mLeftStick = left;
        state.mRightStick = right;
        for (u32 i = 0; i < frames; ++i)
        {
            pad->fPushState(state);
            truck.fActST(cFrame);
            truck.fPhysicsMT(cFrame);
            truck.fMoveST(cFrame);
            truck.fThinkST(cFrame);
        }
    };
    fFrames(tVec2f(1.0f, 1.0f), tVec2f(0.0f, 0.0f), 30);
    EXPECT_FLOAT_EQ(truck.fDrivePhysics().fDriveInput().mSteer, 0.0f) << "the left stick does not steer";
    EXPECT_GT(truck.fDrivePhysics().fForwardSpeed(), 1.0f);
    EXPECT_NEAR(truck.fOwnerEntity()->fGetMatrix().fZAxis().x, 0.0f, 1e-3f);
    // The right stick's -x turns the camera towards +x (80 degrees/s); the truck turns after it.
    fFrames(tVec2f(0.0f, 1.0f), tVec2f(-0.5f, 0.0f), 30);
    EXPECT_GT(truck.fCameraState(0).mYaw, 0.5f);
    EXPECT_GT(truck.fOwnerEntity()->fGetMatrix().fZAxis().x, 0.05f) << "turned towards the view";
    EXPECT_EQ(truck.fCameraState(0).mPosition, truck.fDrivePhysics().mTransform.fTranslation());
    // The moving truck rumbles its driver's pad by 0.4 times its speed over its top speed.
    pad->fRumble().fUpdate(0.0f);
    const f32 strength = 0.4f * truck.fDrivePhysics().mVelocity.fLength() / truck.fDrivePhysics().fMaxSpeed();
    EXPECT_GT(std::max(pad->fRumble().fLeft(), pad->fRumble().fRight()), 0.0f);
    EXPECT_LE(std::max(pad->fRumble().fLeft(), pad->fRumble().fRight()), strength + 1e-5f);
}

// The row's column 24 gives both camera states their pitch limits (-10 and 30 degrees), and
// columns 21 to 23 the lag camera's angle (45 degrees, in radians), factor and rate.
TEST_F(VehicleFromRow, TheRowSetsTheCameraLimitsAndTheLagCamera)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {});
    for (u32 seat = 0; seat < 2; ++seat)
    {
        EXPECT_NEAR(truck.fCameraState(seat).mPitchMin, -0.174533f, 1e-5f);
        EXPECT_NEAR(truck.fCameraState(seat).mPitchMax, 0.523599f, 1e-5f);
    }
    EXPECT_NEAR(truck.fLagCameraAngle(), 0.785398f, 1e-5f);
    EXPECT_FLOAT_EQ(truck.fLagCameraSpeedFactor(), 0.5f);
    EXPECT_FLOAT_EQ(truck.fLagCameraRate(), 0.2f);
}

// A tracked vehicle's pedals are the triggers: at rest, the brake held more than 0.5 s (16
// frames of 1/30 s: 0.533) engages the reverse, the pedals swap and the brake drives backwards;
// at 14 frames (0.467) it still brakes. Accelerate pressed against the held brake at rest starts
// a burnout of Gameplay_Vehicle_BurnoutFadeTime (2 s): full at once, 1 - 1/60 a frame later;
// letting the brake go ends it.
TEST_F(VehicleFromRow, ATrackedVehiclesPedalsReverseAndBurnOut)
{
    const auto fPedals = [](tWheeledVehicleLogic& tank, Ekr::tGamepad* pad, Ekr::u8 brake, Ekr::u8 accelerate)
    {
        Ekr::tGamepadState state;
        state.mLeftTrigger = brake;
        state.mRightTrigger = accelerate;
        pad->fPushState(state);
        tank.fPhysicsMT(cFrame);
        return tank.fDrivePhysics().fDriveInput();
    };
    tWheeledVehicleLogic& tank = fFromRow("SKIDDER", {"LFW", "RFW", "LRW", "RRW"});
    ASSERT_TRUE(tank.fTracked());
    const tPlayerPtr driver = fPadDriver(tank);
    Ekr::tGamepad* pad = driver->fUserPtr()->fGamepad();
    Ekr::Physics::tVehicleDriveInput input;
    for (int i = 0; i < 14; ++i)
    {
        input = fPedals(tank, pad, 255, 0);
    }
    EXPECT_FLOAT_EQ(input.mBrake, 1.0f);
    EXPECT_FLOAT_EQ(input.mThrottle, 0.0f);
    fPedals(tank, pad, 255, 0);
    input = fPedals(tank, pad, 255, 0);
    EXPECT_NEAR(tank.fReverseBlend(), 16.0f / 30.0f, 1e-5f);
    EXPECT_FLOAT_EQ(input.mThrottle, -1.0f);
    EXPECT_FLOAT_EQ(input.mBrake, 0.0f);

    tWheeledVehicleLogic& other = fFromRow("SKIDDER", {"LFW", "RFW", "LRW", "RRW"}, 20.0f);
    const tPlayerPtr second = fPadDriver(other);
    Ekr::tGamepad* pad2 = second->fUserPtr()->fGamepad();
    fPedals(other, pad2, 255, 0);
    input = fPedals(other, pad2, 255, 255);
    EXPECT_FLOAT_EQ(input.mBurnout, 1.0f);
    EXPECT_FLOAT_EQ(input.mThrottle, 1.0f);
    input = fPedals(other, pad2, 255, 255);
    EXPECT_NEAR(input.mBurnout, 1.0f - 1.0f / 60.0f, 1e-5f);
    input = fPedals(other, pad2, 0, 255);
    EXPECT_FLOAT_EQ(input.mBurnout, 0.0f);
}
} // namespace Gav

namespace Gav
{
// A local player with a viewport taking the truck's wheel gets the lag camera (a tracked vehicle
// the vehicle camera); its first frame shows the view he had, (2, 3, 4) looking along +x, and the
// view blends from there to the truck's default view in the driver's camera frame, which looks
// along the nose from the truck's position (0, 1, -5): eye (0, 11, -30), look-at 26.6789 along
// (0, -0.242536, 0.970143), that is (0, 4.5294, -4.1176). Leaving takes the camera off his stack.
TEST_F(VehicleFromRow, ADriverSeesThroughTheVehiclesCamera)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const auto fDriver = [&](tWheeledVehicleLogic& vehicle)
    {
        vehicle.fSetHitPoints(10.0f);
        const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
        user->fSetViewport(nullptr, viewport.fGetRawPtr());
        const tPlayerPtr driver(new tPlayer(user));
        EXPECT_TRUE(vehicle.fTryToUse(driver.fGetRawPtr()));
        return driver;
    };
    Ekr::Gfx::tCamera before;
    before.fCopy(viewport->fCamera());
    before.fSetTripod(
        Ekr::Gfx::tTripod{tVec3f(2.0f, 3.0f, 4.0f), tVec3f(3.0f, 3.0f, 4.0f), tVec3f(0.0f, 1.0f, 0.0f)});
    viewport->fSetCamera(before);
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {});
    const tPlayerPtr driver = fDriver(truck);
    ASSERT_NE(driver->fTopCameraSlot(), nullptr);
    const tVehicleLagCamera* camera = driver->fTopCameraSlot()->fCast<tVehicleLagCamera>();
    ASSERT_NE(camera, nullptr);
    driver->fCameraStack().fTick(cFrame);
    const Ekr::Gfx::tTripod& view = viewport->fCamera().fTripod();
    EXPECT_NEAR(view.mEye.x, 2.0f, 1e-4f);
    EXPECT_NEAR(view.mEye.z, 4.0f, 1e-4f);
    EXPECT_NEAR(view.mLookAt.x, 3.0f, 1e-4f);
    driver->fCameraStack().fTick(cFrame);
    EXPECT_LT(view.mEye.z, 4.0f) << "on its way";
    EXPECT_GT(view.mEye.z, -30.0f);
    for (int i = 0; camera->fBlendState() == tUseUnitCamera::cBlendingIn && i < 1000; ++i)
    {
        driver->fCameraStack().fTick(cFrame);
    }
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cSteady);
    EXPECT_NEAR(view.mEye.x, 0.0f, 1e-3f);
    EXPECT_NEAR(view.mEye.y, 11.0f, 1e-3f);
    EXPECT_NEAR(view.mEye.z, -30.0f, 1e-3f);
    EXPECT_NEAR(view.mLookAt.y, 4.5294f, 1e-3f);
    EXPECT_NEAR(view.mLookAt.z, -4.1176f, 1e-3f);
    // A wall at z -15 .. -14 between the truck and the eye: the view cast back from 26.926
    // ahead of the eye (the truck's aim point's distance) meets it at (0, 7, -14); the eye stands
    // 1.25 from there towards the look-at point, (0, 6.69683, -12.78732), the look-at 26.679 on.
    Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tBoxEntity(
        Ekr::Math::tAabbf(tVec3f(-5.0f, 0.0f, -15.0f), tVec3f(5.0f, 20.0f, -14.0f)), false));
    wall->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    driver->fCameraStack().fTick(cFrame);
    EXPECT_NEAR(view.mEye.y, 6.69683f, 1e-3f);
    EXPECT_NEAR(view.mEye.z, -12.78732f, 1e-3f);
    EXPECT_NEAR(view.mLookAt.z, -12.78732f + 26.6789f * 0.970143f, 1e-3f);
    wall->fDelete();
    truck.fEndUse(*driver);
    EXPECT_EQ(driver->fCameraStack().fTopIndexOfClass(tVehicleLagCamera::fClassId()), -1);

    tWheeledVehicleLogic& tank = fFromRow("SKIDDER", {}, 20.0f);
    const tPlayerPtr gunner = fDriver(tank);
    ASSERT_NE(gunner->fTopCameraSlot(), nullptr);
    EXPECT_NE(gunner->fTopCameraSlot()->fCast<tVehicleCamera>(), nullptr);
    tank.fEndUse(*gunner);
    EXPECT_EQ(gunner->fCameraStack().fTopIndexOfClass(tVehicleCamera::fClassId()), -1);
}
} // namespace Gav

namespace Gav
{
// At rest the truck's box (lowest RPM 0.1) gives the pitch parameter 0.5 x 0.1^2 = 0.005 to glide
// to at 0.2 per 1/30 s: 0.001 after one think step, 0.0018 after two; without throttle the load
// is 0. The surface switch of the spawn has gone out.
TEST_F(VehicleFromRow, TheEngineSoundFollowsTheRpmAndTheLoad)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {});
    EXPECT_EQ(truck.fPendingSurface(), -1);
    truck.fThinkST(cFrame);
    EXPECT_NEAR(truck.fAudioRpm(), 0.001f, 1e-6f);
    truck.fThinkST(cFrame);
    EXPECT_NEAR(truck.fAudioRpm(), 0.0018f, 1e-6f);
    EXPECT_FLOAT_EQ(truck.fEngineLoad(), 0.0f);
    EXPECT_FLOAT_EQ(truck.fAudioLoad(), 0.0f);
}
} // namespace Gav

namespace Gav
{
// The truck's row gives an impulse cap of 2 and a hit factor of 0.5 (mass 1000). An explosion of
// 1 at the body's centre pushes 0.5 x max(1, 0.25) x 3 = 1.5: up by 1000 x 1.5 x 30 = 45000, 45
// m/s; the next one only the 0.5 the cap leaves (15 m/s); eight more in the same frame nothing.
// A bullet pushes nothing. Half a second of think steps drains the budget by 1.
TEST_F(VehicleFromRow, ExplosionsPushTheTruckUpWithinItsImpulseBudget)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {});
    const auto fHit = [&](Ekr::s32 damageType)
    {
        tHitRecord hit;
        hit.mWeapon = tWeaponDesc::fCreate();
        hit.mWeapon->mDamageType = damageType;
        hit.mAmount = 1.0f;
        hit.mPosition = truck.fDrivePhysics().fPosition();
        truck.fApplyDamage(hit, tDamageResult());
        return truck.fDrivePhysics().mVelocity.y;
    };
    EXPECT_FLOAT_EQ(fHit(DAMAGE_TYPE_BULLET), 0.0f);
    EXPECT_NEAR(fHit(DAMAGE_TYPE_EXPLOSION), 45.0f, 1e-3f);
    EXPECT_NEAR(fHit(DAMAGE_TYPE_EXPLOSION), 60.0f, 1e-3f);
    for (int i = 0; i < 8; ++i)
    {
        fHit(DAMAGE_TYPE_EXPLOSION);
    }
    EXPECT_NEAR(truck.fDrivePhysics().mVelocity.y, 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(truck.fImpulseBudget(), 2.0f);
    truck.fThinkST(0.25f);
    truck.fThinkST(0.25f);
    EXPECT_NEAR(truck.fImpulseBudget(), 1.0f, 1e-5f);
    EXPECT_NEAR(truck.fAddImpulse(5.0f), 1.0f, 1e-5f);

    // A forward shot's recoil of 1 pushes a fresh truck back by 1000 x 1 x 30 / 1000 = 30 m/s.
    tWheeledVehicleLogic& gun = fFromRow("TRUCK", {}, 20.0f);
    const f32 before = gun.fDrivePhysics().mVelocity.z;
    gun.fApplyWeaponEffect(tVec3f(0.0f, 0.0f, 2.0f), tVec3f(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_NEAR(gun.fDrivePhysics().mVelocity.z - before, -30.0f, 1e-3f);
}
} // namespace Gav

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Gav
{
// The path driver's debug drawing: nothing while Debug_Vehicle_Pathing_DrawDebug is off; on, a
// line to the next point and a sphere at the aim point; with ..._DrawDebugMore two spheres more.
TEST_F(VehicleRoad, ThePathDriverDrawsItsAimWhenAsked)
{
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    Ekr::tDebugDraw draw;
    Ekr::tDebugDraw* const before = Ekr::tDebugDraw::fInstance();
    Ekr::tDebugDraw::fSetInstance(&draw);
    const tVec3f aim(0.0f, 1.0f, 5.0f);
    tVehicleDriveState::fDrawDebug(truck.fDrivePhysics(), truck.fPath(), aim);
    EXPECT_EQ(draw.fCounts().mLines, 0u);
    {
        Ekr::tScopedDevVar on("Debug_Vehicle_Pathing_DrawDebug", "true");
        tVehicleDriveState::fDrawDebug(truck.fDrivePhysics(), truck.fPath(), aim);
        EXPECT_EQ(draw.fCounts().mLines, 1u);
        EXPECT_EQ(draw.fCounts().mSpheres, 1u);
        Ekr::tScopedDevVar more("Debug_Vehicle_Pathing_DrawDebugMore", "true");
        tVehicleDriveState::fDrawDebug(truck.fDrivePhysics(), truck.fPath(), aim);
        EXPECT_EQ(draw.fCounts().mLines, 2u);
        EXPECT_EQ(draw.fCounts().mSpheres, 4u);
    }
    Ekr::tDebugDraw::fSetInstance(before);
}
} // namespace Gav

namespace Gav
{
// The front-left wheel's box is the wheel bounds (its shape: half of the unit cube across, 0.4
// wide); with Debug_Vehicle_ShowWheelBounds on each move step draws it once, a vehicle without
// that wheel draws nothing.
TEST_F(VehicleFromRow, TheWheelBoundsAreDrawnWhenAsked)
{
    tWheeledVehicleLogic& truck = fFromRow("TRUCK", {"LFW", "RRW", "vehicleShape"});
    tWheeledVehicleLogic& lopsided = fFromRow("TRUCK", {"RRW"});
    EXPECT_EQ(truck.fWheelBounds().mMin, tVec3f(-0.2f, -0.5f, -0.5f));
    EXPECT_EQ(truck.fWheelBounds().mMax, tVec3f(0.2f, 0.5f, 0.5f));
    Ekr::tDebugDraw draw;
    Ekr::tDebugDraw* const before = Ekr::tDebugDraw::fInstance();
    Ekr::tDebugDraw::fSetInstance(&draw);
    truck.fMoveST(cFrame);
    EXPECT_EQ(draw.fCounts().mOrientedBoxes, 0u);
    {
        Ekr::tScopedDevVar on("Debug_Vehicle_ShowWheelBounds", "true");
        truck.fMoveST(cFrame);
        lopsided.fMoveST(cFrame);
        EXPECT_EQ(draw.fCounts().mOrientedBoxes, 1u);
    }
    Ekr::tDebugDraw::fSetInstance(before);
}
} // namespace Gav

namespace Gav
{
// The control goals' ticks give the body its input: the AI goal's along the road (here
// throttling away from the start), the user goal's from the driver's stick; the physics step
// that follows keeps that input and only finds its own once no goal ticked.
TEST_F(VehicleFromRow, TheControlTicksGiveTheDriveInput)
{
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 60});
    a->fLinkNext(*b);
    tWheeledVehicleLogic& truck = fVehicle(0.0f, -5.0f);
    fStartPath(truck, a);
    // A frame of one drive step (a longer one drives its further steps in the physics step).
    const f32 frame = tWheeledVehicleLogic::cDriveStep;
    truck.fAIControlTick(frame);
    EXPECT_TRUE(truck.fDrivenByGoal());
    EXPECT_GT(truck.fDrivePhysics().fDriveInput().mThrottle, 0.0f);
    tVehicleDriveInput held;
    held.mThrottle = 0.25f;
    truck.fDrivePhysics().fSetDriveInput(held);
    truck.fPhysicsMT(frame);
    EXPECT_FALSE(truck.fDrivenByGoal());
    EXPECT_FLOAT_EQ(truck.fDrivePhysics().fDriveInput().mThrottle, 0.25f) << "the goal's input kept";
    truck.fPhysicsMT(frame);
    EXPECT_NE(truck.fDrivePhysics().fDriveInput().mThrottle, 0.25f) << "no goal: its own input";

    tWheeledVehicleLogic& jeep = fVehicle(10.0f, -5.0f);
    jeep.fSetCameraAutoCentering(false);
    const tPlayerPtr driver = fPadDriver(jeep);
    Ekr::tGamepadState state;
    state.mLeftStick = Ekr::Math::tVec2f(0.0f, 1.0f);
    driver->fUserPtr()->fGamepad()->fPushState(state);
    jeep.fUserControlTick(cFrame);
    EXPECT_TRUE(jeep.fDrivenByGoal());
    EXPECT_GT(jeep.fDrivePhysics().fDriveInput().mThrottle, 0.0f);
}
} // namespace Gav

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/vehicle/tNetVehicleSync.hpp"

namespace Gav
{
namespace
{
// The control state sends the driver's steering, handbrake, reversed steering and burnout; what
// it receives steers a copy that nobody on its machine drives, and only such a copy.
TEST_F(VehicleRoad, TheSteeringTravelsThroughTheControlStateAndSteersACopy)
{
    tWheeledVehicleLogic& truck = fVehicle(0.0f, 0.0f);
    tVehicleDriveInput held;
    held.mSteer = -0.3f;
    held.mHandbrake = 2;
    held.mBurnout = 0.5f;
    truck.fDrivePhysics().fSetDriveInput(held);
    const tNetVehicleInput sent = truck.fCurrentNetInput();
    EXPECT_FLOAT_EQ(sent.mValue, -0.3f);
    EXPECT_EQ(sent.mBytes[0], 1);
    EXPECT_EQ(sent.mBytes[1], 0);
    EXPECT_EQ(sent.mBytes[2], 1);

    // Its own machine's state: what arrives is kept but the truck finds its own input.
    const Ekr::tRefCounterPtr<tNetVehicleSync> owner(new tNetVehicleSync(true, 2));
    owner->fAttach(truck);
    // 0.5 as a little-endian float, then handbrake off, steering reversed, no burnout.
    const NetSyncBytes::tBytes received{0x00, 0x00, 0x00, 0x3f, 0, 1, 0};
    NetSyncBytes::fGive(*owner->fControl(), received);
    EXPECT_FLOAT_EQ(truck.fRemoteInput().mValue, 0.5f);
    truck.fPhysicsMT(cFrame);
    EXPECT_NE(truck.fDrivePhysics().fDriveInput().mReverseSteer, 1);

    tWheeledVehicleLogic& copy = fVehicle(20.0f, 0.0f);
    const Ekr::tRefCounterPtr<tNetVehicleSync> replica(new tNetVehicleSync(false, 2));
    replica->fAttach(copy);
    copy.fPhysicsMT(cFrame);
    EXPECT_EQ(copy.fDrivePhysics().fDriveInput().mReverseSteer, 0) << "nothing arrived yet";
    NetSyncBytes::fGive(*replica->fControl(), received);
    copy.fPhysicsMT(cFrame);
    const tVehicleDriveInput& steered = copy.fDrivePhysics().fDriveInput();
    EXPECT_FLOAT_EQ(steered.mSteer, 0.5f);
    EXPECT_EQ(steered.mHandbrake, 0);
    EXPECT_EQ(steered.mReverseSteer, 1);
    EXPECT_EQ(steered.mBurnout, 0.0f);
}
// A copy whose owner slows to a stop does not run past it. The owner's truck, on a trail along
// +z from the copy's place, speeds up at 4 m/s a second to 8 m/s (8 m, 2 s), holds 8 m/s to 16,
// then brakes at 4 m/s a second and stops at 24; a record goes each time it is a metre past the
// last, as the path sync sends them, and arrives at once. The copy hears of the braking only from
// paces measured over 0.3 s or more, and brakes as a driven truck does: it is never more than
// 1.25 m beyond the last record and what the owner may have gone since, nor beyond the owner
// itself, and it comes to a stand within 1.5 m short of 24 or 1.25 m past it (steered to where the
// pace alone put the owner it ran 10 m ahead and stood 10 m past).
TEST_F(VehicleRoad, DrivenFromTheNetworkACopyStopsWhereItsOwnerStops)
{
    Ekr::tPathEntity* const a = fStraightRoad();
    tWheeledVehicleLogic& copy = fVehicle(0.0f, 0.0f);
    fStartPath(copy, a);
    tUnitPath& path = *copy.fUnitPath();
    path.fResetNetTarget(1u, true);
    path.fSetNetSegment(tVec3f(0.0f, 0.0f, 40.0f), tVec3f(0.0f, 0.0f, 0.0f));
    path.fSetNetLead(2.0f);
    path.fSetNetDrift(1.0f);
    path.fSetNetProgress(0.0f);
    f32 owner = 0.0f;
    f32 speed = 0.0f;
    f32 sent = 0.0f;
    f32 pastAllowance = -1e9f;
    f32 pastOwner = -1e9f;
    const u32 frames = 8 * 30;
    for (u32 frame = 0; frame < frames; ++frame)
    {
        const f32 before = speed;
        speed = owner < 16.0f ? std::min(8.0f, speed + 4.0f * cFrame) : std::max(0.0f, speed - 4.0f * cFrame);
        owner = std::min(24.0f, owner + 0.5f * (before + speed) * cFrame);
        if (owner - sent > 1.0f)
        {
            sent = owner;
            path.fSetNetProgress(sent);
        }
        copy.fActST(cFrame);
        copy.fPhysicsMT(cFrame);
        copy.fMoveST(cFrame);
        copy.fThinkST(cFrame);
        const f32 place = path.fNetTrailPlace(copy.fDrivePhysics().mTransform.fTranslation());
        pastAllowance = std::max(pastAllowance, place - path.fNetReachAlong());
        pastOwner = std::max(pastOwner, place - owner);
    }
    EXPECT_LE(pastAllowance, 1.25f);
    EXPECT_LE(pastOwner, 1.25f);
    const f32 place = path.fNetTrailPlace(copy.fDrivePhysics().mTransform.fTranslation());
    EXPECT_GT(place, 24.0f - 1.5f);
    EXPECT_LE(place, 24.0f + 1.25f);
    EXPECT_NEAR(copy.fDrivePhysics().fForwardSpeed(), 0.0f, 0.1f);
}

// The owner's truck drives a trail that turns 45 degrees toward +x 10 m on from the start,
// from rest at 4 m/s^2 up to 6 m/s (the test car gains 5 m/s^2), a record sent each metre and
// at the bend. Round the bend the copy's aim lies inside its turning circle at speed, ahead of
// it: the copy goes on round at full lock, never slower than half its owner's 6 m/s once under
// way (backing off, it stood 2.5 m behind until it was put on the trail).
TEST_F(VehicleRoad, DrivenFromTheNetworkACopyGoesOnRoundABendTooSharpForItsAim)
{
    tWheeledVehicleLogic& copy = fVehicle(0.0f, 0.0f);
    fStartPath(copy, fStraightRoad());
    tUnitPath& path = *copy.fUnitPath();
    path.fResetNetTarget(1u, true);
    path.fSetNetLead(2.0f);
    path.fSetNetDrift(1.0f);
    const tVec3f bend(0.0f, 0.0f, 10.0f);
    path.fSetNetSegment(bend, tVec3f(0.0f, 0.0f, 0.0f));
    path.fSetNetProgress(0.0f);
    bool round = false;
    f32 owner = 0.0f;
    f32 speed = 0.0f;
    f32 sent = 0.0f;
    f32 slowest = 1e9f;
    for (u32 frame = 0; frame < 4 * 30; ++frame)
    {
        const f32 before = speed;
        speed = std::min(6.0f, speed + 4.0f * cFrame);
        owner += 0.5f * (before + speed) * cFrame;
        if (!round && owner > 10.0f)
        {
            round = true;
            path.fSetNetSegment(bend + tVec3f(20.0f, 0.0f, 20.0f), bend);
            sent = owner;
            path.fSetNetProgress(owner - 10.0f);
        }
        else if (owner - sent > 1.0f)
        {
            sent = owner;
            path.fSetNetProgress(round ? owner - 10.0f : owner);
        }
        copy.fActST(cFrame);
        copy.fPhysicsMT(cFrame);
        copy.fMoveST(cFrame);
        copy.fThinkST(cFrame);
        if (owner > 5.0f)
        {
            slowest = std::min(slowest, copy.fDrivePhysics().fForwardSpeed());
        }
    }
    EXPECT_TRUE(round);
    EXPECT_GT(slowest, 3.0f);
}
} // namespace
} // namespace Gav
