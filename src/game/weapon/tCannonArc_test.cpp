#include "game/weapon/tCannonArc.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

// A polyline along +z with segments of 3 and 2: walking back from its end.
TEST(CannonArcPath, WalkingBackMovesAlongTheSegmentsAndStopsOnAPointItEndsOn)
{
    const tVec3f points[3] = {tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 3.0f), tVec3f(0.0f, 0.0f, 5.0f)};
    struct tCase
    {
        f32 mDistance;
        bool mOk;
        u32 mIndex;
        f32 mT;
        f32 mZ;
    };
    const tCase cases[] = {
        {0.0f, true, 2, 1.0f, 5.0f},  {1.0f, true, 2, 0.5f, 4.0f},  {2.0f, true, 1, 1.0f, 3.0f},
        {3.5f, true, 1, 0.5f, 1.5f},  {5.0f, true, 0, 1.0f, 0.0f},  {6.0f, false, 0, 1.0f, 0.0f},
        {-1.0f, false, 0, 1.0f, 0.0f},
    };
    for (const tCase& c : cases)
    {
        tCannonArc::tPosition position{2, 1.0f};
        EXPECT_EQ(tCannonArc::fWalkBack(points, c.mDistance, position), c.mOk) << c.mDistance;
        EXPECT_EQ(position.mIndex, c.mIndex) << c.mDistance;
        EXPECT_NEAR(position.mT, c.mT, 1e-6f) << c.mDistance;
        EXPECT_NEAR(tCannonArc::fPointAt(points, position).z, c.mZ, 1e-6f) << c.mDistance;
    }
    EXPECT_NEAR(tCannonArc::fLengthTo(points, tCannonArc::tPosition{2, 0.5f}), 4.0f, 1e-6f);
    EXPECT_NEAR(tCannonArc::fLengthTo(points, tCannonArc::tPosition{1, 1.0f}), 3.0f, 1e-6f);
    EXPECT_EQ(tCannonArc::fLengthTo(points, tCannonArc::tPosition{0, 1.0f}), 0.0f);
}

class CannonArc : public ::testing::Test
{
protected:
    CannonArc() { mArc = new tCannonArc(mScene->fRootEntity()); }
    ~CannonArc() override
    {
        mArc.fRelease();
        mScene->fClear();
    }
    // The centre of a quad's start (its first two corners) and of its end (the last two).
    tVec3f fStart(u32 quad) const
    {
        return (fCorner(quad, 0) + fCorner(quad, 1)) * 0.5f;
    }
    tVec3f fEnd(u32 quad) const { return (fCorner(quad, 2) + fCorner(quad, 3)) * 0.5f; }
    tVec3f fCorner(u32 quad, u32 corner) const
    {
        const Ekr::Gfx::tQuadListEntity::tVertex& v = mArc->fRibbon().fVertex(4 * quad + corner);
        return tVec3f(v.mX, v.mY, v.mZ);
    }
    // Half the quad's width at its start and at its end.
    f32 fStartWidth(u32 quad) const { return (fCorner(quad, 1) - fCorner(quad, 0)).fLength() * 0.5f; }
    f32 fEndWidth(u32 quad) const { return (fCorner(quad, 2) - fCorner(quad, 3)).fLength() * 0.5f; }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    tCannonArcPtr mArc;
};

// Two points 8 apart along +z, half-width 1: the tip lies 5 short of the impact, at z = 3. The
// head's quarters of 4.7 (1.175 each) reach z = 1.825 and 0.65, then run out at the barrel; the
// taper of length 0 has two quads of no length (widths 1 to 0.75 to 0.5), and the body's two
// quads have nothing left: both stand at P[0]. The edges: the tip, one point per quad and the
// last twice, in the default edge colour (0, 0.1, 0, 0.5): bytes 0, 25, 0, 127.
TEST_F(CannonArc, TwoPointsSpendTheSegmentOnTheHeadAndLeaveTheBodyAtTheBarrel)
{
    const tVec3f points[2] = {tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 8.0f)};
    mArc->fBuild(points, 2, 1.0f);
    ASSERT_EQ(mArc->fRibbon().fQuadCount(), 8u);
    const f32 ends[8] = {1.825f, 0.65f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const f32 widths[9] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.275f, 0.05f};
    f32 start = 3.0f;
    for (u32 quad = 0; quad < 8; ++quad)
    {
        EXPECT_NEAR((fStart(quad) - tVec3f(0.0f, 0.0f, start)).fLength(), 0.0f, 1e-5f) << quad;
        EXPECT_NEAR((fEnd(quad) - tVec3f(0.0f, 0.0f, ends[quad])).fLength(), 0.0f, 1e-5f) << quad;
        EXPECT_NEAR(fStartWidth(quad), widths[quad], 1e-5f) << quad;
        EXPECT_NEAR(fEndWidth(quad), widths[quad + 1], 1e-5f) << quad;
        start = ends[quad];
    }
    // The side is across +z: the first corner lies to -x.
    EXPECT_NEAR(fCorner(3, 3).x, -1.0f, 1e-5f);
    EXPECT_EQ(mArc->fRibbon().fVertex(0).mU, 1.0f);
    EXPECT_EQ(mArc->fRibbon().fVertex(2).mV, 1.0f);
    for (u32 side = 0; side < 2; ++side)
    {
        const Ekr::Gfx::tLineListEntity& edge = mArc->fEdge(side);
        ASSERT_EQ(edge.fPoints().fCount(), 10u) << side;
        EXPECT_NEAR(edge.fPoints()[0].z, 3.0f, 1e-5f);
        EXPECT_NEAR(edge.fPoints()[9].x, side == 0 ? 0.05f : -0.05f, 1e-5f);
        EXPECT_TRUE(edge.fIsStrip());
        EXPECT_EQ(edge.fColour(), 0x7F001900u);
    }
}

// A first segment straight up has no side: every quad collapses onto its centre line.
TEST_F(CannonArc, AVerticalFirstSegmentCollapsesTheQuadsToLines)
{
    const tVec3f points[3] = {tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 10.0f, 0.0f), tVec3f(0.0f, 12.0f, 4.0f)};
    mArc->fBuild(points, 3, 2.0f);
    ASSERT_EQ(mArc->fRibbon().fQuadCount(), 9u);
    for (u32 quad = 0; quad < 9; ++quad)
    {
        EXPECT_EQ(fCorner(quad, 0), fCorner(quad, 1)) << quad;
        EXPECT_EQ(fCorner(quad, 2), fCorner(quad, 3)) << quad;
    }
}

// Hidden only while all three renderables carry the hidden bit; the mask reaches all three.
TEST_F(CannonArc, HiddenWhileAllThreeAreHidden)
{
    mArc->fSetHidden(true);
    EXPECT_TRUE(mArc->fIsHidden());
    mArc->fEdge(1).fSetFlags(Ekr::Gfx::tRenderableEntity::cFlagInvisible, false);
    EXPECT_FALSE(mArc->fIsHidden());
    mArc->fSetViewportMask(4u);
    EXPECT_EQ(mArc->fRibbon().mViewMask, 4u);
    EXPECT_EQ(mArc->fEdge(0).mViewMask, 4u);
    EXPECT_EQ(mArc->fEdge(1).mViewMask, 4u);
}
} // namespace
} // namespace Gav
