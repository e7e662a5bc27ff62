#pragma once

// A small rigid body that its owner steps outside the physics world: a mass, a box inertia,
// gravity along y, force and torque accumulators and its own integration. Hover and flight
// bodies use it; the colliding body and the vehicle derive from it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/shapes/tStandard.hpp"

namespace Ekr::Physics
{
class tSimpleRigidBody : public tStandard
{
public:
    static const tPhysicalClassToken cClassToken;

    tSimpleRigidBody() noexcept;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tStandard::fQueryDerived(token);
    }
    // The linear velocity plus the spin about the body's position.
    Math::tVec3f fVelocityAt(const Math::tVec3f& point) const noexcept override;

    // Sets the transform and stops the body.
    void fPlace(const Math::tMat3f& transform) noexcept;
    void fSetTransform(const Math::tMat3f& transform) noexcept;
    // The inertia of a solid box of those half extents, times the scale; also sets the mass.
    void fSetBoxInertia(f32 halfX, f32 halfY, f32 halfZ, f32 mass, f32 scale) noexcept;
    // Per-axis factor on the angular velocity in body axes, applied at each integration.
    void fSetAngularScale(const Math::tVec3f& scale) noexcept { mAngularScale = scale; }

    // Gathered until the next integration.
    void fAddForceAt(const Math::tVec3f& force, const Math::tVec3f& point) noexcept;
    // Changes the velocities at once.
    void fApplyImpulseAt(const Math::tVec3f& impulse, const Math::tVec3f& point) noexcept;

    // The impulse along n whose speed change at the point is j.
    Math::tVec3f fImpulseAlong(const Math::tVec3f& point, const Math::tVec3f& n, f32 j) const noexcept;
    // The impulse that changes the point's velocity by u.
    Math::tVec3f fImpulseForVelocity(const Math::tVec3f& point, const Math::tVec3f& u) const noexcept;
    // As `fImpulseAlong`, shared with the other body.
    Math::tVec3f fImpulseAlongPair(const Math::tVec3f& point, const Math::tVec3f& n, f32 j,
                                   const tSimpleRigidBody& other) const noexcept;

    // Moves the body over dt under its forces, torques and gravity and returns the new transform.
    const Math::tMat3f& fIntegrate(f32 dt) noexcept;

    Math::tVec3f fPosition() const noexcept { return mTransform.fTranslation(); }

    Math::tVec3f mForce{0.f, 0.f, 0.f};
    Math::tVec3f mAngularVelocity{0.f, 0.f, 0.f};
    Math::tVec3f mAngularAcc{0.f, 0.f, 0.f};
    Math::tVec3f mAngularScale{1.f, 1.f, 1.f};
    f32 mGravity = -11.8f;
    // Principal moments in body axes.
    Math::tVec3f mInertia{5.f, 5.f, 5.f};
    Math::tMat3f mInvInertiaWorld;
    f32 mMass = 1.f;
    // Refresh the world inverse inertia whenever the transform changes.
    u32 mKeepInertia = 1;
    // References the owner keeps with the body.
    tGrowableArray<tRefCounterPtr<tRefCounter>> mRefs;

protected:
    void fRefreshInertia() noexcept;
    // The inverse mass the body shows at the point along n.
    f32 fInverseMassAt(const Math::tVec3f& point, const Math::tVec3f& n) const noexcept;
    // Accumulates an impulse's velocity and spin changes into the pair.
    void fAccumulateImpulse(const Math::tVec3f& impulse, const Math::tVec3f& point, Math::tVec3f& velocity,
                            Math::tVec3f& spin) const noexcept;
};
} // namespace Ekr::Physics
