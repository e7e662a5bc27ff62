/*
 * Turns the input record into an acceleration once a step, integrates it into the velocity and
 * then the position, and rebuilds the world transform. Heading, velocity and tilt carry over from
 * step to step, so the owner sets the description and input before stepping. The transform takes
 * its orientation from the heading alone, with the up axis vertical; the tilt is only kept for
 * fTilt and fStrain to report.
 */
#include "engine/scene/vehicles/tHoverPhysics.hpp"

#include "engine/math/Math.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Physics
{
using Math::tVec3f;

namespace
{
constexpr f32 cPi = 3.14159265f;

// The angle brought into -pi .. pi.
f32 fWrapAngle(f32 a) noexcept
{
    // The remainder is taken from the nearest whole turn, so a difference of 350 degrees comes out
    // as -10 and the body turns the short way.
    return std::remainder(a, 2.f * cPi);
}
} // namespace

const tPhysicalClassToken tHoverPhysics::cClassToken{"HoverPhysics"};

void tHoverPhysics::fSetTransform(const Math::tMat3f& transform) noexcept
{
    tSimpleRigidBody::fSetTransform(transform);
    const tVec3f forward = transform.fZAxis();
    // The heading runs from +z toward +x, the inverse of the sine and cosine fStep builds its nose
    // from; any pitch in the matrix is dropped.
    mHeading = std::atan2(forward.x, forward.z);
}

void tHoverPhysics::fTeleport(const Math::tMat3f& transform) noexcept
{
    fSetTransform(transform);
    mVelocity = tVec3f(0.f, 0.f, 0.f);
    mTilt[0] = mTilt[1] = 0.f;
}

f32 tHoverPhysics::fHeightCommand(f32 targetHeight) const noexcept
{
    // The speed term damps the approach: 3 below the target and rising at 2 gives 2 x 3 - 0.5 x 2
    // = 5.
    return 2.f * (targetHeight - fPosition().y) - 0.5f * mVelocity.y;
}

f32 tHoverPhysics::fHorizontalSpeed() const noexcept
{
    return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z);
}

f32 tHoverPhysics::fStrain() const noexcept
{
    const tHoverDescription& d = mDescription;
    const f32 speed = d.mMaxSpeed > 0.f ? fHorizontalSpeed() / d.mMaxSpeed : 0.f;
    const f32 tilt = d.mMaxTilt > 0.f ? std::max(std::fabs(mTilt[0]), std::fabs(mTilt[1])) / d.mMaxTilt : 0.f;
    return std::max(speed, tilt);
}

void tHoverPhysics::fStep(tLogic&, f32 dt) noexcept
{
    // Written as a negation so that a NaN dt is turned away too.
    if (!(dt > 0.f) || mInput.mFlags[1] != 0)
    {
        return;
    }
    const tHoverDescription& d = mDescription;
    tVec3f acceleration(0.f, 0.f, 0.f);
    if (mDead != 0)
    {
        // A dead body ignores the input and the speed limit below, and keeps its horizontal
        // velocity while it falls.
        acceleration.y = mGravity;
    }
    else
    {
        acceleration.y = mInput.mClimb;
        if (mInput.mClimb == 0.f && mVelocity.y != 0.f)
        {
            // Without a climb command the body holds its height: a vertical speed it still has
            // slows at the deceleration.
            const f32 vertical = std::fabs(mVelocity.y);
            // Capping the loss at the present speed stops the body exactly at 0: sinking at 0.05
            // with a possible loss of 0.0625, it loses 0.05 and does not start to rise.
            acceleration.y = -mVelocity.y * (std::min(vertical, d.mDeceleration * dt) / (vertical * dt));
        }
        if (mInput.mFlags[0] != 0)
        {
            acceleration.x = mInput.mMoveX * d.mAcceleration;
            acceleration.z = mInput.mMoveZ * d.mAcceleration;
            const f32 turn = fWrapAngle(mInput.mHeading - mHeading);
            const f32 most = d.mHoverParam6 * dt;
            // Wrapped again after the turn, since 3.1 + 0.1 = 3.2 lies past pi and has to become
            // about -3.083.
            mHeading = fWrapAngle(mHeading + (d.mHoverParam6 > 0.f ? Math::fClamp(turn, -most, most) : turn));
        }
        else
        {
            // Without a command the body slows to a hover.
            const f32 speed = fHorizontalSpeed();
            if (speed > 0.f)
            {
                const f32 slow = std::min(speed, d.mDeceleration * dt) / (speed * dt);
                acceleration.x = -mVelocity.x * slow;
                acceleration.z = -mVelocity.z * slow;
            }
        }
    }
    mVelocity += acceleration * dt;
    const f32 speed = fHorizontalSpeed();
    if (mDead == 0 && speed > d.mMaxSpeed && speed > 0.f)
    {
        // Both components shrink alike, which keeps the direction: (6, 8) under a limit of 6
        // becomes (3.6, 4.8). The vertical speed is not limited.
        const f32 keep = d.mMaxSpeed / speed;
        mVelocity.x *= keep;
        mVelocity.z *= keep;
    }
    // Tilt along and across the nose with the horizontal acceleration.
    const tVec3f forward(std::sin(mHeading), 0.f, std::cos(mHeading));
    const tVec3f right(forward.z, 0.f, -forward.x);
    const f32 share = d.mAcceleration > 0.f ? d.mMaxTilt / d.mAcceleration : 0.f;
    // The acceleration is the one from before the speed limit, so a body held at top speed still
    // tilts under a full command. The clamp matters when braking is stronger than mAcceleration.
    mTilt[0] = Math::fClamp(acceleration.fDot(forward) * share, -d.mMaxTilt, d.mMaxTilt);
    mTilt[1] = Math::fClamp(acceleration.fDot(right) * share, -d.mMaxTilt, d.mMaxTilt);
    Math::tMat3f transform = Math::tMat3f::cIdentity;
    transform.fSetOrientation(forward, tVec3f(0.f, 1.f, 0.f));
    transform.fSetTranslation(fPosition() + mVelocity * dt);
    tSimpleRigidBody::fSetTransform(transform);
}
} // namespace Ekr::Physics
