#pragma once

// A ball joint held by a drive: the point of body A (the translation of frame A) is pulled to
// the point of body B (the translation of frame B), or to a fixed world point without B. Each
// solve gives the bodies the impulse that changes the points' closing speed by a PID-like
// drive on their separation, then moves (or turns) the bodies part of the way together.

#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tConstraint.hpp"

namespace Ekr
{
class tPinConstraint : public tConstraint
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    tPinConstraint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA);

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // The lever of A in red, that of B in green, the separation in blue.
    void fDebugDraw(const tPhysicsSpace& world) const override;
    // The step itself is not used: the drive acts per solve.
    void fSolve(f32 step, f32 weight) override;

    const Math::tVec3f& fIntegral() const noexcept { return mIntegral; }

private:
    // Turns and moves the body about its centre so that the point `from` comes the share `mix`
    // of the way towards `to`.
    static void fTurnTowards(tRigidBody& body, const Math::tVec3f& from, const Math::tVec3f& to, f32 mix);

    // The accumulated separation of the I term; never cleared.
    Math::tVec3f mIntegral{0.f};
};
} // namespace Ekr
