/*
 * Checks the two-segment solver against known poses of a leg along +Z. fLeg builds the leg with
 * its reference model matrices, fSolve moves it, and fJointAt reads back the positions rebuilt
 * from the solved rotations. A wrong local rotation therefore shows up as a misplaced joint, even
 * when the result code is right. The targets cover the inside of the reach, its edge, beyond it,
 * and the region around the hip.
 */
#include "engine/anim/ik/tLimbSolver.hpp"

#include "engine/math/tAxisAngle.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::IK
{
namespace
{
Math::tQuatf fLimbTurn(const Math::tVec3f& axis, f32 angle)
{
    return Math::tQuatf(Math::tAxisAngle<f32>(axis, angle));
}

// A leg hanging along +Z from the origin: hip at 0, knee (a hinge) at `thigh`, ankle at
// thigh + shin, every bind rotation the identity.
tLimbSolver fLeg(f32 thigh, f32 shin)
{
    tLimbSolver solver;
    tJoint hip(Math::tMat3f::cIdentity);
    solver.fAddJoint(hip);
    tJoint knee(Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.0f, thigh)));
    // Only the Y limits differ, so fClassify finds one free axis and makes this the hinge the
    // solver takes as its knee.
    knee.mMinLimits = Math::tVec3f(0.0f, -3.0f, 0.0f);
    knee.mMaxLimits = Math::tVec3f(0.0f, 3.0f, 0.0f);
    // fSetupSegment measures between model positions, so the matrix has to be set before the joint
    // is added; left at the identity, the thigh would measure 0.
    knee.mModelMatrix = knee.mLocalOffset;
    solver.fAddJoint(knee);
    tJoint ankle(Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.0f, shin)));
    ankle.mModelMatrix = Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.0f, thigh + shin));
    solver.fAddJoint(ankle);
    return solver;
}

Math::tVec3f fJointAt(const tLimbSolver& solver, s32 index)
{
    return solver.fJoints()[static_cast<u32>(index)].mModelMatrix.fTranslation();
}

void fExpectNear(const Math::tVec3f& a, const Math::tVec3f& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

bool fFinite(const tLimbSolver& solver)
{
    // A NaN in a solved rotation spreads to the joints after it, so testing the model matrices
    // covers the rotations too.
    for (u32 i = 0; i < solver.fJoints().fCount(); ++i)
    {
        const Math::tMat3f& m = solver.fJoints()[i].mModelMatrix;
        for (const Math::tVec4f* row : {&m.mRow0, &m.mRow1, &m.mRow2})
        {
            if (!std::isfinite(row->x) || !std::isfinite(row->y) || !std::isfinite(row->z) ||
                !std::isfinite(row->w))
                return false;
        }
    }
    return true;
}

TEST(LimbSolver, AssignsHipKneeAndAnkleAndMeasuresTheReach)
{
    const tLimbSolver leg = fLeg(1.0f, 0.5f);
    EXPECT_EQ(leg.fHip(), 0);
    EXPECT_EQ(leg.fKnee(), 1);
    EXPECT_EQ(leg.fAnkle(), 2);
    EXPECT_FLOAT_EQ(leg.fReach(), 1.5f);
    EXPECT_FLOAT_EQ(leg.fJoints()[0].mLength, 1.0f);
    EXPECT_FLOAT_EQ(leg.fJoints()[1].mLength, 0.5f);

    // Without a hinge after the hip there is no knee and no limb to solve.
    tLimbSolver stiff;
    // Both joints keep the default unlimited limits and become ball joints, so the knee index
    // stays -1.
    stiff.fAddJoint(tJoint());
    tJoint ball(Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.0f, 1.0f)));
    stiff.fAddJoint(ball);
    EXPECT_FALSE(stiff.fHasLimb());
    EXPECT_EQ(stiff.fSolve(Math::tMat3f::cIdentity, Math::tMat3f::cIdentity), 0);
}

TEST(LimbSolver, MeetsReachableTargetsExactly)
{
    // Targets within reach on both sides, with a turned orientation the ankle must take.
    const Math::tQuatf turned = fLimbTurn(Math::tVec3f(0.3f, 0.5f, 0.1f).fNormalize(), 0.7f);
    for (const Math::tVec3f& at :
         {Math::tVec3f(0.0f, 1.0f, 1.0f), Math::tVec3f(0.5f, -0.8f, 0.3f), Math::tVec3f(-1.2f, 0.2f, -0.4f)})
    {
        // A fresh leg for each target, so no result rests on the one before. The distances from
        // the hip are about 1.41, 0.99 and 1.28, below the reach of 2.
        tLimbSolver leg = fLeg(1.0f, 1.0f);
        const Math::tMat3f target(turned, at);
        ASSERT_EQ(leg.fSolve(Math::tMat3f::cIdentity, target), tLimbSolver::cReached);
        fExpectNear(fJointAt(leg, 2), at);
        // Both segments keep their lengths.
        EXPECT_NEAR(fJointAt(leg, 1).fLength(), 1.0f, 1e-4f);
        EXPECT_NEAR((fJointAt(leg, 2) - fJointAt(leg, 1)).fLength(), 1.0f, 1e-4f);
        const Math::tMat3f& ankle = leg.fJoints()[2].mModelMatrix;
        fExpectNear(ankle.fXAxis(), target.fXAxis());
        fExpectNear(ankle.fZAxis(), target.fZAxis());
    }
}

TEST(LimbSolver, StraightensAtFullReachAndAimsBeyondIt)
{
    tLimbSolver leg = fLeg(1.0f, 1.0f);
    EXPECT_EQ(leg.fSolve(Math::tMat3f::cIdentity,
                         Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 2.0f, 0.0f))),
              tLimbSolver::cReached);
    // The tolerance is looser because acos is steep near a straight limb: a rounding error of 1e-7
    // in the cosine already turns the knee by about 4e-4 radians.
    fExpectNear(fJointAt(leg, 1), Math::tVec3f(0.0f, 1.0f, 0.0f), 1e-3f);
    fExpectNear(fJointAt(leg, 2), Math::tVec3f(0.0f, 2.0f, 0.0f), 1e-3f);

    // The turn about Z keeps the target's X axis off the aim direction, which is X here; the
    // solver derives the bend axis from the two.
    const Math::tQuatf turned = fLimbTurn(Math::tVec3f(0.0f, 0.0f, 1.0f), 0.4f);
    const Math::tMat3f far(turned, Math::tVec3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(leg.fSolve(Math::tMat3f::cIdentity, far), tLimbSolver::cOutOfReach);
    fExpectNear(fJointAt(leg, 1), Math::tVec3f(1.0f, 0.0f, 0.0f));
    fExpectNear(fJointAt(leg, 2), Math::tVec3f(2.0f, 0.0f, 0.0f));
    fExpectNear(leg.fJoints()[2].mModelMatrix.fXAxis(), far.fXAxis());
}

TEST(LimbSolver, StaysFiniteForTargetsAtOrNearTheHip)
{
    // A short shin cannot bring the ankle nearer the hip than 0.5: the knee folds fully.
    tLimbSolver leg = fLeg(1.0f, 0.5f);
    EXPECT_EQ(leg.fSolve(Math::tMat3f::cIdentity,
                         Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.2f, 0.0f))),
              tLimbSolver::cReached);
    EXPECT_TRUE(fFinite(leg));
    // The cosine (0.04 - 1 - 0.25) / -1 = 1.21 is clamped to 1, the bend is 180 degrees and the
    // ankle lands 1 - 0.5 from the hip.
    EXPECT_NEAR(fJointAt(leg, 2).fLength(), 0.5f, 1e-3f);

    // A long shin reaches behind the hip (alpha flips): dist^2 < shin^2 - thigh^2.
    tLimbSolver reversed = fLeg(0.5f, 1.0f);
    const Math::tVec3f near(0.0f, 0.0f, 0.7f);
    EXPECT_EQ(reversed.fSolve(Math::tMat3f::cIdentity, Math::tMat3f(Math::tQuatf::cIdentity, near)),
              tLimbSolver::cReached);
    fExpectNear(fJointAt(reversed, 2), near);

    tLimbSolver atHip = fLeg(1.0f, 1.0f);
    // Distance 0 takes the early return, which still rebuilds the matrices from the old rotations.
    EXPECT_EQ(atHip.fSolve(Math::tMat3f::cIdentity, Math::tMat3f::cIdentity), tLimbSolver::cOutOfReach);
    EXPECT_TRUE(fFinite(atHip));
}
} // namespace
} // namespace Ekr::IK
