/*
 * Drives the island and group bookkeeping with real bodies, contact manifolds and constraints in a
 * test space, and checks who shares an island, who sleeps and what is freed. In the fixture,
 * fTouch makes a manifold, whose constructor links the two bodies, and fPart lets it go, so that
 * its destructor unlinks them. No step of the world is run: the sleep cycle is worked by hand with
 * fBeginStep and fEndStep. The last test does without the fixture, since its objects must outlive
 * their space.
 */
#include "engine/physics/bodies/tIsland.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using PhysicsTest::tTestSpace;

struct tIslandFixture
{
    tRefCounterPtr<tTestSpace> mSpace{new tTestSpace()};
    std::vector<tRefCounterPtr<tRigidBody>> mBodies;

    explicit tIslandFixture(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            mBodies.emplace_back(new tRigidBody());
            mSpace->fAdd(mBodies.back().fGetRawPtr());
        }
    }
    tRigidBody* operator[](u32 index) const { return mBodies[index].fGetRawPtr(); }
    // A manifold as an agent makes it: owned by its body A.
    tRefCounterPtr<tPersistentContactManifold> fTouch(tRigidBody* bodyA, tRigidBody* bodyB) const
    {
        tRefCounterPtr<tPersistentContactManifold> manifold(
            new tPersistentContactManifold(bodyA, bodyB, nullptr, nullptr, false, 0));
        bodyA->fAddManifold(manifold.fGetRawPtr());
        return manifold;
    }
    static void fPart(tRefCounterPtr<tPersistentContactManifold>& manifold)
    {
        // The body's reference and the caller's must both go: the unlink happens in the manifold's
        // destructor, so a copy still held would keep the bodies linked.
        manifold->fBodyA()->fRemoveManifold(manifold.fGetRawPtr());
        manifold.fRelease();
    }
    // Groups are counted too, as they stand in the same list.
    u32 fIslandCount() const { return mSpace->fIslands().fCount(); }
};

TEST(Island, BodiesOnAThirdShareItsIslandUntilTheirLastContactGoes)
{
    tIslandFixture world(3);
    EXPECT_EQ(world.fIslandCount(), 3u);
    tRefCounterPtr<tPersistentContactManifold> first = world.fTouch(world[0], world[2]);
    tRefCounterPtr<tPersistentContactManifold> second = world.fTouch(world[2], world[1]);
    EXPECT_EQ(world.fIslandCount(), 1u);
    EXPECT_EQ(world[0]->fTopIsland(), world[2]->fTopIsland());
    EXPECT_EQ(world[1]->fTopIsland(), world[2]->fTopIsland());
    EXPECT_EQ(world[0]->fTopIsland()->fMembers().fCount(), 3u);

    // The third body leaves: the two stay together until each loses its last contact.
    world.mSpace->fRemove(world[2]);
    // The removal took body 2 out of its neighbours' lists, so the other two have no neighbour
    // now, yet only an unlink checks for that.
    EXPECT_EQ(world[0]->fTopIsland(), world[1]->fTopIsland());
    // The unlink finds body 0 without neighbours and gives it a new island; body 2 has no world
    // and gets none.
    world.fPart(first);
    EXPECT_NE(world[0]->fTopIsland(), world[1]->fTopIsland());
    world.fPart(second);
    // Body 1 trades the island it was left alone in for a new one, so the count stays at 2.
    EXPECT_EQ(world.fIslandCount(), 2u);
    EXPECT_EQ(tIsland::fLinkCount(), 0);
}

TEST(Island, AMergeWakesTheIslandAndResetsSlowTimesOnlyOfASleeper)
{
    tIslandFixture world(2);
    tIsland* sleeping = world[0]->fTopIsland();
    world[0]->fLink().mSlowTime = 2.f;
    // No member clears may-sleep between the two calls, so the island falls asleep whatever the
    // slow time is.
    sleeping->fBeginStep();
    sleeping->fEndStep();
    ASSERT_TRUE(world[0]->fIsAsleep());
    world[1]->fLink().mSlowTime = 0.5f;

    // The sleeper's island absorbs the other (its body is body A): all slow times start over.
    tRefCounterPtr<tPersistentContactManifold> touch = world.fTouch(world[0], world[1]);
    EXPECT_FALSE(world[0]->fIsAsleep());
    EXPECT_EQ(world[0]->fTopIsland(), world[1]->fTopIsland());
    EXPECT_EQ(world[0]->fLink().mSlowTime, 0.f);
    EXPECT_EQ(world[1]->fLink().mSlowTime, 0.f);
    world.fPart(touch);

    // An awake island absorbing a sleeping one wakes it but keeps the slow times.
    tIsland* asleep = world[1]->fTopIsland();
    world[1]->fLink().mSlowTime = 2.f;
    asleep->fBeginStep();
    asleep->fEndStep();
    ASSERT_TRUE(world[1]->fIsAsleep());
    // Body 0's island is the one that stays, and it is awake, so fWakeUp skips the reset and the 2
    // survives.
    touch = world.fTouch(world[0], world[1]);
    EXPECT_FALSE(world[1]->fIsAsleep());
    EXPECT_EQ(world[1]->fLink().mSlowTime, 2.f);
    world.fPart(touch);

    tScopedDevVar sleeping2("Physics_RigidBody_Sleeping_Enable", "false");
    world[0]->fTopIsland()->fBeginStep();
    world[0]->fTopIsland()->fEndStep();
    // May-sleep was set by fBeginStep, yet fEndStep puts nothing to sleep while the variable is
    // false.
    EXPECT_FALSE(world[0]->fIsAsleep());
}

TEST(Island, ConstraintsGroupTheirBodiesAndGroupsKeepTheirLinks)
{
    tIslandFixture world(4);
    // A chain a-b, c-d, then b-c: one group, one island.
    tRefCounterPtr<tConstraint> joints[3] = {new tConstraint(world[0], world[1], Math::tMat3f::cIdentity),
                                             new tConstraint(world[2], world[3], Math::tMat3f::cIdentity),
                                             new tConstraint(world[1], world[2], Math::tMat3f::cIdentity)};
    for (tRefCounterPtr<tConstraint>& joint : joints)
    {
        // The first joint makes a group of a, b and itself, the second one of c, d and itself, and
        // the third merges the two.
        world.mSpace->fAdd(joint.fGetRawPtr());
    }
    tIsland* group = world[0]->fLink().mGroup;
    ASSERT_NE(group, nullptr);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(world[i]->fLink().mGroup, group) << i;
        EXPECT_EQ(world[i]->fLink().mIsland, nullptr) << i;
    }
    // Four bodies and three joints are members here, while the island above them holds just the
    // group.
    EXPECT_EQ(group->fMembers().fCount(), 7u);
    EXPECT_EQ(world[0]->fTopIsland(), group->fLink().mIsland);
    EXPECT_EQ(world[0]->fTopIsland()->fMembers().fCount(), 1u);
    EXPECT_TRUE(world[0]->fIsJointedTo(world[1]));
    EXPECT_TRUE(world[1]->fIsJointedTo(world[0]));
    // Sharing a group is not enough: a and c have no joint directly between them.
    EXPECT_FALSE(world[0]->fIsJointedTo(world[2]));

    // Taking out the middle joint: c is still joined to d, so the two keep one group.
    world.mSpace->fRemove(joints[2].fGetRawPtr());
    EXPECT_EQ(world[2]->fLink().mGroup, world[3]->fLink().mGroup);
    EXPECT_EQ(world[0]->fLink().mGroup, world[1]->fLink().mGroup);
    EXPECT_FALSE(world[1]->fIsJointedTo(world[2]));

    // A default constraint links nothing.
    tRefCounterPtr<tConstraint> empty(new tConstraint());
    const u32 islands = world.fIslandCount();
    world.mSpace->fAdd(empty.fGetRawPtr());
    // With both bodies null, fSetWorld has nothing to link, so neither a group nor an island is
    // made.
    EXPECT_EQ(world.fIslandCount(), islands);
    EXPECT_EQ(empty->fLink().mGroup, nullptr);
}

TEST(PhysicsSpace, ObjectsThatOutliveTheirWorldKeepNoLinkIntoIt)
{
    tRefCounterPtr<tRigidBody> bodies[2] = {new tRigidBody(), new tRigidBody()};
    tRefCounterPtr<tBoxShape> shape(new tBoxShape(
        Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(0.5f))));
    // Declared outside the block, like the bodies and the shape, so that the space is destroyed
    // before them.
    tRefCounterPtr<tConstraint> joint;
    {
        tRefCounterPtr<tTestSpace> space(new tTestSpace());
        bodies[0]->fAddShape(shape.fGetRawPtr());
        space->fAdd(bodies[0].fGetRawPtr());
        space->fAdd(bodies[1].fGetRawPtr());
        joint = new tConstraint(bodies[0].fGetRawPtr(), bodies[1].fGetRawPtr(), Math::tMat3f::cIdentity);
        space->fAdd(joint.fGetRawPtr());
        EXPECT_EQ(shape->fOwner(), bodies[0].fGetRawPtr());
        EXPECT_NE(shape->fProxy(), nullptr);
    }
    for (tRefCounterPtr<tRigidBody>& body : bodies)
    {
        EXPECT_EQ(body->fWorld(), nullptr);
        EXPECT_EQ(body->fTopIsland(), nullptr);
        EXPECT_EQ(body->fLink().mGroup, nullptr);
        EXPECT_EQ(body->fConstraints().fCount(), 0u);
    }
    EXPECT_EQ(joint->fWorld(), nullptr);
    EXPECT_EQ(shape->fOwner(), nullptr);
    EXPECT_EQ(shape->fProxy(), nullptr);

    // They join a new world as any fresh object does.
    tRefCounterPtr<tTestSpace> next(new tTestSpace());
    next->fAdd(bodies[0].fGetRawPtr());
    EXPECT_NE(shape->fProxy(), nullptr);
    // One body with one shape was added; body 1 and the joint were not.
    EXPECT_EQ(next->fBroadPhase().fProxyCount(), 1u);
    EXPECT_NE(bodies[0]->fTopIsland(), nullptr);
    next->fRemove(bodies[0].fGetRawPtr());
    // The new space is still alive here, so the body's island must have been freed by the removal
    // itself and not by the end of the space.
    EXPECT_EQ(tPhysicsObject::fLiveCount(tPhysicsObject::cKindIsland), 0);
}
} // namespace
} // namespace Ekr
