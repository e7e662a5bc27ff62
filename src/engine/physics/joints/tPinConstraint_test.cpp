#include "engine/physics/joints/tPinConstraint.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::fPlacedAt;

// A unit-mass cube of side 1: inverse inertia 3 about every axis.
tRefCounterPtr<tRigidBody> fCube(const tVec3f& position)
{
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    body->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
    body->fSetTransform(fPlacedAt(position));
    return body;
}

void fExpectNear(const tVec3f& actual, const tVec3f& expected, f32 tolerance, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << what << " axis " << axis;
    }
}

TEST(PinConstraint, AgainstTheWorldDrivesAndMovesTheWholeShare)
{
    // Pinned at (1, 0, 0) on the body, then the body drops by 1: the error is (0, 1, 0) at a
    // lever of (1, 0, 0), where the inverse mass along y is 1 + 3 = 4.
    tRefCounterPtr<tRigidBody> body = fCube(tVec3f(0.f));
    tRefCounterPtr<tPinConstraint> pin(
        new tPinConstraint(body.fGetRawPtr(), nullptr, fPlacedAt(tVec3f(1.f, 0.f, 0.f))));
    body->fSetTransform(fPlacedAt(tVec3f(0.f, -1.f, 0.f)));
    pin->fSolve(PhysicsTest::cStep, 1.f);
    // The impulse 8.5 / 4 = 2.125 raises the point's speed along y by the drive, 8.5.
    fExpectNear(body->fLinearVelocity(), tVec3f(0.f, 2.125f, 0.f), 1e-5f, "linear");
    fExpectNear(body->fAngularVelocity(), tVec3f(0.f, 0.f, 6.375f), 1e-5f, "angular");
    fExpectNear(body->fTransform().fTranslation(), tVec3f(0.f, -1.f + 0.929f, 0.f), 1e-6f, "moved");

    // A drive with |t|² at or below 0.001 gives no impulse; the move still happens.
    tRefCounterPtr<tRigidBody> still = fCube(tVec3f(0.f));
    tRefCounterPtr<tPinConstraint> small(
        new tPinConstraint(still.fGetRawPtr(), nullptr, fPlacedAt(tVec3f(1.f, 0.f, 0.f))));
    still->fSetTransform(fPlacedAt(tVec3f(0.f, -0.003f, 0.f)));
    small->fSolve(PhysicsTest::cStep, 1.f);
    EXPECT_EQ(still->fLinearVelocity(), tVec3f(0.f));
    EXPECT_EQ(still->fAngularVelocity(), tVec3f(0.f));
    EXPECT_NEAR(still->fTransform().fTranslation().y, -0.003f + 0.003f * 0.929f, 1e-7f);
}

TEST(PinConstraint, BetweenBodiesEachTakesHalf)
{
    // The joint at (1, 0, 0) between cubes at the origin and at (2, 0, 0); B then rises by 0.5.
    tRefCounterPtr<tRigidBody> a = fCube(tVec3f(0.f));
    tRefCounterPtr<tRigidBody> b = fCube(tVec3f(2.f, 0.f, 0.f));
    tRefCounterPtr<tPinConstraint> pin(
        new tPinConstraint(a.fGetRawPtr(), b.fGetRawPtr(), fPlacedAt(tVec3f(1.f, 0.f, 0.f))));
    b->fSetTransform(fPlacedAt(tVec3f(2.f, 0.5f, 0.f)));
    pin->fSolve(PhysicsTest::cStep, 1.f);
    // Drive 4.25 at the midpoint (1, 0.25, 0): inverse masses along y 4 on each side.
    fExpectNear(a->fLinearVelocity(), tVec3f(0.f, 0.53125f, 0.f), 1e-5f, "A linear");
    fExpectNear(b->fLinearVelocity(), tVec3f(0.f, -0.53125f, 0.f), 1e-5f, "B linear");
    const tVec3f middle(1.f, 0.25f, 0.f);
    EXPECT_NEAR(a->fVelocityAtPoint(middle).y - b->fVelocityAtPoint(middle).y, 4.25f, 1e-5f);
    fExpectNear(a->fTransform().fTranslation(), tVec3f(0.f, 0.5f * 0.4645f, 0.f), 1e-6f, "A moved");
    fExpectNear(b->fTransform().fTranslation(), tVec3f(2.f, 0.5f - 0.5f * 0.4645f, 0.f), 1e-6f, "B moved");

    // Equal points at equal speeds: nothing happens.
    tRefCounterPtr<tRigidBody> c = fCube(tVec3f(0.f));
    tRefCounterPtr<tRigidBody> d = fCube(tVec3f(2.f, 0.f, 0.f));
    tRefCounterPtr<tPinConstraint> held(
        new tPinConstraint(c.fGetRawPtr(), d.fGetRawPtr(), fPlacedAt(tVec3f(1.f, 0.f, 0.f))));
    c->fSetLinearVelocity(tVec3f(1.f, 0.f, 0.f));
    d->fSetLinearVelocity(tVec3f(1.f, 0.f, 0.f));
    held->fSolve(PhysicsTest::cStep, 1.f);
    EXPECT_EQ(c->fLinearVelocity(), tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(d->fTransform().fTranslation(), tVec3f(2.f, 0.f, 0.f));
}

TEST(PinConstraint, RotateAlsoTurnsAboutTheFallbackAxisAndNeverMakesNaN)
{
    tScopedDevVar rotate("Physics_PinConstraint_RotateAlso", "true");
    const f32 turned = 0.929f * Math::cPi;

    // Pinned at (1, 0, 0), then turned half round y: the point lies opposite its target. The
    // fallback axis is (-1, 0, 0) × y = -z, so the point swings up through +y.
    tRefCounterPtr<tRigidBody> body = fCube(tVec3f(0.f));
    tRefCounterPtr<tPinConstraint> pin(
        new tPinConstraint(body.fGetRawPtr(), nullptr, fPlacedAt(tVec3f(1.f, 0.f, 0.f))));
    body->fSetTransform(tMat3f(Math::tQuatf(Math::tAxisAnglef(tVec3f::cYAxis, Math::cPi)), tVec3f(0.f)));
    pin->fSolve(PhysicsTest::cStep, 1.f);
    const tVec3f point = body->fTransform().fXformPoint(tVec3f(1.f, 0.f, 0.f));
    fExpectNear(point, tVec3f(-std::cos(turned), std::sin(turned), 0.f), 1e-4f, "turned point");
    fExpectNear(body->fTransform().fTranslation(), tVec3f(0.f), 1e-6f, "centre stays");

    // A point at the body's centre turns nothing; the body still moves towards the target.
    tRefCounterPtr<tRigidBody> centred = fCube(tVec3f(0.f));
    tRefCounterPtr<tPinConstraint> atCentre(
        new tPinConstraint(centred.fGetRawPtr(), nullptr, tMat3f::cIdentity));
    centred->fSetTransform(fPlacedAt(tVec3f(0.f, -1.f, 0.f)));
    atCentre->fSolve(PhysicsTest::cStep, 1.f);
    const tMat3f& moved = centred->fTransform();
    fExpectNear(moved.fTranslation(), tVec3f(0.f, -1.f + 0.929f, 0.f), 1e-6f, "centre moved");
    fExpectNear(moved.fXAxis(), tVec3f::cXAxis, 0.f, "not turned");
    fExpectNear(moved.fYAxis(), tVec3f::cYAxis, 0.f, "not turned");
}
} // namespace
} // namespace Ekr
