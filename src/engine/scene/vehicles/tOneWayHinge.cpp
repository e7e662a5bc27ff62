/*
 * Swings a hinged part by a single angle: a step turns the parent's motion and gravity into
 * angular velocity about the hinge's y axis, limits and damps it, and rebuilds the pose from the
 * angle. The next step reads its arm from that pose, so the rebuild closes every step that has
 * time to run. fApproach stands apart and works only on the values passed to it.
 */
#include "engine/scene/vehicles/tOneWayHinge.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"

#include <cmath>

namespace Ekr::Physics
{
using Math::tVec3f;

// mArmLength reads mRelative, so mRelative has to stay declared before it in the class.
tOneWayHinge::tOneWayHinge(const Math::tMat3f& hingeFrame, const Math::tMat3f& partTransform) noexcept
    : mHingeFrame(hingeFrame), mRelative(hingeFrame.fInverse() * partTransform), mPose(partTransform),
      mArmLength(mRelative.fTranslation().fLength())
{
    fRebuildPose();
}

void tOneWayHinge::fStep(const tVec3f& parentPosition, const tVec3f& parentVelocity, const tVec3f& gravity,
                         const Math::tMat3f& parentRotation, f32 dt) noexcept
{
    if (!(dt > 0.f))
    {
        return;
    }
    if (mLatched == 0)
    {
        // The part lags the parent's acceleration; gravity pulls it as an upward acceleration
        // of the parent would push it, so a door hangs still on a level parent and falls
        // toward the low side of a tilted one.
        const tVec3f a = (parentPosition - mLastPosition) / dt - parentVelocity - gravity;
        const tVec3f local(a.fDot(parentRotation.fXAxis()), a.fDot(parentRotation.fYAxis()),
                           a.fDot(parentRotation.fZAxis()));
        const tVec3f arm = mPose.fTranslation() - mHingeFrame.fTranslation();
        mAngularVelocity += -mHingeFrame.fYAxis().fDot(arm.fCross(local)) * dt;

        const f32 angle = Math::fClamp(mAngle + mAngularVelocity * dt, mLowerLimit, mUpperLimit);
        // Taken back from the move actually made, so a part resting against a limit loses its
        // speed instead of storing it up.
        mAngularVelocity = (angle - mAngle) / dt;
        mAngle = angle;

        const f32 brake = mDamping * dt;
        // Damping takes off a fixed amount and stops at 0: a speed of 0.05 with a brake of 0.1
        // ends at 0, not -0.05.
        mAngularVelocity = mAngularVelocity > 0.f ? Math::fMax(mAngularVelocity - brake, 0.f)
                                                  : Math::fMin(mAngularVelocity + brake, 0.f);

        if (mAutoClose != 0)
        {
            if (mCloseDelay <= 0.f && Math::fAbs(mAngle) < 0.01f)
            {
                mAngle = 0.f;
                mAngularVelocity = 0.f;
                mLatched = 1;
            }
            else
            {
                mCloseDelay -= dt;
            }
        }
    }
    // Recorded while latched too; otherwise the first step after unlatching would see all the
    // parent's travel since then as one jolt.
    mLastPosition = parentPosition;
    fRebuildPose();
}

void tOneWayHinge::fRebuildPose() noexcept
{
    const tVec3f axis = mRelative.fYAxis();
    const f32 half = mAngle * 0.5f;
    const f32 s = std::sin(half);
    const Math::tQuatf turn(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    // The turn sits between the two frames, so it swings the part's offset around the hinge as
    // well as its orientation.
    mPose = mHingeFrame * Math::tMat3f(turn, tVec3f(0.f, 0.f, 0.f)) * mRelative;
}

void fApproach(f32& value, f32& velocity, f32 maxAcceleration, f32 target, f32 dt) noexcept
{
    constexpr f32 cStill = 0.00001f;
    const f32 distance = target - value;
    const f32 speed = std::fabs(velocity);
    const f32 left = std::fabs(distance);
    // The second test compares with v x v / a, twice the distance braking needs, and ignores
    // direction, so a value moving away close to its target also brakes first.
    const bool braking = (Math::fSign(velocity) != Math::fSign(distance) && left <= cStill) ||
                         (speed > cStill && left <= velocity * velocity / maxAcceleration);
    f32 change = 0.f;
    if (braking)
    {
        change = Math::fClamp(-maxAcceleration * Math::fSign(velocity) * dt, -speed, speed);
    }
    else if (left > cStill)
    {
        change = Math::fClamp(maxAcceleration * Math::fSign(distance) * dt, -left * 0.5f, left * 0.5f);
    }
    velocity += change;
    value += velocity * dt;
}
} // namespace Ekr::Physics
