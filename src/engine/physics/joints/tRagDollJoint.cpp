#include "engine/physics/joints/tRagDollJoint.hpp"

namespace Ekr
{
const tPhysicsObjectClassToken tRagDollJoint::cClassToken{"tRagDollJoint"};

tRagDollJoint::tRagDollJoint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA)
    : tPinConstraint(bodyA, bodyB, frameA)
{
}

tPhysicsObject* tRagDollJoint::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tPinConstraint::fQueryClass(token);
}

void tRagDollJoint::fSetLimits(s32 eulerOrder, const Math::tVec3f& minimum,
                               const Math::tVec3f& maximum) noexcept
{
    mEulerOrder = eulerOrder;
    mLimitMin = minimum;
    mLimitMax = maximum;
}
} // namespace Ekr
