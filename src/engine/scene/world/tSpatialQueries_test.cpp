#include "engine/scene/world/tSpatialQueries.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Ekr
{
using SceneTest::fBox;
using SceneTest::tTestSpatialEntity;

namespace
{
class SpatialQueries : public SceneTest::tSpatialSceneTest
{
protected:
    template <class tShape>
    std::vector<tSpatialEntity*> fFind(const tShape& shape, u32 set = 0)
    {
        std::vector<tSpatialEntity*> found;
        fSearchSet(
            *mSceneGraph, shape, [&](const tShape&, tSpatialObject& o) { found.push_back(o.mOwner); }, set);
        return found;
    }
};

using tFound = std::vector<tSpatialEntity*>;
} // namespace

TEST_F(SpatialQueries, BoxAndSphereSearches)
{
    // Deep in the root's quadrant 0, touching its face x = 0.
    tTestSpatialEntity* deep = fSpawn(fBox(0, 1, 1, 1, 2, 2));
    // Outside the root box: kept at the root.
    tTestSpatialEntity* outside = fSpawn(fBox(100, 0, 0, 101, 1, 1));
    // In the corner of the bounding cube of a sphere of radius 10 about (20, 20, 20).
    tTestSpatialEntity* corner = fSpawn(fBox(28, 28, 28, 29, 29, 29));
    ASSERT_NE(deep->fSpatialObject().mNode, &mSceneGraph->fSpatialSet(0).fRoot());

    EXPECT_EQ(fFind(fBox(-5, 1, 1, 0, 2, 2)), tFound{deep});
    EXPECT_EQ(fFind(fBox(-5, 1, 1, -0.01f, 2, 2)), tFound{});
    EXPECT_EQ(fFind(fBox(99, 0, 0, 102, 1, 1)), tFound{outside});
    const Math::tSpheref sphere(Math::tVec3f(20, 20, 20), 10.0f);
    EXPECT_EQ(fFind(sphere), tFound{corner});
    EXPECT_FALSE(corner->fIntersectsSphere(sphere));
    // Beyond the last set: nothing.
    EXPECT_EQ(fFind(fBox(-64, -64, -64, 64, 64, 64), 1), tFound{});
    tFound all;
    fSearchAllSets(*mSceneGraph, fBox(-200, -200, -200, 200, 200, 200),
                   [&](const Math::tAabbf&, tSpatialObject& o) { all.push_back(o.mOwner); });
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(SpatialQueries, OrientedBoxes)
{
    const Math::tVec3f x = Math::tVec3f::cXAxis, y = Math::tVec3f::cYAxis, z = Math::tVec3f::cZAxis;
    const f32 s = std::sqrt(0.5f);
    // Turned 45 degrees about y: the unit box then reaches sqrt(2) along x.
    const Math::tVec3f tx(s, 0, -s), tz(s, 0, s);
    struct tCase
    {
        const char* mName;
        Math::tObbf mObb;
        Math::tAabbf mBox;
        bool mOverlaps;
    };
    const tCase cases[] = {
        // World-aligned: the parallel cross products fall back to (0, 1, 0) and the test is the
        // box test, touching included.
        {"aligned touching", Math::tObbf(Math::tVec3f(0, 0, 0), x, y, z, Math::tVec3f(1, 1, 1)),
         fBox(1, -1, -1, 2, 1, 1), true},
        {"aligned apart", Math::tObbf(Math::tVec3f(0, 0, 0), x, y, z, Math::tVec3f(1, 1, 1)),
         fBox(1.01f, -1, -1, 2, 1, 1), false},
        {"turned reaches", Math::tObbf(Math::tVec3f(0, 0, 0), tx, y, tz, Math::tVec3f(1, 1, 1)),
         fBox(1.3f, -1, -1, 2, 1, 1), true},
        {"turned short", Math::tObbf(Math::tVec3f(0, 0, 0), tx, y, tz, Math::tVec3f(1, 1, 1)),
         fBox(1.5f, -1, -1, 2, 1, 1), false},
        // Zero extents: a point, found by boxes holding or touching it.
        {"point on corner", Math::tObbf(Math::tVec3f(5, 5, 5), x, y, z, Math::tVec3f(0, 0, 0)),
         fBox(5, 5, 5, 6, 6, 6), true},
        {"point outside", Math::tObbf(Math::tVec3f(5, 5, 5), x, y, z, Math::tVec3f(0, 0, 0)),
         fBox(5.1f, 5, 5, 6, 6, 6), false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(fOverlaps(c.mBox, c.mObb), c.mOverlaps);
        tTestSpatialEntity entity(c.mBox);
        EXPECT_EQ(entity.fIntersectsObb(c.mObb), c.mOverlaps);
    }
    tTestSpatialEntity* inSet = fSpawn(fBox(1.3f, -1, -1, 2, 1, 1));
    EXPECT_EQ(fFind(cases[2].mObb), tFound{inSet});
    // Moved back by 0.2 it reaches 1.214 on x only.
    EXPECT_EQ(fFind(Math::tObbf(Math::tVec3f(-0.2f, 0, 0), tx, y, tz, Math::tVec3f(1, 1, 1))), tFound{});
}

TEST_F(SpatialQueries, OrientedBoxQueryAsksReceiversForTriangles)
{
    const Math::tVec3f x = Math::tVec3f::cXAxis, y = Math::tVec3f::cYAxis, z = Math::tVec3f::cZAxis;
    const auto receiver = [&](const Math::tAabbf& box)
    {
        tTestSpatialEntity* e = fSpawn(box);
        e->fSpatialObject().mFlags = tSpatialObject::cFlagDecalReceiver;
        return e;
    };
    // Touches the query box's face x = 1 (world-aligned query: every cross product is zero).
    receiver(fBox(1, -1, -1, 2, 1, 1));
    // Outside the root box, kept in the root's list.
    receiver(fBox(100, 0, 0, 101, 1, 1));
    // Holds the point (30, 30, 30).
    receiver(fBox(29, 29, 29, 31, 31, 31));
    // Inside every query below but not a receiver.
    fSpawn(fBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    tSceneGraph::fSetRenderedSets(0, 0);

    struct tCase
    {
        const char* mName;
        Math::tObbf mBox;
        u32 mMask;
        std::vector<f32> mFoundMinX;
    };
    const tCase cases[] = {
        {"face touching", Math::tObbf(Math::tVec3f(0, 0, 0), x, y, z, Math::tVec3f(1, 1, 1)), 1, {1.0f}},
        {"outside the mask", Math::tObbf(Math::tVec3f(0, 0, 0), x, y, z, Math::tVec3f(1, 1, 1)), 2, {}},
        {"root list beyond the root box",
         Math::tObbf(Math::tVec3f(100.5f, 0.5f, 0.5f), x, y, z, Math::tVec3f(2, 2, 2)), 1, {100.0f}},
        {"point", Math::tObbf(Math::tVec3f(30, 30, 30), x, y, z, Math::tVec3f(0, 0, 0)), 1, {29.0f}},
        {"point outside everything", Math::tObbf(Math::tVec3f(40, 30, 30), x, y, z, Math::tVec3f(0, 0, 0)), 1,
         {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tGrowableArray<Math::tTrianglef> triangles;
        // The second rendered set is the first again: searched once.
        Gfx::fQueryRenderablesInObb(*mSceneGraph, c.mBox, tObbQueryVisitor{&triangles, c.mMask});
        std::vector<f32> found;
        for (const Math::tTrianglef& t : triangles)
        {
            found.push_back(t.mA.x);
        }
        EXPECT_EQ(found, c.mFoundMinX);
    }
    tSceneGraph::fSetRenderedSets(-1, -1);
}

TEST_F(SpatialQueries, NearestRayHit)
{
    // Along x from 0 to 10.
    const Math::tRayf ray(Math::tVec3f(0, 0.5f, 0.5f), Math::tVec3f(10, 0.5f, 0.5f));
    struct tCase
    {
        const char* mName;
        std::vector<f32> mFractions; // what each entity's own ray test answers, in visit order
        s32 mWinner;                 // -1: no hit
    };
    const tCase cases[] = {
        {"start counts", {0.0f}, 0},
        {"end counts", {1.0f}, 0},
        {"tie keeps the first", {0.5f, 0.5f}, 0},
        {"nearer wins", {0.5f, 0.25f}, 1},
        {"beyond the segment ignored", {1.5f, 1e10f}, -1},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
        sceneGraph->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 6);
        std::vector<tTestSpatialEntity*> entities;
        for (f32 fraction : c.mFractions)
        {
            // All straddle the root's centre, so they lie at the root in insertion order.
            tRefCounterPtr<tTestSpatialEntity> e(new tTestSpatialEntity(fBox(-1, 0, -1, 11, 1, 1)));
            e->mRayFraction = fraction;
            e->fAttachAndSpawn(&sceneGraph->fRootEntity());
            entities.push_back(e.fGetRawPtr());
        }
        tRayHitQuery query;
        fRaySearchSet(*sceneGraph, ray, query, 0);
        if (c.mWinner < 0)
        {
            EXPECT_EQ(query.mHitEntity, nullptr);
            EXPECT_EQ(query.mHitFraction, 1e10f);
        }
        else
        {
            EXPECT_EQ(query.mHitEntity, &entities[static_cast<size_t>(c.mWinner)]->fSpatialObject());
            EXPECT_EQ(query.mHitFraction, c.mFractions[static_cast<size_t>(c.mWinner)]);
        }
    }
}

TEST_F(SpatialQueries, RayFilters)
{
    const Math::tRayf ray(Math::tVec3f(20, 0.5f, 20), Math::tVec3f(30, 0.5f, 20));
    // Holds the origin: asked even though the slab test is skipped.
    tTestSpatialEntity* around = fSpawn(fBox(19, 0, 19, 21, 1, 21));
    around->mRayFraction = 0.9f;
    tTestSpatialEntity* missed = fSpawn(fBox(19, 5, 19, 21, 6, 21));
    tTestSpatialEntity* ignored = fSpawn(fBox(24, 0, 19, 25, 1, 21));
    ignored->mRayFraction = 0.1f;
    ignored->mIgnoresRays = true;
    tTestSpatialEntity* parent = fSpawn(fBox(26, 0, 19, 27, 1, 21));
    tRefCounterPtr<tTestSpatialEntity> child(new tTestSpatialEntity(fBox(22, 0, 19, 23, 1, 21)));
    child->mRayFraction = 0.2f;
    child->fAttachAndSpawn(parent);

    tRayHitQuery query;
    query.mIgnore.fPushBack(parent);
    fRaySearchSet(*mSceneGraph, ray, query, 0);
    EXPECT_EQ(query.mHitEntity, &around->fSpatialObject());
    EXPECT_EQ(query.mHitNormal, Math::tVec3f(1, 0, 0));
    EXPECT_EQ(missed->mRayCalls, 0);
    EXPECT_EQ(ignored->mRayCalls, 0);
    EXPECT_EQ(child->mRayCalls, 0);
    // Beyond the last set: nothing visited.
    tRayHitQuery none;
    fRaySearchSet(*mSceneGraph, ray, none, 5);
    EXPECT_EQ(around->mRayCalls, 1);
}
} // namespace Ekr
