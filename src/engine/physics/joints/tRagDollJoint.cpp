#include "engine/physics/joints/tRagDollJoint.hpp"

#include "engine/math/EulerAngles.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/JointDevVars.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
constexpr f32 cPi = 3.1415927f;
constexpr f32 cDegreesToRadians = 0.017453292f;

struct tTurn
{
    // Unit length unless the turn's vector part is shorter than 1e-6: then kept as it is.
    Math::tVec3f mAxis;
    // Within [-pi, pi]: the short way round.
    f32 mAngle;
};

tTurn fTurnOf(const Math::tQuatf& q) noexcept
{
    tTurn turn{q.fVector(), 0.f};
    const f32 length = turn.mAxis.fLength();
    if (std::fabs(length) > 1e-6f)
    {
        turn.mAxis /= length;
    }
    turn.mAngle = 2.f * std::atan2(length, q.w);
    while (turn.mAngle > cPi)
    {
        turn.mAngle -= 2.f * cPi;
    }
    while (turn.mAngle < -cPi)
    {
        turn.mAngle += 2.f * cPi;
    }
    return turn;
}

// The power of a rotation: the turn taken the fraction of the way, as a rotation matrix.
Math::tMat3f fRotationPower(const Math::tQuatf& q, f32 fraction) noexcept
{
    const tTurn turn = fTurnOf(q);
    const f32 half = turn.mAngle * fraction * 0.5f;
    const Math::tVec3f v = turn.mAxis * std::sin(half);
    Math::tMat3f m = Math::tMat3f::cIdentity;
    Math::tQuatf(v.x, v.y, v.z, std::cos(half)).fToMatrix(m);
    return m;
}

// A damped spring turning B by the correction (a turn in B's joint frame) and A against it:
// the change of angular velocity is spring times half the angle, less damping times the two
// bodies' relative spin, along the correction's axis in the world.
void fSpring(const Math::tQuatf& correction, const Math::tQuatf& frameB, f32 spring, f32 damping, f32 scale,
             Math::tVec3f& spinA, Math::tVec3f& spinB) noexcept
{
    const tTurn turn = fTurnOf(correction);
    const Math::tVec3f axis = frameB.fRotate(turn.mAxis);
    const f32 closing = axis.fDot(spinB - spinA);
    const Math::tVec3f impulse = axis * (turn.mAngle * 0.5f * spring * scale) - axis * (damping * closing);
    spinB += impulse;
    spinA -= impulse;
}
} // namespace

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

void tRagDollJoint::fSolve(f32 step, f32 weight)
{
    tPinConstraint::fSolve(step, weight);
    if (JointDevVars::gRagdollTestAngleEnable)
    {
        const f32 half = JointDevVars::gRagdollTestAngle.fValue() * cDegreesToRadians * 0.5f;
        mTarget = Math::tQuatf(0.f, std::sin(half), 0.f, std::cos(half));
    }
    tRigidBody* const b = mBodyB.fGetRawPtr();
    if (!JointDevVars::gRagdollEnable || b == nullptr)
    {
        return;
    }
    tRigidBody& a = *mBodyA;

    // The joint frames in the world and the turn that would bring B back within the limits
    // (the identity while it is within them), in B's joint frame.
    const Math::tMat3f frameA = a.fTransform() * mFrameA;
    const Math::tMat3f frameB = b->fTransform() * mFrameB;
    const Math::tQuatf turnA(frameA);
    const Math::tQuatf turnB(frameB);
    const Math::tQuatf relative = turnA.fInverse() * turnB;
    const Math::tQuatf limited =
        mEulerOrder == -1 ? relative
                          : Math::fClampEuler(relative, static_cast<u32>(mEulerOrder), mLimitMin, mLimitMax);
    const Math::tQuatf correction = turnB.fInverse() * (turnA * limited);

    // Each body turns by the other's share, so the heavier side turns less.
    const f32 shareB = mInfluence * JointDevVars::gRagdollChildInfluence.fValue();
    const f32 shareA = 1.f - shareB;
    if (JointDevVars::gRagdollRelaxDo)
    {
        // Both frames turn about their own origins, so the joint points stay put.
        const f32 half = JointDevVars::gRagdollRelaxAngle.fValue() * 0.5f;
        b->fSetTransform(frameB * fRotationPower(correction, half * shareA) * mFrameB.fInverse());
        a.fSetTransform(frameA * fRotationPower(correction, -half * shareB) * mFrameA.fInverse());
    }

    Math::tVec3f spinA = a.fAngularVelocity();
    Math::tVec3f spinB = b->fAngularVelocity();
    const Math::tVec3f mean = spinA * shareA + spinB * shareB;
    const f32 relax = JointDevVars::gRagdollRelaxW.fValue();
    spinA += (mean - spinA) * relax;
    spinB += (mean - spinB) * relax;
    if (JointDevVars::gRagdollTorqueDo)
    {
        fSpring(correction, turnB, JointDevVars::gRagdollTorque.fValue(),
                JointDevVars::gRagdollTorqueDamp.fValue(), weight, spinA, spinB);
    }
    if (JointDevVars::gRagdollAnimDo)
    {
        fSpring(turnB.fInverse() * (turnA * mTarget), turnB, JointDevVars::gRagdollAnim.fValue(),
                JointDevVars::gRagdollAnimDamp.fValue(), weight, spinA, spinB);
    }
    a.fSetAngularVelocity(spinA);
    b->fSetAngularVelocity(spinB);
}
} // namespace Ekr
