#pragma once

// The joint between two bones of a rag doll: a pin that also works on the turn of B against A,
// measured between the two bodies' joint frames. After the pin's solve it keeps the turn within
// Euler-angle limits (an order, -1 for none, and the lower and upper angles an animation track
// hands it), optionally turning the bodies straight back into them, mixes the two bodies'
// angular velocities, and drives them with two damped angular springs: one back into the
// limits, one towards the drive target (the turn an animated pose asks for). All tuning comes
// from the Physics_Ragdoll_* dev variables, read at each solve.

#include "engine/math/tQuaternion.hpp"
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
    // The pin's solve with (step, weight), then the angular behaviours; the weight scales the
    // springs. A joint without B solves as its pin.
    void fSolve(f32 step, f32 weight) override;

    void fSetLimits(s32 eulerOrder, const Math::tVec3f& minimum, const Math::tVec3f& maximum) noexcept;
    s32 fEulerOrder() const noexcept { return mEulerOrder; }
    const Math::tVec3f& fLimitMin() const noexcept { return mLimitMin; }
    const Math::tVec3f& fLimitMax() const noexcept { return mLimitMax; }

    // The turn of B's joint frame against A's that the drive pulls towards; kept until set
    // again.
    void fSetTargetRotation(const Math::tQuatf& target) noexcept { mTarget = target; }
    const Math::tQuatf& fTargetRotation() const noexcept { return mTarget; }
    // Scales the child's share of the turns and velocity mixing (times
    // Physics_Ragdoll_ChildInfluence); 1 at construction.
    void fSetInfluence(f32 influence) noexcept { mInfluence = influence; }
    f32 fInfluence() const noexcept { return mInfluence; }

private:
    f32 mInfluence = 1.f;
    Math::tQuatf mTarget = Math::tQuatf::cIdentity;
    s32 mEulerOrder = -1;
    Math::tVec3f mLimitMin{0.f};
    Math::tVec3f mLimitMax{0.f};
};
} // namespace Ekr
