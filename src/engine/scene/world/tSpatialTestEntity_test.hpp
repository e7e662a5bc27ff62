#pragma once

// A spatial entity for the scene tests with a chosen set index and a scripted ray answer.

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <gtest/gtest.h>

namespace Ekr::SceneTest
{
class tTestSpatialEntity : public tSpatialEntity
{
public:
    explicit tTestSpatialEntity(const Math::tAabbf& box, s32 setIndex = 0)
        : tSpatialEntity(box, 0xFFFF), mSet(setIndex)
    {
    }
    tTestSpatialEntity() = default;

    s32 fSpatialSetIndex() const override { return mSet; }
    bool fIgnoresRays() const override { return mIgnoresRays; }
    void fRayCast(const Math::tRayf&, tRayCastHit& hit) override
    {
        ++mRayCalls;
        if (mRayFraction >= 0.0f)
        {
            hit.mFraction = mRayFraction;
            hit.mNormal = Math::tVec3f(1.0f, 0.0f, 0.0f);
        }
    }

    // One triangle at the box's minimum corner, so that a test sees who was asked.
    void fCollectTrianglesInObb(const Math::tObbf&, tGrowableArray<Math::tTrianglef>& out) override
    {
        const Math::tVec3f corner = fWorldSpaceBox().mMin;
        out.fPushBack(Math::tTrianglef(corner, corner, corner));
    }

    s32 mSet = 0;
    bool mIgnoresRays = false;
    // Negative: the ray test leaves the hit as it found it.
    f32 mRayFraction = -1.0f;
    s32 mRayCalls = 0;
};

inline void fExpectNear(const Math::tVec3f& actual, const Math::tVec3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

inline Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(Math::tVec3f(x0, y0, z0), Math::tVec3f(x1, y1, z1));
}
// A scene graph without workers whose sets cover the cube of half extent 64, depth 6.
class tSpatialSceneTest : public ::testing::Test
{
protected:
    tSpatialSceneTest() : mSceneGraph(new tSceneGraph(new tLogicThreadPool(0)))
    {
        mSceneGraph->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 6);
    }
    // Spawned below the root; the scene graph keeps it alive.
    tTestSpatialEntity* fSpawn(const Math::tAabbf& box, s32 set = 0)
    {
        tRefCounterPtr<tTestSpatialEntity> entity(new tTestSpatialEntity(box, set));
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity.fGetRawPtr();
    }
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};
} // namespace Ekr::SceneTest
