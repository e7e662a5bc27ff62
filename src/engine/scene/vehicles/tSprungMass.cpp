/*
 * Differences the sprung point's position twice to get its acceleration and steps a damped spring
 * per axis toward a limited target against it. The pose and velocity kept from the last step feed
 * the next, so fReset has to come first or the move from the old pose counts as a jolt.
 */
#include "engine/scene/vehicles/tSprungMass.hpp"

#include "engine/math/Math.hpp"

#include <cmath>

namespace Ekr::Physics
{
using Math::tVec3f;

void tSprungMass::fReset(const Math::tMat3f& transform) noexcept
{
    mLastTransform = transform;
    mPointVelocity = tVec3f(0.f, 0.f, 0.f);
    mSway = tVec3f(0.f, 0.f, 0.f);
    mSwayRate = tVec3f(0.f, 0.f, 0.f);
}

void tSprungMass::fStep(const Math::tMat3f& transform, f32 dt) noexcept
{
    if (!(dt > 0.f))
    {
        return;
    }
    // Both poses carry this same point, so a change in the sway itself does not count as velocity.
    const tVec3f point = mPointFrame.fXformPoint(tVec3f(0.f, mSway.y, 0.f));
    const tVec3f velocity = (transform.fXformPoint(point) - mLastTransform.fXformPoint(point)) / dt;
    const tVec3f world = (velocity - mPointVelocity) / dt;
    mPointVelocity = velocity;

    const tVec3f a = transform.fInverseXformVector(world);
    const f32 y = Math::fClamp(a.y / mAccScale.y, -1.f, 1.f);
    f32 x = a.x / mAccScale.x;
    f32 z = a.z / mAccScale.z;
    // Limiting the pair by its length keeps the direction: 3 and 4 become 0.6 and 0.8.
    const f32 planar = x * x + z * z;
    if (planar > 1.f)
    {
        const f32 length = std::sqrt(planar);
        x /= length;
        z /= length;
    }
    const f32 gain = y > 0.f ? mUpScale : mDownScale;

    mSwayRate.x += (mSpringStiffness.x * (-x - mSway.x) - mSpringDamping.x * mSwayRate.x) * dt;
    mSway.x += mSwayRate.x * dt;
    mSwayRate.y += (mSpringStiffness.y * (-mSway.y - gain * y) - mSpringDamping.y * mSwayRate.y) * dt;
    mSway.y += mSwayRate.y * dt;
    mSwayRate.z += (mSpringStiffness.z * (-z - mSway.z) - mSpringDamping.z * mSwayRate.z) * dt;
    mSway.z += mSwayRate.z * dt;

    mLastTransform = transform;
}
} // namespace Ekr::Physics
