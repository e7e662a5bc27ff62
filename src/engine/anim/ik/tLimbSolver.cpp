/*
 * Builds a two-segment limb joint by joint and solves it in closed form with the law of cosines.
 * fAddJoint picks hip, knee and ankle and measures the segments, so the model matrices must hold
 * the reference pose when joints are added. fSolve finds model frames for the three joints and
 * turns each into a rotation relative to its parent's solved frame. fUpdateJointMatrices then
 * rebuilds the model matrices from those rotations.
 */
#include "engine/anim/ik/tLimbSolver.hpp"

#include "engine/anim/ik/IKDebugDraw.hpp"
#include "engine/anim/ik/IKDevVars.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ekr::IK
{
namespace
{
// A rotation about X by the angle, with the translation.
Math::tMat3f fAboutX(f32 angle, const Math::tVec3f& translation) noexcept
{
    const Math::tQuatf q(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f));
    return Math::tMat3f(q, translation);
}
} // namespace

u32 tLimbSolver::fAddJoint(const tJoint& joint)
{
    mJoints.fPushBack(joint);
    const u32 n = mJoints.fCount() - 1;
    tJoint& added = mJoints[n];
    added.fClassify();
    if (n > 0)
    {
        tJoint& previous = mJoints[n - 1];
        previous.mLength = added.mLocalOffset.fTranslation().fLength();
        previous.mLengthSq = previous.mLength * previous.mLength;
    }

    const s32 index = static_cast<s32>(n);
    if (mHip < 0)
    {
        mHip = index;
    }
    else if (mKnee < 0)
    {
        if ((added.mKind & tJoint::cHinge) != 0)
        {
            mKnee = index;
            fSetupSegment(0, 1);
        }
    }
    else if (mAnkle < 0)
    {
        mAnkle = index;
        fSetupSegment(1, 2);
        mJoints[n].mBoneFrameRotation = mJoints[n].mBindRotation;
    }
    return n;
}

void tLimbSolver::fSetupSegment(u32 from, u32 to)
{
    tJoint& a = mJoints[static_cast<u32>(fLimbIndex(from))];
    const tJoint& b = mJoints[static_cast<u32>(fLimbIndex(to))];
    const Math::tVec3f d = b.mModelMatrix.fTranslation() - a.mModelMatrix.fTranslation();
    const f32 length = d.fLength();
    a.mLength = length;
    a.mLengthSq = length * length;
    // Each call adds to the reach, so a segment measured twice would count twice.
    mReach += length;

    const Math::tVec3f z = length > 0.0f ? d / length : Math::tVec3f(0.0f, 0.0f, 1.0f);
    // A segment parallel to X has no usable cross product with it, so Y stands in. A segment along
    // +Z gives y = (0, 1, 0) and x = (1, 0, 0), the identity frame.
    Math::tVec3f y = z.fCross(Math::tVec3f(1.0f, 0.0f, 0.0f));
    const f32 yLength = y.fLength();
    y = yLength < 1e-6f ? Math::tVec3f(0.0f, 1.0f, 0.0f) : y / yLength;
    const Math::tVec3f x = y.fCross(z);
    const Math::tMat3f frame(x, y, z, Math::tVec3f(0.0f, 0.0f, 0.0f));
    // Stored so that the bone frame times this rotation gives the joint's model rotation; fSolve
    // multiplies in that order.
    a.mBoneFrameRotation = Math::tQuatf(frame.fInverse() * a.mModelMatrix);
}

s32 tLimbSolver::fSolve(const Math::tMat3f& parent, const Math::tMat3f& target)
{
    if (!fHasLimb())
    {
        return 0;
    }
    tJoint& hip = mJoints[static_cast<u32>(mHip)];
    tJoint& knee = mJoints[static_cast<u32>(mKnee)];
    tJoint& ankle = mJoints[static_cast<u32>(mAnkle)];
    const f32 l1 = hip.mLength;
    const f32 l2 = knee.mLength;
    mParentMatrix = parent;

    const Math::tVec3f xTarget = (target * fRotationMatrix(ankle.mInvBindRotation)).fXAxis();
    const Math::tMat3f hipFrame = parent * hip.mLocalOffset;
    const Math::tVec3f h = hipFrame.fTranslation();
    const Math::tVec3f d = target.fTranslation() - h;
    const f32 dist = d.fLength();
    if (dist <= 1e-6f)
    {
        // No direction to aim at: the limb stays as it was.
        fUpdateJointMatrices();
        return cOutOfReach;
    }
    const Math::tVec3f dir = d / dist;

    f32 bend = 0.0f;
    f32 alpha = 0.0f;
    s32 result = cOutOfReach;
    if (dist <= mReach)
    {
        // Law of cosines for the inner knee angle; the bend is what that angle lacks to a straight
        // line. With l1 = l2 = 1 and dist^2 = 2 the cosine is 0, the bend 90 degrees and alpha
        // asin(1 / 1.414) = 45 degrees.
        const f32 product = -2.0f * l1 * l2;
        // Nearer than |l1 - l2| the cosine leaves [-1, 1]: the knee folds fully.
        const f32 cosine =
            product != 0.0f ? std::clamp((dist * dist - l1 * l1 - l2 * l2) / product, -1.0f, 1.0f) : 1.0f;
        bend = std::numbers::pi_v<f32> - std::acos(cosine);
        alpha = std::asin(std::clamp(std::sin(bend) * l2 / dist, -1.0f, 1.0f));
        // asin stops at 90 degrees, but the hip angle is obtuse when l2^2 > l1^2 + dist^2. For l1
        // = 0.5, l2 = 1 and dist = 0.7 asin gives about 68 degrees, and the angle needed is 112.
        if (l2 * l2 - l1 * l1 > dist * dist)
        {
            alpha = std::numbers::pi_v<f32> - alpha;
        }
        result = cReached;
    }

    Math::tVec3f y = dir.fCross(xTarget);
    const f32 yLength = y.fLength();
    y = yLength <= 1e-6f ? Math::tVec3f(1.0f, 0.0f, 0.0f) : y / yLength;
    const Math::tVec3f x = y.fCross(dir);
    const Math::tMat3f chain(x, y, dir, h);

    // The hip swings off the aim line by alpha and the knee turns back by bend, which brings the
    // ankle onto the line again.
    const Math::tMat3f hipBone = chain * fAboutX(-alpha, Math::tVec3f(0.0f, 0.0f, 0.0f));
    const Math::tMat3f hipModel = hipBone * fRotationMatrix(hip.mBoneFrameRotation);
    hip.mSolvedRotation = Math::tQuatf(hipFrame.fInverse() * hipModel);

    const Math::tMat3f kneeBone = hipBone * fAboutX(bend, Math::tVec3f(0.0f, 0.0f, l1));
    const Math::tMat3f kneeModel = kneeBone * fRotationMatrix(knee.mBoneFrameRotation);
    const Math::tMat3f kneeRest = hipModel * knee.mLocalOffset;
    knee.mSolvedRotation = Math::tQuatf(kneeRest.fInverse() * kneeModel);

    const Math::tMat3f ankleRest = kneeModel * ankle.mLocalOffset;
    // Only the rotation is kept. The ankle's position follows from the knee, so beyond reach it
    // takes the target's orientation but stays l1 + l2 from the hip.
    ankle.mSolvedRotation = Math::tQuatf(ankleRest.fInverse() * target);

    fUpdateJointMatrices();
    return result;
}

void tLimbSolver::fUpdateJointMatrices() noexcept
{
    // Ascending order matters: each joint after the first reads the model matrix its predecessor
    // has just been given.
    for (u32 i = 0; i < mJoints.fCount(); ++i)
    {
        fUpdateJointMatrix(i);
    }
}

void tLimbSolver::fUpdateJointMatrix(u32 index) noexcept
{
    const Math::tMat3f& parent = index == 0 ? mParentMatrix : mJoints[index - 1].mModelMatrix;
    tJoint& joint = mJoints[index];
    joint.mModelMatrix = parent * joint.mLocalOffset * fRotationMatrix(joint.mSolvedRotation);
}

void tLimbSolver::fDebugDraw(const Math::tMat3f& world, const Math::tMat3f& parent,
                             const Math::tMat3f& target, const tLogic*) const
{
    if (!DevVars::gRender)
    {
        return;
    }
    fDrawChain(mJoints, world, parent, parent, target, true);
}
} // namespace Ekr::IK
