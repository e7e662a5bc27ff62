#include "engine/physics/joints/tRagDollJoint.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tQuatf;
using Math::tVec3f;
using PhysicsTest::cStep;
using PhysicsTest::fPlacedAt;

// The turn about z of a rotation about z, within [-pi, pi].
f32 fAngleAboutZ(const tQuatf& q)
{
    const f32 angle = 2.f * std::atan2(q.z, q.w);
    return std::remainder(angle, 2.f * 3.1415927f);
}

tQuatf fAboutZ(f32 angle)
{
    return tQuatf(0.f, 0.f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Unit cubes: A at the origin, B at (2, 0, 0), joined at (1, 0, 0) with the frames' axes
// those of the world. B can then be turned about z around the joint point, which leaves the
// pin with nothing to do (same point, and with no spin about the levers no point velocity).
struct tPair
{
    tPair()
    {
        for (tRefCounterPtr<tRigidBody>* body : {&a, &b})
        {
            *body = new tRigidBody();
            (*body)->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
        }
        b->fSetTransform(fPlacedAt(tVec3f(2.f, 0.f, 0.f)));
        joint = new tRagDollJoint(a.fGetRawPtr(), b.fGetRawPtr(), fPlacedAt(tVec3f(1.f, 0.f, 0.f)));
    }
    // Turns the body about z around the joint point.
    static void fTurn(tRigidBody& body, f32 angle, const tVec3f& centreArm)
    {
        tMat3f m = tMat3f::cIdentity;
        fAboutZ(angle).fToMatrix(m);
        m.fSetTranslation(tVec3f(1.f, 0.f, 0.f) + m.fXformVector(centreArm));
        body.fSetTransform(m);
    }
    void fTurnB(f32 angle) { fTurn(*b, angle, tVec3f(1.f, 0.f, 0.f)); }
    void fTurnA(f32 angle) { fTurn(*a, angle, tVec3f(-1.f, 0.f, 0.f)); }
    f32 fRelativeAngle() const
    {
        return fAngleAboutZ(tQuatf(a->fTransform()).fInverse() * tQuatf(b->fTransform()));
    }

    tRefCounterPtr<tRigidBody> a;
    tRefCounterPtr<tRigidBody> b;
    tRefCounterPtr<tRagDollJoint> joint;
};

// Compares the two bodies' transforms through the images of a few points.
void fExpectPlaced(const tRigidBody& actual, const tRigidBody& expected, const char* what)
{
    for (const tVec3f& point :
         {tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f), tVec3f(0.f, 0.f, 1.f)})
    {
        const tVec3f a = actual.fTransform().fXformPoint(point);
        const tVec3f e = expected.fTransform().fXformPoint(point);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(a[axis], e[axis], 1e-5f) << what << " axis " << axis;
        }
    }
}

void fExpectSpin(const tRigidBody& body, const tVec3f& expected, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(body.fAngularVelocity()[axis], expected[axis], 1e-5f) << what << " axis " << axis;
    }
}

TEST(RagDollJoint, LimitSpringPushesBackIntoTheLimits)
{
    // Only the limit spring: z limited to [-0.2, 0.2] (order XYZ), x and y to [-1, 1]. Beyond
    // the limit by d the spring gives B 12 * d / 2 back towards it and A the opposite; at or
    // within the limit nothing.
    const tScopedDevVar noDrive("Physics_Ragdoll_AnimDo", "false");
    struct tCase
    {
        f32 angle;
        f32 spinB;
    };
    const tCase cases[] = {{0.5f, -1.8f}, {-0.5f, 1.8f}, {0.3f, -0.6f}, {0.2f, 0.f}, {0.1f, 0.f}, {0.f, 0.f}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.angle);
        tPair pair;
        pair.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
        pair.fTurnB(c.angle);
        pair.joint->fSolve(cStep, 1.f);
        fExpectSpin(*pair.b, tVec3f(0.f, 0.f, c.spinB), "B");
        fExpectSpin(*pair.a, tVec3f(0.f, 0.f, -c.spinB), "A");
    }

    // Damping against the bodies' relative spin along the axis: B already spinning -1 about z
    // (A still) is first mixed by the coupling (mean -0.25: A -0.025, B -0.925), then gets
    // -1.8 - 0.075 * (-0.925 + 0.025) = -1.7325.
    const tScopedDevVar noPinDamping("Physics_PinConstraint_PositionDMix", "0");
    tPair pair;
    pair.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
    pair.fTurnB(0.5f);
    pair.b->fSetAngularVelocity(tVec3f(0.f, 0.f, -1.f));
    pair.joint->fSolve(cStep, 1.f);
    fExpectSpin(*pair.b, tVec3f(0.f, 0.f, -0.925f - 1.7325f), "damped B");
    fExpectSpin(*pair.a, tVec3f(0.f, 0.f, -0.025f + 1.7325f), "damped A");

    // The weight scales the spring, not the damping: half of 1.8.
    tPair half;
    half.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
    half.fTurnB(0.5f);
    half.joint->fSolve(cStep, 0.5f);
    fExpectSpin(*half.b, tVec3f(0.f, 0.f, -0.9f), "half weight");
}

TEST(RagDollJoint, RelaxationTurnsBothFramesBackAboutTheJointPoint)
{
    // B at 0.5 with z limited to 0.2: the correction is -0.3. Half of it is applied (relax
    // angle 1, halved), B taking A's share 0.75 of that (-0.1125) and A the child's 0.25
    // (+0.0375), so 0.35 is left. The joint point stays at (1, 0, 0) on both bodies.
    const tScopedDevVar relax("Physics_Ragdoll_RelaxDo", "true");
    const tScopedDevVar noTorque("Physics_Ragdoll_TorqueDo", "false");
    const tScopedDevVar noDrive("Physics_Ragdoll_AnimDo", "false");
    tPair pair;
    pair.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
    pair.fTurnB(0.5f);
    pair.joint->fSolve(cStep, 1.f);

    tPair expected;
    expected.fTurnB(0.5f - 0.1125f);
    expected.fTurnA(0.0375f);
    fExpectPlaced(*pair.b, *expected.b, "B");
    fExpectPlaced(*pair.a, *expected.a, "A");
    EXPECT_NEAR(pair.fRelativeAngle(), 0.35f, 1e-5f);
    fExpectSpin(*pair.a, tVec3f(0.f), "A");
    fExpectSpin(*pair.b, tVec3f(0.f), "B");

    // A child influence of 1 leaves B where it is and turns A (the parent) the half way.
    const tScopedDevVar child("Physics_Ragdoll_ChildInfluence", "1");
    tPair parent;
    parent.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
    parent.fTurnB(0.5f);
    parent.joint->fSolve(cStep, 1.f);
    tPair parentExpected;
    parentExpected.fTurnB(0.5f);
    parentExpected.fTurnA(0.15f);
    fExpectPlaced(*parent.b, *parentExpected.b, "B as parent");
    fExpectPlaced(*parent.a, *parentExpected.a, "A as parent");
}

TEST(RagDollJoint, DriveTurnsBTowardsItsTarget)
{
    // Aligned bodies, no limits, target 0.4 about z: the drive gives B 2 * 0.4 / 2 = 0.4 and A
    // -0.4; the limit spring adds nothing.
    tPair pair;
    pair.joint->fSetTargetRotation(fAboutZ(0.4f));
    pair.joint->fSolve(cStep, 1.f);
    fExpectSpin(*pair.b, tVec3f(0.f, 0.f, 0.4f), "B");
    fExpectSpin(*pair.a, tVec3f(0.f, 0.f, -0.4f), "A");

    // A target measured from A's frame: A turned by 0.1, B by 0.3 and target 0.4 leave 0.2 to
    // go: 0.2 for B.
    tPair turned;
    turned.fTurnA(0.1f);
    turned.fTurnB(0.3f);
    turned.joint->fSetTargetRotation(fAboutZ(0.4f));
    turned.joint->fSolve(cStep, 1.f);
    fExpectSpin(*turned.b, tVec3f(0.f, 0.f, 0.2f), "from A's frame");

    // Beyond half a turn the drive takes the short way: 3.4 is -2.8832 the other way round.
    tPair far;
    far.joint->fSetTargetRotation(fAboutZ(3.4f));
    far.joint->fSolve(cStep, 1.f);
    fExpectSpin(*far.b, tVec3f(0.f, 0.f, 3.4f - 2.f * 3.1415927f), "short way");

    // Turning the bodies on by their spins (the pin's damping off: the turns are made about the
    // joint point), B settles on its target.
    const tScopedDevVar noPinDamping("Physics_PinConstraint_PositionDMix", "0");
    tPair run;
    run.joint->fSetTargetRotation(fAboutZ(0.4f));
    const f32 dt = 1.f / 120.f;
    for (int i = 0; i < 240; ++i)
    {
        run.joint->fSolve(dt, 1.f);
        const f32 angleA = fAngleAboutZ(tQuatf(run.a->fTransform()));
        const f32 angleB = run.fRelativeAngle() + angleA;
        run.fTurnA(angleA + run.a->fAngularVelocity().z * dt);
        run.fTurnB(angleB + run.b->fAngularVelocity().z * dt);
    }
    EXPECT_NEAR(run.fRelativeAngle(), 0.4f, 1e-3f);
}

TEST(RagDollJoint, SwitchesAndTheTestAngle)
{
    // Disabled: only the pin solves; the test angle still sets the target (90 degrees about y).
    {
        const tScopedDevVar off("Physics_Ragdoll_Enable", "false");
        const tScopedDevVar test("Physics_Ragdoll_TestAngleEnable", "true");
        const tScopedDevVar angle("Physics_Ragdoll_TestAngle", "90");
        tPair pair;
        pair.joint->fSetLimits(0, tVec3f(-1.f, -1.f, -0.2f), tVec3f(1.f, 1.f, 0.2f));
        pair.fTurnB(0.5f);
        pair.a->fSetAngularVelocity(tVec3f(1.f, 0.f, 0.f));
        pair.joint->fSolve(cStep, 1.f);
        fExpectSpin(*pair.a, tVec3f(1.f, 0.f, 0.f), "A");
        fExpectSpin(*pair.b, tVec3f(0.f), "B");
        const tQuatf target = pair.joint->fTargetRotation();
        EXPECT_NEAR(target.y, std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(target.w, std::sqrt(0.5f), 1e-6f);
        EXPECT_EQ(target.x, 0.f);
        EXPECT_EQ(target.z, 0.f);
    }
    // Enabled without limits or target: only the coupling mixes the spins (A spinning 1 about
    // its lever: mean 0.75, A 0.975, B 0.075); their sum is kept.
    tPair pair;
    pair.a->fSetAngularVelocity(tVec3f(1.f, 0.f, 0.f));
    pair.joint->fSolve(cStep, 1.f);
    fExpectSpin(*pair.a, tVec3f(0.975f, 0.f, 0.f), "A");
    fExpectSpin(*pair.b, tVec3f(0.075f, 0.f, 0.f), "B");
}
} // namespace
} // namespace Ekr
