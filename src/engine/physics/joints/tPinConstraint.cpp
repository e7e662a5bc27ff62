/*
 * Pulls two anchor points together in two stages per solve. The first stage builds a drive from
 * the separation, its running sum and the relative velocity, and turns it into an impulse. The
 * second shifts the bodies directly, or turns them about their centres, by a share of the
 * separation. Both stages work from the points measured at the start of the solve, so the impulse
 * does not alter the correction that follows. The accumulated sum is state carried from solve to
 * solve.
 */
#include "engine/physics/joints/tPinConstraint.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/JointDevVars.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace
{
// The unit vector along a lever arm, or zero for an arm of no length.
Math::tVec3f fArmDirection(const Math::tVec3f& v) noexcept
{
    const f32 length = v.fLength();
    return Math::fIsNearZero(length) ? Math::tVec3f(0.f) : v / length;
}

// The axis of the component of least magnitude; on ties the earlier axis.
Math::tVec3f fLeastAxis(const Math::tVec3f& v) noexcept
{
    // The strict comparison keeps the earlier axis: (-1, 0, 0) yields y, since z is no smaller
    // than y.
    s32 least = 0;
    for (s32 axis = 1; axis < 3; ++axis)
    {
        if (std::fabs(v[axis]) < std::fabs(v[least]))
        {
            least = axis;
        }
    }
    Math::tVec3f unit(0.f);
    unit[least] = 1.f;
    return unit;
}
} // namespace

const tPhysicsObjectClassToken tPinConstraint::cClassToken{"tPinConstraint"};

tPinConstraint::tPinConstraint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA)
    : tConstraint(bodyA, bodyB, frameA)
{
}

tPhysicsObject* tPinConstraint::fQueryClass(const tPhysicsObjectClassToken& token)
{
    // Classes are told apart by the token's address, not its text, so the token has to remain one
    // static object.
    return &token == &cClassToken ? this : tConstraint::fQueryClass(token);
}

void tPinConstraint::fDebugDraw(const tPhysicsSpace&) const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    const Math::tVec3f pointA = mBodyA->fTransform().fXformPoint(mFrameA.fTranslation());
    Math::tVec3f target = mFrameB.fTranslation();
    geometry->fAddLine(mBodyA->fTransform().fTranslation(), pointA, Math::tVec4f(1.f, 0.f, 0.f, 1.f));
    if (mBodyB)
    {
        target = mBodyB->fTransform().fXformPoint(target);
        geometry->fAddLine(mBodyB->fTransform().fTranslation(), target, Math::tVec4f(0.f, 1.f, 0.f, 1.f));
    }
    geometry->fAddLine(target, pointA, Math::tVec4f(0.f, 0.f, 1.f, 1.f));
}

void tPinConstraint::fSolve(f32, f32 weight)
{
    tRigidBody& a = *mBodyA;
    tRigidBody* const b = mBodyB.fGetRawPtr();
    const Math::tVec3f pointA = a.fTransform().fXformPoint(mFrameA.fTranslation());
    Math::tVec3f target = mFrameB.fTranslation();
    Math::tVec3f velocityB(0.f);
    f32 share = 1.f;
    if (b != nullptr)
    {
        // With a body B its frame is local and needs transforming; without one the translation is
        // used as a world point with zero velocity.
        target = b->fTransform().fXformPoint(target);
        velocityB = b->fVelocityAtPoint(target);
        share = 0.5f;
    }
    const Math::tVec3f error = target - pointA;
    const Math::tVec3f velocityA = a.fVelocityAtPoint(pointA);

    mIntegral += error * JointDevVars::gPinPositionIMix.fValue();
    // With the default mixes and both points at rest, a separation of 0.2 gives a drive of 0.2 *
    // 8.5 = 1.7, the change of closing speed asked for.
    const Math::tVec3f drive = mIntegral + error * JointDevVars::gPinPositionPMix.fValue() +
                               (velocityB - velocityA) * (weight * JointDevVars::gPinPositionDMix.fValue());
    const f32 driveSquared = drive.fLengthSquared();
    // Compared squared, this is a drive of about 0.032. It also keeps the division below away from
    // a zero length.
    if (driveSquared > 0.001f)
    {
        const f32 amount = std::sqrt(driveSquared);
        const Math::tVec3f direction = drive / amount;
        if (b != nullptr)
        {
            // Both bodies take it at the midpoint of the two points.
            const Math::tVec3f middle = pointA + error * 0.5f;
            // Using one common point for both bodies makes the opposite impulses cancel in angular
            // as well as linear momentum; at two separate points they could add a net spin.
            const f32 lambda = a.fPairImpulseForSpeed(middle, middle, direction, amount, *b);
            a.fApplyImpulseAtPoint(direction * lambda, middle);
            b->fApplyImpulseAtPoint(direction * -lambda, middle);
        }
        else
        {
            const f32 lambda = a.fImpulseForSpeed(pointA, direction, amount);
            a.fApplyImpulseAtPoint(direction * (lambda * weight), pointA);
        }
    }

    // Two bodies split the correction: at weight 1 each takes 0.929 * 0.5 = 0.4645 of the
    // separation, together the same 0.929 a lone body takes.
    const f32 mix = JointDevVars::gPinPositionMix.fValue() * share * weight;
    if (!JointDevVars::gPinRotateAlso)
    {
        a.fTranslate(error * mix);
        if (b != nullptr)
        {
            b->fTranslate(error * -mix);
        }
        return;
    }
    // Both calls use points taken before either body moved, so B does not chase A's new position
    // and the order of the calls does not matter.
    fTurnTowards(a, pointA, target, mix);
    if (b != nullptr)
    {
        fTurnTowards(*b, target, pointA, mix);
    }
}

void tPinConstraint::fTurnTowards(tRigidBody& body, const Math::tVec3f& from, const Math::tVec3f& to, f32 mix)
{
    const Math::tVec3f centre = body.fTransform().fTranslation();
    const Math::tVec3f fromArm = from - centre;
    const Math::tVec3f toArm = to - centre;
    const Math::tVec3f fromUnit = fArmDirection(fromArm);
    const Math::tVec3f toUnit = fArmDirection(toArm);
    Math::tMat3f moved = body.fTransform();
    // A point (or target) at the centre gives no direction to turn by: only the move happens.
    if (!fromUnit.fIsZero(0.f) && !toUnit.fIsZero(0.f))
    {
        const Math::tVec3f cross = fromUnit.fCross(toUnit);
        const f32 crossLength = cross.fLength();
        // Parallel or opposite arms have no usable cross product. Crossing with the least axis
        // cannot vanish too, because a unit vector's smallest component is at most about 0.577.
        const Math::tVec3f axis = Math::fIsNearZero(crossLength)
                                      ? fArmDirection(fromUnit.fCross(fLeastAxis(fromUnit)))
                                      : cross / crossLength;
        // Rounding can push the product of two unit vectors just past 1, where acos would return
        // NaN.
        const f32 angle = std::acos(std::clamp(fromUnit.fDot(toUnit), -1.f, 1.f));
        // A quaternion holds half the turn: an angle of 90 degrees with a mix of 0.5 turns by 45
        // degrees and stores 22.5.
        const f32 half = angle * mix * 0.5f;
        const f32 sine = std::sin(half);
        Math::tMat3f turn = Math::tMat3f::cIdentity;
        Math::tQuatf(axis.x * sine, axis.y * sine, axis.z * sine, std::cos(half)).fToMatrix(turn);
        moved = turn * body.fTransform();
    }
    // The product above also swings the translation about the world origin, so it is overwritten
    // here. The centre slides along the target's arm by the share of the length difference: arms
    // of 1 and 3 with a mix of 0.5 move it by 1.
    moved.fSetTranslation(centre + toUnit * ((toArm.fLength() - fromArm.fLength()) * mix));
    body.fSetTransform(moved);
}
} // namespace Ekr
