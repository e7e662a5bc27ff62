/*
 * Turns drive and brake torque into motion along one axle, step by step. A gripping tyre uses
 * fGripSpeedChange, which ties the spin to the ground speed; a slipping one uses fSlideForce,
 * which lets the two differ. Both take their drive from fNetDriveTorque and divide by dt and
 * mRadius, so neither may be zero.
 */
#include "engine/scene/vehicles/tVehicleAxle.hpp"

#include "engine/math/Math.hpp"

#include <cmath>

namespace Ekr::Physics
{
void tVehicleAxle::fSetSteerAngle(f32 angle) noexcept
{
    mSteerAngle = angle;
    // The columns of the rotation about up: x turns to (cos, 0, -sin), z to (sin, 0, cos).
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    mRight = Math::tVec3f(c, 0.f, -s);
    mForward = Math::tVec3f(s, 0.f, c);
}

f32 tVehicleAxle::fNetDriveTorque() const noexcept
{
    if (Math::fAbs(mSpinRate) > mMaxSpin)
    {
        return 0.f;
    }
    const f32 drive = mDriveTorque;
    const f32 limit = Math::fAbs(drive);
    return drive -
           Math::fClamp((mBrakeShare * mBrakeTorque + mHandbrakeTorque) * Math::fSign(drive), -limit, limit);
}

f32 tVehicleAxle::fGripSpeedChange(f32 mass, f32 pull, f32 speed, f32 dt) noexcept
{
    const f32 expected = pull * dt + speed;
    // The torque that brings the expected speed to zero within dt, so the brake term alone cannot
    // reverse the tyre: speed 0.2, dt 0.1, radius 0.5 and mass 1000 give 1000.
    const f32 stop = mRadius * Math::fAbs(expected / dt) * mass;
    const f32 brake =
        Math::fClamp((mBrakeShare * mBrakeTorque + mHandbrakeTorque) * Math::fSign(expected), -stop, stop);
    // Set before fNetDriveTorque is called, which tests it against mMaxSpin.
    mSpinRate = speed / mRadius;
    mSpinAngle += mSpinRate * dt;
    return ((fNetDriveTorque() + brake) / mRadius / mass + pull) * dt;
}

f32 tVehicleAxle::fSlideForce(f32 maxForce, f32 speed, f32 speedLimit, f32 dt) noexcept
{
    const f32 maxTorque = mRadius * maxForce;
    const f32 match = Math::fClamp((speed - mSpinRate * mRadius) * mInertia / dt, -maxTorque, maxTorque);
    f32 drive = fNetDriveTorque();
    const f32 most = mInertia * Math::fAbs(mSpinRate) / dt + Math::fAbs(match) + Math::fAbs(drive);
    const f32 brake = Math::fMax(Math::fMin(most, mBrakeShare * mBrakeTorque + mHandbrakeTorque), -most) *
                      Math::fSign(mSpinRate);
    mSpinRate = Math::fClamp(mSpinRate + (drive + match) / mInertia * dt, -mMaxSpin, mMaxSpin);
    mSpinAngle += mSpinRate * dt;
    // Comes after the spin update: past the limit, drive along the motion still turns the wheel
    // but adds no force.
    if (Math::fAbs(speed) > speedLimit && Math::fSign(mDriveTorque) == Math::fSign(speed))
    {
        drive = 0.f;
    }
    return Math::fClamp(match - brake - drive, -maxTorque, maxTorque) / mRadius;
}
} // namespace Ekr::Physics
