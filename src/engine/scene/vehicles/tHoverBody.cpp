/*
 * Moves a hovering body step by step from its input. fStep settles the planar motion first, then
 * the height at the new planar position, rebuilds mTransform from heading, tilt and position, and
 * last lets the obstacles change the velocity. Since the transform is rebuilt each step, placing
 * the body goes through fSetTransform, which derives the heading from it and clears the motion.
 * Horizontal speed is held in both mPlanarVelocity and mVelocity: fStep fills the second from the
 * first, so a change to mVelocity alone is lost at the next step.
 */
#include "engine/scene/vehicles/tHoverBody.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Physics
{
using Math::tVec2f;
using Math::tVec3f;

namespace
{
tDevVarBool gHoverDrawDebug("Physics_Hover_DrawDebug", false);
// Drawing of the collision tests; not drawn yet.
tDevVarBool gHoverDrawCollisionDetection("Physics_Hover_DrawCollisionDetection", false);
const tVec3f cUp(0.f, 1.f, 0.f);
// The ground ray runs from y 10000 down to -10000, so a hit at t = 0.5 means ground at y 0.
constexpr f32 cRayTop = 10000.f;
constexpr f32 cRayLength = 20000.f;

// The parameters by their meaning to this body.
struct tParams
{
    // Held by reference, so a tParams must not outlive the parameters it reads.
    const tHoverParams& p;
    f32 fLeanAngle() const noexcept { return p.mMaxTilt; }
    f32 fTurnGain(bool alternate) const noexcept { return alternate ? p.mHoverParam6 : p.mHoverParam8; }
    f32 fTurnDamping(bool alternate) const noexcept { return alternate ? p.mHoverParam7 : p.mHoverParam9; }
    f32 fTiltStiffness() const noexcept { return p.mHoverParam10; }
    f32 fTiltDamping() const noexcept { return p.mHoverParam11; }
    f32 fMaxYawLean() const noexcept { return p.mHoverParam12; }
    f32 fHeadingFrameTurn() const noexcept { return p.mHoverParam13; }
    f32 fAlignmentFloor() const noexcept { return p.mHoverParam14; }
    f32 fHoverHeight() const noexcept { return p.mHoverParam18; }
    f32 fRestHeight() const noexcept { return p.mGroundOffset; }
    f32 fVerticalClamp() const noexcept { return p.mHoverParam19; }
    f32 fVerticalGainWithInput() const noexcept { return p.mHoverParam20; }
    f32 fVerticalGainWithoutInput() const noexcept { return p.mHoverParam21; }
};

// Unit length, or (0, 0) when shorter than 0.000001.
tVec2f fUnitOrZero(const tVec2f& v) noexcept
{
    const f32 length = v.fLength();
    return length < 0.000001f ? tVec2f(0.f, 0.f) : v / length;
}

// Turned about the up axis by the angle, as a heading grows.
tVec2f fRotateAboutUp(const tVec2f& v, f32 angle) noexcept
{
    // A quarter turn takes (0, 1), which is +Z, to (1, 0), which is +X; this matches a heading of
    // atan2(x, z).
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    return tVec2f(c * v.x + s * v.y, -s * v.x + c * v.y);
}

// A vector of the ground plane in the frame's X and Z axes.
tVec2f fInFrame(const Math::tMat3f& frame, const tVec2f& v) noexcept
{
    const tVec3f v3(v.x, 0.f, v.y);
    return tVec2f(frame.fXAxis().fDot(v3), frame.fZAxis().fDot(v3));
}

Math::tQuatf fRotation(const tVec3f& axis, f32 angle) noexcept
{
    Math::tQuatf q;
    q.fFromAxisAngle(axis, angle);
    return q;
}

tHoverInput fDefaultInput() noexcept
{
    tHoverInput input;
    input.mFlags[tHoverBody::cInputHoldHeight] = 1;
    return input;
}
} // namespace

const tPhysicalClassToken tHoverBody::cClassToken{"HoverBody"};

f32 tHoverSceneGround::fRayCast(const tVec3f& start, const tVec3f& delta) const
{
    if (mSceneGraph == nullptr)
    {
        // Lies outside the 0 to 1 range that fStepVertical takes as a hit, so having no scene
        // graph reads as no ground found.
        return 2.f;
    }
    tEntityQueryFilter filter(mVehicle, mTags, 0);
    filter.fQueryRay(*mSceneGraph, Math::tRayf(start, start + delta));
    return filter.mBestT;
}

tHoverBody::tHoverBody() noexcept
{
    fSetTransform(Math::tMat3f::cIdentity);
}

f32 tHoverBody::fWrapSigned(f32 angle) noexcept
{
    // The result lies within half a turn either way, so the body turns the short way round: a
    // difference of 350 degrees becomes -10.
    return std::remainder(angle, Math::c2Pi);
}

void tHoverBody::fSetTransform(const Math::tMat3f& transform) noexcept
{
    mTransform = transform;
    const tVec3f z = transform.fZAxis();
    tVec3f flat(z.x, 0.f, z.z);
    // A body pointing straight up or down has no flat direction to normalize, so its heading frame
    // falls back to +Z.
    if (flat.fLength() < 0.000001f)
    {
        flat = tVec3f(0.f, 0.f, 1.f);
    }
    mHeadingFrame = Math::tMat3f::cIdentity;
    mHeadingFrame.fSetOrientation(flat.fNormalize(), cUp);
    // Replaces whatever input was set, so a caller that wants to keep its input must put it back
    // afterwards, as fStep does.
    mInput = fDefaultInput();
    mHeading = std::atan2(z.x, z.z);
    if (mHeading < 0.f)
    {
        mHeading += Math::c2Pi;
    }
    mSpeed = mHoverHeight = mGroundOffset = mYawRate = 0.f;
    mPlanarVelocity = tVec2f(0.f, 0.f);
    mTiltPosition = mTiltVelocity = tVec2f(0.f, 0.f);
    mActivity = 1.f;
    // Both are cleared together, or the next step would report the jump between them as
    // acceleration.
    mVelocity = mPreviousVelocity = tVec3f(0.f, 0.f, 0.f);
}

void tHoverBody::fArchiveObstacles()
{
    // Copy first, then empty: the other order would lose the obstacles.
    mPreviousObstacles = mObstacles;
    mObstacles.fSetCount(0);
}

void tHoverBody::fStepPlanar(f32 dt) noexcept
{
    const tParams params{mParams};
    const bool controlled = mInput.mFlags[cInputControlled] != 0;
    const bool alternate = mInput.mFlags[cInputAlternate] != 0;

    // Without control the error is 0, and the yaw rate is only damped.
    const f32 error = controlled ? fWrapSigned(mInput.mHeading - mHeading) : 0.f;
    mYawRate += params.fTurnGain(alternate) * error - params.fTurnDamping(alternate) * mYawRate;

    const tVec2f move(mInput.mMoveX, mInput.mMoveZ);
    const tVec2f u = fUnitOrZero(move);
    const tVec2f w = fUnitOrZero(mPlanarVelocity);
    const bool reversing = u.fDot(w) < 0.f;
    const bool underInput = controlled && move.fLength() > 0.00001f;
    tVec2f change(0.f, 0.f);
    tVec2f direction(0.f, 0.f);
    // Controlled without the alternate flag and with no input, the change is next to nothing and
    // the body coasts. Braking is left for an uncontrolled body, or for the alternate mode without
    // input.
    if (underInput || (controlled && !alternate))
    {
        change = move * (mParams.mAcceleration * dt * (reversing ? 2.f : 1.f));
        direction = u;
    }
    else
    {
        // Braking is capped at mSpeed, the speed kept from the last step: with mSpeed 0.5 and a
        // deceleration step of 0.8 it takes off 0.5.
        change = -w * std::min(mSpeed, mParams.mDeceleration * dt);
        direction = -w;
    }
    const tVec3f up = mTransform.fYAxis();
    // The flat part of the up axis shows which way the body leans, as the last step left it.
    // Thrust grows as the lean lines up with the wanted direction: with a floor of 0.3 and an
    // alignment of 0.5 the factor is 0.65, and an upright body gets just the floor.
    const f32 alignment = direction.fDot(tVec2f(up.x, up.z));
    const f32 floor = params.fAlignmentFloor();
    change *= floor + (1.f - floor) * std::max(0.f, alignment);
    mPlanarVelocity += change;

    // The motion follows a quarter of the turn, so the body slides through a bend instead of
    // swinging its velocity round with its heading.
    mPlanarVelocity = fRotateAboutUp(mPlanarVelocity, mYawRate * dt * 0.25f);
    const Math::tQuatf frameTurn = fRotation(cUp, params.fHeadingFrameTurn() * mYawRate);
    // All three axes take the same turn, which keeps them at right angles.
    mHeadingFrame.fSetXAxis(frameTurn.fRotate(mHeadingFrame.fXAxis()));
    mHeadingFrame.fSetYAxis(frameTurn.fRotate(mHeadingFrame.fYAxis()));
    mHeadingFrame.fSetZAxis(frameTurn.fRotate(mHeadingFrame.fZAxis()));

    // The lean: into the acceleration under input (more so from a standstill, fully when
    // reversing), else against the motion in proportion to the speed; and into the turn.
    const f32 share = mParams.mMaxSpeed > 0.f ? std::min(mSpeed / mParams.mMaxSpeed, 1.f) : 0.f;
    tVec2f target;
    if (underInput)
    {
        tVec2f a = fInFrame(mHeadingFrame, change);
        a.fNormalizeSafe();
        const f32 m = reversing ? 1.f : 0.2f;
        // For a full-length input the factor falls from 1 at standstill to 0.2 at top speed, with
        // 0.6 at half speed; when reversing it is 1 at any speed.
        target = a * (move.fLengthSquared() * ((1.f - share) * (1.f - m) + m));
    }
    else
    {
        tVec2f along = fInFrame(mHeadingFrame, mPlanarVelocity);
        along.fNormalizeSafe();
        target = -along * share;
    }
    const f32 maxLean = params.fMaxYawLean();
    target.x = Math::fClamp(target.x + maxLean * mYawRate, -std::fabs(maxLean), std::fabs(maxLean));
    mTiltStiffness = tVec2f(params.fTiltStiffness(), params.fTiltStiffness());
    mTiltDamping = tVec2f(params.fTiltDamping(), params.fTiltDamping());
    for (int i = 0; i < 2; ++i)
    {
        // A damped spring pulls each tilt axis to its target. The velocity is updated first and
        // the position then uses the new value; swapping the two makes the spring less stable.
        mTiltVelocity[i] +=
            ((target[i] - mTiltPosition[i]) * mTiltStiffness[i] - mTiltVelocity[i] * mTiltDamping[i]) * dt;
        mTiltPosition[i] += mTiltVelocity[i] * dt;
    }

    mHeading = std::fmod(mHeading + mYawRate * dt, Math::c2Pi);
    // fmod keeps the sign of its input, so a turn below zero is brought back into the 0 to 2 pi
    // range here.
    if (mHeading < 0.f)
    {
        mHeading += Math::c2Pi;
    }

    const f32 length = mPlanarVelocity.fLength();
    mSpeed = std::min(length, mParams.mMaxSpeed);
    // Keeps the direction while limiting the length: 12 with a top speed of 10 is scaled by 10 /
    // 12. The test for a tiny length avoids dividing by zero.
    mPlanarVelocity = std::fabs(length) <= 0.000001f ? tVec2f(0.f, 0.f) : mPlanarVelocity * (mSpeed / length);
}

f32 tHoverBody::fStepVertical(const tHoverBodyOwner& owner, const tVec2f& position, f32 dt) noexcept
{
    const tParams params{mParams};
    const bool controlled = mInput.mFlags[cInputControlled] != 0;
    const f32 y = mTransform.fTranslation().y;

    f32 ground;
    const f32 t = owner.fRayCast(tVec3f(position.x, cRayTop, position.y), tVec3f(0.f, -cRayLength, 0.f));
    if (t >= 0.f && t <= 1.f)
    {
        ground = cRayTop - cRayLength * t;
        mGroundOffset = y - ground;
    }
    else if (controlled)
    {
        // With no ground under a controlled body, the last known offset is kept, as if the ground
        // went on at the same distance below.
        ground = y - mGroundOffset;
    }
    else
    {
        mGroundOffset = params.fRestHeight();
        ground = y - params.fRestHeight();
    }

    if (mInput.mFlags[cInputFrozen] != 0)
    {
        // A frozen body keeps its height and vertical velocity, but its ground offset has already
        // been refreshed above.
        return y;
    }
    const f32 vy = mVelocity.y;
    f32 u = 0.f;
    if (controlled)
    {
        f32 c = 0.f;
        f32 g = params.fVerticalGainWithoutInput();
        if (std::fabs(mInput.mClimb) > 0.00001f)
        {
            // The absolute value keeps the clamp's bounds in order even for a negative parameter.
            const f32 limit = std::fabs(params.fVerticalClamp());
            c = Math::fClamp(mInput.mClimb * params.fVerticalClamp(), -limit, limit);
            g = params.fVerticalGainWithInput();
        }
        u = (c - vy) * g;
    }
    // Holding only lifts: once the ground offset reaches the hover height, a controlled body
    // follows its climb input alone.
    const bool holding = mInput.mFlags[cInputHoldHeight] != 0 && params.fHoverHeight() > mGroundOffset;
    f32 change;
    if (controlled && !holding)
    {
        change = u;
    }
    else
    {
        const f32 goal = controlled ? params.fHoverHeight() : params.fRestHeight();
        mHoverHeight += 0.2f * (goal - mHoverHeight);
        const f32 q = u - 10.f * dt;
        const f32 h = mHoverHeight + ground - y;
        // A spring toward the smoothed height, damping, and a pull of 10 per second. With u 0, dt
        // 0.1 and vy 0, q is -1: being 0.5 too low gives 0.5 + 0.2 - 1 = -0.3, while being 0.4 too
        // high gives -0.1 + 0.2 - 1 = -0.9, as the spring has a quarter of its strength downward.
        change = (h > 0.f ? 1.f : 0.25f) * h - (vy + q) * 0.2f + q;
    }
    f32 height = y + vy * dt;
    // Written as a negated test so that a height that is not a number also ends up on the ground.
    if (!(height > ground))
    {
        height = ground;
    }
    mVelocity.y += change * mActivity;
    return height;
}

void tHoverBody::fPushOutOfObstacles() noexcept
{
    const tVec3f centre = mTransform.fTranslation() + mProbeOffset;
    tDebugDraw* const draw = gHoverDrawDebug ? tDebugDraw::fInstance() : nullptr;
    if (draw != nullptr)
    {
        draw->fAddSphere(Math::tSpheref(centre, mProbeRadius), Math::tVec4f(0.f, 1.f, 0.f, 0.5f));
    }
    for (tHoverObstacle& obstacle : mObstacles)
    {
        if (!obstacle.mShape)
        {
            continue;
        }
        const tVec3f p = obstacle.mShape->fClosestPoint(centre);
        const tVec3f offset = centre - p;
        const f32 distance = offset.fLength();
        // With the centre right on the closest point there is no direction to divide out, so the
        // push goes up.
        const tVec3f n = distance > 0.000001f ? offset / distance : cUp;
        obstacle.mLastPoint = p;
        obstacle.mLastNormal = n;
        if (draw != nullptr)
        {
            draw->fAddLine(p, p + n, Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        }
        // Negative while the probe overlaps the shape. With radius 2 and distance 1.5 it is -0.5;
        // the approach along the normal is removed and 4 x 0.25 = 1 is added outward.
        const f32 depth = distance - mProbeRadius;
        if (depth < 0.f)
        {
            const f32 toward = mVelocity.fDot(n);
            if (toward < 0.f)
            {
                mVelocity -= n * toward;
            }
            mVelocity += n * (4.f * depth * depth);
            // Written back so that the push survives into the next step; the position itself is
            // not moved here.
            mPlanarVelocity = tVec2f(mVelocity.x, mVelocity.z);
        }
    }
}

void tHoverBody::fStep(const tHoverBodyOwner& owner, f32 dt) noexcept
{
    if (mResetRequested)
    {
        mResetRequested = false;
        // Saved around fSetTransform, which would otherwise leave the default input in place for
        // this step.
        const tHoverInput input = mInput;
        fSetTransform(mTransform);
        mInput = input;
    }
    const bool controlled = mInput.mFlags[cInputControlled] != 0;
    const bool frozen = mInput.mFlags[cInputFrozen] != 0;
    const f32 target = controlled && frozen ? 0.f : 1.f;
    if (frozen)
    {
        mActivity = 0.f;
    }
    mActivityRate = mActivityRateOff = 0.01f;
    // Freezing drops the activity to 0 at once, while coming back is gradual: at dt 1/30 each step
    // closes 1% of the gap to the target. fStepVertical scales its velocity change by it.
    mActivity += mActivityRate * (dt * 30.f) * (target - mActivity);
    mRampClock += dt;

    fStepPlanar(dt);

    const tVec3f position = mTransform.fTranslation();
    const tVec2f planar(position.x + mPlanarVelocity.x * dt, position.z + mPlanarVelocity.y * dt);
    // Needs the velocity fStepPlanar has just set, since the ground is sampled under the new
    // position, while mTransform still holds the old height.
    const f32 height = fStepVertical(owner, planar, dt);

    const f32 lean = tParams{mParams}.fLeanAngle();
    // The sign on the Z turn makes a positive tilt x lean toward +X, as a positive tilt y leans
    // toward +Z, for a positive lean angle.
    const Math::tQuatf rotation = fRotation(cUp, mHeading) *
                                  fRotation(tVec3f(0.f, 0.f, 1.f), -lean * mTiltPosition.x) *
                                  fRotation(tVec3f(1.f, 0.f, 0.f), lean * mTiltPosition.y);
    mTransform = Math::tMat3f(rotation, tVec3f(planar.x, height, planar.y));

    mVelocity = tVec3f(mPlanarVelocity.x, mVelocity.y, mPlanarVelocity.y);
    mVelocityChange = mVelocity - mPreviousVelocity;
    const f32 most = mParams.mAcceleration * dt;
    mAccelerationRatio = most != 0.f ? mVelocityChange.fLength() / most : 0.f;
    // Stored before the obstacles act, so their push counts in the next step's velocity change.
    mPreviousVelocity = mVelocity;

    fPushOutOfObstacles();
}
} // namespace Ekr::Physics
