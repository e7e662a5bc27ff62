#include "engine/scene/vehicles/tVehicle.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/vehicles/VehicleDevVars.hpp"
#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using VehicleTest::fAt;

using VehicleTest::cFrame;
using VehicleTest::cSolid;
using VehicleTest::cGravity;
using VehicleTest::cSpring;
using VehicleTest::fCar;

tContact fWall(const tVec3f& point, const tVec3f& normalTowardVehicle)
{
    tContact contact;
    contact.mPoint = point;
    contact.mNormal = normalTowardVehicle;
    contact.mId = 42;
    return contact;
}

// The vehicle logic's part: AI throttle toward a wanted speed, the step, and the entity moved to
// the body's transform.
class tDriver : public VehicleTest::tOwnerLogic
{
public:
    void fDrive(f32 wanted, f32 dt)
    {
        tVehicleDriveInput input;
        mVehicle.fComputeThrottleBrake(wanted, mVehicle.fForwardSpeed(), 1.f, input,
                                       mVehicle.fForwardSpeed());
        mVehicle.fSetDriveInput(input);
        mVehicle.fStep(*this, dt);
        fOwnerEntity()->fMoveToXForm(mVehicle.mTransform);
    }

    tVehicle mVehicle;
};

class Vehicle : public VehicleTest::tVehicleScene
{
protected:
    tVehicle& fSpawn(const tMat3f& at, bool ground = true, const tVehicleDescription& d = fCar())
    {
        if (ground)
        {
            fBox(tVec3f(-200.f, -1.f, -200.f), tVec3f(200.f, 0.f, 200.f));
        }
        mOwner = &fOwner(at.fTranslation());
        EXPECT_TRUE(mVehicle.fSetDescription(d));
        mVehicle.mResolveOnAdd = 1;
        mVehicle.fTeleport(at);
        return mVehicle;
    }
    void fRun(f32 seconds, const tVehicleDriveInput& input = tVehicleDriveInput())
    {
        for (f32 t = 0.f; t < seconds; t += cFrame)
        {
            mVehicle.fSetDriveInput(input);
            mVehicle.fStep(*mOwner, cFrame);
        }
    }

    VehicleTest::tOwnerLogic* mOwner = nullptr;
    tVehicle mVehicle;
};
} // namespace

TEST(VehicleInput, ThrottleAndBrakeForAWantedSpeed)
{
    tVehicle vehicle;
    ASSERT_TRUE(vehicle.fSetDescription(fCar()));
    struct tCase
    {
        f32 mWanted, mCurrent, mTime, mReference, mThrottle, mBrake;
    };
    const tCase cases[] = {
        // Nothing wanted: brake 1, or 2 against a reference faster than 0.5 the other way.
        {0.f, 3.f, 1.f, 3.f, 0.f, 1.f},
        {0.f, 3.f, 1.f, -0.6f, 0.f, 2.f},
        {0.f, 3.f, 1.f, -0.4f, 0.f, 1.f},
        // Wanted against the motion: a stop first.
        {-2.f, 3.f, 1.f, 3.f, 0.f, 1.f},
        // Faster: 1 within the time needs 1 of the acceleration 5; 10 needs more than 5.
        {4.f, 3.f, 1.f, 3.f, 0.2f, 0.f},
        {13.f, 3.f, 1.f, 3.f, 1.f, 0.f},
        {-4.f, 0.f, 1.f, 0.f, -0.8f, 0.f},
        // Slower: 2 of the deceleration 10 is a brake of 0.2; 20 is beyond it, brake 0.5.
        {1.f, 3.f, 1.f, 3.f, 0.f, 0.2f},
        {1.f, 21.f, 1.f, 21.f, 0.f, 0.5f},
    };
    for (const tCase& c : cases)
    {
        tVehicleDriveInput input;
        vehicle.fComputeThrottleBrake(c.mWanted, c.mCurrent, c.mTime, input, c.mReference);
        EXPECT_FLOAT_EQ(input.mThrottle, c.mThrottle) << c.mWanted << " from " << c.mCurrent;
        EXPECT_FLOAT_EQ(input.mBrake, c.mBrake) << c.mWanted << " from " << c.mCurrent;
    }
}

TEST(VehicleInput, SteeringTowardDirectionsAndRefusedDescriptions)
{
    tVehicle vehicle;
    ASSERT_TRUE(vehicle.fSetDescription(fCar()));
    // Straight behind is a whole turn of pi either way: full lock, never 0.
    EXPECT_EQ(Math::fAbs(vehicle.fSteerTowards(tVec3f(0.f, 0.f, -1.f))), 1.f);
    EXPECT_EQ(Math::fAbs(vehicle.fSteerTowards(tVec3f(-1e-7f, 0.f, -1.f))), 1.f);
    // 0.25 rad to the right of the nose at rest is half the lock of 0.5.
    EXPECT_NEAR(vehicle.fSteerTowards(tVec3f(std::sin(0.25f), 0.f, std::cos(0.25f))), 0.5f, 1e-5f);
    // The wheelbase is 3: a radius of 3 / tan(0.25) needs half the lock.
    EXPECT_NEAR(vehicle.fSteerForRadius(3.f / std::tan(0.25f), 0.f), 0.5f, 1e-5f);
    EXPECT_NEAR(vehicle.fTurnRadius(0.f), 3.f / std::tan(0.5f), 1e-4f);
    // At top speed the lock is scaled by the top-speed fraction 0.5.
    EXPECT_FLOAT_EQ(vehicle.fMaxSteerAngle(20.f), 0.25f);

    // A top speed scaled to 0 gives no speed fraction rather than a NaN.
    vehicle.fSetSpeedScale(0.f);
    vehicle.fSetVelocity(tVec3f(0.f, 0.f, 3.f));
    EXPECT_EQ(vehicle.fSpeedFraction(), 0.f);

    tVehicleDescription five = fCar(5);
    EXPECT_FALSE(vehicle.fSetDescription(five));
    tVehicleDescription massless = fCar();
    massless.mMass = 0.f;
    EXPECT_FALSE(vehicle.fSetDescription(massless));
    EXPECT_EQ(vehicle.fDescription().mMass, 1000.f);
    EXPECT_EQ(vehicle.fWheels().fCount(), 4u);
    // Static loads: (1 - 1.5 / 3) x -11.8 x 1000 x -0.5.
    EXPECT_FLOAT_EQ(vehicle.fDescription().mWheels[0].mStaticLoad, 2950.f);
}

TEST_F(Vehicle, SteeringResponseInBothModes)
{
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 50.f, 0.f)), false);
    // Kinematic, rate 0.5 at 30 steps a second: half the gap each step.
    tVehicleDriveInput input;
    input.mSteer = 1.f;
    car.fSetDriveInput(input);
    car.fStep(*mOwner, cFrame);
    EXPECT_NEAR(car.fSteering(), 0.5f, 1e-5f);
    car.fStep(*mOwner, cFrame);
    EXPECT_NEAR(car.fSteering(), 0.75f, 1e-5f);

    // Full dynamics: toward a held input at 1 rad/s of wheel angle (lock 0.5), stopping exactly
    // on it: from 0.375 rad to -0.4 rad takes eight steps of 0.1 s.
    car.mFullDynamics = 1;
    input.mSteer = -0.8f;
    car.fSetDriveInput(input);
    car.fStep(*mOwner, 0.1f);
    EXPECT_NEAR(car.fSteering(), (0.375f - 0.1f) / 0.5f, 1e-5f);
    for (int i = 0; i < 6; ++i)
    {
        car.fStep(*mOwner, 0.1f);
        EXPECT_GT(car.fSteering(), -0.8f);
    }
    car.fStep(*mOwner, 0.1f);
    EXPECT_FLOAT_EQ(car.fSteering(), -0.8f);
    // Without input it returns to centre at 1.3 rad/s at rest and 0.8 at top speed.
    car.fSetDriveInput(tVehicleDriveInput());
    car.fSetVelocity(tVec3f(0.f, 0.f, 0.f));
    car.fStep(*mOwner, 0.1f);
    EXPECT_NEAR(car.fSteering(), (-0.4f + 0.13f) / 0.5f, 1e-5f);
    car.fSetVelocity(tVec3f(0.f, 0.f, 20.f));
    car.fStep(*mOwner, 0.1f);
    EXPECT_NEAR(car.fSteering(), (-0.27f + 0.08f) / 0.5f, 1e-5f);
    // A top speed scaled to 0 holds the wheels instead of steering by a NaN.
    car.fSetSpeedScale(0.f);
    car.fStep(*mOwner, 0.1f);
    EXPECT_NEAR(car.fSteering(), (-0.27f + 0.08f) / 0.5f, 1e-5f);
    EXPECT_EQ(car.mGravity, 0.f);

    // Full dynamics needs four wheels: three step kinematically, under the body's own gravity.
    tVehicle tricycle;
    ASSERT_TRUE(tricycle.fSetDescription(fCar(3)));
    tricycle.mFullDynamics = 1;
    tricycle.fTeleport(fAt(tVec3f(5.f, 50.f, 0.f)));
    tricycle.fStep(*mOwner, cFrame);
    EXPECT_EQ(tricycle.mGravity, cGravity);
}

TEST_F(Vehicle, SuspensionCompressionCapAndTouchAtFullExtension)
{
    // Chassis at 0.4, below full compression at 0.5: every wheel is fully compressed; the force
    // uses 0.8 of it, so one step changes the velocity by 4 x 0.2 x 0.8 against gravity's 11.8 / 30.
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 0.4f, 0.f)));
    car.fStep(*mOwner, cFrame);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(car.fWheels()[i].mCompression, 1.f);
        // The load is the spring's acceleration 0.16 x 30 in units of gravity, capped at 0.318.
        EXPECT_FLOAT_EQ(car.fWheels()[i].mLoad, 0.318f);
    }
    EXPECT_EQ(car.fContactFraction(), 1.f);
    EXPECT_NEAR(car.mVelocity.y, 4.f * cSpring * 0.8f + cGravity * cFrame, 1e-4f);

    // Chassis at 1: the probes end on the ground, compression 0 yet touching.
    tVehicle other;
    ASSERT_TRUE(other.fSetDescription(fCar()));
    other.fTeleport(fAt(tVec3f(10.f, 1.f, 0.f)));
    other.fStep(*mOwner, cFrame);
    EXPECT_EQ(other.fContactFraction(), 1.f);
    EXPECT_EQ(other.fWheels()[0].mCompression, 0.f);
}

TEST_F(Vehicle, AngleLockUpsideDown)
{
    // Rolled by 90 degrees in the air without gravity: the lock factor is (0.5 - 0.2) / 0.2.
    tVehicleDescription d = fCar();
    d.mGravity = 0.f;
    d.mMass = 2.f;
    // Rolled about z: the chassis up axis lies along -x.
    const tMat3f rolled(tVec3f(0.f, 1.f, 0.f), tVec3f(-1.f, 0.f, 0.f), tVec3f(0.f, 0.f, 1.f),
                        tVec3f(0.f, 50.f, 0.f));
    tVehicle& car = fSpawn(rolled, false, d);
    car.mAngularVelocity = tVec3f(0.f, 0.f, 1.f);
    car.fStep(*mOwner, 0.1f);
    // The spin about the lock axis (0, 0, -1) loses 1.5 of itself, then the accumulator adds
    // 1.5 x mass along the axis over 0.1 s.
    EXPECT_NEAR(car.mAngularVelocity.z, 1.f - 1.5f - 1.5f * 2.f * 0.1f, 1e-4f);
}

TEST_F(Vehicle, SettlesOnTheGroundAndBrakesWithoutReversing)
{
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 0.8f, 0.f)));
    fRun(3.f);
    f32 before[4];
    for (u32 i = 0; i < 4; ++i)
    {
        before[i] = car.fWheels()[i].mCompression;
        EXPECT_GT(before[i], 0.f);
    }
    fRun(1.f);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(car.fWheels()[i].mCompression, before[i], 1e-3f) << i;
    }
    // Slow forward: a full brake of 10 x 1/30 would overshoot the speed 0.2, so it stops in the
    // step and stays stopped.
    const f32 z = car.fPosition().z;
    car.fSetVelocity(tVec3f(0.f, 0.f, 0.2f));
    tVehicleDriveInput brake;
    brake.mBrake = 1.f;
    car.fSetDriveInput(brake);
    car.fStep(*mOwner, cFrame);
    EXPECT_NEAR(car.fForwardSpeed(), 0.f, 1e-6f);
    fRun(0.5f, brake);
    EXPECT_NEAR(car.fForwardSpeed(), 0.f, 1e-6f);
    EXPECT_NEAR(car.fPosition().z, z, 1e-5f);
}

TEST_F(Vehicle, GroundProbesThroughTheCachedQueryFindTheSameGround)
{
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 0.8f, 0.f)));
    fRun(1.f);
    tVehicle cached;
    ASSERT_TRUE(cached.fSetDescription(fCar()));
    cached.fTeleport(fAt(tVec3f(0.f, 0.8f, 0.f)));
    VehicleDevVars::gUseCachedQuery.mValue = 1;
    for (f32 t = 0.f; t < 1.f; t += cFrame)
    {
        cached.fUpdateCachedQuery(*mOwner, cFrame);
        cached.fStep(*mOwner, cFrame);
    }
    VehicleDevVars::gUseCachedQuery.mValue = 0;
    EXPECT_GT(cached.fQueryCache().mProximity.fEntityCount(), 0u);
    EXPECT_EQ(cached.fContactFraction(), 1.f);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cached.fWheels()[i].mCompression, car.fWheels()[i].mCompression) << i;
    }
    cached.fReleaseCachedQuery();
    EXPECT_EQ(cached.fQueryCache().mProximity.fEntityCount(), 0u);
}

TEST_F(Vehicle, AnOwnerDrivesToAWantedSpeedAndPushesOnlyNewContacts)
{
    fBox(tVec3f(-200.f, -1.f, -200.f), tVec3f(200.f, 0.f, 200.f));
    auto* entity = new tEntity();
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    auto* driver = new tDriver();
    entity->fAcquireLogic(driver);
    tVehicle& car = driver->mVehicle;
    tVehicleDescription d = fCar();
    d.mPushFactor = 1.f;
    ASSERT_TRUE(car.fSetDescription(d));
    car.mResolveOnAdd = 1;
    car.fTeleport(fAt(tVec3f(0.f, 0.8f, 0.f)));
    for (int i = 0; i < 150; ++i)
    {
        driver->fDrive(5.f, cFrame);
    }
    EXPECT_NEAR(car.fForwardSpeed(), 5.f, 0.05f);
    EXPECT_NEAR(entity->fGetMatrix().fTranslation().z, car.fPosition().z, 1e-5f);
    EXPECT_NEAR(car.fSpeedFraction(), 0.25f, 0.01f);

    // Something 3 ahead: pushed along the flat direction to it by the speed fraction; the push
    // factor x mass x min(dt / mass, 1) of it is kept for the vehicle's own next move.
    tContact crate = fWall(car.fPosition() + tVec3f(0.f, 0.5f, 3.f), tVec3f(0.f, 0.f, -1.f));
    const f32 fraction = car.fSpeedFraction();
    VehicleTest::fExpectNear(car.fPushAgainst(crate, cFrame), tVec3f(0.f, 0.f, fraction));
    EXPECT_NEAR(car.mPushAccumulator.z, fraction * cFrame, 1e-6f);
    // Something behind is not pushed; nor is one already touched last frame.
    EXPECT_EQ(car.fPushAgainst(fWall(car.fPosition() - tVec3f(0.f, 0.f, 3.f), tVec3f(0.f, 0.f, 1.f)), cFrame),
              tVec3f(0.f, 0.f, 0.f));
    car.fAddContact(crate);
    car.fClearContacts();
    EXPECT_EQ(car.fPushAgainst(crate, cFrame), tVec3f(0.f, 0.f, 0.f));
}

TEST_F(Vehicle, HeightLockLiftsCornersSunkIntoTheGround)
{
    // No wheels: the corners (+-1, 0, +-2) of a chassis at -0.5 lie 0.5 below the ground, and
    // each is lifted by 0.5 x 30 x 0.125 per unit of mass against gravity.
    VehicleDevVars::gDoHeightLock.mValue = 1;
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, -0.5f, 0.f)), true, fCar(0));
    car.fStep(*mOwner, cFrame);
    VehicleDevVars::gDoHeightLock.mValue = 0;
    EXPECT_NEAR(car.mVelocity.y, (4.f * 0.5f * 30.f * 0.125f + cGravity) * cFrame, 1e-4f);
    EXPECT_NEAR(car.mAngularVelocity.fLength(), 0.f, 1e-5f);
}

TEST_F(Vehicle, KeepsItsHorizontalVelocityInTheAir)
{
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 50.f, 0.f)), false);
    // Held throttle without ground: no acceleration and no drag.
    car.fSetVelocity(tVec3f(1.f, 0.f, 6.f));
    tVehicleDriveInput input;
    input.mThrottle = 1.f;
    fRun(0.5f, input);
    EXPECT_NEAR(car.mVelocity.z, 6.f, 1e-4f);
    EXPECT_LT(car.mVelocity.y, -5.f);
    // While the angle lock waits the air move keeps the body's horizontal velocity and drops any
    // reverse speed.
    car.mAngleLockDelay = 1.f;
    car.fSetVelocity(tVec3f(1.f, 0.f, -6.f));
    car.fStep(*mOwner, cFrame);
    EXPECT_NEAR(car.mVelocity.x, 1.f, 1e-5f);
    EXPECT_NEAR(car.mVelocity.z, -6.f, 1e-5f);
    EXPECT_EQ(car.fForwardSpeed(), 0.f);
}

TEST_F(Vehicle, WallAheadStopsItInOneStepInBothModes)
{
    for (u16 full = 0; full < 2; ++full)
    {
        tVehicle car;
        ASSERT_TRUE(car.fSetDescription(fCar()));
        car.mFullDynamics = full;
        car.mResolveOnAdd = 1;
        if (mOwner == nullptr)
        {
            fBox(tVec3f(-200.f, -1.f, -200.f), tVec3f(200.f, 0.f, 200.f));
            mOwner = &fOwner(tVec3f(0.f));
        }
        car.fTeleport(fAt(tVec3f(0.f, 0.75f, 0.f)));
        for (int i = 0; i < 60; ++i)
        {
            car.fStep(*mOwner, cFrame);
        }
        car.fSetVelocity(tVec3f(0.f, 0.f, 8.f));
        const f32 before = car.fPosition().z;
        car.fClearContacts();
        car.fAddContact(fWall(car.fPosition() + tVec3f(0.f, 0.f, 2.f), tVec3f(0.f, 0.f, -1.f)));
        tVehicleDriveInput input;
        input.mThrottle = 1.f;
        car.fSetDriveInput(input);
        car.fStep(*mOwner, cFrame);
        if (full == 0)
        {
            // Kinematic: the move is scaled to the wall's speed, 0.
            EXPECT_LE(car.fPosition().z, before + 1e-4f);
            EXPECT_LE(car.mVelocity.z, 1e-4f);
        }
        else
        {
            // Full dynamics: the contact impulse takes the closing speed 8 away before the axles
            // drive; only this step's drive (at most 5 x 1.3 / 30) is left to move it on.
            EXPECT_LT(car.mVelocity.z, 0.25f);
            EXPECT_LT(car.fPosition().z - before, 0.25f * cFrame);
        }
        EXPECT_EQ(car.mBlockedAhead, full == 0 ? 1u : 0u);
    }
}

TEST_F(Vehicle, SideWallCancelsOnlySteeringTowardIt)
{
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 0.75f, 0.f)));
    fRun(1.f);
    for (f32 steer : {1.f, -1.f})
    {
        car.fTeleport(fAt(tVec3f(0.f, 0.75f, 0.f)));
        fRun(1.f);
        car.fSetVelocity(tVec3f(0.f, 0.f, 5.f));
        tVehicleDriveInput input;
        input.mThrottle = 0.2f;
        input.mSteer = steer;
        for (int i = 0; i < 10; ++i)
        {
            // A wall on the right (+x), its normal pointing back at the vehicle.
            car.fClearContacts();
            car.fAddContact(fWall(car.fPosition() + tVec3f(1.f, 0.f, 0.f), tVec3f(-1.f, 0.f, 0.f)));
            car.fSetDriveInput(input);
            car.fStep(*mOwner, cFrame);
            EXPECT_EQ(car.mTouchingRight, 1u);
        }
        const tVec3f forward = car.mTransform.fZAxis();
        if (steer > 0.f)
        {
            EXPECT_NEAR(forward.x, 0.f, 1e-4f);
        }
        else
        {
            EXPECT_LT(forward.x, -0.01f);
        }
    }
}

namespace
{
// Ground tilted by the rotation, its top face through the origin.
tMat3f fSlopeMatrix(const tMat3f& rotation)
{
    tMat3f m = rotation;
    m.fSetXAxis(rotation.fXAxis() * 200.f);
    m.fSetZAxis(rotation.fZAxis() * 200.f);
    m.fSetTranslation(-rotation.fYAxis());
    return m;
}

tMat3f fTurned(const tVec3f& axis, f32 angle, const tVec3f& position = tVec3f(0.f, 0.f, 0.f))
{
    return tMat3f(Math::tQuatf(Math::tAxisAngle<f32>(axis, angle)), position);
}

class FullDynamics : public Vehicle
{
protected:
    // The vehicle standing on ground tilted by the rotation, settled for 3 s.
    tVehicle& fOnSlope(const tMat3f& rotation, const tVehicleDriveInput& input = tVehicleDriveInput())
    {
        fBox(tVec3f(-1.f), tVec3f(1.f))->fMoveToXForm(fSlopeMatrix(rotation));
        tMat3f at = rotation;
        at.fSetTranslation(rotation.fXformVector(tVec3f(0.f, 0.8f, 0.f)));
        mVehicle.mFullDynamics = 1;
        tVehicle& car = fSpawn(at, false);
        fRun(3.f, input);
        return car;
    }
};
} // namespace

TEST_F(FullDynamics, StandsAcrossASlopeAndBrakesHoldItAlongOne)
{
    tVehicle& car = fOnSlope(fTurned(tVec3f(0.f, 0.f, 1.f), 0.2f));
    const tVec3f settled = car.fPosition();
    // The sag under the static load: (1 - 0.275) / (1.68 - 0.275) of the travel 0.5.
    EXPECT_NEAR(car.fWheels()[0].mSag, 0.725f / 1.405f * 0.5f, 1e-5f);
    EXPECT_EQ(car.fContactFraction(), 1.f);
    fRun(2.f);
    EXPECT_LT((car.fPosition() - settled).fLength(), 0.02f);
}

TEST_F(FullDynamics, BrakesHoldItAlongASlopeItOtherwiseRollsDown)
{
    const tMat3f slope = fTurned(tVec3f(1.f, 0.f, 0.f), 0.15f);
    tVehicleDriveInput brake;
    brake.mBrake = 1.f;
    tVehicle& car = fOnSlope(slope, brake);
    const tVec3f held = car.fPosition();
    fRun(2.f, brake);
    EXPECT_LT((car.fPosition() - held).fLength(), 0.02f);
    // Released, it rolls down the slope: the normal leans toward +z, so the ground falls that way.
    fRun(2.f);
    EXPECT_GT(car.fPosition().z, held.z + 0.5f);
}

TEST_F(FullDynamics, HandbrakeKeepsTheRearSpinAngle)
{
    mVehicle.mFullDynamics = 1;
    tVehicle& car = fSpawn(fAt(tVec3f(0.f, 0.8f, 0.f)));
    fRun(2.f);
    tVehicleDriveInput input;
    input.mThrottle = 1.f;
    fRun(1.f, input);
    EXPECT_GT(car.fForwardSpeed(), 1.f);
    input.mThrottle = 0.f;
    input.mHandbrake = 1;
    const f32 rear = car.fWheels()[2].mSpinAngle;
    const f32 front = car.fWheels()[0].mSpinAngle;
    fRun(0.2f, input);
    EXPECT_EQ(car.fWheels()[2].mSpinAngle, rear);
    EXPECT_EQ(car.fWheels()[3].mSpinAngle, rear);
    EXPECT_NE(car.fWheels()[0].mSpinAngle, front);
}
} // namespace Ekr::Physics
