#include "engine/scene/shapes/tSceneNavMeshInput.hpp"

#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tMeshEntity.hpp"
#include "engine/scene/shapes/tShapeTestScene_test.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>

namespace Ekr
{
namespace
{
constexpr s32 cGroundBit = 5;
constexpr s32 cModifierEnum = 91;
const tSceneNavMeshInput::tNames cNames{cGroundBit, cModifierEnum, 0, 1, 2};

// A 24 x 24 ground mesh, a carve box over one corner of it and a slow box over another.
class SceneNavMeshInput : public ShapeTest::tShapeScene
{
protected:
    void SetUp() override
    {
        tShapeScene::SetUp();
        mSettings = Pathfinding::fTestNavSettings();
        Pathfinding::fSetProjectNavMeshSettings(&mSettings);
        std::vector<Math::tTrianglef> quad;
        Pathfinding::fAddQuad(quad, 0.f, 0.f, 24.f, 24.f, 0.f);
        tGrowableArray<Math::tTrianglef> triangles;
        for (const Math::tTrianglef& t : quad)
        {
            triangles.fPushBack(t);
        }
        mGround = fAdd(new tMeshEntity(std::move(triangles)));
        mGround->fAddGameTags(1u << cGroundBit);
        mCarve = fAdd(
            new tBoxEntity(Math::tAabbf(Math::tVec3f(4.f, -1.f, 4.f), Math::tVec3f(6.f, 2.f, 6.f)), false));
        mCarve->fSetEnumValue(cModifierEnum, 1);
        mSlow = fAdd(new tBoxEntity(
            Math::tAabbf(Math::tVec3f(14.f, -1.f, 14.f), Math::tVec3f(18.f, 2.f, 18.f)), false));
        mSlow->fSetEnumValue(cModifierEnum, 2);
        mSceneGraph->fTick(1.f / 30.f);
    }
    void TearDown() override
    {
        Pathfinding::tNavMeshManager::fInstance().fFreeTiers();
        Pathfinding::fSetProjectNavMeshSettings(nullptr);
        tShapeScene::TearDown();
    }

    static s32 fAreaAt(const Math::tVec3f& point)
    {
        Pathfinding::tNavMeshManager& manager = Pathfinding::tNavMeshManager::fInstance();
        dtQueryFilter filter;
        Pathfinding::fSetStandardQueryFilter(filter);
        const f32 pos[3] = {point.x, point.y, point.z};
        const f32 extents[3] = {0.05f, 1.f, 0.05f};
        dtPolyRef ref = 0;
        f32 nearest[3];
        manager.fQuery(0)->findNearestPoly(pos, extents, &filter, &ref, nearest);
        unsigned char area = 0;
        if (ref == 0 || nearest[0] != pos[0] || nearest[2] != pos[2] ||
            dtStatusFailed(manager.fNavMesh(0)->getPolyArea(ref, &area)))
        {
            return -1;
        }
        return area;
    }

    bool fBuild(const tSceneNavMeshInput::tNames& names)
    {
        tSceneNavMeshInput input(*mSceneGraph, names);
        std::vector<Math::tTrianglef> extra;
        std::vector<Pathfinding::tNavMeshVolume> carve, slow;
        return mBuilder.fBuild(Math::tVec3f(0.f, -1.f, 0.f), Math::tVec3f(24.f, 4.f, 24.f), &input, extra,
                               carve, slow);
    }

    tNavMeshSettings mSettings;
    Pathfinding::tNavMeshBuilder mBuilder;
    tMeshEntity* mGround = nullptr;
    tBoxEntity* mCarve = nullptr;
    tBoxEntity* mSlow = nullptr;
};
} // namespace

TEST_F(SceneNavMeshInput, TaggedGroundAndModifiersShapeTheMesh)
{
    tSceneNavMeshInput input(*mSceneGraph, cNames);
    Pathfinding::tNavMeshInput gathered;
    ASSERT_TRUE(input.fGather(gathered));
    // Modifiers bring volumes, not triangles: the ground's two triangles alone.
    EXPECT_EQ(gathered.mTriangles.size(), 2u);
    ASSERT_EQ(gathered.mCarve.size(), 1u);
    EXPECT_EQ(gathered.mCarve[0].mBottom, -1.f);
    EXPECT_EQ(gathered.mCarve[0].mTop, 2.f);
    EXPECT_EQ(gathered.mSlow.size(), 1u);

    ASSERT_TRUE(fBuild(cNames));
    EXPECT_EQ(fAreaAt(Math::tVec3f(5.f, 0.f, 5.f)), -1);
    EXPECT_EQ(fAreaAt(Math::tVec3f(16.f, 0.f, 16.f)), Pathfinding::cNavAreaSlow);
    EXPECT_EQ(fAreaAt(Math::tVec3f(10.f, 0.f, 10.f)), Pathfinding::cNavAreaGround);
}

TEST_F(SceneNavMeshInput, UnderGroundACarveValueStillGivesTriangles)
{
    mCarve->fAddGameTags(1u << cGroundBit);
    tSceneNavMeshInput input(*mSceneGraph, cNames);
    Pathfinding::tNavMeshInput gathered;
    ASSERT_TRUE(input.fGather(gathered));
    EXPECT_TRUE(gathered.mCarve.empty());
    EXPECT_GT(gathered.mTriangles.size(), 2u);
}

TEST_F(SceneNavMeshInput, WithoutTheGroundFlagTheTiersStayEmpty)
{
    tSceneNavMeshInput::tNames names = cNames;
    names.mGroundFlag = -1;
    ASSERT_TRUE(fBuild(names));
    EXPECT_EQ(fAreaAt(Math::tVec3f(10.f, 0.f, 10.f)), -1);
    EXPECT_NE(Pathfinding::tNavMeshManager::fInstance().fNavMesh(0), nullptr);
}
} // namespace Ekr

namespace Ekr
{
TEST_F(SceneNavMeshInput, EnabledShapeEntitiesCarveTheLoadedTiers)
{
    ASSERT_TRUE(fBuild(cNames));
    tShapeEntity::fSetObstacleEnum(cModifierEnum, 1, 2);
    tBoxEntity* box = fAdd(
        new tBoxEntity(Math::tAabbf(Math::tVec3f(9.f, -1.f, 9.f), Math::tVec3f(11.f, 1.f, 11.f)), false));
    box->fSetEnumValue(cModifierEnum, 1);
    box->fSetEnabled(true);
    EXPECT_NE(box->fObstacle()[0], 0u);
    EXPECT_NE(box->fObstacle()[2], 0u);
    Pathfinding::tNavMeshManager::fInstance().fUpdate(0.1f, 0);
    EXPECT_EQ(fAreaAt(Math::tVec3f(10.f, 0.f, 10.f)), -1);
    box->fSetEnabled(false);
    EXPECT_EQ(box->fObstacle()[0], 0u);
    Pathfinding::tNavMeshManager::fInstance().fUpdate(0.1f, 0);
    EXPECT_EQ(fAreaAt(Math::tVec3f(10.f, 0.f, 10.f)), Pathfinding::cNavAreaGround);
    tShapeEntity::fSetObstacleEnum(-1, -1, -1);
}
} // namespace Ekr
