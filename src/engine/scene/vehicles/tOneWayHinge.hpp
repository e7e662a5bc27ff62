#pragma once

// A part hinged to a moving parent, such as a vehicle door, that swings from the parent's
// acceleration alone: an angle and an angular velocity between limits, slowed by damping, with
// no body and no solver. The owner steps it every frame with the parent's motion; it can latch,
// and close by itself after a delay. Scripts read and write the angle, the limits and the damping.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr::Physics
{
class tOneWayHinge : public tRefCounter
{
public:
    // The hinge frame and the part's transform, both in the parent's space.
    tOneWayHinge(const Math::tMat3f& hingeFrame, const Math::tMat3f& partTransform) noexcept;

    // Swings from the parent's world position, velocity and rotation, and from gravity (a world
    // acceleration, which pulls on the part as the parent accelerating the other way would);
    // the parent position is recorded and the pose rebuilt even while latched. Nothing happens
    // when dt is not above 0.
    void fStep(const Math::tVec3f& parentPosition, const Math::tVec3f& parentVelocity,
               const Math::tVec3f& gravity, const Math::tMat3f& parentRotation, f32 dt) noexcept;
    void fSetAngularVelocity(f32 value) noexcept { mAngularVelocity = value; }
    void fUnlatch() noexcept { mLatched = 0; }
    // After the delay the hinge latches shut as soon as it swings within reach of 0.
    void fStartAutoClose(f32 delay) noexcept
    {
        mAutoClose = 1;
        mCloseDelay = delay;
    }
    // The part's current transform in the parent's space.
    const Math::tMat3f& fPose() const noexcept { return mPose; }

    Math::tMat3f mHingeFrame;
    Math::tMat3f mRelative;
    Math::tMat3f mPose;
    Math::tVec3f mLastPosition{0.f, 0.f, 0.f};
    f32 mAngle = 0.f;
    f32 mAngularVelocity = 0.f;
    f32 mLowerLimit = -3.1415927f;
    f32 mUpperLimit = 3.1415927f;
    // Angular deceleration per second.
    f32 mDamping = 0.1f;
    f32 mArmLength;
    u16 mLatched = 0;
    u16 mAutoClose = 0;
    f32 mCloseDelay = 0.f;

private:
    void fRebuildPose() noexcept;
};

// One step of a value following a target with at most the given acceleration: it speeds up
// toward the target (never by more than half the distance a step) and brakes once the distance
// left is within what braking at that acceleration needs, or when it sits on the target still
// moving. The velocity changes first, then the value moves by it.
void fApproach(f32& value, f32& velocity, f32 maxAcceleration, f32 target, f32 dt) noexcept;
} // namespace Ekr::Physics
