/*
 * Tests the mesh agents through a real physics world whose world body carries a mesh shape over a
 * list of triangles. A scene is built, stepped once so that the broad phase yields a pair with an
 * agent, and the agent is then fetched and inspected. The triangle source counts its queries,
 * which shows whether the cache was reused or refilled. Face normals are checked directly, without
 * a world.
 */
#include "engine/physics/agents/tMeshAgent.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tTrianglef;
using Math::tVec3f;
using PhysicsTest::fNewBox;
using PhysicsTest::fPlacedAt;
using PhysicsTest::fSquare;
using PhysicsTest::tTriangleList;

// Returns the first agent found, which is enough for scenes with one single-shape body; null
// before a step has made any agent.
tCollisionAgent* fAgentOf(tPhysicsWorld& world)
{
    for (tCollisionPair* pair : world.fBroadPhase().fActivePairs())
    {
        if (pair->mAgent)
        {
            return pair->mAgent.fGetRawPtr();
        }
    }
    return nullptr;
}

// Holds the source beside the world because the mesh shape is given a reference to it. Members are
// destroyed in reverse order, so the world's reference is released before the source's.
struct tMeshWorld
{
    explicit tMeshWorld(std::vector<tTrianglef> triangles)
        : mSource(new tTriangleList(std::move(triangles))), mWorld(new tPhysicsWorld())
    {
        mWorld->fWorldBody()->fAddShape(new tMeshShape(*mSource));
    }
    tRigidBody* fFloatingBox(const tVec3f& at)
    {
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fAddShape(fNewBox(tVec3f(0.5f)));
        body->fSetMassFromShapes(1.f, 1.f);
        body->fTeleport(fPlacedAt(at));
        // Without gravity the box does not fall, so its box stays put between steps and the query
        // counts depend on the cache alone.
        body->fSetGravity(0.f);
        mWorld->fAdd(body.fGetRawPtr());
        return body.fGetRawPtr();
    }
    tRefCounterPtr<tTriangleList> mSource;
    tRefCounterPtr<tPhysicsWorld> mWorld;
};

TEST(MeshAgent, FaceNormalsFallBackToUpForDegenerateTriangles)
{
    struct tCase
    {
        tTrianglef mTriangle;
        tVec3f mNormal;
    };
    // The first two cases differ only in winding, which flips the sign. The third has edges
    // (0,2,0) and (0,-2,2), whose cross product (4,0,0) is normalised to (1,0,0).
    const tCase cases[] = {
        {tTrianglef(tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 0, 0)), tVec3f(0, 1, 0)},
        {tTrianglef(tVec3f(0, 0, 0), tVec3f(1, 0, 0), tVec3f(0, 0, 1)), tVec3f(0, -1, 0)},
        {tTrianglef(tVec3f(0, 0, 0), tVec3f(0, 2, 0), tVec3f(0, 0, 2)), tVec3f(1, 0, 0)},
        // Collinear, and too small to have a direction: up.
        {tTrianglef(tVec3f(0, 0, 0), tVec3f(1, 1, 1), tVec3f(2, 2, 2)), tVec3f(0, 1, 0)},
        {tTrianglef(tVec3f(0, 0, 0), tVec3f(0, 0, 1e-3f), tVec3f(1e-3f, 0, 0)), tVec3f(0, 1, 0)},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tConvexMeshAgent::fFaceNormal(c.mTriangle), c.mNormal);
    }
}

TEST(MeshAgent, ABoxAboveThreeCachedTrianglesGetsThreeContacts)
{
    std::vector<tTrianglef> triangles = fSquare(0.f, 1.f);
    triangles.push_back(tTrianglef(tVec3f(-1, 0, 1), tVec3f(-1, 0, 2), tVec3f(1, 0, 1)));
    // Far away: not in the cache.
    triangles.push_back(tTrianglef(tVec3f(50, 0, 50), tVec3f(50, 0, 51), tVec3f(51, 0, 50)));
    // Of the four triangles, the square's two and the one beside it should be cached; the one at
    // 50 lies far outside the grown box.
    tMeshWorld scene(triangles);
    scene.fFloatingBox(tVec3f(0.f, 0.5f, 0.f));
    scene.mWorld->fUpdate(tPhysicsWorld::cStep);
    auto* agent = dynamic_cast<tConvexMeshAgent*>(fAgentOf(*scene.mWorld));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->fTriangles().fCount(), 3u);
    // One contact per cached triangle, whether or not the box touches it.
    ASSERT_EQ(agent->fContacts().fCount(), 3u);
    for (const tNewContact& contact : agent->fContacts())
    {
        EXPECT_EQ(contact.mNormal, tVec3f(0, 1, 0));
    }
    EXPECT_EQ(scene.mSource->mQueries, 1u);
    // The box has not left the cached box, so a second step must not ask the source again.
    scene.mWorld->fUpdate(tPhysicsWorld::cStep);
    EXPECT_EQ(scene.mSource->mQueries, 1u);
}

TEST(MeshAgent, AZeroCacheMarginRefillsOnlyPastThePreviousBox)
{
    // With a margin of 0 the cached box equals the box that caused the refill, so the steps below
    // can state exact limits.
    tScopedDevVar margin("Physics_Collision_TriCacheSize", "0");
    tMeshWorld scene(fSquare(0.f, 10.f));
    scene.fFloatingBox(tVec3f(0.f, 0.5f, 0.f));
    scene.mWorld->fUpdate(tPhysicsWorld::cStep);
    auto* agent = dynamic_cast<tMeshAgent*>(fAgentOf(*scene.mWorld));
    ASSERT_NE(agent, nullptr);
    // The world step has already filled the cache, so refills are counted from here.
    const u32 before = scene.mSource->mQueries;
    const Math::tAabbf first(tVec3f(0, 0, 0), tVec3f(2, 2, 2));
    struct tStep
    {
        Math::tAabbf mBox;
        bool mRefill;
    };
    // Each step starts from the cache the previous one left. The same box and a smaller one inside
    // it are kept; a maximum z of 2.1 passes the cached 2, and a minimum x of -0.1 passes the
    // cached 0, so both refill.
    const tStep steps[] = {
        {first, true},
        {first, false},
        {Math::tAabbf(tVec3f(0.5f, 0.5f, 0.5f), tVec3f(1, 1, 1)), false},
        {Math::tAabbf(tVec3f(0, 0, 0), tVec3f(2, 2, 2.1f)), true},
        {Math::tAabbf(tVec3f(-0.1f, 0, 0), tVec3f(2, 2, 2)), true},
    };
    u32 expected = before;
    for (const tStep& step : steps)
    {
        agent->fUpdateTriangleCache(step.mBox);
        expected += step.mRefill ? 1 : 0;
        EXPECT_EQ(scene.mSource->mQueries, expected);
        if (step.mRefill)
        {
            EXPECT_EQ(agent->fCachedBox().mMin, step.mBox.mMin);
            EXPECT_EQ(agent->fCachedBox().mMax, step.mBox.mMax);
        }
    }
}

// The ray runs from y = 3 down to y = -3, so it meets the upper square at (3 - 1) / 6 = 2/6 and
// the lower one at 4/6.
TEST(MeshAgent, ARayKeepsTheNearerOfTwoTriangles)
{
    struct tCase
    {
        tVec3f mStart;
        bool mHit;
        f32 mFraction;
    };
    // The second ray passes beside the triangles, within the mesh shape's box.
    const tCase cases[] = {{tVec3f(0, 3, 0), true, 2.f / 6.f}, {tVec3f(1.1f, 3, 0), false, 0.f}};
    for (const tCase& c : cases)
    {
        std::vector<tTrianglef> triangles = fSquare(-1.f, 1.f);
        const std::vector<tTrianglef> upper = fSquare(1.f, 1.f);
        // The lower square comes first in the list, so an agent that kept its first hit would fail
        // here.
        triangles.insert(triangles.end(), upper.begin(), upper.end());
        tMeshWorld scene(triangles);
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fAddShape(new tRayShape(Math::tRayf(c.mStart, c.mStart + tVec3f(0, -6, 0)), 0.1f));
        body->fAddShape(fNewBox(tVec3f(0.1f)));
        body->fSetMassFromShapes(1.f, 1.f);
        body->fSetGravity(0.f);
        body->fTeleport(fPlacedAt(tVec3f(0.f)));
        scene.mWorld->fAdd(body.fGetRawPtr());
        scene.mWorld->fUpdate(tPhysicsWorld::cStep);
        tRayMeshAgent* agent = nullptr;
        // The body has two shapes, and its box may have an agent of its own, so the ray's agent is
        // picked by type rather than with fAgentOf.
        for (tCollisionPair* pair : scene.mWorld->fBroadPhase().fActivePairs())
        {
            if (auto* ray = dynamic_cast<tRayMeshAgent*>(pair->mAgent.fGetRawPtr()))
            {
                agent = ray;
            }
        }
        ASSERT_NE(agent, nullptr) << c.mStart.x;
        EXPECT_EQ(agent->fHit(), c.mHit);
        if (c.mHit)
        {
            // For a ray contact mDepth holds the hit fraction, not a distance.
            EXPECT_NEAR(agent->fBestHit().mDepth, c.mFraction, 1e-3f);
            EXPECT_NEAR(agent->fBestHit().mPoint.y, 1.f, 1e-3f);
        }
    }
}
} // namespace
} // namespace Ekr
