#pragma once

// The motion of a rigid thing stepped outside a physics world (flying debris pieces): position,
// velocity, orientation and spin, and a vertical acceleration. Quaternions are (x, y, z, w).

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
struct tRigidState
{
    Math::tVec3f mPosition{0.f};
    Math::tVec3f mVelocity{0.f};
    Math::tQuatf mOrientation = Math::tQuatf::cIdentity;
    Math::tQuatf mSpin{0.f, 0.f, 0.f, 0.f};
    f32 mVerticalAcceleration = 0.f;

    tRigidState() = default;
    tRigidState(const Math::tMat3f& transform, const Math::tVec3f& velocity, const Math::tQuatf& spin,
                f32 verticalAcceleration) noexcept;

    // The translation and the normalised orientation (the identity for a degenerate one).
    void fFromTransform(const Math::tMat3f& transform) noexcept;
    // Vertical acceleration into the velocity, velocity into the position, then the orientation
    // turned by the spin (q += (spin ⊗ q) · step) and normalised.
    void fStep(f32 step) noexcept;
};

// The angular velocity, in q0's frame, that turns orientation q0 into q1 within the step: the
// vector part of q0⁻¹ ⊗ 2 (q1 − q0) / step.
Math::tVec3f fAngularVelocityBetween(const Math::tQuatf& q0, const Math::tQuatf& q1, f32 step) noexcept;
// a ⊗ b.
Math::tQuatf fQuatProduct(const Math::tQuatf& a, const Math::tQuatf& b) noexcept;
} // namespace Ekr
