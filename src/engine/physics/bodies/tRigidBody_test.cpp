/*
 * Drives a body by hand through the calls a world would make, pre-step then integration, and
 * checks velocities, positions and contact impulses against numbers worked out beforehand. Bodies
 * stand alone except where an island or the manifolds of several bodies matter; those tests add
 * them to a tTestSpace. Expected values lean on the defaults a new body starts with, such as
 * gravity of -11.8 and a linear damping factor of 0.99, so changing a default changes the results
 * here. Settings are switched through tScopedDevVar, whose effect ends with its scope.
 */
#include "engine/physics/bodies/tRigidBody.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidState.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

using PhysicsTest::cStep;
using PhysicsTest::fNewContact;
using PhysicsTest::fPlacedAt;
using PhysicsTest::tTestSpace;

TEST(RigidBody, PreStepAddsGravityAfterDampingAndIntegrationFollowsStepBodies)
{
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    body->fPreStep(cStep);
    // Gravity's share of one step. The body starts at rest, so damping has nothing to scale and
    // the first pre-step leaves exactly this speed.
    const f32 first = -11.8f * cStep;
    EXPECT_EQ(body->fLinearVelocity(), tVec3f(0.f, first, 0.f));
    EXPECT_EQ(body->fLinearVelocity().y, first);
    body->fPreStep(cStep);
    // Pins the order inside the pre-step: the old speed is damped first, then a full share of
    // gravity is added. Adding first would give (first + first) * 0.99 instead. The comparison is
    // exact, so the arithmetic has to run in this order.
    EXPECT_EQ(body->fLinearVelocity().y, first * 0.99f + first);

    // Without body stepping the velocity keeps growing but nothing moves.
    {
        tScopedDevVar stepBodies("Physics_StepBodies", "false");
        body->fIntegrate(cStep);
        body->fPreStep(cStep);
        body->fIntegrate(cStep);
        EXPECT_EQ(body->fTransform().fTranslation(), tVec3f(0.f));
        // Another pre-step took place with stepping off. Gravity is negative, so its share pushes
        // the speed below the damped value alone.
        EXPECT_LT(body->fLinearVelocity().y, (first * 0.99f + first) * 0.99f);
    }
    // Read before integrating: the distance moved must come from this speed, with nothing carried
    // over from the two integrations that were switched off.
    const f32 speed = body->fLinearVelocity().y;
    body->fIntegrate(cStep);
    EXPECT_EQ(body->fTransform().fTranslation().y, speed * cStep);

    // Spinning a quarter turn a second about y for one step turns x towards -z.
    body->fTeleport(tMat3f::cIdentity);
    // Set after the teleport, which zeroes the velocities; the other way round the spin would be
    // lost. The teleport also ends the fall from the first half of the test.
    body->fSetAngularVelocity(tVec3f(0.f, Math::cPiOver2, 0.f));
    body->fIntegrate(cStep);
    const f32 angle = Math::cPiOver2 * cStep;
    EXPECT_NEAR(body->fTransform().fXAxis().x, std::cos(angle), 1e-4f);
    EXPECT_NEAR(body->fTransform().fXAxis().z, -std::sin(angle), 1e-4f);
}

TEST(RigidBody, MassBoxGivesTheInertiaOfTwiceASolidBox)
{
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    body->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
    EXPECT_FLOAT_EQ(body->fInverseMass(), 1.f);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Full extents are 1, so each diagonal entry is (1 + 1) * 2 / 12 * 1 = 1/3 and its inverse
        // 3. A solid cube would have 1/6 and 6.
        EXPECT_FLOAT_EQ(body->fInverseInertiaLocal()[axis], 3.f);
    }
    // A box 1 x 2 x 4 of mass 2: I = (4 + 16, 1 + 16, 1 + 4) · 2 / 12 · 2.
    body->fSetMassBox(0.5f, 1.f, 2.f, 2.f, 1.f);
    // The body stores inverses: 20 * 2 / 12 * 2 = 80 / 12 about x, hence 12 / 80. In the same way
    // 17 gives 12 / 68 and 5 gives 12 / 20.
    EXPECT_FLOAT_EQ(body->fInverseInertiaLocal().x, 12.f / 80.f);
    EXPECT_FLOAT_EQ(body->fInverseInertiaLocal().y, 12.f / 68.f);
    EXPECT_FLOAT_EQ(body->fInverseInertiaLocal().z, 12.f / 20.f);
    // Turned a quarter about z, the world x axis meets the body's y inertia.
    body->fSetTransform(tMat3f(Math::tQuatf(Math::tAxisAnglef(tVec3f::cZAxis, Math::cPiOver2)), tVec3f(0.f)));
    // No call to fUpdateWorldInertia comes between, so fSetTransform itself has to refresh the
    // world tensor. The local diagonal stays as it was.
    EXPECT_NEAR(body->fInvInertiaTimes(tVec3f::cXAxis).x, 12.f / 68.f, 1e-6f);
    EXPECT_NEAR(body->fInvInertiaTimes(tVec3f::cYAxis).y, 12.f / 80.f, 1e-6f);
}

TEST(RigidBody, AnAsleepIslandNeitherFallsNorPrunes)
{
    tRefCounterPtr<tTestSpace> space(new tTestSpace());
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    space->fAdd(body.fGetRawPtr());
    // Entering a world that has no island gives the body one of its own, which this test puts to
    // sleep and wakes directly.
    tIsland* island = body->fTopIsland();
    ASSERT_NE(island, nullptr);

    // A point against static geometry, already stale and out of life.
    tRefCounterPtr<tPersistentContactManifold> manifold(
        new tPersistentContactManifold(body.fGetRawPtr(), nullptr, nullptr, nullptr, false, 0));
    body->fAddManifold(manifold.fGetRawPtr());
    // The depth of -1 means the surfaces are apart. Together with a life of 0 this makes the point
    // one that an awake pre-step drops.
    manifold->fAddContact(fNewContact(tVec3f(0.f, -1.f, 0.f), tVec3f::cYAxis, -1.f));
    manifold->fPoint(0).mLife = 0;

    // Nothing wakes the island between these two calls, so it ends the step asleep.
    island->fBeginStep();
    island->fEndStep();
    ASSERT_TRUE(body->fIsAsleep());
    body->fPreStep(cStep);
    body->fIntegrate(cStep);
    EXPECT_EQ(body->fLinearVelocity(), tVec3f(0.f));
    EXPECT_EQ(body->fTransform().fTranslation(), tVec3f(0.f));
    // The dead point survives: an asleep body's pre-step leaves its manifolds alone as well as its
    // velocity.
    EXPECT_EQ(manifold->fCount(), 1u);

    island->fWakeUp();
    body->fPreStep(cStep);
    EXPECT_EQ(manifold->fCount(), 0u);
    // Exactly one step of gravity, so the step spent asleep left no force or speed behind to be
    // caught up on.
    EXPECT_EQ(body->fLinearVelocity().y, -11.8f * cStep);
    body->fRemoveManifold(manifold.fGetRawPtr());
    space->fRemove(body.fGetRawPtr());
}

TEST(RigidBody, TeleportEmptiesEveryManifoldOfTheBody)
{
    tRefCounterPtr<tTestSpace> space(new tTestSpace());
    tRefCounterPtr<tRigidBody> bodies[4];
    for (tRefCounterPtr<tRigidBody>& body : bodies)
    {
        body = new tRigidBody();
        space->fAdd(body.fGetRawPtr());
    }
    tRigidBody* const a = bodies[0].fGetRawPtr();
    // a's own manifold with b, another against static geometry, c's manifold with a as its
    // body B, and d's with c, which does not involve a.
    struct tMade
    {
        tRigidBody* mOwner;
        tRigidBody* mOther;
        bool mCleared;
    };
    // The third entry is the hard one: the manifold is filed with c, so emptying just the
    // manifolds a owns would miss it. The last one shares c with it but must keep its point, which
    // shows that clearing stops at manifolds naming a.
    const tMade made[] = {{a, bodies[1].fGetRawPtr(), true},
                          {a, nullptr, true},
                          {bodies[2].fGetRawPtr(), a, true},
                          {bodies[3].fGetRawPtr(), bodies[2].fGetRawPtr(), false}};
    std::vector<tRefCounterPtr<tPersistentContactManifold>> manifolds;
    for (const tMade& entry : made)
    {
        manifolds.emplace_back(
            new tPersistentContactManifold(entry.mOwner, entry.mOther, nullptr, nullptr, false, 0));
        entry.mOwner->fAddManifold(manifolds.back().fGetRawPtr());
        manifolds.back()->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, 0.01f));
    }
    a->fSetLinearVelocity(tVec3f(1.f, 2.f, 3.f));
    a->fTeleport(fPlacedAt(tVec3f(5.f, 0.f, 0.f)));
    EXPECT_EQ(a->fLinearVelocity(), tVec3f(0.f));
    for (u32 i = 0; i < manifolds.size(); ++i)
    {
        EXPECT_EQ(manifolds[i]->fCount(), made[i].mCleared ? 0u : 1u) << i;
        // The owner lets go of its manifold before the vector drops the test's references below.
        made[i].mOwner->fRemoveManifold(manifolds[i].fGetRawPtr());
    }
    manifolds.clear();
}

// A unit-mass cube of side 1 (inverse inertia 3 about each axis) at the origin, hit at the
// middle of its bottom face from below, so that a push along the normal turns nothing and a
// sliding push along x meets 1 + 0.5² · 3 = 1.75 of inverse mass.
struct tResponseCase
{
    const char* mName;
    tVec3f mVelocity;
    // Overlap along the normal; positive when the surfaces penetrate.
    f32 mDepth;
    // Scales how far the body is moved out of the depth. It does not scale the impulse.
    f32 mWeight;
    f32 mRestitution;
    f32 mFriction;
    // Dev variables, as name and value, in force for this case alone.
    std::vector<std::pair<const char*, const char*>> mVars;
    // The impulse the call should return; the body's velocity is not changed by it.
    tVec3f mImpulse;
    // Where the body should end up. It starts at the origin, so this is also the correction
    // applied.
    tVec3f mMoved;
};

TEST(RigidBody, RespondsToASingleContact)
{
    const tVec3f point(0.f, -0.5f, 0.f);
    // The impulse that cancels a slide of 1 along x, about -0.571. With a normal impulse of 2,
    // friction 0.5 allows up to 1, so the slide stops completely; friction 0.2 allows 0.4, so the
    // answer is cut to -0.4.
    const f32 stopSlide = -1.f / 1.75f;
    // The normal meets an inverse mass of 1, so the normal impulse equals the speed change: 2
    // stops an approach at 2, and restitution 1 doubles it to 4. Impulse and correction are
    // separate: an approach of 0.005 gets no impulse yet moves 0.1 * 0.5 = 0.05. With the
    // penetration factor, 0.2 * 0.5 * 0.5 also gives 0.05. Without Physics_Translate a depth
    // leaves the position alone, and with Physics_StepBodies off both answers are zero.
    const std::vector<tResponseCase> cases = {
        {"stops the approach",
         tVec3f(0.f, -2.f, 0.f),
         0.1f,
         1.f,
         0.f,
         0.5f,
         {},
         tVec3f(0.f, 2.f, 0.f),
         tVec3f(0.f)},
        {"restitution 1 reverses it",
         tVec3f(0.f, -2.f, 0.f),
         0.1f,
         1.f,
         1.f,
         0.5f,
         {},
         tVec3f(0.f, 4.f, 0.f),
         tVec3f(0.f)},
        {"friction under its limit stops the slide",
         tVec3f(1.f, -2.f, 0.f),
         0.f,
         1.f,
         0.f,
         0.5f,
         {},
         tVec3f(stopSlide, 2.f, 0.f),
         tVec3f(0.f)},
        {"friction held to 0.2 of the normal part",
         tVec3f(1.f, -2.f, 0.f),
         0.f,
         1.f,
         0.f,
         0.2f,
         {},
         tVec3f(-0.4f, 2.f, 0.f),
         tVec3f(0.f)},
        {"no friction coefficient, no friction part",
         tVec3f(1.f, -2.f, 0.f),
         0.f,
         1.f,
         0.f,
         0.f,
         {},
         tVec3f(0.f, 2.f, 0.f),
         tVec3f(0.f)},
        {"friction switched off",
         tVec3f(1.f, -2.f, 0.f),
         0.f,
         1.f,
         0.f,
         0.5f,
         {{"Physics_RigidBody_ApplyFriction", "false"}},
         tVec3f(0.f, 2.f, 0.f),
         tVec3f(0.f)},
        {"speed bias from the depth",
         tVec3f(0.f, -2.f, 0.f),
         0.1f,
         1.f,
         0.f,
         0.5f,
         {{"Physics_TranslateM", "1"}},
         tVec3f(0.f, 2.3f, 0.f),
         tVec3f(0.f)},
        {"too slow answers nothing but still moves out",
         tVec3f(0.f, -0.005f, 0.f),
         0.1f,
         0.5f,
         0.f,
         0.5f,
         {{"Physics_Translate", "true"}},
         tVec3f(0.f),
         tVec3f(0.f, 0.05f, 0.f)},
        {"moved out by the weighted share of the depth",
         tVec3f(0.f, -2.f, 0.f),
         0.2f,
         0.5f,
         0.f,
         0.5f,
         {{"Physics_Translate", "true"}, {"Physics_RigidBody_PenetrationLerp", "0.5"}},
         tVec3f(0.f, 2.f, 0.f),
         tVec3f(0.f, 0.05f, 0.f)},
        {"bodies not stepped",
         tVec3f(0.f, -2.f, 0.f),
         0.2f,
         1.f,
         0.f,
         0.5f,
         {{"Physics_StepBodies", "false"}, {"Physics_Translate", "true"}},
         tVec3f(0.f),
         tVec3f(0.f)},
    };
    for (const tResponseCase& c : cases)
    {
        // Lives inside the loop so that each case's settings end before the next begins. It is
        // filled before the body is made because the constructor reads dev variables.
        std::vector<std::unique_ptr<tScopedDevVar>> vars;
        for (const auto& [name, value] : c.mVars)
        {
            vars.push_back(std::make_unique<tScopedDevVar>(name, value));
        }
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
        // Replaces the values taken from the dev variables, so the expected impulses depend on the
        // table and not on the defaults.
        body->fSetRestitution(c.mRestitution);
        body->fSetFriction(c.mFriction);
        body->fSetLinearVelocity(c.mVelocity);
        const tVec3f impulse =
            body->fRespondToContact(fNewContact(point, tVec3f::cYAxis, c.mDepth), c.mWeight);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(impulse[axis], c.mImpulse[axis], 1e-5f) << c.mName;
            EXPECT_NEAR(body->fTransform().fTranslation()[axis], c.mMoved[axis], 1e-6f) << c.mName;
        }
        // Applied, an answer without bias or friction leaves the point's normal speed at
        // -restitution times what it was.
        if (c.mVars.empty() && c.mFriction == 0.f)
        {
            // The response only returned the impulse, so the body still has its starting velocity
            // here. Applying 2 to an approach of -2 with restitution 0 must leave 0.
            body->fApplyImpulseAtPoint(impulse, point);
            EXPECT_NEAR(body->fVelocityAtPoint(point).y, -c.mRestitution * c.mVelocity.y, 1e-5f) << c.mName;
        }
    }
}

TEST(RigidBody, RespondsToAPairContactWithHalfTheCorrectionEach)
{
    // Two unit cubes one above the other, overlapping by 0.1 along y; the contact point lies on
    // the upper one, the other's point 0.1 below it.
    for (const bool approaching : {true, false})
    {
        tRefCounterPtr<tRigidBody> upper(new tRigidBody());
        tRefCounterPtr<tRigidBody> lower(new tRigidBody());
        for (tRigidBody* body : {upper.fGetRawPtr(), lower.fGetRawPtr()})
        {
            body->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
            // No bounce, so the impulse only has to cancel the closing speed.
            body->fSetRestitution(0.f);
        }
        upper->fSetTransform(fPlacedAt(tVec3f(0.f, 1.f, 0.f)));
        // Either the cubes close at 2, or both move up at 1 and their relative speed is 0.
        upper->fSetLinearVelocity(tVec3f(0.f, approaching ? -1.f : 1.f, 0.f));
        lower->fSetLinearVelocity(tVec3f(0.f, 1.f, 0.f));
        // Called on the upper cube because the normal, +y, has to point towards the body that
        // responds.
        const tVec3f impulse = upper->fRespondToPairContact(
            fNewContact(tVec3f(0.f, 0.5f, 0.f), tVec3f::cYAxis, 0.1f), *lower, 1.f);
        // Checked in both rounds: the cubes are parted even when they are not approaching. Each
        // takes half of 0.1, and unlike the single-body response this happens without setting
        // Physics_Translate.
        EXPECT_NEAR(upper->fTransform().fTranslation().y, 1.05f, 1e-6f);
        EXPECT_NEAR(lower->fTransform().fTranslation().y, -0.05f, 1e-6f);
        // Closing at 2 through 1 + 1 of inverse mass takes an impulse of 1.
        EXPECT_NEAR(impulse.y, approaching ? 1.f : 0.f, 1e-6f);
        EXPECT_EQ(impulse.x, 0.f);
    }
    // The impulse for a relative velocity change: along x at the cubes' centres only the masses
    // count, so a change of 2 takes 1.
    tRefCounterPtr<tRigidBody> a(new tRigidBody());
    tRefCounterPtr<tRigidBody> b(new tRigidBody());
    // Both points are at the centres of mass, so the lever arms are zero and inertia drops out: 2
    // / (1 + 1) = 1. The single body below needs 3 / 1 = 3.
    const tVec3f pair = a->fPairImpulseForVelocity(tVec3f(0.f), tVec3f(0.f), tVec3f(2.f, 0.f, 0.f), *b);
    EXPECT_NEAR(pair.x, 1.f, 1e-6f);
    EXPECT_NEAR(a->fImpulseForVelocity(tVec3f(0.f), tVec3f(0.f, 0.f, 3.f)).z, 3.f, 1e-6f);
}

TEST(RigidBody, RigidStateStepsAndAngularVelocityBetweenOrientations)
{
    // Arguments after the transform are the linear velocity, an all-zero quaternion and gravity
    // along y.
    tRigidState state(fPlacedAt(tVec3f(1.f, 2.f, 3.f)), tVec3f(1.f, 0.f, 0.f),
                      Math::tQuatf(0.f, 0.f, 0.f, 0.f), -10.f);
    state.fStep(0.5f);
    EXPECT_EQ(state.mVelocity, tVec3f(1.f, -5.f, 0.f));
    // The position uses the velocity already updated by gravity: 2 + (-5 * 0.5) = -0.5. Stepping
    // with the old velocity would leave y at 2.
    EXPECT_EQ(state.mPosition, tVec3f(1.5f, -0.5f, 3.f));

    // A small turn about y within a step comes back as that angular velocity.
    const Math::tQuatf q0 = Math::tQuatf::cIdentity;
    const Math::tQuatf q1(Math::tAxisAnglef(tVec3f::cYAxis, 0.01f));
    // A turn of 0.01 radians over 0.1 seconds is 0.1 radians a second. The order of the arguments,
    // from q0 to q1, gives the sign.
    const tVec3f omega = fAngularVelocityBetween(q0, q1, 0.1f);
    EXPECT_NEAR(omega.y, 0.1f, 1e-4f);
    EXPECT_NEAR(omega.x, 0.f, 1e-6f);
}
} // namespace
} // namespace Ekr
