#pragma once

// The body of wheeled and tracked ground vehicles. The vehicle logic owns one, gives it a
// description, feeds a drive input and steps it every frame, reports what it touches as contacts
// and reads back the transform, the forward speed and the wheels.
//
// In the kinematic mode heading and horizontal speed follow the input directly while height,
// pitch and roll come from the suspension, gravity and the body's integration. In full dynamics
// the chassis is a free rigid body held up by the suspension and driven by two axles with tyre
// grip and slip; it needs exactly four wheels (left front, right front, left rear, right rear)
// and steps kinematically otherwise.

#include "engine/math/tRay.hpp"
#include "engine/scene/proximity/tCachedProximity.hpp"
#include "engine/scene/vehicles/tCollidingRigidBody.hpp"
#include "engine/scene/vehicles/tVehicleAxle.hpp"

namespace Ekr
{
class tLogic;
class tSpatialEntity;

namespace Physics
{
struct tVehicleWheelDesc
{
    // Column 0 the axle, column 1 up, column 2 forward; the translation is the wheel centre at
    // full extension, in chassis space. The body keeps the columns normalised.
    Math::tMat3f mFrame = Math::tMat3f::cIdentity;
    // The columns' lengths before normalising.
    Math::tVec3f mColumnScale{1.f, 1.f, 1.f};
    f32 mRadius = 0.5f;
    // Multiplies the steering angle: 1 steered, 0 fixed, negative counter-steered.
    f32 mSteerFactor = 0.f;
    f32 mTravel = 0.f;
    // -1 for a simulated wheel, else the wheel whose pose this one copies.
    s32 mMirrorIndex = -1;
    // The wheel's share of the weight; computed.
    f32 mStaticLoad = 0.f;
};

struct tVehicleDescription
{
    // At most four, left front, right front, left rear, right rear.
    tGrowableArray<tVehicleWheelDesc> mWheels;
    // Include and exclude masks of the ground probes.
    u32 mQueryMaskA = 0;
    u32 mQueryMaskB = 0;
    // The enumerated entity property that names the ground's surface.
    s32 mSurfaceKey = -1;
    Math::tVec3f mHalfExtents{1.f, 1.f, 1.f};
    f32 mMass = 1.f;
    f32 mInertiaScale = 1.f;
    f32 mAcceleration = 0.f;
    f32 mBrakeDeceleration = 0.f;
    // Deceleration without throttle or brake, and extra per radian of steering.
    f32 mRollingDrag = 0.f;
    f32 mTurningDrag = 0.f;
    // Freedom about the chassis x and z axes; the owner writes it before every step.
    f32 mTiltFreedom = 1.f;
    // Kinematic suspension: velocity change per unit of compression.
    f32 mSpringForce = 0.f;
    f32 mCompressDamping = 0.f;
    f32 mExtendDamping = 0.f;
    f32 mMaxSpeed = 0.f;
    f32 mAiSpeedFraction = 1.f;
    // Radians; for skid steering the largest yaw rate.
    f32 mMaxSteerAngle = 0.f;
    f32 mTopSpeedSteerFraction = 1.f;
    // Kinematic: share of the old velocity kept in a turn. Full dynamics: height below the axle
    // of the lateral tyre impulse.
    f32 mSlideFactor = 0.f;
    // Kinematic: share of the lengthwise velocity change the grip force applies. Full dynamics:
    // height below the axle of the lengthwise tyre impulse.
    f32 mLateralGrip = 0.f;
    // Steering sets a yaw rate (tracked vehicles).
    u16 mSkidSteer = 0;
    // The hubs' poses stay identity.
    u16 mResetHubs = 0;
    f32 mPushFactor = 0.f;
    // Signed; negative is down.
    f32 mGravity = -11.8f;
    // Full-dynamics spring per unit of static load at no and at full compression, and the
    // compress damping likewise.
    f32 mSpringMin = 0.f;
    f32 mSpringMax = 1.f;
    f32 mDampingMin = 0.f;
    f32 mDampingMax = 0.f;
    f32 mFrontAxleZ = 0.f;
    f32 mRearAxleZ = 0.f;
    f32 mSteerPivotZ = 0.f;
    f32 mTrackScrollScale = 0.f;
    // What the owning logic reads to push the body when it is hit or fires: the most impulse it
    // lets through per second, the share of a hit's damage that pushes, and the factors of a
    // recoil along the body's x, y and z axes (the lift taken off the y factor).
    f32 mImpulseCap = 0.f;
    f32 mHitFactor = 0.f;
    f32 mSideImpulseFactor = 1.f;
    f32 mUpImpulseFactor = 1.f;
    f32 mForwardImpulseFactor = 1.f;
    f32 mLiftFactor = 0.f;
};

struct tVehicleWheel
{
    // Chassis space while the step runs, world space after it.
    Math::tMat3f mPose = Math::tMat3f::cIdentity;
    Math::tMat3f mHubPose = Math::tMat3f::cIdentity;
    Math::tVec3f mProbeStart{0.f, 0.f, 0.f};
    Math::tVec3f mProbeDir{0.f, 0.f, 0.f};
    f32 mSpinAngle = 0.f;
    f32 mSpinRate = 0.f;
    // Negative while compressing.
    f32 mCompressionSpeed = 0.f;
    // 0 extended .. 1 fully compressed.
    f32 mCompression = 0.f;
    // Suspension acceleration in units of gravity, capped.
    f32 mLoad = 0.f;
    f32 mTemperature = 0.f;
    Math::tVec3f mGroundVelocity{0.f, 0.f, 0.f};
    Math::tVec3f mGroundNormal{0.f, 1.f, 0.f};
    s32 mSurface = -1;
    // Static sag of the spring in full dynamics.
    f32 mSag = 0.f;
};

struct tVehicleDriveInput
{
    f32 mSteer = 0.f;
    // The sign is the drive direction.
    f32 mThrottle = 0.f;
    // 0 .. 2.
    f32 mBrake = 0.f;
    f32 mTorqueScale = 1.f;
    u16 mReverseSteer = 0;
    u16 mHandbrake = 0;
    f32 mMaxSpeedScale = 1.f;
    f32 mBoostAcceleration = 0.f;
    // 0 .. 1: doubled torque, rear wheels spinning in place.
    f32 mBurnout = 0.f;
};

class tVehicle : public tCollidingRigidBody
{
public:
    static const tPhysicalClassToken cClassToken;

    tVehicle();
    ~tVehicle() override;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tCollidingRigidBody::fQueryDerived(token);
    }

    // Copies the description, sets the inertia and, when the wheel count changes, the wheel
    // states, the wheelbase and each wheel's normalised frame and static load. A description with
    // more than four wheels or without a positive mass is refused with a warning.
    bool fSetDescription(const tVehicleDescription& description);
    const tVehicleDescription& fDescription() const noexcept { return mDescription; }
    void fSetDriveInput(const tVehicleDriveInput& input) noexcept { mInput = input; }
    const tVehicleDriveInput& fDriveInput() const noexcept { return mInput; }
    void fSetTransform(const Math::tMat3f& transform) noexcept;
    // Moves the vehicle and stops it, with a reset input.
    void fTeleport(const Math::tMat3f& transform) noexcept;
    // For a vehicle carried instead of driving.
    void fSetVelocity(const Math::tVec3f& velocity) noexcept;

    f32 fForwardSpeed() const noexcept { return mForwardSpeed; }
    f32 fMaxSpeed() const noexcept { return mInput.mMaxSpeedScale * mDescription.mMaxSpeed * mSpeedScale; }
    // 0 when the top speed is 0.
    f32 fSpeedFraction() const noexcept;
    void fSetSpeedScale(f32 scale) noexcept { mSpeedScale = scale; }
    // A physics parameter its owner hands on (a parameter's key and value): the body reads what
    // drives it from its description and drive input, and takes no parameter of this kind.
    void fSetPhysicsParameter(const void* /*parameter*/, f32 /*value*/) noexcept {}
    f32 fSteering() const noexcept { return mSteering; }
    f32 fAiSpeedFraction() const noexcept { return mDescription.mAiSpeedFraction; }
    f32 fPushFactor() const noexcept { return mDescription.mPushFactor * mMass; }
    f32 fMaxSteerAngle(f32 speed) const noexcept;
    f32 fTurnRadius(f32 speed) const noexcept;
    // The steering fraction that turns on that radius.
    f32 fSteerForRadius(f32 radius, f32 speed) const noexcept;
    Math::tVec3f fSteerPivot() const noexcept;
    // -1 while reversing a wheeled vehicle whose input asks for reversed steering.
    f32 fSteerSign() const noexcept;
    // The steering fraction that turns the nose toward a world direction.
    f32 fSteerTowards(const Math::tVec3f& direction) const noexcept;
    // Writes the throttle or the brake (only that field) that takes the current speed to the
    // wanted one within the time; the reference speed tells how hard to brake to a stop.
    void fComputeThrottleBrake(f32 wanted, f32 current, f32 time, tVehicleDriveInput& input,
                               f32 reference) const noexcept;
    // The push the vehicle gives an object it newly drives into; also gathered for its own next
    // move.
    Math::tVec3f fPushAgainst(const tContact& contact, f32 dt) noexcept;

    // One step; nothing happens when dt is not above 0.
    void fStep(tLogic& owner, f32 dt);
    // While the ground probes use the cached query: checks its volume where the vehicle will be
    // after two more steps.
    void fUpdateCachedQuery(tLogic& owner, f32 dt);
    // Drops the cached query's dead entries, or all of them.
    void fFlushCachedQuery() { mQueryCache.fPrune(); }
    void fReleaseCachedQuery() { mQueryCache.fClear(); }
    const tCachedProximity& fQueryCache() const noexcept { return mQueryCache; }
    void fDrawDebug(tLogic& owner) const;

    const tGrowableArray<tVehicleWheel>& fWheels() const noexcept { return mWheels; }
    tGrowableArray<tVehicleWheel>& fWheels() noexcept { return mWheels; }
    f32 fContactFraction() const noexcept { return mContactFraction; }
    const tVehicleAxle& fAxle(u32 which) const noexcept { return mAxles[which]; }
    f32 fTrackOffset(u32 side) const noexcept { return mTrackOffsets[side]; }
    const Math::tVec3f& fKinematicVelocity() const noexcept { return mKinematicVelocity; }

    // The enumerated-property condition of the ground probes; -1 for none.
    s32 mQueryEnumType = -1;
    s32 mQueryEnumValue = -1;
    f32 mSteerRateStart = 0.5f;
    f32 mSteerRateEnd = 0.5f;
    f32 mSteerRateTime = 4.f;
    f32 mSteerTime = 0.f;
    // While above 0 the angle lock waits; the kinematic move counts it down.
    f32 mAngleLockDelay = -1.f;
    u16 mProbesEnabled = 1;
    u16 mFullDynamics = 0;

private:
    void fUpdateSteering(f32 dt) noexcept;
    void fBuildQueryRegion();
    void fUpdateWheels(tLogic& owner, f32 dt, bool fullDynamics);
    void fAngleLock() noexcept;
    void fStepKinematic(tLogic& owner, f32 dt);
    void fMoveKinematic(tLogic& owner, f32 dt);
    void fHeightLock(tLogic& owner);
    void fStepFullDynamics(tLogic& owner, f32 dt);
    // The front axle, then the rear, driven from the wheels and back into them.
    void fDriveAxles(f32 dt) noexcept;
    void fPrepareAxles() noexcept;
    void fDriveAxle(tVehicleAxle& axle, f32 dt) noexcept;
    void fCopyAxlesToWheels() noexcept;
    // The nearest hit fraction of the ground filter along the ray, and what it hit; through the
    // cached query or the spatial sets.
    bool fCastGround(tLogic& owner, const Math::tRayf& ray, bool cached, f32& fraction, Math::tVec3f& normal,
                     tSpatialEntity*& entity) const;

    tVehicleDescription mDescription;
    f32 mSpeedScale = 1.f;
    Math::tMat3f mInverse = Math::tMat3f::cIdentity;
    tVehicleDriveInput mInput;
    f32 mSteering = 0.f;
    tGrowableArray<tVehicleWheel> mWheels;
    Math::tVec3f mKinematicPosition{0.f, 0.f, 0.f};
    Math::tVec3f mKinematicVelocity{0.f, 0.f, 0.f};
    f32 mWheelbase = 0.f;
    // A quarter per wheel on the ground.
    f32 mContactFraction = 0.f;
    f32 mForwardSpeed = 0.f;
    // The +x and the -x side.
    f32 mTrackOffsets[2] = {0.f, 0.f};
    // Chassis space.
    Math::tVec3f mTurningCentre{0.f, 0.f, 0.f};
    Math::tRayf mHeightLockRays[4];
    tVehicleAxle mAxles[2];
    // The objects near the probes, gathered for a region around the wheels stretched along the
    // heading.
    tCachedProximity mQueryCache;
};
} // namespace Physics
} // namespace Ekr
