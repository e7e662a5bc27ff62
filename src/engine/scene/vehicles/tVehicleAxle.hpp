#pragma once

// One axle of a vehicle in full dynamics: the two wheels of a side-by-side pair seen as one tyre
// that grips (static friction, no slip) or slides (kinetic friction, slip, a heating tyre), with
// drive, brake and handbrake torque and the axle's own spin.

#include "engine/math/tVector.hpp"

namespace Ekr::Physics
{
struct tVehicleAxle
{
    // Turns the axle's forward and right axes about up by the angle.
    void fSetSteerAngle(f32 angle) noexcept;
    // The drive torque less the brakes that oppose it; none beyond the largest spin rate.
    f32 fNetDriveTorque() const noexcept;
    // The lengthwise speed change of a rolling tyre under the pull p along it, at ground speed s;
    // the spin follows the ground.
    f32 fGripSpeedChange(f32 mass, f32 pull, f32 speed, f32 dt) noexcept;
    // The force on a slipping tyre (the body takes its opposite); the spin moves toward the
    // ground speed under the drive and the brakes.
    f32 fSlideForce(f32 maxForce, f32 speed, f32 speedLimit, f32 dt) noexcept;

    // Chassis space, y = 0: the load-weighted attachment point of the two wheels.
    Math::tVec3f mPosition{0.f, 0.f, 0.f};
    f32 mInertia = 0.1f;
    f32 mMaxSpin = 100.f;
    f32 mSpinRate = 0.f;
    f32 mSpinAngle = 0.f;
    f32 mRadius = 0.5f;
    f32 mSteerAngle = 0.f;
    f32 mDriveTorque = 0.f;
    // Zero or negative.
    f32 mBrakeTorque = 0.f;
    f32 mBrakeShare = 1.f;
    f32 mHandbrakeTorque = 0.f;
    // Share of the lengthwise tyre impulse that is not applied.
    f32 mBurnout = 0.f;
    f32 mStaticScale = 1.f;
    f32 mKineticScale = 1.f;
    u32 mGripping = 1;
    Math::tVec3f mForward{0.f, 0.f, 1.f};
    Math::tVec3f mRight{1.f, 0.f, 0.f};
    Math::tVec3f mGroundVelocity{0.f, 0.f, 0.f};
    Math::tVec3f mGroundNormal{0.f, 1.f, 0.f};
    // Lateral and lengthwise tyre acceleration in units of gravity.
    Math::tVec2f mSlipG{0.f, 0.f};
    // Twice the wheels' load; 0 while the axle is in the air.
    f32 mLoad = 0.f;
    f32 mSlip = 0.f;
    f32 mGrip = 0.f;
    f32 mTemperature = 0.f;
    f32 mCompression = 0.f;
};
} // namespace Ekr::Physics
