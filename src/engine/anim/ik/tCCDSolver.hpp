#pragma once

// The iterative solver (cyclic coordinate descent) for chains of any length. Each iteration
// visits the joints root first; each joint turns a share of the way that brings the end joint's
// orientation onto the target's (in the first iterations) and a share of the angle that swings
// the end joint towards the target's position (every joint but the last), then its limits apply.
// Joints start from their reference offsets and keep one solved rotation from solve to solve.

#include "engine/anim/ik/tJoint.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

namespace Ekr
{
class tLogic;

namespace IK
{
class tCCDSolver
{
public:
    // Appends a copy of the joint, classified, to the chain and to the visiting order.
    void fAddJoint(const tJoint& joint);
    // `parent` is the model matrix of the bone above joint 0, `target` the wanted model frame of
    // the last joint. 0 for an empty chain, else 1, reached or not.
    s32 fSolve(const Math::tMat3f& parent, const Math::tMat3f& target, const tLogic* owner);
    // Recomputes every joint's model matrix, from joint 0 on.
    void fUpdateJointMatrices() noexcept;
    void fUpdateJointMatrix(u32 index) noexcept;
    // The joint's model matrix with no solved rotation.
    Math::tMat3f fRestMatrix(const tJoint& joint) const noexcept;
    // The solved rotation that gives the joint the rotation of the matrix (its translation is
    // not read).
    void fSetModelMatrix(const Math::tMat3f& matrix, tJoint& joint) const noexcept;
    // Clamps the solved rotation by the joint's kind: a hinge about its Y axis (while
    // Debug_IK_DoHinge is set), a free ball not at all, others per Euler angle in the joint's
    // limit order.
    void fApplyLimits(tJoint& joint) const noexcept;
    void fDebugDraw(const Math::tMat3f& world, const Math::tMat3f& parent, const Math::tMat3f& target,
                    const tLogic* owner) const;

    const tGrowableArray<tJoint>& fJoints() const noexcept { return mJoints; }
    tGrowableArray<tJoint>& fJoints() noexcept { return mJoints; }
    const Math::tMat3f& fEndMatrix() const noexcept { return mEndMatrix; }
    const Math::tMat3f& fParentMatrix() const noexcept { return mParentMatrix; }

private:
    tGrowableArray<tJoint> mJoints;
    tGrowableArray<u32> mOrder;
    Math::tMat3f mParentMatrix = Math::tMat3f::cIdentity;
    Math::tMat3f mEndMatrix = Math::tMat3f::cIdentity;
};
} // namespace IK
} // namespace Ekr
