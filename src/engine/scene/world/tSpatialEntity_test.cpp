#include "engine/scene/world/tSpatialEntity.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Ekr
{
using SceneTest::fBox;
using SceneTest::tTestSpatialEntity;

using SpatialSets = SceneTest::tSpatialSceneTest;

namespace
{
// Counts the boxes drawn into it while installed; draws its kd-tree as one box per level asked.
class tInstalledDebugDraw final : public tDebugDraw
{
public:
    tInstalledDebugDraw() { tDebugDraw::fSetInstance(this); }
    ~tInstalledDebugDraw() override { tDebugDraw::fSetInstance(nullptr); }
};

class tKdTreeEntity final : public tTestSpatialEntity
{
public:
    using tTestSpatialEntity::tTestSpatialEntity;
    void fDebugDrawKdTree(tDebugDraw&, s32 level) const override { mLevels.push_back(level); }
    mutable std::vector<s32> mLevels;
};

// Names sets 1 and 2 the rendered sets for one test.
struct tRenderedSetsForTest
{
    tRenderedSetsForTest() : mFirst(tSceneGraph::fRenderedSet(0)), mSecond(tSceneGraph::fRenderedSet(1))
    {
        tSceneGraph::fSetRenderedSets(1, 2);
    }
    ~tRenderedSetsForTest() { tSceneGraph::fSetRenderedSets(mFirst, mSecond); }
    s32 mFirst;
    s32 mSecond;
};
} // namespace

TEST_F(SpatialSets, DebugDrawingCapsTheLevelAndSkipsTheSetsWhileAPauseIsPending)
{
    const tRenderedSetsForTest rendered;
    const tInstalledDebugDraw drawn;
    // A tiny box lands at the deepest level (6); a box across the centre stays at the root.
    fSpawn(fBox(10, 0, 10, 10.01f, 0.01f, 10.01f));
    fSpawn(fBox(-1, 0, -1, 1, 1, 1));
    const struct
    {
        s32 mLevel;
        bool mObjectsOnly;
        u32 mBoxes;
    } cases[] = {
        // Every level: both objects; with the nodes, the two nodes' boxes too.
        {-1, true, 2},
        {-1, false, 4},
        // A level beyond the depth limit of 6 draws the limit's nodes: the tiny box alone.
        {16, true, 1},
        {6, true, 1},
        {5, true, 0},
        {0, true, 1},
    };
    for (const auto& c : cases)
    {
        const u32 before = drawn.fCounts().mBoxes;
        mSceneGraph->fDebugDrawSpatialSets(c.mLevel, c.mObjectsOnly);
        EXPECT_EQ(drawn.fCounts().mBoxes - before, c.mBoxes) << c.mLevel << " " << c.mObjectsOnly;
    }

    // The screen's request: sets and kd-trees; the sets wait while a pause is pending.
    tKdTreeEntity* mesh = new tKdTreeEntity(fBox(0, 0, 0, 1, 1, 1), 1);
    mesh->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tKdTreeEntity* other = new tKdTreeEntity(fBox(0, 0, 0, 1, 1, 1), 2);
    other->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Gfx::tSceneDebugDrawing request;
    request.mBoundingVolumes = true;
    request.mKdTrees = true;
    request.mKdTreeLevel = 3;
    u32 before = drawn.fCounts().mBoxes;
    mSceneGraph->fDrawDebug(request);
    // Set 0's two objects and one in each of sets 1 and 2.
    EXPECT_EQ(drawn.fCounts().mBoxes - before, 4u);
    EXPECT_EQ(mesh->mLevels, std::vector<s32>{3});
    EXPECT_TRUE(other->mLevels.empty()) << "only the first rendered set's kd-trees are drawn";
    mSceneGraph->fSetPauseMask(1);
    EXPECT_TRUE(mSceneGraph->fIsLocked());
    before = drawn.fCounts().mBoxes;
    mSceneGraph->fDrawDebug(request);
    EXPECT_EQ(drawn.fCounts().mBoxes, before);
    EXPECT_EQ(mesh->mLevels, (std::vector<s32>{3, 3}));
}

TEST_F(SpatialSets, KdTreesAreDrawnOnlyWhenTheFirstRenderedSetExists)
{
    const tRenderedSetsForTest rendered;
    const tInstalledDebugDraw drawn;
    tKdTreeEntity* plain = new tKdTreeEntity(fBox(0, 0, 0, 1, 1, 1), 0);
    plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    // Set 1 was never made: nothing is walked.
    ASSERT_EQ(mSceneGraph->fSpatialSetCount(), 1u);
    mSceneGraph->fDebugDrawKdTrees(-1);
    EXPECT_TRUE(plain->mLevels.empty());
    EXPECT_EQ(drawn.fCounts().mOrientedBoxes, 0u);
}

TEST_F(SpatialSets, MissingSetsCopySetZerosBoundsAndUnindexedEntitiesStayOut)
{
    tTestSpatialEntity* none = fSpawn(fBox(0, 0, 0, 1, 1, 1), -1);
    EXPECT_EQ(mSceneGraph->fSpatialSetCount(), 1u);
    EXPECT_FALSE(none->fSpatialObject().fIsRegistered());
    none->fMoveTo(Math::tVec3f(5, 0, 0));
    EXPECT_EQ(mSceneGraph->fSpatialSet(0).mMoved.fCount(), 0u);

    tTestSpatialEntity* third = fSpawn(fBox(0, 0, 0, 1, 1, 1), 3);
    ASSERT_EQ(mSceneGraph->fSpatialSetCount(), 4u);
    for (u32 i = 1; i < 4; ++i)
    {
        EXPECT_EQ(mSceneGraph->fSpatialSet(i).fBounds().mMin, Math::tVec3f(-64, -64, -64));
        EXPECT_EQ(mSceneGraph->fSpatialSet(i).fBounds().mMax, Math::tVec3f(64, 64, 64));
        EXPECT_EQ(mSceneGraph->fSpatialSet(i).fMaxDepth(), 6);
    }
    EXPECT_TRUE(third->fSpatialObject().fIsRegistered());

    // New bounds empty every set.
    mSceneGraph->fSetSpatialCube(10.0f, 0.0f, 0.0f, 0.0f, 2);
    EXPECT_FALSE(third->fSpatialObject().fIsRegistered());
    EXPECT_EQ(mSceneGraph->fSpatialSet(3).fRoot().mObjects.fCount(), 0u);
}

TEST_F(SpatialSets, MarksAreKeptOnceAndWithdrawnOnRemoval)
{
    tTestSpatialEntity* a = fSpawn(fBox(-1, 0, -1, 1, 1, 1));
    // Held here too: it is deleted below and looked at afterwards.
    tRefCounterPtr<tTestSpatialEntity> b(fSpawn(fBox(-1, 0, -1, 1, 1, 1)));
    tTestSpatialEntity* c = fSpawn(fBox(-1, 0, -1, 1, 1, 1));
    const tGrowableArray<tSpatialObject*>& moved = mSceneGraph->fSpatialSet(0).mMoved;
    a->fMoveTo(Math::tVec3f(20, 0, 20));
    a->fMoveTo(Math::tVec3f(21, 0, 20));
    b->fMoveTo(Math::tVec3f(20, 0, 20));
    c->fMoveTo(Math::tVec3f(20, 0, 20));
    ASSERT_EQ(moved.fCount(), 3u);

    // Removing the first marked object moves the last into its place.
    a->fRemoveFromSpatialSets();
    EXPECT_FALSE(a->fSpatialObject().fIsRegistered());
    ASSERT_EQ(moved.fCount(), 2u);
    EXPECT_EQ(moved[0], &c->fSpatialObject());
    EXPECT_EQ(c->fSpatialObject().mMovedIndex, 0);
    EXPECT_EQ(a->fSpatialObject().mMovedIndex, tSpatialObject::cNotMoved);

    // The tick re-files the marked objects once and prunes what emptied.
    EXPECT_EQ(b->fSpatialObject().mNode, &mSceneGraph->fSpatialSet(0).fRoot());
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(moved.fCount(), 0u);
    EXPECT_NE(b->fSpatialObject().mNode, &mSceneGraph->fSpatialSet(0).fRoot());
    EXPECT_TRUE(b->fSpatialObject().mNode->mBox.fContains(b->fWorldSpaceBox()));

    // Deleted, it leaves the set; a later move touches nothing.
    b->fDeleteImmediate();
    EXPECT_FALSE(b->fSpatialObject().fIsRegistered());
    b->fMoveTo(Math::tVec3f(0, 0, 0));
    EXPECT_EQ(moved.fCount(), 0u);
    EXPECT_EQ(b->fWorldSpaceBox().mMax, Math::tVec3f(1, 1, 1));
}

// The set an entity names can change while it is filed: moves and removal still find it in the
// set it was filed in, so no set keeps a pointer to a deleted entity.
TEST_F(SpatialSets, AnEntityLeavesTheSetItWasFiledInAfterNamingAnother)
{
    tRefCounterPtr<tTestSpatialEntity> entity(fSpawn(fBox(-1, 0, -1, 1, 1, 1), 0));
    fSpawn(fBox(0, 0, 0, 1, 1, 1), 1);
    ASSERT_EQ(entity->fSpatialObject().mNode, &mSceneGraph->fSpatialSet(0).fRoot());
    entity->mSet = 1;
    entity->fMoveTo(Math::tVec3f(20, 0, 20));
    EXPECT_EQ(mSceneGraph->fSpatialSet(0).mMoved.fCount(), 1u);
    EXPECT_EQ(mSceneGraph->fSpatialSet(1).mMoved.fCount(), 0u);
    entity->fDeleteImmediate();
    EXPECT_FALSE(entity->fSpatialObject().fIsRegistered());
    EXPECT_EQ(mSceneGraph->fSpatialSet(0).mMoved.fCount(), 0u);
    EXPECT_EQ(mSceneGraph->fSpatialSet(0).fRoot().mObjects.fCount(), 0u);
}

TEST_F(SpatialSets, EntityBoxesFollowTheEntity)
{
    // Without a box: 1e-4 either side of the origin, still filed.
    tRefCounterPtr<tTestSpatialEntity> plain(new tTestSpatialEntity());
    plain->fMoveTo(Math::tVec3f(3, 0, 0));
    EXPECT_FLOAT_EQ(plain->fWorldSpaceBox().mMax.x, 3.0001f);
    EXPECT_FALSE(plain->fSpatialObject().fIsRegistered());
    plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_TRUE(plain->fSpatialObject().fIsRegistered());
    EXPECT_EQ(plain->fSpatialObject().mWorldBox.mMin, plain->fWorldSpaceBox().mMin);

    // A world box given directly is carried back into object space.
    plain->fSetWorldSpaceBox(fBox(4, 0, 0, 6, 1, 1));
    EXPECT_EQ(plain->fObjectSpaceBox().mMin, Math::tVec3f(1, 0, 0));
    EXPECT_EQ(plain->fObjectSpaceBox().mMax, Math::tVec3f(3, 1, 1));
    EXPECT_EQ(mSceneGraph->fSpatialSet(0).mMoved.fCount(), 1u);
}

TEST(SpatialEntity, ShapeTests)
{
    tTestSpatialEntity entity(fBox(3, 4, 0, 5, 5, 1));
    // Touching a face, or a corner at exactly the radius, counts.
    EXPECT_TRUE(entity.fIntersectsBox(fBox(5, 5, 1, 6, 6, 2)));
    EXPECT_FALSE(entity.fIntersectsBox(fBox(5.01f, 4, 0, 6, 5, 1)));
    EXPECT_TRUE(entity.fIntersectsSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 5.0f)));
    EXPECT_FALSE(entity.fIntersectsSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 4.99f)));
    EXPECT_TRUE(entity.fIntersectsSphere(Math::tSpheref(Math::tVec3f(4, 4.5f, 0.5f), 10.0f)));

    // Frustum: planes with outward normals around the box 0..10 on each axis.
    tFrustumPlanes planes = {Math::tPlanef(1, 0, 0, -10), Math::tPlanef(-1, 0, 0, 0),
                             Math::tPlanef(0, 1, 0, -10), Math::tPlanef(0, -1, 0, 0),
                             Math::tPlanef(0, 0, 1, -10), Math::tPlanef(0, 0, -1, 0)};
    EXPECT_TRUE(entity.fIntersectsFrustum(planes));
    planes[3] = Math::tPlanef(0, -1, 0, 5.5f); // y >= 5.5 only
    EXPECT_FALSE(entity.fIntersectsFrustum(planes));
}

TEST(SpatialEntity, FrustumPlanesToObjectSpace)
{
    // x_world = 2 x_obj + 10: the plane x_world = 5 is 2 x_obj + 5 = 0, normalised (1, 0, 0, 2.5).
    tTestSpatialEntity entity;
    Math::tMat3f m = Math::tMat3f::cIdentity;
    m(0, 0) = 2.0f;
    m(0, 3) = 10.0f;
    entity.fMoveToXForm(m);
    tFrustumPlanes planes;
    planes.fill(Math::tPlanef(1, 0, 0, -5));
    planes[1] = Math::tPlanef(0, 0, 0, 7); // a degenerate normal stays as it is
    const tFrustumPlanes local = entity.fFrustumToObjectSpace(planes);
    EXPECT_FLOAT_EQ(local[0].a, 1.0f);
    EXPECT_FLOAT_EQ(local[0].d, 2.5f);
    EXPECT_FLOAT_EQ(local[1].d, 7.0f);
}
} // namespace Ekr
