/*
 * Solves a joint chain by repeatedly turning one joint at a time so that the chain's end
 * approaches a target frame. A joint's state is its solved rotation; model matrices are derived
 * from it, from the parent frame down to the end. Each correction builds a wanted matrix, converts
 * it to a solved rotation, clamps that, and then refreshes the matrices so that the next step
 * measures the moved end.
 */
#include "engine/anim/ik/tCCDSolver.hpp"

#include "engine/anim/ik/IKDebugDraw.hpp"
#include "engine/anim/ik/IKDevVars.hpp"
#include "engine/math/EulerAngles.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::IK
{
namespace
{
// Falls back to the identity matrix without an owner or entity, so debug lines are then drawn in
// model space.
const Math::tMat3f& fWorldOf(const tLogic* owner) noexcept
{
    const tEntity* entity = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    return entity != nullptr ? entity->fGetMatrix() : Math::tMat3f::cIdentity;
}
} // namespace

void tCCDSolver::fAddJoint(const tJoint& joint)
{
    // Classification runs on the stored copy, so limits have to be set before the joint is added;
    // changing them later leaves its kind as it was. The caller also sets mChainIndex, which must
    // equal the joint's position in the chain.
    mJoints.fPushBack(joint);
    mOrder.fPushBack(mJoints.fCount() - 1);
    mJoints.fBack().fClassify();
}

void tCCDSolver::fUpdateJointMatrices() noexcept
{
    // Ascending order matters, because each joint builds on the model matrix of the one before it.
    for (u32 i = 0; i < mJoints.fCount(); ++i)
    {
        fUpdateJointMatrix(i);
    }
}

void tCCDSolver::fUpdateJointMatrix(u32 index) noexcept
{
    tJoint& joint = mJoints[index];
    joint.mModelMatrix = fRestMatrix(joint) * fRotationMatrix(joint.mSolvedRotation);
    if (index + 1 == mJoints.fCount())
    {
        mEndMatrix = joint.mModelMatrix;
    }
}

Math::tMat3f tCCDSolver::fRestMatrix(const tJoint& joint) const noexcept
{
    const Math::tMat3f& parent =
        joint.mChainIndex == 0 ? mParentMatrix : mJoints[joint.mChainIndex - 1u].mModelMatrix;
    return parent * joint.mLocalOffset;
}

// Since model = rest * rotation, the rotation is inverse(rest) * model. The joint's own model
// matrix stays stale until the next update.
void tCCDSolver::fSetModelMatrix(const Math::tMat3f& matrix, tJoint& joint) const noexcept
{
    joint.mSolvedRotation = fUnitRotation(fRestMatrix(joint).fInverse() * matrix);
}

void tCCDSolver::fApplyLimits(tJoint& joint) const noexcept
{
    if (DevVars::gDoHinge && (joint.mKind & tJoint::cHinge) != 0)
    {
        Math::tMat3f r = fRotationMatrix(joint.mSolvedRotation);
        // For a turn by t about Y, R00 is cos t and R20 is -sin t, so the angle measured here is
        // -t. Rebuilding with -a restores the sign: a turn of -0.5 measures as 0.5, passes limits
        // of [-0.2, 0.8] and comes back as -0.5.
        const f32 c = std::sqrt(r.mRow0.x * r.mRow0.x + r.mRow2.x * r.mRow2.x);
        f32 x = 1.0f;
        f32 y = 0.0f;
        // When the rotated X axis lies along Y there is no usable angle, and the defaults (1, 0)
        // give angle 0.
        if (std::fabs(c) > 1e-6f)
        {
            x = r.mRow0.x / c;
            y = r.mRow2.x / c;
        }
        const int axis = joint.mHingeAxis;
        const f32 a = std::max(std::min(std::atan2(y, x), joint.mMaxLimits[axis]), joint.mMinLimits[axis]);
        joint.mSolvedRotation = Math::tQuatf(0.0f, std::sin(-a * 0.5f), 0.0f, std::cos(-a * 0.5f));
        return;
    }
    // A joint that carries both ball bits counts as limited and goes on to the clamp.
    if ((joint.mKind & tJoint::cFreeBall) != 0 && (joint.mKind & tJoint::cLimitedBall) == 0)
    {
        return;
    }
    // Limited balls, fixed joints and hinges without the hinge clamp: the turned rotation,
    // clamped per angle in the joint's limit order.
    joint.mSolvedRotation =
        Math::fClampEuler(joint.mSolvedRotation, joint.mLimitOrder, joint.mMinLimits, joint.mMaxLimits);
}

s32 tCCDSolver::fSolve(const Math::tMat3f& parent, const Math::tMat3f& target, const tLogic* owner)
{
    if (mJoints.fCount() == 0)
    {
        return 0;
    }
    // Must be stored before the refresh, because joint 0's rest matrix reads it. The refresh moves
    // the pose kept from the last solve under the new parent.
    mParentMatrix = parent;
    fUpdateJointMatrices();
    const u32 last = mJoints.fCount() - 1;
    // Only position counts as error, so a chain whose end is in place stops even if its
    // orientation is off.
    f32 error = target.fTranslation().fDistanceSquared(mEndMatrix.fTranslation());
    const f32 tolerance = DevVars::gErrorTolerance * DevVars::gErrorTolerance;

    for (u32 iteration = 0; iteration < DevVars::gTotalSteps && error > tolerance; ++iteration)
    {
        for (u32 o = 0; o < mOrder.fCount(); ++o)
        {
            const u32 j = mOrder[o];
            tJoint& joint = mJoints[j];
            if ((joint.mKind & tJoint::cFixed) != 0)
            {
                joint.mSolvedRotation = Math::tQuatf::cIdentity;
                continue;
            }
            Math::tMat3f working = joint.mModelMatrix;

            if (iteration < DevVars::gRotationSteps && DevVars::gTryOrientation)
            {
                // This is the model-space turn from the end's orientation to the target's. Its
                // vector length is the sine of half the angle, so atan2 yields the half angle and
                // scaling it gives the half angle of the partial turn: 90 degrees off gives 45,
                // times 0.5 is 22.5, a turn of 45 degrees.
                const Math::tQuatf q(target * mEndMatrix.fInverse());
                Math::tVec3f axis = q.fVector();
                const f32 s = axis.fLength();
                if (std::fabs(s) > 1e-6f)
                {
                    axis = axis / s;
                }
                const f32 half = std::atan2(s, q.w) * DevVars::gBlendOrientation;
                const Math::tQuatf turn(axis.x * std::sin(half), axis.y * std::sin(half),
                                        axis.z * std::sin(half), std::cos(half));
                working = fRotationMatrix(turn) * working;
                fSetModelMatrix(working, joint);
                fApplyLimits(joint);
                fUpdateJointMatrices();
            }

            // The last joint's origin is the end position itself, so turning it cannot bring the
            // end closer.
            if (DevVars::gTryPosition && j != last)
            {
                const Math::tVec3f p = joint.mModelMatrix.fTranslation();
                Math::tVec3f toEnd = mEndMatrix.fTranslation() - p;
                Math::tVec3f toTarget = target.fTranslation() - p;
                const f32 endLength = toEnd.fLength();
                const f32 targetLength = toTarget.fLength();
                // Directions are undefined when the joint sits on the end or on the target, so
                // such a joint skips the swing.
                if (targetLength > 0.001f && endLength > 0.001f)
                {
                    toEnd = toEnd / endLength;
                    toTarget = toTarget / targetLength;
                    tAxisAngleBetween turn = fAxisAngleBetween(toEnd, toTarget);
                    turn.mAngle *= DevVars::gBlendPosition;
                    const f32 half = turn.mAngle * 0.5f;
                    const Math::tQuatf q(turn.mAxis.x * std::sin(half), turn.mAxis.y * std::sin(half),
                                         turn.mAxis.z * std::sin(half), std::cos(half));
                    working = fRotationMatrix(q) * working;
                    if (DevVars::gRender && j == 2)
                    {
                        if (tDebugDraw* geometry = tDebugDraw::fInstance())
                        {
                            const Math::tMat3f& world = fWorldOf(owner);
                            const Math::tVec4f colour(1.0f, 1.0f, 0.0f, 0.5f);
                            geometry->fAddLine(world.fXformPoint(p),
                                               world.fXformPoint(p + toEnd * turn.mAngle), colour);
                            geometry->fAddLine(world.fXformPoint(p), world.fXformPoint(p + toTarget), colour);
                        }
                    }
                    fSetModelMatrix(working, joint);
                    fApplyLimits(joint);
                    fUpdateJointMatrices();
                }
            }
            error = target.fTranslation().fDistanceSquared(mEndMatrix.fTranslation());
        }
    }
    return 1;
}

void tCCDSolver::fDebugDraw(const Math::tMat3f& world, const Math::tMat3f& parent, const Math::tMat3f& target,
                            const tLogic*) const
{
    if (!DevVars::gRender)
    {
        return;
    }
    fDrawChain(mJoints, world, target, parent, target, false);
}
} // namespace Ekr::IK
