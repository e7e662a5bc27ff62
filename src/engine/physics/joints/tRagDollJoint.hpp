#pragma once

// The joint between two bones of a rag doll: a pin that also carries the angular limits an
// animation track hands it (an Euler order, -1 for none, and the lower and upper angles). The
// angular behaviours are not solved yet: the joint solves as its pin.

#include "engine/math/tVector.hpp"
#include "engine/physics/joints/tPinConstraint.hpp"

namespace Ekr
{
class tRagDollJoint : public tPinConstraint
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    // The frame is given in A's space, as for every constraint.
    tRagDollJoint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA);

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;

    void fSetLimits(s32 eulerOrder, const Math::tVec3f& minimum, const Math::tVec3f& maximum) noexcept;
    s32 fEulerOrder() const noexcept { return mEulerOrder; }
    const Math::tVec3f& fLimitMin() const noexcept { return mLimitMin; }
    const Math::tVec3f& fLimitMax() const noexcept { return mLimitMax; }

private:
    s32 mEulerOrder = -1;
    Math::tVec3f mLimitMin{0.f};
    Math::tVec3f mLimitMax{0.f};
};
} // namespace Ekr
