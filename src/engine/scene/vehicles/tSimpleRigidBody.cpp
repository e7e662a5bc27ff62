/*
 * Steps one rigid body from gathered forces and turns impulses into velocity changes at a point,
 * and back. Forces collect in mForce and mAngularAcc until fIntegrate spends and clears them,
 * while impulses act on the velocities at once. The point-based methods share mInvInertiaWorld,
 * which fRefreshInertia builds from the rotation and mInertia; with mKeepInertia at 0 the setters
 * and the step leave it as it was.
 */
#include "engine/scene/vehicles/tSimpleRigidBody.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"

namespace Ekr::Physics
{
using Math::tMat3f;
using Math::tQuatf;
using Math::tVec3f;

const tPhysicalClassToken tSimpleRigidBody::cClassToken{"SimpleRigidBody"};

namespace
{
tQuatf fNormalizedOrIdentity(tQuatf q) noexcept
{
    const f32 length = q.fLength();
    return length <= 1e-6f ? tQuatf::cIdentity : q / length;
}
} // namespace

tSimpleRigidBody::tSimpleRigidBody() noexcept
{
    fRefreshInertia();
}

tVec3f tSimpleRigidBody::fVelocityAt(const tVec3f& point) const noexcept
{
    return mVelocity + mAngularVelocity.fCross(point - fPosition());
}

void tSimpleRigidBody::fPlace(const tMat3f& transform) noexcept
{
    fSetTransform(transform);
    mVelocity = tVec3f(0.f, 0.f, 0.f);
    mForce = tVec3f(0.f, 0.f, 0.f);
    mAngularVelocity = tVec3f(0.f, 0.f, 0.f);
    mAngularAcc = tVec3f(0.f, 0.f, 0.f);
}

void tSimpleRigidBody::fSetTransform(const tMat3f& transform) noexcept
{
    mTransform = transform;
    if (mKeepInertia != 0)
    {
        fRefreshInertia();
    }
}

void tSimpleRigidBody::fSetBoxInertia(f32 halfX, f32 halfY, f32 halfZ, f32 mass, f32 scale) noexcept
{
    // The sides are twice the half extents, hence the factor 4 on their squares. Half extents 1,
    // 1, 2 with mass 12 and scale 1 give k = 1, squares 4, 4, 16 and moments 20, 20, 8.
    const f32 k = scale / 12.f * mass;
    const f32 x = 4.f * halfX * halfX;
    const f32 y = 4.f * halfY * halfY;
    const f32 z = 4.f * halfZ * halfZ;
    mInertia = tVec3f(k * (y + z), k * (x + z), k * (x + y));
    mMass = mass;
    if (mKeepInertia != 0)
    {
        fRefreshInertia();
    }
}

void tSimpleRigidBody::fRefreshInertia() noexcept
{
    tMat3f rotation = mTransform;
    // The product turns the body-axis inverse into world axes, so the translation must be gone or
    // it would leak into the result.
    rotation.fSetTranslation(tVec3f(0.f, 0.f, 0.f));
    const tMat3f inverse = tMat3f(tVec3f(1.f / mInertia.x, 1.f / mInertia.y, 1.f / mInertia.z));
    mInvInertiaWorld = rotation * inverse * rotation.fInverse();
}

void tSimpleRigidBody::fAddForceAt(const tVec3f& force, const tVec3f& point) noexcept
{
    mForce += force;
    // The torque passes through the inverse inertia here, so the accumulator holds an angular
    // acceleration and fIntegrate needs no inertia.
    mAngularAcc += mInvInertiaWorld.fXformVector((point - fPosition()).fCross(force));
}

void tSimpleRigidBody::fAccumulateImpulse(const tVec3f& impulse, const tVec3f& point, tVec3f& velocity,
                                          tVec3f& spin) const noexcept
{
    velocity += impulse / mMass;
    spin += mInvInertiaWorld.fXformVector((point - fPosition()).fCross(impulse));
}

void tSimpleRigidBody::fApplyImpulseAt(const tVec3f& impulse, const tVec3f& point) noexcept
{
    fAccumulateImpulse(impulse, point, mVelocity, mAngularVelocity);
}

f32 tSimpleRigidBody::fInverseMassAt(const tVec3f& point, const tVec3f& n) const noexcept
{
    const tVec3f moment = (point - fPosition()).fCross(n);
    const tVec3f squared(moment.x * moment.x, moment.y * moment.y, moment.z * moment.z);
    return 1.f / mMass + mInvInertiaWorld.fXformVector(squared).fLength();
}

tVec3f tSimpleRigidBody::fImpulseAlong(const tVec3f& point, const tVec3f& n, f32 j) const noexcept
{
    // Dividing by the inverse mass turns a speed change into an impulse: mass 2 hit through its
    // centre has inverse mass 0.5, so j = 3 needs 6.
    return n * (j / fInverseMassAt(point, n));
}

tVec3f tSimpleRigidBody::fImpulseForVelocity(const tVec3f& point, const tVec3f& u) const noexcept
{
    const f32 length = u.fLength();
    const tVec3f n = Math::fIsNearZero(length) ? u : u / length;
    return n * (length / fInverseMassAt(point, n));
}

tVec3f tSimpleRigidBody::fImpulseAlongPair(const tVec3f& point, const tVec3f& n, f32 j,
                                           const tSimpleRigidBody& other) const noexcept
{
    return n * (j / (fInverseMassAt(point, n) + other.fInverseMassAt(point, n)));
}

const tMat3f& tSimpleRigidBody::fIntegrate(f32 dt) noexcept
{
    mVelocity.x += mForce.x / mMass * dt;
    mVelocity.y += (mForce.y / mMass + mGravity) * dt;
    mVelocity.z += mForce.z / mMass * dt;
    mForce = tVec3f(0.f, 0.f, 0.f);
    const tVec3f position = fPosition() + mVelocity * dt;

    tQuatf q = fNormalizedOrIdentity(tQuatf(mTransform));
    mAngularVelocity += mAngularAcc * dt;
    mAngularAcc = tVec3f(0.f, 0.f, 0.f);
    // Half the spin times q is the rate of change of q for a spin in world axes. The sum drifts
    // from unit length, so it is normalised again.
    const tQuatf spin(mAngularVelocity.x, mAngularVelocity.y, mAngularVelocity.z, 0.f);
    q = fNormalizedOrIdentity(q + spin * q * (0.5f * dt));
    mTransform = tMat3f(q, position);

    if (mKeepInertia != 0)
    {
        fRefreshInertia();
        // The factor works per step, not per second, so its effect grows with the step rate.
        const tVec3f local = mTransform.fInverseXformVector(mAngularVelocity);
        mAngularVelocity = mTransform.fXformVector(
            tVec3f(local.x * mAngularScale.x, local.y * mAngularScale.y, local.z * mAngularScale.z));
    }
    return mTransform;
}
} // namespace Ekr::Physics
