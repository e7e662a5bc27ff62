#include "game/camera/tCameraCollisionProbe.hpp"

#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

// Expected capsules worked out by hand from the segment rule: f = min(0.9 L, r), centre
// (P + Q + axis f) / 2, half length (L - f) / 2.
TEST(CameraCollisionProbe, TheCapsuleRunsFromNearQToP)
{
    struct tCase
    {
        const char* mName;
        tVec3f mP;
        tVec3f mQ;
        f32 mRadius;
        tVec3f mCenter;
        tVec3f mAxis;
        f32 mHalfLength;
    };
    const tCase cases[] = {
        {"P equal to Q", {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 0.5f, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},
        // L 10, r 2: f 2, half length 4, the centre 6 from Q towards P.
        {"long segment", {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f, {0.0f, 6.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 4.0f},
        // L 1, r 2: f 0.9, half length 0.05, the centre 0.95 from Q.
        {"short segment", {5.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, 2.0f, {5.05f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.05f},
    };
    for (const tCase& c : cases)
    {
        tCameraCollisionProbe probe;
        probe.fSetSegment(c.mP, c.mQ, c.mRadius);
        const Ekr::Math::tCapsulef& capsule = probe.fCapsule();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(capsule.mCenter[i], c.mCenter[i], 1e-5f) << c.mName;
            EXPECT_NEAR(capsule.mAxis[i], c.mAxis[i], 1e-6f) << c.mName;
        }
        EXPECT_NEAR(capsule.mHalfLength, c.mHalfLength, 1e-5f) << c.mName;
        EXPECT_EQ(capsule.mRadius, c.mRadius) << c.mName;
        // The shape reaches as far as its radius, whatever radius the probe started with.
        EXPECT_EQ(probe.fShape().fMargin(), c.mRadius) << c.mName;
        EXPECT_EQ(probe.mFar, 1.0e10f);
    }
}

TEST(CameraCollisionProbe, ItJoinsOneWorldOnceAndLeavesIt)
{
    Ekr::tRefCounterPtr<Ekr::tPhysicsWorld> world(new Ekr::tPhysicsWorld());
    tCameraCollisionProbe probe;
    EXPECT_EQ(probe.fShape().fFlags(), Ekr::tCollisionShape::cShapeFlagNoResponse |
                                           Ekr::tCollisionShape::cShapeFlagMoving);
    EXPECT_EQ(probe.fShape().fGroup(), 32);
    EXPECT_EQ(probe.fShape().fMask(), 1);
    probe.fSetWorld(world.fGetRawPtr());
    probe.fSetWorld(world.fGetRawPtr());
    EXPECT_EQ(probe.fObject().fWorld(), world.fGetRawPtr());
    probe.fSetSegment(tVec3f(0.0f, 0.0f, 3.0f), tVec3f(0.0f, 0.0f, -3.0f), 0.25f);
    EXPECT_EQ(probe.fShape().fGroup(), 32) << "a new radius keeps the filter";
    world->fUpdate(Ekr::tPhysicsWorld::cStep);
    u32 calls = 0;
    probe.fForEachContact([](void* context, const tCameraCollisionProbe::tContact&) { ++*static_cast<u32*>(context); },
                          &calls);
    EXPECT_EQ(calls, 0u) << "nothing to touch";
    probe.fSetWorld(nullptr);
    EXPECT_EQ(probe.fObject().fWorld(), nullptr);
}

TEST(CameraCollisionProbe, OnlyWorldGeometryKindsCount)
{
    using Ekr::tCollisionShape;
    for (Ekr::u8 kind : {tCollisionShape::cShapeMesh, tCollisionShape::cShapeConvexHull,
                         tCollisionShape::cShapeHeightField, tCollisionShape::cShapeCylinder,
                         tCollisionShape::cShapeBox})
    {
        EXPECT_TRUE(tCameraCollisionProbe::fCountsKind(kind)) << int(kind);
    }
    for (Ekr::u8 kind : {tCollisionShape::cShapeSphere, tCollisionShape::cShapeCapsule, tCollisionShape::cShapeRay})
    {
        EXPECT_FALSE(tCameraCollisionProbe::fCountsKind(kind)) << int(kind);
    }
}
// Each step tells the probe its contacts, with the world's static ground (a box below y = 0) as
// with a floating crate (a box of half size 0.5 at y = 5): the capsule from (0, -0.25, 0) to
// (0, 8, 0) of radius 0.25 reaches both. They stay readable after the step, do not pile up from
// step to step, and a probe moved clear has none after the next step.
TEST(CameraCollisionProbe, EachStepTellsTheContactsWithStaticAndMovingGeometry)
{
    using namespace Ekr;
    for (const bool ground : {true, false})
    {
        tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
        tRefCounterPtr<tRigidBody> crate(new tRigidBody());
        if (ground)
        {
            world->fWorldBody()->fAddShape(new tBoxShape(Math::tObbf(tVec3f(0.0f, -1.0f, 0.0f), tVec3f::cXAxis,
                                                                     tVec3f::cYAxis, tVec3f::cZAxis,
                                                                     tVec3f(20.0f, 1.0f, 20.0f))));
        }
        else
        {
            crate->fAddShape(new tBoxShape(
                Math::tObbf(tVec3f(0.0f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(0.5f))));
            crate->fSetMassFromShapes(1.0f, 1.0f);
            Math::tMat3f at(Math::tMat3f::cIdentity);
            at.fSetTranslation(tVec3f(0.0f, 5.0f, 0.0f));
            crate->fTeleport(at);
            crate->fSetGravity(0.0f);
            world->fAdd(crate.fGetRawPtr());
        }
        const char* const name = ground ? "ground" : "crate";
        tCameraCollisionProbe probe;
        probe.fSetWorld(world.fGetRawPtr());
        probe.fSetSegment(tVec3f(0.0f, 8.0f, 0.0f), tVec3f(0.0f, -0.5f, 0.0f), 0.25f);
        EXPECT_EQ(probe.fContactCount(), 0u) << name << ": before any step";
        u32 firstCount = 0;
        for (u32 step = 0; step < 3; ++step)
        {
            world->fUpdate(tPhysicsWorld::cStep);
            u32 calls = 0;
            probe.fForEachContact([](void* context, const tCameraCollisionProbe::tContact&)
                                  { ++*static_cast<u32*>(context); },
                                  &calls);
            EXPECT_GE(calls, 1u) << name << ", step " << step;
            EXPECT_EQ(calls, probe.fContactCount()) << name;
            firstCount = step == 0 ? calls : firstCount;
            EXPECT_EQ(calls, firstCount) << name << ": no pile-up, step " << step;
        }
        probe.fSetSegment(tVec3f(10.0f, 8.0f, 0.0f), tVec3f(10.0f, 6.0f, 0.0f), 0.25f);
        EXPECT_EQ(probe.fContactCount(), firstCount) << name << ": the last step's until the next";
        world->fUpdate(tPhysicsWorld::cStep);
        EXPECT_EQ(probe.fContactCount(), 0u) << name;
        probe.fSetWorld(nullptr);
        EXPECT_EQ(probe.fContactCount(), 0u) << name << ": no world";
    }
}
// Where the capsule reaches into a box the contact is at its deepest point. The segment from
// (0.1, 8, 0) to (0.1, -0.5, 0) with radius 0.25 gives a capsule whose lower end centre is at
// y = -0.25: 0.25 under the ground's top, so 0.5 deep, from (0.1, -0.5, 0) on the probe to
// (0.1, 0, 0) on the ground. It crosses the crate (half size 0.5 at y = 5) 0.1 off its middle:
// out through the side at x = 0.5 is 0.4, plus the radius 0.65, at the crate's height.
TEST(CameraCollisionProbe, ItsContactsWithABoxAreAtItsDeepestPoint)
{
    using namespace Ekr;
    struct tCase
    {
        const char* mName;
        Math::tObbf mBox;
        bool mStatic;
        tVec3f mOnProbe;
        tVec3f mOnBox;
        f32 mDepth;
    };
    const tCase cases[] = {
        {"ground",
         Math::tObbf(tVec3f(0.0f, -1.0f, 0.0f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis,
                     tVec3f(20.0f, 1.0f, 20.0f)),
         true,
         {0.1f, -0.5f, 0.0f},
         {0.1f, 0.0f, 0.0f},
         0.5f},
        {"crate",
         Math::tObbf(tVec3f(0.0f, 5.0f, 0.0f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(0.5f)),
         false,
         {-0.15f, 5.0f, 0.0f},
         {0.5f, 5.0f, 0.0f},
         0.65f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
        tRefCounterPtr<tRigidBody> crate(new tRigidBody());
        if (c.mStatic)
        {
            world->fWorldBody()->fAddShape(new tBoxShape(c.mBox));
        }
        else
        {
            crate->fAddShape(new tBoxShape(c.mBox));
            crate->fSetMassFromShapes(1.0f, 1.0f);
            crate->fSetGravity(0.0f);
            world->fAdd(crate.fGetRawPtr());
        }
        tCameraCollisionProbe probe;
        probe.fSetWorld(world.fGetRawPtr());
        probe.fSetSegment(tVec3f(0.1f, 8.0f, 0.0f), tVec3f(0.1f, -0.5f, 0.0f), 0.25f);
        world->fUpdate(tPhysicsWorld::cStep);
        std::vector<tCameraCollisionProbe::tContact> contacts;
        probe.fForEachContact(
            [](void* context, const tCameraCollisionProbe::tContact& contact)
            { static_cast<std::vector<tCameraCollisionProbe::tContact>*>(context)->push_back(contact); },
            &contacts);
        ASSERT_EQ(contacts.size(), 1u);
        const tCameraCollisionProbe::tContact& contact = contacts[0];
        EXPECT_NEAR(contact.mDepth, c.mDepth, 1e-4f);
        EXPECT_TRUE(contact.mProbePoint.fEqual(c.mOnProbe, 1e-4f))
            << contact.mProbePoint.x << " " << contact.mProbePoint.y << " " << contact.mProbePoint.z;
        EXPECT_TRUE(contact.mOtherPoint.fEqual(c.mOnBox, 1e-4f))
            << contact.mOtherPoint.x << " " << contact.mOtherPoint.y << " " << contact.mOtherPoint.z;
        probe.fSetWorld(nullptr);
    }
}
} // namespace
} // namespace Gav
