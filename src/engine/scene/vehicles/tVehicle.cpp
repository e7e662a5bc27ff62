/*
 * Drives a vehicle in one of two ways, chosen in fStep once the steering is updated. The kinematic
 * way moves the chassis horizontally by its own speed and turning circle and takes height and tilt
 * from the rigid body; the full way lets two axles turn tyre friction into impulses. Both go
 * through fUpdateWheels, which casts the wheel rays, adds the suspension forces and stores the
 * compression, load and contact fraction that the driving code reads. The kinematic move runs
 * before that, so it works with the contact fraction of the previous step. fSetDescription has to
 * succeed first, since the wheels and the wheelbase come from it.
 */
#include "engine/scene/vehicles/tVehicle.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/vehicles/VehicleDevVars.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <cmath>

namespace Ekr::Physics
{
using Math::tMat3f;
using Math::tQuatf;
using Math::tVec3f;
using namespace VehicleDevVars;

const tPhysicalClassToken tVehicle::cClassToken{"Vehicle"};

namespace
{
constexpr f32 cFrame = 0.033333335f;
constexpr u32 cMaxWheels = 4;
const tVec3f cUp(0.f, 1.f, 0.f);
const tVec3f cZero(0.f, 0.f, 0.f);

tVec3f fFlat(tVec3f v) noexcept
{
    v.y = 0.f;
    return v;
}

bool fHasNaN(const tMat3f& m) noexcept
{
    for (u32 c = 0; c < 4; ++c)
    {
        const tVec3f column = m.fColumn(c);
        if (std::isnan(column.x) || std::isnan(column.y) || std::isnan(column.z))
        {
            return true;
        }
    }
    return false;
}
} // namespace

tVehicle::tVehicle()
{
    mInput = tVehicleDriveInput();
}

tVehicle::~tVehicle()
{
    mQueryCache.fClear();
}

void tVehicle::fBuildQueryRegion()
{
    std::vector<u32>& sets = mQueryCache.mProximity.mSpatialSetIndices;
    sets.clear();
    for (u32 which = 0; which < 3; ++which)
    {
        // A negative index is skipped, as the cast to unsigned would make it huge. The third set
        // counts only while the filter searches it.
        const s32 set = tEntityQueryFilter::fRaySet(which);
        if (set >= 0 && (which < 2 || tEntityQueryFilter::fSearchesExtraSet()))
        {
            sets.push_back(static_cast<u32>(set));
        }
    }
    mQueryCache.mCheckPoints.fSetCount(0);
    // Starts inside out so that the first point replaces both corners. Without wheels it stays
    // that way and the widening below is skipped.
    tVec3f low(1e10f, 1e10f, 1e10f);
    tVec3f high(-1e10f, -1e10f, -1e10f);
    for (u32 i = 0; i < mDescription.mWheels.fCount(); ++i)
    {
        const tVehicleWheelDesc& wheel = mDescription.mWheels[i];
        const tVec3f attachment = wheel.mFrame.fTranslation();
        // Uses the length of the wheel ray in fUpdateWheels. With travel 0.3 and radius 0.4 the
        // points lie 1.9 above and 2.3 below the attachment, while the ray runs from 1.9 above to
        // 0.4 below, so the lower point leaves room under it.
        const f32 reach = wheel.mTravel + 2.f;
        for (const tVec3f& point :
             {attachment + tVec3f(0.f, reach - wheel.mRadius, 0.f), attachment - tVec3f(0.f, reach, 0.f)})
        {
            mQueryCache.mCheckPoints.fPushBack(point);
            low = tVec3f(Math::fMin(low.x, point.x), Math::fMin(low.y, point.y), Math::fMin(low.z, point.z));
            high =
                tVec3f(Math::fMax(high.x, point.x), Math::fMax(high.y, point.y), Math::fMax(high.z, point.z));
        }
    }
    if (mDescription.mWheels.fCount() > 0)
    {
        const f32 top = mDescription.mMaxSpeed;
        // The box reaches further ahead than behind, because the vehicle mostly leaves it
        // forwards: a top speed of 20 adds 10 in front and 5 at the back.
        low -= tVec3f(2.f, 0.5f, top * 0.25f);
        high += tVec3f(2.f, 0.5f, top * 0.5f);
    }
    mQueryCache.fSetLocalBox(Math::tAabbf(low, high));
}

void tVehicle::fUpdateCachedQuery(tLogic& owner, f32 dt)
{
    if (gUseCachedQuery)
    {
        mQueryCache.mProximity.fFilter().fAddTag(mDescription.mQueryMaskA);
        mQueryCache.fCheck(owner, mTransform.fZAxis(), mVelocity * (2.f * dt));
    }
}

bool tVehicle::fSetDescription(const tVehicleDescription& description)
{
    // Written as a negated comparison so that a NaN mass is refused too. A refusal leaves the
    // previous description in force.
    if (description.mWheels.fCount() > cMaxWheels || !(description.mMass > 0.f))
    {
        fLogRaw(LOG_GROUP_PHYSICS, "Warning: vehicle description refused: %u wheels (at most %u), mass %g\n",
                description.mWheels.fCount(), cMaxWheels, static_cast<double>(description.mMass));
        return false;
    }
    mDescription = description;
    const tVehicleDescription& d = mDescription;
    fSetBoxInertia(d.mHalfExtents.x, d.mHalfExtents.y, d.mHalfExtents.z, d.mMass, d.mInertiaScale);
    const u32 count = d.mWheels.fCount();
    if (count != mWheels.fCount())
    {
        mWheels.fSetCount(count);
        // Adding the distances assumes that the axles lie on opposite sides of the origin: 1.6 and
        // -1.4 give 3.
        mWheelbase = Math::fAbs(d.mFrontAxleZ) + Math::fAbs(d.mRearAxleZ);
        for (u32 i = 0; i < count; ++i)
        {
            tVehicleWheelDesc& wheel = mDescription.mWheels[i];
            // The scale must be read before the basis is normalised; fUpdateWheels puts it back
            // when it builds the pose.
            wheel.mColumnScale = wheel.mFrame.fScale();
            wheel.mFrame.fNormalizeBasis();
            // Without a wheelbase every wheel carries a full share.
            const f32 share =
                mWheelbase > 0.f ? 1.f - Math::fAbs(wheel.mFrame.fTranslation().z) / mWheelbase : 1.f;
            // The factor -0.5 splits an axle's load between two wheels and undoes the negative
            // sign of gravity. With wheelbase 3, a wheel at z = 1.5, gravity -10 and mass 1000,
            // the share is 0.5 and the load 2500, so four such wheels carry the full 10000.
            wheel.mStaticLoad = share * d.mGravity * d.mMass * -0.5f;
        }
    }
    fBuildQueryRegion();
    return true;
}

void tVehicle::fSetTransform(const tMat3f& transform) noexcept
{
    mTransform = transform;
    mInverse = transform.fInverse();
    // fMoveKinematic writes the chassis position from mKinematicPosition, so without this line the
    // next kinematic step would take the vehicle back to where it was.
    mKinematicPosition = transform.fTranslation();
    if (mFullDynamics != 0)
    {
        fRefreshInertia();
    }
}

void tVehicle::fTeleport(const tMat3f& transform) noexcept
{
    fSetTransform(transform);
    mVelocity = cZero;
    mAngularVelocity = cZero;
    mForce = cZero;
    mAngularAcc = cZero;
    mKinematicPosition = transform.fTranslation();
    mKinematicVelocity = cZero;
    // With no contact recorded, the next kinematic step gets neither drive nor steering;
    // fUpdateWheels has to find the ground first.
    mContactFraction = 0.f;
    mForwardSpeed = 0.f;
    mTrackOffsets[0] = mTrackOffsets[1] = 0.f;
    mPushAccumulator = cZero;
    mInput = tVehicleDriveInput();
}

// Keeps the three records of the motion in agreement. A grounded kinematic step rebuilds its
// velocity from mForwardSpeed, so a change to mVelocity alone would be lost there.
void tVehicle::fSetVelocity(const tVec3f& velocity) noexcept
{
    mVelocity = velocity;
    mKinematicVelocity = velocity;
    mForwardSpeed = velocity.fDot(mTransform.fZAxis());
}

f32 tVehicle::fSpeedFraction() const noexcept
{
    const f32 top = fMaxSpeed();
    return top != 0.f ? Math::fAbs(mForwardSpeed) / top : 0.f;
}

f32 tVehicle::fMaxSteerAngle(f32 speed) const noexcept
{
    const tVehicleDescription& d = mDescription;
    if (mFullDynamics != 0)
    {
        return d.mMaxSteerAngle;
    }
    const f32 t = d.mMaxSpeed != 0.f ? Math::fClamp(Math::fAbs(speed) / d.mMaxSpeed, 0.f, 1.f) : 0.f;
    // Falls linearly from the full angle at rest to the given fraction of it at top speed. With
    // angle 0.6, fraction 0.25 and top speed 20, a speed of 10 gives t = 0.5 and 0.6 * 0.625 =
    // 0.375.
    return d.mMaxSteerAngle * (1.f + (d.mTopSpeedSteerFraction - 1.f) * t);
}

f32 tVehicle::fTurnRadius(f32 speed) const noexcept
{
    // For skid steering the steering limit is a yaw rate, so speed 6 at rate 1.5 turns on a radius
    // of 4. With steered wheels it is a wheel angle, and the radius follows from the wheelbase: 3
    // over a tangent of 0.6 gives 5.
    if (mDescription.mSkidSteer != 0)
    {
        return speed / fMaxSteerAngle(speed);
    }
    return mWheelbase / std::tan(fMaxSteerAngle(speed));
}

f32 tVehicle::fSteerForRadius(f32 radius, f32 speed) const noexcept
{
    // Reverses fTurnRadius and gives the result as a share of the limit. A radius tighter than the
    // vehicle can manage ends at full lock through the clamp.
    const f32 angle = mDescription.mSkidSteer != 0 ? speed / radius : std::atan(mWheelbase / radius);
    return Math::fClamp(angle / fMaxSteerAngle(speed), -1.f, 1.f);
}

tVec3f tVehicle::fSteerPivot() const noexcept
{
    return mDescription.mSkidSteer != 0 ? cZero : tVec3f(0.f, 0.f, mDescription.mSteerPivotZ);
}

f32 tVehicle::fSteerSign() const noexcept
{
    const bool reversed = gReverseReverseSteering && mInput.mReverseSteer != 0 &&
                          mDescription.mSkidSteer == 0 && mForwardSpeed < 0.f;
    return reversed ? -1.f : 1.f;
}

f32 tVehicle::fSteerTowards(const tVec3f& direction) const noexcept
{
    const tVec3f forward = mTransform.fZAxis();
    // The difference of two headings can leave the half-turn range: 170 degrees wanted against
    // -170 gives 340, which the loops bring to -20, the short way round.
    f32 angle = std::atan2(direction.x, direction.z) - std::atan2(forward.x, forward.z);
    while (angle > Math::cPi)
    {
        angle -= Math::c2Pi;
    }
    while (angle <= -Math::cPi)
    {
        angle += Math::c2Pi;
    }
    return Math::fClamp(angle / fMaxSteerAngle(mForwardSpeed), -1.f, 1.f);
}

void tVehicle::fComputeThrottleBrake(f32 wanted, f32 current, f32 time, tVehicleDriveInput& input,
                                     f32 reference) const noexcept
{
    // Throttle or a measured brake is used while the wanted speed keeps the current direction, or
    // from rest. Raising 6 to 10 within 2 s needs 2, so an acceleration of 5 gives throttle 0.4;
    // lowering 10 to 6 with a brake of 8 gives 0.25. Only the chosen pedal is written, so whatever
    // the caller left in the other one stays.
    if (wanted != 0.f && (Math::fSign(wanted) == Math::fSign(current) || current == 0.f))
    {
        const f32 needed = Math::fAbs((wanted - current) / time);
        if (Math::fAbs(wanted) > Math::fAbs(current))
        {
            input.mThrottle = Math::fSign(wanted);
            if (Math::fAbs(mDescription.mAcceleration) > needed)
            {
                input.mThrottle = Math::fSign(wanted) * needed / mDescription.mAcceleration;
            }
        }
        else
        {
            input.mBrake = 0.5f;
            if (mDescription.mBrakeDeceleration > needed)
            {
                input.mBrake = needed / mDescription.mBrakeDeceleration;
            }
        }
        return;
    }
    input.mBrake = 1.f;
    if (Math::fAbs(reference) > 0.5f && Math::fSign(current) != Math::fSign(reference))
    {
        input.mBrake = 2.f;
    }
}

tVec3f tVehicle::fPushAgainst(const tContact& contact, f32 dt) noexcept
{
    // A contact that was already there in the previous step gives no push, so an obstacle is
    // pushed when it is first met and not for as long as it is touched.
    for (u32 i = 0; i < mPreviousContacts.fCount(); ++i)
    {
        if (mPreviousContacts[i].mId == contact.mId)
        {
            return cZero;
        }
    }
    if (Math::fAbs(mForwardSpeed) <= Math::cEqualityTolerance)
    {
        return cZero;
    }
    const tVec3f heading = tVec3f(mKinematicVelocity).fNormalizeSafe(tVec3f(0.f, 0.f, 1.f));
    const tVec3f toward = fFlat(contact.mPoint - fPosition()).fNormalizeSafe(tVec3f(0.f, 0.f, 1.f));
    if (toward.fDot(heading) <= 0.01f)
    {
        return cZero;
    }
    const tVec3f push = toward * fSpeedFraction();
    // While dt is below the mass, the mass cancels: 1000 * (0.02 / 1000) leaves 0.02, so the sum
    // grows by factor times dt. fMoveKinematic takes the sum off its reference velocity once and
    // then clears it.
    mPushAccumulator += push * (mDescription.mPushFactor * mMass * Math::fMin(dt / mMass, 1.f));
    return push;
}

void tVehicle::fStep(tLogic& owner, f32 dt)
{
    if (!(dt > 0.f))
    {
        return;
    }
    fUpdateSteering(dt);
    // The full way needs exactly four wheels, because fPrepareAxles reads wheels 0 and 1 as the
    // front pair and 2 and 3 as the rear.
    if (mFullDynamics != 0 && g3DEnable && mWheels.fCount() == cMaxWheels)
    {
        // fDriveAxle adds half of the weight per axle itself, so fIntegrate must not add gravity a
        // second time.
        mGravity = 0.f;
        fStepFullDynamics(owner, dt);
    }
    else
    {
        fStepKinematic(owner, dt);
    }
    for (u32 i = 0; i < mWheels.fCount(); ++i)
    {
        // fUpdateWheels builds the poses in chassis space. They become world poses here, after the
        // body has moved for the last time in this step.
        mWheels[i].mPose = mTransform * mWheels[i].mPose;
        if (mDescription.mResetHubs != 0)
        {
            mWheels[i].mHubPose = tMat3f::cIdentity;
        }
    }
}

void tVehicle::fUpdateSteering(f32 dt) noexcept
{
    const f32 steer = fSteerSign() * mInput.mSteer;
    if (mFullDynamics == 0)
    {
        const f32 blend = Math::fMin(mSteerTime / mSteerRateTime, 1.f);
        const f32 rate = mSteerRateStart + (mSteerRateEnd - mSteerRateStart) * blend;
        // The rate is the share of the remaining gap closed per cFrame of time. At rate 0.2 and a
        // step of one cFrame, steering from 0 toward 1 goes to 0.2 and then to 0.36.
        mSteering += (dt / cFrame) * rate * (steer - mSteering);
        mSteerTime += dt;
        return;
    }
    const f32 most = mDescription.mMaxSteerAngle;
    // The angle is divided by this limit at the end, so a vehicle that cannot steer leaves here.
    if (most == 0.f)
    {
        mSteering = 0.f;
        return;
    }
    const f32 angle = most * mSteering;
    const f32 gap = steer * most - angle;
    f32 rate = g3DSteerReturnRate.mValue;
    if (Math::fAbs(mInput.mSteer) <= Math::cEqualityTolerance)
    {
        // A top speed scaled to 0 leaves the wheels where they are rather than steering by a NaN.
        const f32 top = fMaxSpeed();
        rate = top != 0.f ? g3DSteerRate.mValue + (g3DSteerRateFast.mValue - g3DSteerRate.mValue) *
                                                      Math::fAbs(mForwardSpeed) / top
                          : 0.f;
    }
    // The step is held to the gap so that it cannot overshoot: a gap of 0.1 at rate 2 and dt 0.1
    // moves by 0.1 rather than 0.2.
    const f32 step = Math::fClamp(Math::fSign(gap) * rate * dt, -Math::fAbs(gap), Math::fAbs(gap));
    mSteering = (angle + step) / most;
}

bool tVehicle::fCastGround(tLogic& owner, const Math::tRayf& ray, bool cached, f32& fraction, tVec3f& normal,
                           tSpatialEntity*& entity) const
{
    const tSceneGraph* sceneGraph = owner.fSceneGraph();
    if (sceneGraph == nullptr)
    {
        return false;
    }
    tEntityQueryFilter filter(owner.fOwnerEntity(), mDescription.mQueryMaskA, mDescription.mQueryMaskB,
                              mQueryEnumType == -1 ? 0xFFFFFFFFu : static_cast<u32>(mQueryEnumType),
                              mQueryEnumValue);
    if (cached)
    {
        mQueryCache.fCachedRayCast(ray, filter);
    }
    else
    {
        filter.fQueryRay(*sceneGraph, ray);
    }
    // The results are written on a miss as well, and left alone without a scene graph, so a caller
    // has to check the returned value before using them.
    fraction = filter.mBestT;
    normal = filter.mBestNormal;
    entity = filter.mBestEntity;
    return fraction >= 0.f && fraction <= 1.f;
}

void tVehicle::fUpdateWheels(tLogic& owner, f32 dt, bool fullDynamics)
{
    // A NaN would spread into the rays and the wheel poses, so the body restarts from the
    // identity, which also puts it at the origin.
    if (fHasNaN(mTransform))
    {
        mTransform = tMat3f::cIdentity;
    }
    tVehicleDescription& d = mDescription;
    if (gUseCachedQuery)
    {
        mQueryCache.mProximity.fFilter().fAddTag(d.mQueryMaskA);
        mQueryCache.fCheck(owner, mTransform.fZAxis(), cZero);
    }
    if (gForceUseDevValues)
    {
        d.mSpringMax = gForceMaxCompress.mValue;
        d.mSpringMin = gForceMinCompress.mValue;
        d.mDampingMax = gDampingMaxCompress.mValue;
        d.mDampingMin = gDampingMinCompress.mValue;
        d.mExtendDamping = gDampingExtend.mValue;
    }
    const f32 steerAngle = fMaxSteerAngle(mForwardSpeed);
    u32 contacts = 0;
    tVec3f forces[cMaxWheels];
    tVec3f points[cMaxWheels];
    // The loop that adds the forces runs over all four slots, so a wheel that is missing, mirrored
    // or off the ground must hold zero.
    for (u32 i = 0; i < cMaxWheels; ++i)
    {
        forces[i] = points[i] = cZero;
    }
    const tVec3f up = mTransform.fYAxis();
    const tVec3f forward = mTransform.fZAxis();

    for (u32 i = 0; i < mWheels.fCount(); ++i)
    {
        const tVehicleWheelDesc& desc = d.mWheels[i];
        tVehicleWheel& wheel = mWheels[i];
        const s32 mirror = desc.mMirrorIndex;
        if (mirror >= 0)
        {
            // A copy of another wheel's pose, moved by the difference of the attachments; a
            // mirror of itself or of a missing wheel stays where it is.
            if (static_cast<u32>(mirror) < mWheels.fCount() && static_cast<u32>(mirror) != i)
            {
                wheel.mPose = mWheels[static_cast<u32>(mirror)].mPose;
                wheel.mPose.fTranslateGlobal(desc.mFrame.fTranslation() -
                                             d.mWheels[static_cast<u32>(mirror)].mFrame.fTranslation());
            }
            continue;
        }

        const tVec3f attachment = mTransform.fXformPoint(desc.mFrame.fTranslation());
        const f32 length = desc.mTravel + 2.f;
        // The ray starts 2 above the travel, so ground that has risen past the wheel is still hit.
        // With travel 0.3 and radius 0.4 it is 2.3 long and ends at the tyre's lowest point, and
        // the ratio is 0.13: the last 13 percent of the ray are the suspension travel. A hit at
        // 0.95 lies 0.115 above the end, a compression of 0.38.
        const f32 ratio = desc.mTravel / length;
        wheel.mProbeDir = up * -length;
        wheel.mProbeStart = attachment + up * (length - desc.mRadius);
        wheel.mProbeStart.y -= wheel.mSag;

        if (mProbesEnabled != 0)
        {
            Math::tRayf ray;
            ray.mOrigin = wheel.mProbeStart;
            ray.mExtent = wheel.mProbeDir;
            f32 fraction = 1e10f;
            tVec3f hitNormal = cUp;
            tSpatialEntity* hit = nullptr;
            if (fCastGround(owner, ray, gUseCachedQuery, fraction, hitNormal, hit))
            {
                ++contacts;
                if (fullDynamics)
                {
                    wheel.mGroundVelocity = cZero;
                    // Climbs to the nearest ancestor that has a logic and stops there whether or
                    // not it holds a rigid body; ground without one counts as standing still.
                    for (tEntity* e = hit; e != nullptr; e = e->fParent())
                    {
                        if (tLogic* logic = e->fLogic())
                        {
                            if (auto* body = fPhysicalCast<tSimpleRigidBody>(logic->fPhysical()))
                            {
                                wheel.mGroundVelocity = body->fVelocityAt(ray.fPointAt(fraction));
                            }
                            break;
                        }
                    }
                }
                // A blend of 0 keeps the normal that was hit and 1 gives straight up, which takes
                // the sideways push out of slopes and edges.
                const tVec3f n = (hitNormal + (cUp - hitNormal) * gNormalBlend.mValue).fNormalizeSafe();
                wheel.mGroundNormal = n;
                if (hit != nullptr)
                {
                    wheel.mSurface = hit->fQueryEnumValue(d.mSurfaceKey, -1);
                }
                // A wheel without travel is fully compressed whenever it touches.
                const f32 c = ratio > 0.f ? Math::fClamp((1.f - fraction) / ratio, 0.f, 1.f) : 1.f;
                // The kinematic spring and damping use this capped value, so the last fifth of the
                // travel adds no further force.
                const f32 k = Math::fMin(c, 0.8f);
                wheel.mCompression = c;
                wheel.mCompressionSpeed = (fVelocityAt(attachment) - wheel.mGroundVelocity).fDot(n);
                f32 spring;
                // The spring is a velocity change over this step, which the division by dt below
                // turns into an acceleration. In the full way a factor of 1 holds the static load:
                // 2500 over mass 1000 gives 2.5, and four wheels together cancel a gravity of 10.
                if (fullDynamics)
                {
                    spring =
                        (d.mSpringMin + (d.mSpringMax - d.mSpringMin) * c) * desc.mStaticLoad / mMass * dt;
                    d.mCompressDamping = d.mDampingMin + (d.mDampingMax - d.mDampingMin) * c;
                    const f32 range = d.mSpringMax - d.mSpringMin;
                    // The sag is the compression at which that factor reaches 1, times the travel.
                    // With minimum 0.5, maximum 2.5 and travel 0.4 it is 0.25 * 0.4 = 0.1. The
                    // pose subtracts it, so a wheel under its static load sits at the described
                    // place. The next step's ray starts lower by the same amount.
                    wheel.mSag = range != 0.f ? (1.f - d.mSpringMin) / range * desc.mTravel : 0.f;
                }
                else
                {
                    spring = d.mSpringForce * k;
                }
                // A negative speed means that the attachment nears the ground, so the subtraction
                // below adds to the push. On the way up it takes away from it and can turn the
                // force into a pull.
                const f32 damping = wheel.mCompressionSpeed < 0.f ? d.mCompressDamping : d.mExtendDamping;
                const f32 a = (spring - damping * wheel.mCompressionSpeed * (fullDynamics ? c : k)) / dt;
                if (i < cMaxWheels)
                {
                    forces[i] = n * (mMass * a);
                    points[i] = attachment;
                }
                // Expressed as a multiple of gravity: an acceleration of 2.5 against -10 is a load
                // of 0.25. The cap keeps a hard landing from giving the axles unbounded grip.
                wheel.mLoad =
                    d.mGravity != 0.f ? Math::fMin(-a / d.mGravity, g3DMaxSuspensionAcc.mValue) : 0.f;
                // The other cases get their spin elsewhere: skid steering in fMoveKinematic and
                // the full way from the axles. A wheel in the air keeps its last rate and goes on
                // turning.
                if (!fullDynamics && d.mSkidSteer == 0)
                {
                    wheel.mSpinRate = fVelocityAt(attachment).fDot(forward) / desc.mRadius;
                }
            }
            else
            {
                wheel.mCompression = 0.f;
                wheel.mCompressionSpeed = 0.f;
                wheel.mLoad = 0.f;
                wheel.mGroundVelocity = cZero;
                wheel.mGroundNormal = cZero;
            }
        }
        wheel.mSpinAngle += wheel.mSpinRate * dt;

        // Spin about the axle first, then steer about the wheel's up axis.
        tMat3f basis = desc.mFrame;
        const tQuatf turn =
            tQuatf(Math::tAxisAngle<f32>(basis.fYAxis(), desc.mSteerFactor * mSteering * steerAngle)) *
            tQuatf(Math::tAxisAngle<f32>(basis.fXAxis(), wheel.mSpinAngle));
        basis.fSetTranslation(cZero);
        basis.fScaleLocal(desc.mColumnScale);
        wheel.mPose = tMat3f(turn, cZero) * basis;
        wheel.mPose.fSetTranslation(desc.mFrame.fTranslation() +
                                    tVec3f(0.f, wheel.mCompression * desc.mTravel - wheel.mSag, 0.f));
    }

    if (contacts > 0)
    {
        for (u32 i = 0; i < cMaxWheels; ++i)
        {
            fAddForceAt(forces[i], points[i]);
        }
        // Counted in quarters whatever the number of wheels, so a vehicle with two wheels reaches
        // 0.5 at most.
        mContactFraction = static_cast<f32>(contacts) * 0.25f;
    }
    else
    {
        mContactFraction = 0.f;
    }
    if (gDoAngleLock && mAngleLockDelay <= 0.f)
    {
        fAngleLock();
    }
}

void tVehicle::fAngleLock() noexcept
{
    // The cross product points along the axis that turns the body upright, and its length is the
    // sine of the tilt. Near upright it is too short to be normalised.
    tVec3f axis = mTransform.fYAxis().fCross(cUp);
    const f32 s = axis.fLength();
    if (s > 1e-6f)
    {
        axis /= s;
    }
    const f32 tilt = std::asin(Math::fMin(s, 1.f));
    const f32 start = gAngleLockStart.mValue * Math::cPi;
    // Grows from 0 at the start angle to 1 at the end angle: with 0.1 and 0.3 half turns, a tilt
    // of 0.2 gives 0.5. Half of the spin about the axis is then removed and a righting
    // acceleration added, which the coming fIntegrate applies.
    const f32 f = (tilt - start) / (gAngleLockEnd.mValue * Math::cPi - start);
    if (f > 0.f)
    {
        mAngularVelocity -= axis * (f * axis.fDot(mAngularVelocity));
        mAngularAcc += axis * (mMass * f);
    }
}

void tVehicle::fStepKinematic(tLogic& owner, f32 dt)
{
    fMoveKinematic(owner, dt);
    // The base version refreshes the inertia for the new heading and leaves mKinematicPosition
    // alone.
    tSimpleRigidBody::fSetTransform(mTransform);
    // fMoveKinematic has already covered this step's horizontal distance and copied its velocity
    // into mVelocity. fIntegrate moves by that velocity again, so only its height is kept and x
    // and z are put back.
    const tVec3f kept = mTransform.fTranslation();
    fUpdateWheels(owner, dt, false);
    // The zero wipes any yaw spin, because the heading comes from the turning circle in
    // fMoveKinematic.
    fSetAngularScale(tVec3f(mDescription.mTiltFreedom, 0.f, mDescription.mTiltFreedom));
    mGravity = mDescription.mGravity;
    fIntegrate(dt);
    mTransform.fSetTranslation(tVec3f(kept.x, mTransform.fTranslation().y, kept.z));
}

void tVehicle::fMoveKinematic(tLogic& owner, f32 dt)
{
    const tVehicleDescription& d = mDescription;
    f32& speed = mForwardSpeed;
    f32 angle = fMaxSteerAngle(speed) * mSteering * mContactFraction;
    f32 acc = mInput.mTorqueScale * mInput.mThrottle * d.mAcceleration;
    const bool driving = Math::fAbs(mInput.mThrottle) > Math::cEqualityTolerance ||
                         Math::fAbs(mInput.mBrake) > Math::cEqualityTolerance;
    if (mInput.mBrake > 0.f)
    {
        const f32 decel = d.mBrakeDeceleration * mInput.mBrake;
        // Braking replaces the throttle and is limited to what brings the speed to exactly 0, so
        // it cannot drive the vehicle backwards. On full contact, speed 0.1 with a deceleration of
        // 8 and dt 0.1 would lose 0.8, so -1 is used instead.
        acc = decel * dt <= Math::fAbs(speed) ? -Math::fSign(speed) * decel : -speed / dt;
    }
    speed += mContactFraction * acc * dt;
    if (!driving)
    {
        // Without a pedal the vehicle coasts to a stop, sooner while it turns. The contact
        // fraction does not reduce this drag.
        const f32 drag = (d.mTurningDrag * Math::fAbs(angle) + d.mRollingDrag) * dt;
        speed = drag <= Math::fAbs(speed) ? speed - Math::fSign(speed) * drag : 0.f;
    }

    const tVec3f oldVelocity = mKinematicVelocity;
    const tVec3f forward = mTransform.fZAxis();
    // Without wheel contact the vehicle still counts as grounded while it leans no more than 60
    // degrees and no angle lock delay runs. As a running delay rules that out, it counts down only
    // while wheels touch.
    const bool grounded =
        mContactFraction > 0.f || (mAngleLockDelay <= 0.f && mTransform.fYAxis().y >= 0.5f && !gFullDynamics);
    if (grounded)
    {
        if (mAngleLockDelay > 0.f)
        {
            mAngleLockDelay -= dt;
        }
        mKinematicVelocity = fFlat(forward * speed);
    }
    else
    {
        // In the air the rigid body's own velocity takes over, and the forward speed follows from
        // it without going below 0.
        mKinematicVelocity = fFlat(mVelocity);
        speed = Math::fMax(0.f, mKinematicVelocity.fDot(forward));
    }

    // The owner's normals point from the obstacle toward the vehicle; blocking reads them the
    // other way.
    const tVec3f right = mTransform.fXAxis();
    f32 scale = 1.f;
    for (u32 i = 0; i < mContacts.fCount(); ++i)
    {
        const tContact& contact = mContacts[i];
        const tVec3f n = -contact.mNormal;
        const f32 along = contact.mVelocity.fDot(forward);
        mTouching = 1;
        // Above 0.5 the obstacle lies within 60 degrees of straight ahead, below -0.5 the same
        // behind; the rest counts as a side. It blocks only while the vehicle closes in on it.
        const f32 k = n.fDot(forward);
        bool blocking = false;
        if (k > 0.5f)
        {
            mBlockedAhead = 1;
            blocking = along - speed < 0.f;
        }
        else if (k < -0.5f)
        {
            mBlockedBehind = 1;
            blocking = along - speed > 0.f;
        }
        else
        {
            f32 side;
            if (n.fDot(right) < 0.f)
            {
                side = -1.f;
                mTouchingLeft = 1;
            }
            else
            {
                side = 1.f;
                mTouchingRight = 1;
            }
            // In reverse, steered wheels swing the nose the other way, so the side that must not
            // be steered toward changes too. Skid steering turns by a yaw rate and needs no such
            // swap.
            if (d.mSkidSteer == 0)
            {
                side *= Math::fSign(speed);
            }
            if (Math::fAbs(side - Math::fSign(angle)) <= Math::cEqualityTolerance)
            {
                angle = 0.f;
            }
        }
        if (blocking)
        {
            // The vehicle is slowed to the obstacle's own speed: at 10 behind something that moves
            // at 4 the scale is 0.4, and a wall gives 0.
            scale = Math::fClamp(along / speed, 0.f, 1.f);
        }
    }
    tVec3f reference = oldVelocity;
    if (scale < 0.99999f || scale > 1.00001f)
    {
        mKinematicVelocity *= scale;
        speed *= scale;
        // The reference moves along with the blocked velocity; otherwise the sudden loss would
        // enter the force below as very hard braking.
        reference = mKinematicVelocity;
    }
    reference -= mPushAccumulator;
    mPushAccumulator = cZero;

    if (mContactFraction > 0.f && gApplyDynamics)
    {
        // The change of velocity becomes a force applied one unit below the body's position, so it
        // pitches and rolls the chassis. The horizontal place is restored after integration, so
        // this force does not move the vehicle along. The lengthwise part is scaled by
        // mLateralGrip, and the sideways part stays whole.
        const tVec3f dv = (mKinematicVelocity - reference) / dt;
        const f32 lengthwise = dv.fDot(forward);
        const tVec3f force = (dv - forward * lengthwise + forward * (d.mLateralGrip * lengthwise)) * mMass;
        fAddForceAt(force, fPosition() - cUp);
    }

    // Smaller angles count as straight, which also keeps the divisions below away from 0.
    if (Math::fAbs(angle) > 0.01f)
    {
        f32 radius;
        f32 turn;
        if (d.mSkidSteer == 0)
        {
            // Wheelbase 3 and a tangent of 0.6 give radius 5; at speed 10 and dt 0.1 the vehicle
            // turns by 0.2 rad.
            radius = mWheelbase / std::tan(angle);
            turn = speed / radius * dt;
        }
        else
        {
            turn = angle * dt;
            radius = speed / angle;
            bool plus = false;
            bool minus = false;
            for (u32 i = 0; i < mWheels.fCount(); ++i)
            {
                const tVehicleWheelDesc& wheel = d.mWheels[i];
                const f32 x = wheel.mFrame.fTranslation().x;
                // The rate depends on the wheel's distance from the turning centre. Turning on the
                // spot has radius 0, so wheels at x = 1 and x = -1 run in opposite directions. The
                // two flags let one wheel per side scroll the track, which would otherwise advance
                // once per wheel.
                mWheels[i].mSpinRate = (radius - x) * angle / wheel.mRadius;
                const f32 scroll = (radius - x) * angle * dt * d.mTrackScrollScale;
                if (x > 0.f && !plus)
                {
                    mTrackOffsets[0] += scroll;
                    plus = true;
                }
                else if (x < 0.f && !minus)
                {
                    mTrackOffsets[1] += scroll;
                    minus = true;
                }
            }
        }
        mTurningCentre = fSteerPivot() + tVec3f(radius, 0.f, 0.f);
        // Turn the chassis and the kinematic position about the vertical line through the
        // turning centre.
        const tVec3f centre = mTransform.fXformPoint(mTurningCentre);
        const tMat3f yaw(tQuatf(0.f, std::sin(turn * 0.5f), 0.f, std::cos(turn * 0.5f)), cZero);
        tMat3f moved = yaw * mTransform;
        moved.fSetTranslation(centre + yaw.fXformVector(fPosition() - centre));
        mTransform = moved;
        // The arc stands in for the straight advance: radius 5 and 0.2 rad cover about 1 unit, the
        // same as speed 10 over 0.1 s. Adding the velocity as well would count the distance twice.
        mKinematicPosition = centre + yaw.fXformVector(mKinematicPosition - centre);
        const tVec3f turned = yaw.fXformVector(mKinematicVelocity);
        // A slide factor of 0 lets the velocity follow the new heading, and 1 keeps the old
        // direction.
        mKinematicVelocity = fFlat(turned + (oldVelocity - turned) * d.mSlideFactor);
    }
    else
    {
        mTurningCentre = cZero;
        mKinematicPosition += mKinematicVelocity * dt;
        if (d.mSkidSteer != 0)
        {
            for (u32 i = 0; i < mWheels.fCount(); ++i)
            {
                mWheels[i].mSpinRate = speed / d.mWheels[i].mRadius;
            }
            mTrackOffsets[0] += dt * speed * d.mTrackScrollScale;
            mTrackOffsets[1] += dt * speed * d.mTrackScrollScale;
        }
    }

    if (mProbesEnabled != 0 && gDoHeightLock)
    {
        fHeightLock(owner);
    }
    mTransform.fSetTranslation(tVec3f(mKinematicPosition.x, fPosition().y, mKinematicPosition.z));
    mVelocity.x = mKinematicVelocity.x;
    mVelocity.z = mKinematicVelocity.z;
}

void tVehicle::fHeightLock(tLogic& owner)
{
    const tVehicleDescription& d = mDescription;
    // The corners sit two wheel radii above the first wheel's attachment, so ordinary ground stays
    // below them.
    const f32 y0 =
        d.mWheels.fCount() > 0 ? d.mWheels[0].mFrame.fTranslation().y + 2.f * d.mWheels[0].mRadius : 0.f;
    const f32 hx = d.mHalfExtents.x;
    const f32 hz = d.mHalfExtents.z;
    const tVec3f corners[4] = {tVec3f(hx, y0, hz), tVec3f(-hx, y0, hz), tVec3f(hx, y0, -hz),
                               tVec3f(-hx, y0, -hz)};
    for (u32 i = 0; i < 4; ++i)
    {
        const tVec3f corner = mTransform.fXformPoint(corners[i]);
        Math::tRayf& ray = mHeightLockRays[i];
        ray.mOrigin = corner + tVec3f(0.f, 10.f, 0.f);
        ray.mExtent = tVec3f(0.f, -20.f, 0.f);
        f32 fraction = 1e10f;
        tVec3f normal = cUp;
        tSpatialEntity* hit = nullptr;
        if (fCastGround(owner, ray, false, fraction, normal, hit))
        {
            // The ray runs from 10 above the corner to 10 below. A hit at 0.45 lies 9 down, so the
            // ground is 1 above the corner, and the corner is pushed along the chassis up axis in
            // proportion to that depth.
            const f32 below = ray.fPointAt(fraction).y - corner.y;
            if (below > 0.f)
            {
                fAddForceAt(mTransform.fYAxis() * (mMass * below * 30.f * gHeightLockMix.mValue), corner);
            }
        }
    }
}

void tVehicle::fDrawDebug(tLogic&) const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (!gDrawDebug || geometry == nullptr)
    {
        return;
    }
    const Math::tVec4f red(1.f, 0.f, 0.f, 0.4f);
    for (u32 i = 0; i < mWheels.fCount(); ++i)
    {
        const tVehicleWheel& wheel = mWheels[i];
        geometry->fAddLine(wheel.mProbeStart, wheel.mProbeStart + wheel.mProbeDir, red);
        geometry->fAddSphere(Math::tSpheref(wheel.mPose.fTranslation(), mDescription.mWheels[i].mRadius),
                             red);
    }
    for (const Math::tRayf& ray : mHeightLockRays)
    {
        geometry->fAddLine(ray.mOrigin, ray.fEnd(), red);
    }
    geometry->fAddSphere(Math::tSpheref(mTransform.fXformPoint(mTurningCentre), 0.25f), red);
    const tVec3f origin = fPosition();
    geometry->fAddLine(origin, origin + mTransform.fXAxis(), red);
    geometry->fAddLine(origin, origin + mTransform.fYAxis(), red);
    geometry->fAddLine(origin, origin + mTransform.fZAxis(), red);
}

void tVehicle::fStepFullDynamics(tLogic& owner, f32 dt)
{
    mRestitution = g3DCollisionRestitution.mValue;
    // Contacts change the velocities first, so the wheels and axles react to the result.
    // fUpdateWheels then supplies the loads that the axles need, and the angular scale returns to
    // 1 because fDriveAxle multiplies it down before fIntegrate applies it.
    fApplyContacts();
    fUpdateWheels(owner, dt, true);
    fSetAngularScale(tVec3f(1.f, 1.f, 1.f));
    fDriveAxles(dt);
    fIntegrate(dt);
}

void tVehicle::fDriveAxles(f32 dt) noexcept
{
    fPrepareAxles();
    fDriveAxle(mAxles[0], dt);
    fDriveAxle(mAxles[1], dt);
    fCopyAxlesToWheels();
}

void tVehicle::fPrepareAxles() noexcept
{
    const tVehicleDescription& d = mDescription;
    tVehicleAxle& front = mAxles[0];
    tVehicleAxle& rear = mAxles[1];
    const f32 lock = fMaxSteerAngle(mForwardSpeed);
    front.fSetSteerAngle(d.mWheels[0].mSteerFactor * mSteering * lock);
    rear.fSetSteerAngle(d.mWheels[2].mSteerFactor * mSteering * lock);
    const f32 maxSpin = fMaxSpeed() / d.mWheels[0].mRadius;
    front.mMaxSpin = rear.mMaxSpin = maxSpin;

    f32 torque = mInput.mTorqueScale * g3DTorqueMult.mValue;
    // A burnout keeps the drive off the front axle and doubles the torque at the rear.
    const bool split = g3DAWD && Math::fAbs(mInput.mBurnout) <= Math::cEqualityTolerance;
    if (split)
    {
        torque *= 0.5f;
    }
    if (mInput.mBurnout != 0.f)
    {
        torque *= 2.f;
    }
    rear.mDriveTorque = mInput.mThrottle * torque * d.mAcceleration * mMass * rear.mRadius;
    if (split)
    {
        front.mDriveTorque = rear.mDriveTorque * g3DAWDFrontTorque.mValue;
    }
    rear.mBurnout = mInput.mBurnout;
    front.mBrakeTorque = rear.mBrakeTorque = -d.mBrakeDeceleration * mMass * rear.mRadius * mInput.mBrake;
    rear.mHandbrakeTorque = static_cast<f32>(mInput.mHandbrake) * -300000.f;
    // Throttle and brake together brake only the front.
    const f32 bias = Math::fAbs(mInput.mBrake) > Math::cEqualityTolerance &&
                             Math::fAbs(mInput.mThrottle) > Math::cEqualityTolerance
                         ? 1.f
                         : g3DBrakeBiasFront.mValue;
    // Both axles hold the full brake torque and the shares add up to 2, so a bias of 0.6 gives 1.2
    // in front and 0.8 at the rear.
    front.mBrakeShare = 2.f * bias;
    rear.mBrakeShare = 2.f * (1.f - bias);

    for (u32 a = 0; a < 2; ++a)
    {
        tVehicleAxle& axle = mAxles[a];
        const tVehicleWheel& p = mWheels[2 * a];
        const tVehicleWheel& q = mWheels[2 * a + 1];
        axle.mCompression = (p.mCompression + q.mCompression) * 0.5f;
        axle.mGroundVelocity = (p.mGroundVelocity + q.mGroundVelocity) * 0.5f;
        axle.mGroundNormal = p.mGroundNormal + q.mGroundNormal;
        const f32 length = axle.mGroundNormal.fLength();
        axle.mGroundNormal = Math::fIsNearZero(length) ? cZero : axle.mGroundNormal / length;
        const f32 load = p.mLoad + q.mLoad;
        if (load > 0.f)
        {
            // The axle acts where its load rests: loads of 0.3 and 0.1 put it three quarters of
            // the way toward the first wheel. An unloaded axle keeps its last place.
            const f32 t = p.mLoad / load;
            axle.mPosition = d.mWheels[2 * a].mFrame.fTranslation() * t +
                             d.mWheels[2 * a + 1].mFrame.fTranslation() * (1.f - t);
            axle.mPosition.y = 0.f;
        }
        // Doubled so that a pair with 0.25 per wheel, half the weight, gives the axle a load of 1.
        axle.mLoad = 2.f * load;
    }
    front.mStaticScale = g3DFrictionFrontScale.mValue * g3DFrictionStaticScale.mValue;
    front.mKineticScale = g3DFrictionKineticScale.mValue * 0.85f * g3DFrictionFrontScale.mValue;
    rear.mStaticScale = g3DFrictionRearScale.mValue * g3DFrictionStaticScale.mValue;
    rear.mKineticScale = g3DFrictionKineticScale.mValue * 0.85f * g3DFrictionRearScale.mValue;
}

void tVehicle::fDriveAxle(tVehicleAxle& axle, f32 dt) noexcept
{
    const tVehicleDescription& d = mDescription;
    const f32 m = mMass;
    const f32 g = d.mGravity;
    // Each axle carries half the weight.
    const tVec3f half(0.f, g * 0.5f, 0.f);
    const f32 entryAngle = axle.mSpinAngle;
    tVec3f weight = half;

    if (axle.mLoad != 0.f)
    {
        const f32 staticLimit = Math::fAbs(axle.mStaticScale * axle.mLoad * g);
        const f32 kineticLimit = Math::fAbs(axle.mKineticScale * axle.mLoad * g);
        const tVec3f point = mTransform.fXformPoint(axle.mPosition);
        const tVec3f forward = mTransform.fXformVector(axle.mForward);
        const tVec3f right = mTransform.fXformVector(axle.mRight);

        const tVec3f v = fVelocityAt(point) - axle.mGroundVelocity;
        const tVec3f lateral = right * v.fDot(right);
        const f32 s = v.fDot(forward);
        const f32 slipSpeed = (v - forward * (axle.mRadius * axle.mSpinRate)).fLength();

        f32 change;
        if (axle.mGripping != 0)
        {
            change = axle.fGripSpeedChange(m, forward.fDot(half), s, dt);
        }
        else
        {
            change = -Math::fClamp(axle.fSlideForce(m * kineticLimit, s, d.mMaxSpeed, dt) / m * dt,
                                   -kineticLimit * dt, kineticLimit * dt);
        }
        // The impulses that would stop the sideways slip and make the lengthwise change within
        // this one step are divided by mass and dt, which makes them accelerations to compare with
        // the friction limits.
        tVec3f sideways = fImpulseForVelocity(point, -lateral) / m / dt;
        tVec3f lengthwise = fImpulseForVelocity(point, forward * change) / m / dt;
        const tVec3f needed = sideways + lengthwise;
        const f32 need = needed.fLength();
        // Grip returns well below the point where it is lost, so an axle does not flicker between
        // the two states. With a static limit of 12 and a kinetic one of 8, a full grip breaks
        // above 12 and returns below 7.2, once the slip speed is under 1.
        if (axle.mGripping == 0 && need < 0.9f * kineticLimit && slipSpeed < 1.f)
        {
            axle.mGripping = 1;
        }
        f32 slip = 0.f;
        f32 grip = 1.f;
        if (need > 0.1f)
        {
            const f32 across = Math::fAbs(needed.fDot(right)) / need;
            const f32 t =
                kineticLimit > 0.f ? Math::fClamp(lengthwise.fLength() / kineticLimit, 0.f, 1.f) : 1.f;
            // Sideways demand costs grip, and more so under hard drive or braking. With across
            // 0.6, t 0.5 and no burnout the slip is 0.625 * 0.6 = 0.375; a slip scale of 0.4 then
            // leaves a grip of 0.85, which takes effect in the next step.
            slip = (0.25f + 0.75f * t) * across + mInput.mBurnout;
            grip = 1.f - g3DSlipScale.mValue * Math::fClamp(slip, 0.f, 1.f);
        }
        if (axle.mGripping != 0 && need > axle.mGrip * staticLimit)
        {
            axle.mGripping = 0;
        }

        tVec3f total;
        if (axle.mGripping != 0)
        {
            total = lengthwise + sideways * axle.mGrip;
            axle.mSlip = 0.f;
            axle.mGrip = 1.f;
            // Only the weight pressing on the ground; the pull along the heading went into the
            // lengthwise change.
            weight = axle.mGroundNormal * axle.mGroundNormal.fDot(half);
        }
        else
        {
            const f32 limit = axle.mGrip * kineticLimit;
            const auto shorten = [](tVec3f& vector, f32 most)
            {
                const f32 length = vector.fLength();
                if (Math::fAbs(most) > 1e-6f && length > most)
                {
                    vector *= most / length;
                }
            };
            // The parts are shortened first and then their sum, so both share one friction circle:
            // 8 sideways and 8 lengthwise add up to 11.3 and come back to 8.
            shorten(sideways, limit);
            shorten(lengthwise, kineticLimit);
            total = sideways + lengthwise;
            shorten(total, limit);
            axle.mTemperature =
                Math::fClamp(axle.mTemperature + slip * g3DFrictionTempRise.mValue * dt, 0.f, 1.f);
            axle.mSlip = slip;
            axle.mGrip = grip;
        }

        if (mVelocity.fLength() < fMaxSpeed())
        {
            total += forward * (axle.mCompression * m * mInput.mBoostAcceleration);
        }
        // The contact fraction moves in quarters, so above 0.75 means that four wheels touch.
        if (Math::fAbs(axle.mHandbrakeTorque) > Math::cEqualityTolerance && mContactFraction > 0.75f &&
            fSpeedFraction() > 0.25f)
        {
            total += right * (axle.mStaticScale * g * gHandBrakeKick.mValue * axle.mGrip * mInput.mSteer);
        }

        axle.mSlipG = Math::tVec2f(total.fDot(right) / g, total.fDot(forward) / g);
        const tVec3f applied = total - forward * (axle.mBurnout * total.fDot(forward));
        const tVec3f impulse = applied * (m * dt);
        const tVec3f x = mTransform.fXAxis();
        const tVec3f y = mTransform.fYAxis();
        const tVec3f z = mTransform.fZAxis();
        f32 lateralHeight = d.mSlideFactor;
        f32 lengthwiseHeight = d.mLateralGrip;
        if (gRollInfluenceEnable)
        {
            lateralHeight = gRollInfluenceValue.mValue;
            lengthwiseHeight = 0.f;
        }
        // The two parts act at separate heights under the axle point, so roll and pitch can be
        // tuned apart; a larger offset tips the body more.
        fApplyImpulseAt(x * impulse.fDot(x), point - y * lateralHeight);
        fApplyImpulseAt(z * impulse.fDot(z), point - y * lengthwiseHeight);
        const f32 f = Math::fMin(axle.mSlipG.fLength(), 1.f);
        // Both axles multiply into the same scale: with f at 1 and 0.5 and a damping of 0.2 the
        // result is 0.8 * 0.9 = 0.72.
        mAngularScale.x *= 1.f - f * g3DAccRollDamping.mValue;
        mAngularScale.z *= 1.f - f * g3DAccRollDamping.mValue;
        mAngularScale.y *= 1.f - f * g3DAccYawDamping.mValue;
    }
    else
    {
        axle.mSpinAngle += axle.mSpinRate * dt;
        axle.mSlipG = Math::tVec2f(0.f, 0.f);
        axle.mSlip = 0.f;
        axle.mGrip = 1.f;
    }

    mVelocity += weight * dt;
    // A locked wheel does not turn.
    if (axle.mHandbrakeTorque < 0.f)
    {
        axle.mSpinAngle = entryAngle;
    }
    axle.mTemperature = Math::fClamp(axle.mTemperature - g3DFrictionTempDecay.mValue * dt, 0.f, 1.f);
}

void tVehicle::fCopyAxlesToWheels() noexcept
{
    const tVehicleAxle& rear = mAxles[1];
    // In the full way the speed is that of the rear tyre surface, so a spinning or locked rear
    // axle shows in the steering rate and the speed fraction too.
    mForwardSpeed = rear.mRadius * rear.mSpinRate;
    for (u32 i = 0; i < mWheels.fCount() && i < 4; ++i)
    {
        const tVehicleAxle& axle = mAxles[i / 2];
        mWheels[i].mSpinAngle = axle.mSpinAngle;
        mWheels[i].mSpinRate = axle.mSpinRate;
        mWheels[i].mTemperature = axle.mTemperature;
    }
}
} // namespace Ekr::Physics
