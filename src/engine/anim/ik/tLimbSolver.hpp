#pragma once

// The analytic two-segment solver (hip, knee, ankle; or shoulder, elbow, wrist). The hip is the
// chain's first joint, the knee the first hinge after it and the ankle the joint right after the
// knee; joints after the ankle take no part. A solve bends the knee in the plane of the target
// direction and the target's X axis, puts the ankle on the target and gives it the target's
// orientation.

#include "engine/anim/ik/tJoint.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

namespace Ekr
{
class tLogic;

namespace IK
{
class tLimbSolver
{
public:
    // Results of fSolve.
    static constexpr s32 cReached = 1;
    static constexpr s32 cOutOfReach = 2;

    // Appends a copy, classifies it, gives the previous joint its length and assigns the limb
    // joints; returns the new joint's index.
    u32 fAddJoint(const tJoint& joint);
    // Measures the segment between two limb joints (0 hip, 1 knee, 2 ankle) and sets the first
    // one's length and bone frame.
    void fSetupSegment(u32 from, u32 to);
    // Hip, knee and ankle all assigned.
    bool fHasLimb() const noexcept { return mHip >= 0 && mKnee >= 0 && mAnkle >= 0; }
    // `parent` is the model matrix of the hip's parent bone, `target` the wanted model frame of
    // the ankle. cReached within reach, cOutOfReach beyond it (a straight limb aimed at the
    // target); 0, with nothing changed, without a complete limb. A target nearer the hip than
    // |thigh - shin| folds the knee fully; one at the hip itself leaves the rotations as they
    // were and reports cOutOfReach.
    s32 fSolve(const Math::tMat3f& parent, const Math::tMat3f& target);
    void fUpdateJointMatrices() noexcept;
    void fUpdateJointMatrix(u32 index) noexcept;
    // Draws the limb into the owner's debug geometry while Debug_IK_Render is set.
    void fDebugDraw(const Math::tMat3f& world, const Math::tMat3f& parent, const Math::tMat3f& target,
                    const tLogic* owner) const;

    s32 fHip() const noexcept { return mHip; }
    s32 fKnee() const noexcept { return mKnee; }
    s32 fAnkle() const noexcept { return mAnkle; }
    f32 fReach() const noexcept { return mReach; }
    const tGrowableArray<tJoint>& fJoints() const noexcept { return mJoints; }
    tGrowableArray<tJoint>& fJoints() noexcept { return mJoints; }
    const Math::tMat3f& fParentMatrix() const noexcept { return mParentMatrix; }

private:
    s32 fLimbIndex(u32 which) const noexcept { return which == 0 ? mHip : which == 1 ? mKnee : mAnkle; }

    s32 mHip = -1;
    s32 mKnee = -1;
    s32 mAnkle = -1;
    tGrowableArray<tJoint> mJoints;
    f32 mReach = 0.0f;
    Math::tMat3f mParentMatrix = Math::tMat3f::cIdentity;
};
} // namespace IK
} // namespace Ekr
