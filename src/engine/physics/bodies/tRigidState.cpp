/*
 * Integrates a free rigid body in explicit steps and recovers an angular velocity from two
 * orientations, both through one quaternion product.
 */
#include "engine/physics/bodies/tRigidState.hpp"

namespace Ekr
{
Math::tQuatf fQuatProduct(const Math::tQuatf& a, const Math::tQuatf& b) noexcept
{
    const Math::tVec3f av = a.fVector();
    const Math::tVec3f bv = b.fVector();
    const Math::tVec3f v = bv * a.w + av * b.w + av.fCross(bv);
    return Math::tQuatf(v.x, v.y, v.z, a.w * b.w - av.fDot(bv));
}

tRigidState::tRigidState(const Math::tMat3f& transform, const Math::tVec3f& velocity,
                         const Math::tQuatf& spin, f32 verticalAcceleration) noexcept
    : mVelocity(velocity), mSpin(spin), mVerticalAcceleration(verticalAcceleration)
{
    fFromTransform(transform);
}

void tRigidState::fFromTransform(const Math::tMat3f& transform) noexcept
{
    mPosition = transform.fTranslation();
    mOrientation = Math::tQuatf(transform);
    mOrientation.fNormalizeSafe(Math::tQuatf::cIdentity);
}

void tRigidState::fStep(f32 step) noexcept
{
    // The velocity changes first, so the position already moves with the new one: from rest at -10
    // with a step of 0.1, the velocity becomes -1 and y drops by 0.1.
    mVelocity.y += mVerticalAcceleration * step;
    mPosition += mVelocity * step;
    // A first-order turn does not keep unit length, hence the normalising after it.
    mOrientation = mOrientation + fQuatProduct(mSpin, mOrientation) * step;
    mOrientation.fNormalizeSafe(Math::tQuatf::cIdentity);
}

Math::tVec3f fAngularVelocityBetween(const Math::tQuatf& q0, const Math::tQuatf& q1, f32 step) noexcept
{
    // The step divides here, so it must not be zero.
    const Math::tQuatf change = (q1 - q0) * 2.f / step;
    return fQuatProduct(q0.fInverse(), change).fVector();
}
} // namespace Ekr
