/*
 * Checks the solver on short chains laid out along Z, calling the limit step alone and then whole
 * solves. Between them the tests cover hinges, fixed joints, free joints and limited balls, each
 * kind following from the limits set before the joint is added. Results are compared through
 * solved rotations and the end matrix, and the solves rely on the default tunables.
 */
#include "engine/anim/ik/tCCDSolver.hpp"

#include "engine/math/EulerAngles.hpp"
#include "engine/math/tAxisAngle.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::IK
{
namespace
{
Math::tQuatf fTurn(const Math::tVec3f& axis, f32 angle)
{
    return Math::tQuatf(Math::tAxisAngle<f32>(axis, angle));
}

// Offsets the joint along Z from its parent, with no rest rotation. The index must match the order
// of adding, because the solver finds the parent through it.
tJoint fJoint(u8 index, f32 offset)
{
    tJoint joint(Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.0f, 0.0f, offset)));
    joint.mChainIndex = index;
    return joint;
}

// The angle about Y of a rotation that turns only about Y.
f32 fAngleAboutY(const Math::tQuatf& q)
{
    return 2.0f * std::atan2(q.y, q.w);
}

TEST(CCDSolver, HingesClampTheirAngleAboutY)
{
    // The clamp acts on atan2(R20, R00), minus the angle about Y: [-0.2, 0.8] turns +1 into +0.2.
    struct tCase
    {
        f32 mMin, mMax, mTurn, mExpected;
    };
    // Symmetric limits cannot reveal the sign convention, so two cases use [-0.2, 0.8]. There a
    // turn of -0.5 passes unchanged, because it is measured as +0.5.
    for (const tCase& c :
         {tCase{-0.5f, 0.5f, 1.0f, 0.5f}, tCase{-0.5f, 0.5f, -1.0f, -0.5f}, tCase{-0.2f, 0.8f, 1.0f, 0.2f},
          tCase{-0.2f, 0.8f, -0.5f, -0.5f}, tCase{-0.5f, 0.5f, 0.3f, 0.3f}})
    {
        tCCDSolver solver;
        tJoint hinge = fJoint(0, 0.0f);
        // Only Y has a range while X and Z are pinned to zero, which is what makes the joint
        // classify as a hinge.
        hinge.mMinLimits = Math::tVec3f(0.0f, c.mMin, 0.0f);
        hinge.mMaxLimits = Math::tVec3f(0.0f, c.mMax, 0.0f);
        solver.fAddJoint(hinge);
        tJoint& added = solver.fJoints()[0];
        ASSERT_EQ(added.mKind, tJoint::cHinge);
        // A turn about X besides is discarded.
        added.mSolvedRotation =
            fTurn(Math::tVec3f(0.0f, 1.0f, 0.0f), c.mTurn) * fTurn(Math::tVec3f(1.0f, 0.0f, 0.0f), 0.3f);
        solver.fApplyLimits(added);
        EXPECT_NEAR(fAngleAboutY(added.mSolvedRotation), c.mExpected, 1e-4f) << c.mMin << " " << c.mTurn;
        EXPECT_FLOAT_EQ(added.mSolvedRotation.x, 0.0f);
        EXPECT_FLOAT_EQ(added.mSolvedRotation.z, 0.0f);
    }
}

TEST(CCDSolver, ATargetAtTheEndRunsNoIterationAndFixedJointsStayStraight)
{
    tCCDSolver solver;
    solver.fAddJoint(fJoint(0, 0.0f));
    solver.fAddJoint(fJoint(1, 1.0f));
    solver.fAddJoint(fJoint(2, 1.0f));
    const Math::tQuatf bent = fTurn(Math::tVec3f(1.0f, 0.0f, 0.0f), 0.4f);
    solver.fJoints()[1].mSolvedRotation = bent;
    solver.fUpdateJointMatrices();
    // A copy is needed, because fEndMatrix returns a reference to a member that the solve
    // rewrites.
    const Math::tMat3f end = solver.fEndMatrix();
    // The same parent and rotations reproduce the same end matrix, so the error is exactly 0 and
    // does not exceed the default tolerance of 0. The loop body never runs and the bend in joint 1
    // survives.
    EXPECT_EQ(solver.fSolve(Math::tMat3f::cIdentity, end, nullptr), 1);
    for (u32 i = 0; i < 3; ++i)
    {
        const Math::tQuatf expected = i == 1 ? bent : Math::tQuatf::cIdentity;
        EXPECT_EQ(solver.fJoints()[i].mSolvedRotation.x, expected.x) << i;
        EXPECT_EQ(solver.fJoints()[i].mSolvedRotation.w, expected.w) << i;
    }

    // A chain whose every joint has equal limits does not move towards any target.
    tCCDSolver fixed;
    for (u8 i = 0; i < 2; ++i)
    {
        tJoint joint = fJoint(i, i == 0 ? 0.0f : 1.0f);
        // Equal limits make the joint fixed whatever their value: the solve resets it to identity,
        // not to the 0.1 given here.
        joint.mMinLimits = joint.mMaxLimits = Math::tVec3f(0.1f, 0.0f, 0.0f);
        fixed.fAddJoint(joint);
    }
    fixed.fJoints()[0].mSolvedRotation = bent;
    EXPECT_EQ(fixed.fJoints()[0].mKind, tJoint::cFixed);
    EXPECT_EQ(fixed.fSolve(Math::tMat3f::cIdentity,
                           Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(1.0f, 0.0f, 0.0f)), nullptr),
              1);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(fixed.fJoints()[i].mSolvedRotation.w, 1.0f) << i;

    tCCDSolver empty;
    EXPECT_EQ(empty.fSolve(Math::tMat3f::cIdentity, end, nullptr), 0);
}

TEST(CCDSolver, FreeChainsCloseInAndLimitedBallsTurnWithinTheirLimits)
{
    // Three free joints, each segment 1 long, reaching for a point to the side.
    tCCDSolver free;
    for (u8 i = 0; i < 3; ++i)
        free.fAddJoint(fJoint(i, i == 0 ? 0.0f : 1.0f));
    // The target is about 1.56 from the root, within the chain's reach of 2. The straight chain
    // ends at (0, 0, 2), about 1.28 away, so the solve has to bring the end within about 0.32.
    const Math::tMat3f target(Math::tQuatf::cIdentity, Math::tVec3f(1.0f, 0.0f, 1.2f));
    // Adding joints computes no matrices, so the end matrix has to be refreshed before the
    // starting distance is measured.
    free.fUpdateJointMatrices();
    const f32 before = fTranslationDistance(free.fEndMatrix(), target);
    EXPECT_EQ(free.fSolve(Math::tMat3f::cIdentity, target, nullptr), 1);
    EXPECT_LT(fTranslationDistance(free.fEndMatrix(), target), 0.25f * before);

    // A ball joint limited to 0.3 rad per axis turns towards a target 90 degrees away, and stops
    // at its limits.
    tCCDSolver limited;
    tJoint ball = fJoint(0, 0.0f);
    ball.mMinLimits = Math::tVec3f(-0.3f, -0.3f, -0.3f);
    ball.mMaxLimits = Math::tVec3f(0.3f, 0.3f, 0.3f);
    limited.fAddJoint(ball);
    limited.fAddJoint(fJoint(1, 1.0f));
    ASSERT_EQ(limited.fJoints()[0].mKind, tJoint::cLimitedBall);
    EXPECT_EQ(limited.fSolve(Math::tMat3f::cIdentity,
                             Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(1.0f, 0.0f, 0.0f)), nullptr),
              1);
    const Math::tQuatf solved = limited.fJoints()[0].mSolvedRotation;
    // A w below 0.999 means a turn of more than about 0.09 rad, since w is the cosine of half the
    // angle.
    EXPECT_LT(solved.w, 0.999f) << "the joint turned";
    const Math::tVec3f angles = Math::fEulerFromQuat(solved, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::fabs(angles[k]), 0.3f + 1e-4f) << k;
    // The end is 1 from the ball joint, so a turn of 0.3 rad about Y moves it sideways by sin 0.3,
    // about 0.295. More than 0.2 shows that the joint used most of its range.
    EXPECT_GT(limited.fEndMatrix().fTranslation().x, 0.2f);
}
} // namespace
} // namespace Ekr::IK
