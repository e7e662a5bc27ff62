#include "engine/scene/proximity/tCachedProximity.hpp"

#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
using SceneTest::fBox;
using SceneTest::fExpectNear;
using SceneTest::tTestSpatialEntity;

namespace
{
class CachedProximity : public SceneTest::tSpatialSceneTest
{
protected:
    CachedProximity()
    {
        mBody = fSpawn(fBox(-0.5f, 0, -0.5f, 0.5f, 2, 0.5f));
        mBody->fAcquireLogic(new tLogic());
        mOther = fSpawn(fBox(2.5f, 0, -0.5f, 3.5f, 1, 0.5f));
        mCache.fSetLocalBox(fBox(-1, 0, -1, 1, 2, 4));
        mCache.mCheckPoints.fPushBack(Math::tVec3f(0, 0, 1));
    }
    tLogic& fLogic() { return *mBody->fLogic(); }

    tTestSpatialEntity* mBody = nullptr;
    tTestSpatialEntity* mOther = nullptr;
    tCachedProximity mCache;
};
} // namespace

TEST_F(CachedProximity, HeadingFrameFlattensAndFallsBack)
{
    Math::tMat3f world = Math::tMat3f::cIdentity;
    world.fSetTranslation(Math::tVec3f(5, 1, 2));
    // A pitched heading is flattened: forward is +x, the frame stays upright.
    Math::tMat3f frame = tCachedProximity::fHeadingFrame(world, Math::tVec3f(2, 5, 0));
    fExpectNear(frame.fZAxis(), Math::tVec3f(1, 0, 0));
    fExpectNear(frame.fYAxis(), Math::tVec3f(0, 1, 0));
    fExpectNear(frame.fTranslation(), Math::tVec3f(5, 1, 2));

    // Straight up: the body's own forward axis (here turned to -x, not flattened).
    Math::tMat3f turned = Math::tMat3f::cIdentity;
    turned.fSetXAxis(Math::tVec3f(0, 0, 1));
    turned.fSetZAxis(Math::tVec3f(-1, 0, 0));
    frame = tCachedProximity::fHeadingFrame(turned, Math::tVec3f(0, -3, 0));
    fExpectNear(frame.fZAxis(), Math::tVec3f(-1, 0, 0));

    // Degenerate forward axis too: +z.
    Math::tMat3f flat = Math::tMat3f::cIdentity;
    flat.fSetZAxis(Math::tVec3f(0, 0, 0));
    frame = tCachedProximity::fHeadingFrame(flat, Math::tVec3f(0, 1, 0));
    fExpectNear(frame.fZAxis(), Math::tVec3f(0, 0, 1));
}

TEST_F(CachedProximity, FirstCheckRequeriesThenStaysUntilAPointLeaves)
{
    EXPECT_FALSE(mCache.fRequeried());
    mCache.fCheck(fLogic(), Math::tVec3f(1, 0, 0), Math::tVec3f(0, 0, 0));
    ASSERT_TRUE(mCache.fRequeried());
    // Facing +x, the box's local z range [-1, 4] lies along world x: the other body is found.
    const Math::tObbf& obb = mCache.fQueryObb();
    fExpectNear(obb.mCenter, Math::tVec3f(1.5f, 1, 0));
    fExpectNear(obb.mExtents, Math::tVec3f(1, 1, 2.5f));
    EXPECT_EQ(mCache.mProximity.fEntityCount(), 1u);
    EXPECT_TRUE(tProximity::fContains(mCache.mProximity.fEntities(), mOther));

    // The other body moves away; the body turns to +z, its check point (1 ahead) is still in
    // the old volume, so nothing is searched and the cached result stays.
    mOther->fMoveTo(Math::tVec3f(40, 0, 0));
    mSceneGraph->fRefreshSpatialSets();
    mCache.fCheck(fLogic(), Math::tVec3f(0, 0, 1), Math::tVec3f(0, 0, 0));
    EXPECT_EQ(mCache.mProximity.fEntityCount(), 1u);
    // Moved by -2.5 along z the point lies 1.5 off the old centre across a half extent of 1: a
    // new search, facing +z, finds nothing.
    mCache.fCheck(fLogic(), Math::tVec3f(0, 0, 1), Math::tVec3f(0, 0, -2.5f));
    EXPECT_EQ(mCache.mProximity.fEntityCount(), 0u);
    fExpectNear(mCache.fQueryObb().mCenter, Math::tVec3f(0, 1, 1.5f));

    // Deferral allowed: the critical check does nothing even outside the volume.
    mCache.mProximity.mAllowDeferral = 1;
    mBody->fMoveTo(Math::tVec3f(20, 0, 0));
    mCache.fCheckCritical(fLogic(), Math::tVec3f(0, 0, 1));
    fExpectNear(mCache.fQueryObb().mCenter, Math::tVec3f(0, 1, 1.5f));
}

TEST_F(CachedProximity, PointsOnTheFaceAreInside)
{
    const Math::tObbf obb(Math::tVec3f(1, 1, 1), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                          Math::tVec3f::cZAxis, Math::tVec3f(1, 2, 3));
    struct tCase
    {
        Math::tVec3f mPoint;
        bool mInside;
    };
    const tCase cases[] = {
        {{2, 1, 1}, true}, {{0, -1, 4}, true}, {{2.001f, 1, 1}, false}, {{1, 1, -2.01f}, false}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tCachedProximity::fIsInside(obb, c.mPoint), c.mInside)
            << c.mPoint.x << " " << c.mPoint.y << " " << c.mPoint.z;
    }
    // The initial volume has no size: a check point on the world origin is inside it.
    tCachedProximity fresh;
    EXPECT_TRUE(tCachedProximity::fIsInside(fresh.fQueryObb(), Math::tVec3f(0, 0, 0)));
}
} // namespace Ekr
