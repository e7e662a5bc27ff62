/*
 * Exercises the obstacle calls, pausing and debug drawing of the manager on a small test level.
 * Most tests build the level, add obstacles through the shared manager instance, let the queued
 * work finish with fSettle and then ask the mesh what lies at chosen points. The tests further
 * down replace the engine's debug geometry with a counter, so drawing is checked by the number of
 * calls.
 */
#include "engine/nav/mesh/tNavMeshManager.hpp"

#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"

namespace Ekr::Pathfinding
{
namespace
{
// Unit axes along the world's make the half extents read directly as distances along x, y and z.
tNavObstacleBox fUprightBox(const Math::tVec3f& centre, f32 ex, f32 ey, f32 ez)
{
    return {
        centre, Math::tVec3f(1.f, 0.f, 0.f), Math::tVec3f(0.f, 1.f, 0.f), Math::tVec3f(0.f, 0.f, 1.f), ex, ey,
        ez};
}
} // namespace

using NavMeshObstacles = NavTestLevel;

TEST_F(NavMeshObstacles, NothingLoadedTakesNothing)
{
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    // Non-zero starting values show that a refused call still clears the array.
    tNavObstacleRef refs[3] = {5, 5, 5};
    EXPECT_FALSE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(1.f, 0.f, 1.f), 1.f, 1.f, 1.f), 0, refs));
    EXPECT_EQ(refs[0] | refs[1] | refs[2], 0u);
    EXPECT_FALSE(manager.fRemoveObstacles(refs));
    // With no mesh the update has to return before it touches a cache or the crowd.
    manager.fUpdate(0.1f, 0);
}

TEST_F(NavMeshObstacles, CarveBoxIsWiderInTheLargerTiers)
{
    ASSERT_TRUE(fBuild());
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    tNavObstacleRef refs[3];
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(12.f, 0.f, 12.f), 1.f, 1.f, 1.f), 0, refs));
    // A reference in every tier shows that the call did not stop early.
    EXPECT_TRUE(refs[0] != 0 && refs[1] != 0 && refs[2] != 0);
    fSettle();
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_FALSE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
    }
    // 0.5 beyond the box's side: outside tier 0's widening of 0.3, inside tier 2's 1.2.
    EXPECT_TRUE(fOnMesh(0, Math::tVec3f(13.5f, 0.f, 12.f)));
    EXPECT_FALSE(fOnMesh(2, Math::tVec3f(13.5f, 0.f, 12.f)));

    ASSERT_TRUE(manager.fRemoveObstacles(refs));
    EXPECT_EQ(refs[0] | refs[1] | refs[2], 0u);
    // Removal is queued like an addition, so the mesh closes again only after the updates have
    // run.
    fSettle();
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_TRUE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
    }
    // References already 0 remove nothing and succeed.
    EXPECT_TRUE(manager.fRemoveObstacles(refs));
}

TEST_F(NavMeshObstacles, SlowObstaclesKeepTheirFootprintAndPathsGoRound)
{
    ASSERT_TRUE(fBuild());
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    tNavObstacleRef box[3];
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(12.f, 0.f, 12.f), 2.f, 1.f, 3.f),
                                        cNavAreaSlow, box));
    // A sphere stands centred under itself.
    tNavObstacleRef sphere[3];
    ASSERT_TRUE(manager.fAddCylinderObstacle(Math::tVec3f(5.f, 1.f, 5.f), 1.f, cNavAreaSlow, sphere));
    fSettle();
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(12.f, 0.f, 12.f)), cNavAreaSlow) << t;
        // The box's side is at x = 14. Had a slow area been widened like a hole, tier 2 would
        // reach 14 + 1.2 = 15.2 and this point would be slow.
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(14.5f, 0.f, 12.f)), cNavAreaGround) << t;
        // The cylinder round x = 5 with radius 1 reaches 6, so 5.7 is inside it; its base at y = 0
        // puts it on the floor.
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(5.7f, 0.f, 5.f)), cNavAreaSlow) << t;
    }

    // Across the slow box: the path keeps to ground polygons.
    dtNavMeshQuery* query = manager.fQuery(0);
    dtQueryFilter filter;
    fSetStandardQueryFilter(filter);
    const f32 extents[3] = {0.5f, 1.f, 0.5f};
    // The straight line from x = 7 to 17 at z = 12 crosses the slow box, which covers x from 10 to
    // 14, so only a detour avoids it.
    const f32 start[3] = {7.f, 0.f, 12.f};
    const f32 goal[3] = {17.f, 0.f, 12.f};
    dtPolyRef startRef = 0, goalRef = 0;
    f32 snapped[3];
    query->findNearestPoly(start, extents, &filter, &startRef, snapped);
    query->findNearestPoly(goal, extents, &filter, &goalRef, snapped);
    dtPolyRef path[256];
    int count = 0;
    ASSERT_TRUE(dtStatusSucceed(query->findPath(startRef, goalRef, start, goal, &filter, path, &count, 256)));
    ASSERT_GT(count, 0);
    // findPath also reports success for a partial path, so reaching the goal polygon has to be
    // checked separately.
    EXPECT_EQ(path[count - 1], goalRef);
    for (int i = 0; i < count; ++i)
    {
        unsigned char area = 0;
        manager.fNavMesh(0)->getPolyArea(path[i], &area);
        EXPECT_NE(area, cNavAreaSlow) << i;
    }
}

TEST_F(NavMeshObstacles, NothingChangesWhilePaused)
{
    ASSERT_TRUE(fBuild());
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    tNavObstacleRef refs[3];
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(12.f, 0.f, 12.f), 1.f, 1.f, 1.f), 0, refs));
    // Any non-zero mask pauses. The request must stay queued rather than be dropped, which the
    // count of 1 below shows, and the first unpaused update then carves the hole.
    manager.fUpdate(0.1f, 1);
    EXPECT_TRUE(fOnMesh(0, Math::tVec3f(12.f, 0.f, 12.f)));
    EXPECT_EQ(manager.fTileCache(0)->fPendingRequests(), 1u);
    manager.fUpdate(0.1f, 0);
    EXPECT_FALSE(fOnMesh(0, Math::tVec3f(12.f, 0.f, 12.f)));
}

TEST_F(NavMeshObstacles, AFullRequestQueueFailsItsTierAndKeepsTheEarlierOnes)
{
    ASSERT_TRUE(fBuild());
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    const f32 base[3] = {3.f, 0.f, 3.f};
    // Filling tier 1's queue directly, with no update in between, makes the manager's next call
    // succeed in tier 0 and fail in tier 1. These cylinders stand at (3, 3), well away from the
    // point tested at (12, 12).
    for (u32 i = 0; i < tNavMeshTileCache::cMaxRequests; ++i)
    {
        tNavObstacleRef ref = 0;
        ASSERT_TRUE(dtStatusSucceed(manager.fTileCache(1)->fAddCylinderObstacle(base, 0.5f, 1.f, 4, &ref)));
    }
    tNavObstacleRef refs[3];
    EXPECT_FALSE(manager.fAddCylinderObstacle(Math::tVec3f(12.f, 1.f, 12.f), 1.f, 0, refs));
    EXPECT_NE(refs[0], 0u);
    EXPECT_EQ(refs[1], 0u);
    // Tier 2 had room but was not tried, because the call stops at the first refusal.
    EXPECT_EQ(refs[2], 0u);
    EXPECT_EQ(manager.fTileCache(0)->fPendingRequests(), 1u);
    fSettle();
    // The failed call is not rolled back: tier 0 keeps its reference and carves its hole, while
    // tier 1 stays walkable.
    EXPECT_FALSE(fOnMesh(0, Math::tVec3f(12.f, 0.f, 12.f)));
    EXPECT_TRUE(fOnMesh(1, Math::tVec3f(12.f, 0.f, 12.f)));
}

TEST_F(NavMeshObstacles, RemoveAtAPointTakesTheObstaclesHoldingIt)
{
    ASSERT_TRUE(fBuild());
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    tNavObstacleRef near[3], far[3];
    // Area 4 is the value read back as cNavAreaSlow below. A walkable area leaves polygons under
    // the boxes, so fAreaAt can tell a removed obstacle from one that remains.
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(12.f, 0.f, 12.f), 1.f, 1.f, 1.f), 4, near));
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(4.f, 0.f, 4.f), 1.f, 1.f, 1.f), 4, far));
    fSettle();
    // The box's bounds hold their faces: a point on the top counts.
    ASSERT_TRUE(manager.fRemoveObstaclesAt(Math::tVec3f(12.f, 1.f, 13.f)));
    fSettle();
    EXPECT_EQ(fAreaAt(0, Math::tVec3f(12.f, 0.f, 12.f)), cNavAreaGround);
    EXPECT_EQ(fAreaAt(0, Math::tVec3f(4.f, 0.f, 4.f)), cNavAreaSlow);
}
} // namespace Ekr::Pathfinding

#include "engine/nav/mesh/NavMeshDevVars.hpp"
#include "engine/nav/mesh/tNavMeshDebugDraw.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::Pathfinding
{
namespace
{
// Counts the calls of each kind and keeps the alpha of the last shape; positions are ignored.
class tCountingGeometry final : public tDebugDraw
{
public:
    void fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f& colour) override
    {
        ++mShapes;
        mLastAlpha = colour.w;
    }
    void fAddSphere(const Math::tSpheref&, const Math::tVec4f&) override { ++mSpheres; }
    void fAddLine(const Math::tVec3f&, const Math::tVec3f&, const Math::tVec4f&) override { ++mLines; }
    u32 mShapes = 0;
    u32 mSpheres = 0;
    u32 mLines = 0;
    f32 mLastAlpha = 0.f;
};
} // namespace

TEST_F(NavMeshObstacles, DrawsTheChosenTierAndItsObstacles)
{
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    const u32 old = NavMeshDevVars::gRenderNavMesh.mValue;
    // The variable counts from 1, so 2 selects tier 1.
    NavMeshDevVars::gRenderNavMesh.mValue = 2;
    tCountingGeometry nothingLoaded;
    manager.fDebugRender(nothingLoaded);
    EXPECT_EQ(nothingLoaded.mLines + nothingLoaded.mShapes, 0u);

    ASSERT_TRUE(fBuild());
    tNavObstacleRef refs[3];
    ASSERT_TRUE(manager.fAddBoxObstacle(fUprightBox(Math::tVec3f(12.f, 0.f, 12.f), 1.f, 1.f, 1.f), 0, refs));
    tCountingGeometry tier;
    // Drawn without fSettle: the obstacle is still waiting in the queue and must already appear as
    // one shape.
    manager.fDebugRender(tier);
    EXPECT_GT(tier.mLines, 0u);
    EXPECT_EQ(tier.mShapes, 1u);
    // Obstacles have a fixed alpha of one half, whatever alpha their area colour carries.
    EXPECT_EQ(tier.mLastAlpha, 0.5f);
    NavMeshDevVars::gRenderNavMesh.mValue = old;
}

TEST(NavMeshDebugDraw, SendsWholePrimitivesAcrossAFullBuffer)
{
    tCountingGeometry geometry;
    tNavMeshDebugDraw draw(geometry);
    draw.begin(DU_DRAW_TRIS);
    // 1366 triangles are 4098 vertices, two more than the buffer holds. The flush at 4096 sends
    // 1365 triangles and keeps one vertex, and the last two complete the final triangle for end.
    // Three lines each make 4098; losing the kept vertex would give 4095.
    for (int i = 0; i < 1366 * 3; ++i)
    {
        draw.vertex(static_cast<f32>(i), 0.f, 0.f, 0xff0000ffu);
    }
    draw.end();
    EXPECT_EQ(geometry.mLines, 1366u * 3u);
    // Red sits in the low byte and alpha in the high one, so swapped channels would show as blue;
    // 0x80 is 128, giving an alpha of about 0.502 at full opacity.
    const Math::tVec4f red = draw.fColour(0x800000ffu);
    EXPECT_EQ(red.x, 1.f);
    EXPECT_EQ(red.z, 0.f);
    EXPECT_NEAR(red.w, 128.f / 255.f, 1e-6f);
}
} // namespace Ekr::Pathfinding
