#include "engine/physics/agents/tCollisionAgentTable.hpp"

#include "engine/physics/agents/tConvexAgent.hpp"
#include "engine/physics/agents/tRayConvexAgent.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/support/tCylinderSupportMapping.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <typeinfo>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::cStep;
using PhysicsTest::fNewBox;
using PhysicsTest::fPlacedAt;
using PhysicsTest::tTestSpace;

// Bodies in a world, each with the shapes given to it.
struct tAgentFixture
{
    tRefCounterPtr<tTestSpace> mSpace{new tTestSpace()};

    tRigidBody* fRigid(tCollisionShape* shape, const tVec3f& position = tVec3f(0.f))
    {
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fTeleport(fPlacedAt(position));
        body->fAddShape(shape);
        mSpace->fAdd(body.fGetRawPtr());
        return body.fGetRawPtr();
    }
    tCollisionShape* fStatic(tCollisionShape* shape)
    {
        mSpace->fWorldBody()->fAddShape(shape);
        return shape;
    }
    static tCollisionShape* fShape(tRigidBody* body) { return body->fShapes()[0].fGetRawPtr(); }
};

bool fIsRoot(const tRefCounterPtr<tCollisionAgent>& agent)
{
    if (!agent)
    {
        return false;
    }
    const tCollisionAgent& object = *agent;
    return typeid(object) == typeid(tCollisionAgent);
}

TEST(CollisionAgentTable, KindPairsGetTheirAgentsAndTheRestTheRootAgent)
{
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    tAgentFixture world;
    tRigidBody* boxBody = world.fRigid(fNewBox(tVec3f(0.5f)));
    tRigidBody* sphereBody = world.fRigid(new tSphereShape(tVec3f(0.f), 0.5f));
    tRigidBody* cylinderBody =
        world.fRigid(new tCylinderShape(Math::tCylinderf(tVec3f(0.f), tVec3f::cYAxis, 1.f, 0.5f)));
    tRigidBody* otherCylinder =
        world.fRigid(new tCylinderShape(Math::tCylinderf(tVec3f(0.f), tVec3f::cXAxis, 1.f, 0.5f)));
    Math::tRayf down;
    down.mOrigin = tVec3f(0.f, 2.f, 0.f);
    down.mExtent = tVec3f(0.f, -4.f, 0.f);
    tRigidBody* rayBody = world.fRigid(new tRayShape(down, 0.f));
    tRigidBody* otherRay = world.fRigid(new tRayShape(down, 0.f));
    tRigidBody* meshBody = world.fRigid(new tCollisionShape(tCollisionShape::cShapeMesh, 0.f));

    // A sphere first and a box first both give the box as shape A.
    for (const auto& order : {std::pair(sphereBody, boxBody), std::pair(boxBody, sphereBody)})
    {
        const tRefCounterPtr<tCollisionAgent> agent =
            table.fCreate(tAgentFixture::fShape(order.first), tAgentFixture::fShape(order.second));
        const auto* convex = dynamic_cast<const tConvexAgent*>(agent.fGetRawPtr());
        ASSERT_NE(convex, nullptr);
        EXPECT_EQ(convex->fShapeA(), tAgentFixture::fShape(boxBody));
    }
    const tRefCounterPtr<tCollisionAgent> cylinders =
        table.fCreate(tAgentFixture::fShape(cylinderBody), tAgentFixture::fShape(otherCylinder));
    const auto* convex = dynamic_cast<const tConvexAgent*>(cylinders.fGetRawPtr());
    ASSERT_NE(convex, nullptr);
    EXPECT_NE(fMappingCast<tCylinderSupportMapping>(convex->fMappingA()), nullptr);
    EXPECT_NE(fMappingCast<tCylinderSupportMapping>(convex->fMappingB()), nullptr);
    // A box and a ray in either order: the ray agent with the ray as shape A.
    const tRefCounterPtr<tCollisionAgent> ray =
        table.fCreate(tAgentFixture::fShape(boxBody), tAgentFixture::fShape(rayBody));
    ASSERT_NE(dynamic_cast<const tRayConvexAgent*>(ray.fGetRawPtr()), nullptr);
    EXPECT_EQ(static_cast<const tRayConvexAgent*>(ray.fGetRawPtr())->fShapeA(),
              tAgentFixture::fShape(rayBody));

    // Two rays, a shape of the mesh kind without triangles to give and a box or a ray, and
    // shapes whose filters fail get the root agent.
    EXPECT_TRUE(fIsRoot(table.fCreate(tAgentFixture::fShape(rayBody), tAgentFixture::fShape(otherRay))));
    EXPECT_TRUE(fIsRoot(table.fCreate(tAgentFixture::fShape(meshBody), tAgentFixture::fShape(boxBody))));
    EXPECT_TRUE(fIsRoot(table.fCreate(tAgentFixture::fShape(rayBody), tAgentFixture::fShape(meshBody))));
    boxBody->fSetCollisionFilter(1, 1);
    sphereBody->fSetCollisionFilter(2, 2);
    EXPECT_TRUE(fIsRoot(table.fCreate(tAgentFixture::fShape(boxBody), tAgentFixture::fShape(sphereBody))));
    sphereBody->fSetCollisionFilter(2, 1);
    EXPECT_TRUE(fIsRoot(table.fCreate(tAgentFixture::fShape(boxBody), tAgentFixture::fShape(sphereBody))));
    boxBody->fSetCollisionFilter(1, 2);
    EXPECT_FALSE(fIsRoot(table.fCreate(tAgentFixture::fShape(boxBody), tAgentFixture::fShape(sphereBody))));
}

TEST(CollisionAgentTable, ManifoldsGoToRigidBodiesInCreationOrder)
{
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    tAgentFixture world;
    tCollisionShape* ground = world.fStatic(fNewBox(tVec3f(5.f)));
    // Made first, the sphere's body has the lower serial, though its shape comes second.
    tRigidBody* first = world.fRigid(new tSphereShape(tVec3f(0.f), 0.5f), tVec3f(0.f, 5.5f, 0.f));
    tRigidBody* second = world.fRigid(fNewBox(tVec3f(0.5f)), tVec3f(0.f, 6.f, 0.f));

    {
        // A static box meets a sphere as shape A: a manifold for the rigid body alone, turned round.
        const tRefCounterPtr<tCollisionAgent> agent = table.fCreate(ground, tAgentFixture::fShape(first));
        const tPersistentContactManifold* manifold =
            static_cast<const tManifoldAgent*>(agent.fGetRawPtr())->fManifold();
        ASSERT_NE(manifold, nullptr);
        EXPECT_EQ(manifold->fBodyA(), first);
        EXPECT_EQ(manifold->fBodyB(), nullptr);
        EXPECT_TRUE(manifold->fFlip());
        EXPECT_EQ(first->fManifolds().fCount(), 1u);
    }
    EXPECT_EQ(first->fManifolds().fCount(), 0u);
    {
        const tRefCounterPtr<tCollisionAgent> agent =
            table.fCreate(tAgentFixture::fShape(second), tAgentFixture::fShape(first));
        const tPersistentContactManifold* manifold =
            static_cast<const tManifoldAgent*>(agent.fGetRawPtr())->fManifold();
        ASSERT_NE(manifold, nullptr);
        EXPECT_EQ(manifold->fBodyA(), first);
        EXPECT_EQ(manifold->fBodyB(), second);
        EXPECT_TRUE(manifold->fFlip());
        EXPECT_EQ(first->fTopIsland(), second->fTopIsland());
        EXPECT_EQ(first->fManifolds().fCount(), 1u);
    }
    // Joined bodies get an agent that makes nothing.
    tRefCounterPtr<tConstraint> joint(new tConstraint(first, second, tMat3f::cIdentity));
    world.mSpace->fAdd(joint.fGetRawPtr());
    const tRefCounterPtr<tCollisionAgent> joined =
        table.fCreate(tAgentFixture::fShape(second), tAgentFixture::fShape(first));
    ASSERT_NE(dynamic_cast<const tConvexAgent*>(joined.fGetRawPtr()), nullptr);
    EXPECT_EQ(static_cast<const tManifoldAgent*>(joined.fGetRawPtr())->fManifold(), nullptr);
}

TEST(CollisionAgentTable, AgentsHandTheirContactsToTheManifold)
{
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    tAgentFixture world;
    tCollisionShape* ground = world.fStatic(fNewBox(tVec3f(0.5f)));
    Math::tRayf down;
    down.mOrigin = tVec3f(0.f, 2.f, 0.f);
    down.mExtent = tVec3f(0.f, -4.f, 0.f);
    tRigidBody* probe = world.fRigid(new tRayShape(down, 0.f));
    tRigidBody* resting = world.fRigid(fNewBox(tVec3f(0.5f)), tVec3f(0.f, 0.95f, 0.f));

    // The ray meets the box (its margin included) at y = 0.5: fraction 1.5 / 4.
    const tRefCounterPtr<tCollisionAgent> ray = table.fCreate(tAgentFixture::fShape(probe), ground);
    ray->fCollide(cStep);
    ray->fAddContacts(cStep);
    tPersistentContactManifold* hits = static_cast<const tManifoldAgent*>(ray.fGetRawPtr())->fManifold();
    ASSERT_NE(hits, nullptr);
    EXPECT_TRUE(hits->fTransient());
    ASSERT_EQ(hits->fCount(), 1u);
    EXPECT_NEAR(hits->fPoint(0).mDepth, 1.5f / 4.f, 1e-6f);
    // A transient manifold keeps nothing into the next step; moved aside, the ray misses and
    // adds nothing.
    hits->fUpdate();
    EXPECT_EQ(hits->fCount(), 0u);
    probe->fTeleport(fPlacedAt(tVec3f(3.f, 0.f, 0.f)));
    ray->fCollide(cStep);
    ray->fAddContacts(cStep);
    EXPECT_EQ(hits->fCount(), 0u);

    // Two boxes overlapping by 0.05 along y, face on face: a point under each corner of the
    // box above.
    const tRefCounterPtr<tCollisionAgent> boxes = table.fCreate(ground, tAgentFixture::fShape(resting));
    boxes->fCollide(cStep);
    boxes->fAddContacts(cStep);
    const tPersistentContactManifold* contacts =
        static_cast<const tManifoldAgent*>(boxes.fGetRawPtr())->fManifold();
    ASSERT_EQ(contacts->fCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(contacts->fPoint(i).mDepth, 0.05f, 1e-4f);
        EXPECT_NEAR(contacts->fPoint(i).mNormal.y, 1.f, 1e-4f);
        EXPECT_NEAR(std::fabs(contacts->fPoint(i).mLocalA.x), 0.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(contacts->fPoint(i).mLocalA.z), 0.5f, 1e-4f);
    }
}
// Two boxes, one resting on the other (0.05 deep): moved together, turned and shifted as one,
// they keep their contacts, which go with them; the upper box raised by 0.02 against the lower
// one is met again (0.03 deep), and so is it after its shape's mapping is made anew.
TEST(CollisionAgentTable, BoxContactsGoWithBoxesThatMoveTogether)
{
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    tAgentFixture world;
    tRigidBody* lower = world.fRigid(fNewBox(tVec3f(0.5f)));
    tRigidBody* upper = world.fRigid(fNewBox(tVec3f(0.5f)), tVec3f(0.f, 0.95f, 0.f));
    const tRefCounterPtr<tCollisionAgent> agent =
        table.fCreate(tAgentFixture::fShape(lower), tAgentFixture::fShape(upper));
    const auto* boxes = dynamic_cast<const tConvexAgent*>(agent.fGetRawPtr());
    ASSERT_NE(boxes, nullptr);
    agent->fCollide(cStep);
    ASSERT_EQ(boxes->fBoxContactCount(), 4u);
    tNewContact before[4];
    for (u32 i = 0; i < 4; ++i)
    {
        before[i] = boxes->fBoxContact(i);
    }

    // A quarter turn about y and a shift, for both.
    const tMat3f motion(tVec3f(0.f, 0.f, -1.f), tVec3f(0.f, 1.f, 0.f), tVec3f(1.f, 0.f, 0.f),
                        tVec3f(3.f, 0.f, 1.f));
    lower->fTeleport(motion * lower->fTransform());
    upper->fTeleport(motion * upper->fTransform());
    agent->fCollide(cStep);
    ASSERT_EQ(boxes->fBoxContactCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        const tNewContact& after = boxes->fBoxContact(i);
        const tVec3f point = motion.fXformPoint(before[i].mPoint);
        const tVec3f normal = motion.fXformVector(before[i].mNormal);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(after.mPoint[axis], point[axis], 1e-5f) << i << " " << axis;
            EXPECT_NEAR(after.mNormal[axis], normal[axis], 1e-5f) << i << " " << axis;
        }
        EXPECT_NEAR(after.mDepth, before[i].mDepth, 1e-5f);
    }

    upper->fTeleport(motion * fPlacedAt(tVec3f(0.f, 0.97f, 0.f)));
    agent->fCollide(cStep);
    ASSERT_EQ(boxes->fBoxContactCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(boxes->fBoxContact(i).mDepth, 0.03f, 1e-4f);
    }
    agent->fRefreshShapes();
    agent->fCollide(cStep);
    ASSERT_EQ(boxes->fBoxContactCount(), 4u);
    EXPECT_NEAR(boxes->fBoxContact(0).mDepth, 0.03f, 1e-4f);
}

// A capsule of radius 0.5 against a static box of half size 1 at the origin (the box's margin
// is inside that size), with the capsule's shape first or second: the point on the box, the
// capsule's deepest point, the normal out of the box and the depth, worked out by hand. Once
// the capsule's segment reaches into the box, the normal is the way the segment leaves the box
// soonest and the depth that way out plus the radius.
TEST(CollisionAgentTable, ACapsuleMeetsABoxAtItsDeepestPoint)
{
    const f32 diagonal = std::sqrt(0.5f);
    struct tCase
    {
        const char* mName;
        tVec3f mStart;
        tVec3f mEnd;
        tVec3f mOnBox;
        tVec3f mOnCapsule;
        tVec3f mNormal;
        f32 mDepth;
    };
    const tCase cases[] = {
        // 0.3 above the top face: 0.2 into the rounded end.
        {"segment outside",
         {0.3f, 1.3f, -0.2f},
         {0.3f, 3.3f, -0.2f},
         {0.3f, 1.f, -0.2f},
         {0.3f, 0.8f, -0.2f},
         {0.f, 1.f, 0.f},
         0.2f},
        // Its lower end 0.4 under the top face.
        {"segment end inside",
         {0.3f, 0.6f, -0.2f},
         {0.3f, 2.6f, -0.2f},
         {0.3f, 1.f, -0.2f},
         {0.3f, 0.1f, -0.2f},
         {0.f, 1.f, 0.f},
         0.9f},
        // Level, 0.8 under the top face, from x = -2 to 4: the middle of the part over the face.
        {"segment crossing",
         {-2.f, 0.2f, 0.1f},
         {4.f, 0.2f, 0.1f},
         {0.f, 1.f, 0.1f},
         {0.f, -0.3f, 0.1f},
         {0.f, 1.f, 0.f},
         1.3f},
        // Wholly inside, rising from y = 0.3 to 0.7: out through the top, 0.7 from its lower end.
        {"segment inside",
         {0.1f, 0.3f, 0.f},
         {0.1f, 0.7f, 0.2f},
         {0.1f, 1.f, 0.f},
         {0.1f, -0.2f, 0.f},
         {0.f, 1.f, 0.f},
         1.2f},
        // Level, at 45 degrees, cutting past the upright edge at (1, -1) 0.2 sqrt 2 inside it, where
        // every face is at least 1 away: out across that edge, from (0.8, -0.8).
        {"segment past an edge",
         tVec3f(1.3f, -0.3f, 0.f) - tVec3f(3.f * diagonal, 3.f * diagonal, 0.f),
         tVec3f(1.3f, -0.3f, 0.f) + tVec3f(3.f * diagonal, 3.f * diagonal, 0.f),
         {1.f, -1.f, 0.f},
         {0.8f - 0.5f * diagonal, -0.8f + 0.5f * diagonal, 0.f},
         {diagonal, -diagonal, 0.f},
         0.4f * diagonal + 0.5f},
    };
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    for (const tCase& c : cases)
    {
        for (const bool capsuleFirst : {false, true})
        {
            SCOPED_TRACE(::testing::Message()
                         << c.mName << (capsuleFirst ? ", capsule first" : ", box first"));
            tAgentFixture world;
            tCollisionShape* box = world.fStatic(fNewBox(tVec3f(1.f)));
            const tVec3f span = c.mEnd - c.mStart;
            tRigidBody* body = world.fRigid(new tCapsuleShape(Math::tCapsulef(
                (c.mStart + c.mEnd) * 0.5f, span / span.fLength(), span.fLength() * 0.5f, 0.5f)));
            tCollisionShape* capsule = tAgentFixture::fShape(body);
            tRefCounterPtr<tCollisionAgent> agent;
            if (capsuleFirst)
            {
                agent = new tConvexAgent(ShapeMappings::fCreate(*capsule).fGetRawPtr(),
                                         ShapeMappings::fCreate(*box).fGetRawPtr(), capsule, box);
            }
            else
            {
                agent = table.fCreate(box, capsule);
            }
            agent->fCollide(cStep);
            agent->fAddContacts(cStep);
            const tPersistentContactManifold* manifold =
                static_cast<const tManifoldAgent*>(agent.fGetRawPtr())->fManifold();
            ASSERT_NE(manifold, nullptr);
            ASSERT_EQ(manifold->fCount(), 1u);
            ASSERT_EQ(manifold->fBodyA(), body);
            const tContactPoint& point = manifold->fPoint(0);
            EXPECT_NEAR(point.mDepth, c.mDepth, 1e-4f);
            EXPECT_TRUE(point.mNormal.fEqual(c.mNormal, 1e-4f)) << point.mNormal.x << " " << point.mNormal.y;
            const tVec3f onBox = point.fWorldPointB(nullptr);
            const tVec3f onCapsule = point.fWorldPointA(*body);
            EXPECT_TRUE(onBox.fEqual(c.mOnBox, 1e-4f)) << onBox.x << " " << onBox.y << " " << onBox.z;
            EXPECT_TRUE(onCapsule.fEqual(c.mOnCapsule, 1e-4f))
                << onCapsule.x << " " << onCapsule.y << " " << onCapsule.z;
        }
    }
}
} // namespace
} // namespace Ekr
