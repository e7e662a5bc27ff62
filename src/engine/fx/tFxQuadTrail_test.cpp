/*
 * Checks the geometry a trail writes into its vertices, then the life of a trail that follows an
 * entity. The quad tests fill the ring and head by hand, call fUpdate and read back positions,
 * texture coordinates, colours and bounds, so they need neither a scene nor a texture. The
 * attached-trail tests build a scene graph, step the trail with fSample and fThink, and clear the
 * scene at the end. Expected values are worked out by hand from simple axes and lengths.
 */
#include "engine/fx/tFxQuadTrail.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tFxAttachedTrail.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include "engine/fx/tLoadedFx_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Effects
{
namespace
{
using lip::fExpectNear;
using Math::tVec3f;

// Time, alpha and the extrapolated mark keep their defaults, so with mAlpha at 1 the vertex alpha
// in these tests follows from the fade alone.
tTrailPoint fPoint(const tVec3f& centre, const tVec3f& side, f32 fade = 1.0f)
{
    tTrailPoint point;
    point.mCentre = centre;
    point.mSide = side;
    point.mFade = fade;
    return point;
}

// Each quad takes four vertices in a row, so quad q starts at vertex 4 x q; the tests write 4 + 1
// for the centre + side corner of the second quad.
tVec3f fPosition(tFxQuadTrail& trail, u32 vertex)
{
    const Gfx::tQuadListEntity::tVertex& v = trail.fVertex(vertex);
    return tVec3f(v.mX, v.mY, v.mZ);
}

TEST(FxQuadTrail, OnePointRunsToTheHeadAndAnEmptyRingKeepsTheQuads)
{
    tRefCounterPtr<tFxQuadTrail> trail(new tFxQuadTrail(nullptr, 0x00FF8040u, false));
    trail->fSetCapacity(4);
    trail->fUpdate();
    EXPECT_EQ(trail->fQuadCount(), 0u);
    trail->fPushPoint(fPoint(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), 0.5f));
    trail->fHead() = fPoint(tVec3f(2.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.5f, 0.0f), 0.25f);
    trail->fUpdate();
    ASSERT_EQ(trail->fQuadCount(), 1u);
    // From the point (v = 1 whatever its alpha) to the head (v = 0).
    fExpectNear(fPosition(*trail, 0), tVec3f(0.0f, -1.0f, 0.0f), "c0 - s0");
    fExpectNear(fPosition(*trail, 1), tVec3f(0.0f, 1.0f, 0.0f), "c0 + s0");
    fExpectNear(fPosition(*trail, 2), tVec3f(2.0f, 0.5f, 0.0f), "c1 + s1");
    fExpectNear(fPosition(*trail, 3), tVec3f(2.0f, -0.5f, 0.0f), "c1 - s1");
    EXPECT_EQ(trail->fVertex(0).mV, 1.0f);
    EXPECT_EQ(trail->fVertex(2).mV, 0.0f);
    EXPECT_EQ(trail->fVertex(0).mU, 1.0f);
    EXPECT_EQ(trail->fVertex(1).mU, 0.0f);
    // The colour keeps its channels; alpha is trunc(fade x alpha x 255): 127 and 63.
    EXPECT_EQ(trail->fVertex(0).mColour, 0x7FFF8040u);
    EXPECT_EQ(trail->fVertex(3).mColour, 0x3FFF8040u);
    // The point's half width of 1 sets the y range, since the head's 0.5 lies inside it; the
    // head's centre gives the largest x, 2.
    EXPECT_EQ(trail->fBounds().mMin, tVec3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(trail->fBounds().mMax, tVec3f(2.0f, 1.0f, 0.0f));

    // This takes away the only point. The head is still set, but a head without ring points makes
    // no new quad.
    trail->fPopOldest();
    EXPECT_TRUE(trail->fIsEmpty());
    trail->fUpdate();
    EXPECT_EQ(trail->fQuadCount(), 1u) << "an empty ring keeps the previous quads";
    EXPECT_EQ(trail->fBounds().mMax, tVec3f(2.0f, 1.0f, 0.0f));
}

TEST(FxQuadTrail, ACrossedTrailDrawsThreeRibbonsASegment)
{
    tRefCounterPtr<tFxQuadTrail> trail(new tFxQuadTrail(nullptr, 0xFFFFFFFFu, true));
    trail->fSetCapacity(2);
    // Along +x with sides along +y: the normal (side x D) is along -z.
    trail->fPushPoint(fPoint(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f)));
    trail->fPushPoint(fPoint(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f)));
    trail->fHead() = fPoint(tVec3f(2.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f));
    trail->fUpdate();
    // Two points and the head make two segments, and three ribbons for each give 6 quads.
    ASSERT_EQ(trail->fQuadCount(), 6u);
    // Quads 0 and 3 are flat; 1 takes s + (N - s) x 0.5 = (0, 0.5, -0.5) and 2 takes
    // s + (N - s) x 1.5 = (0, -0.5, -1.5), each normalised at the side's length 1.
    fExpectNear(fPosition(*trail, 1), tVec3f(0.0f, 1.0f, 0.0f), "flat");
    // (0, 0.5, -0.5) has length sqrt(0.5), so each part becomes 0.5 / sqrt(0.5) = sqrt(0.5), about
    // 0.707.
    const f32 h = std::sqrt(0.5f);
    fExpectNear(fPosition(*trail, 4 + 1), tVec3f(0.0f, h, -h), "halfway");
    // (0, -0.5, -1.5) has length sqrt(2.5); 0.5 / sqrt(2.5) = 1 / sqrt(10), about 0.316, and the z
    // part is three times that.
    const f32 r = 1.0f / std::sqrt(10.0f);
    fExpectNear(fPosition(*trail, 8 + 1), tVec3f(0.0f, -r, -3.0f * r), "one and a half");
    fExpectNear(fPosition(*trail, 12 + 1), tVec3f(1.0f, 1.0f, 0.0f), "second segment flat");
}

TEST(FxQuadTrail, ASideAlongTheSegmentTurnsAboutUp)
{
    tRefCounterPtr<tFxQuadTrail> trail(new tFxQuadTrail(nullptr, 0xFFFFFFFFu, true));
    trail->fSetCapacity(1);
    // The side is parallel to the segment, so their cross product is zero and gives no normal to
    // turn towards; the up axis has to take its place.
    trail->fPushPoint(fPoint(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(2.0f, 0.0f, 0.0f)));
    trail->fHead() = fPoint(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(2.0f, 0.0f, 0.0f));
    trail->fUpdate();
    ASSERT_EQ(trail->fQuadCount(), 3u);
    // N = (0, 1, 0) x 2; halfway between (2, 0, 0) and (0, 2, 0), at length 2.
    const f32 h = 2.0f * std::sqrt(0.5f);
    fExpectNear(fPosition(*trail, 4 + 1), tVec3f(h, h, 0.0f), "halfway to up");
}

TEST(FxQuadTrail, CatmullRomPassesThroughItsInnerPoints)
{
    const tTrailPoint p0 = fPoint(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), 0.0f);
    const tTrailPoint p1 = fPoint(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), 0.5f);
    const tTrailPoint p2 = fPoint(tVec3f(2.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), 1.0f);
    // p2 also serves as the fourth control point. At t = 0 and t = 1 the outer points have no
    // weight, so this choice can't change either result.
    fExpectNear(tFxQuadTrail::fCatmullRomPoint(p0, p1, p2, p2, 0.0f).mCentre, p1.mCentre, "t = 0");
    fExpectNear(tFxQuadTrail::fCatmullRomPoint(p0, p1, p2, p2, 1.0f).mCentre, p2.mCentre, "t = 1");
    // Evenly spaced points on a line: the extrapolated curve runs straight, x = 1 + t.
    const tTrailPoint middle = tFxQuadTrail::fExtrapolatedPoint(p0, p1, p2, 0.5f);
    // The copied point carries on to x = 3, so at t = 0.5 x is 0.5625 x 1 + 0.5625 x 2 - 0.0625 x
    // 3 = 1.5.
    fExpectNear(middle.mCentre, tVec3f(1.5f, 0.0f, 0.0f), "straight");
    // Fades 0, 0.5, 1 and 1 (the copy keeps p2's fade) at t = 0.5:
    // 0.125 x 1 / 2 + 0.5 x 0.5 + 0.5 x 1 - 0.125 x 0.5 / 2 = 0.78125.
    EXPECT_NEAR(middle.mFade, 0.78125f, 1e-5f);
    EXPECT_EQ(middle.mExtrapolated, 1u);
    EXPECT_EQ(middle.mAlpha, 1.0f);
}

tRefCounterPtr<tFxAttachedTrailDesc> fDesc(f32 interval, f32 lifetime)
{
    tRefCounterPtr<tFxAttachedTrailDesc> desc(new tFxAttachedTrailDesc());
    desc->mInterval = interval;
    desc->mLifetime = lifetime;
    desc->mOffset = 2.0f;
    desc->mWidth = 0.5f;
    return desc;
}

TEST(FxAttachedTrail, AnIntervalPastTheLifetimeKeepsOnePoint)
{
    const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(0)));
    tRefCounterPtr<tEntity> plane(new tEntity());
    plane->fAttachAndSpawn(&scene->fRootEntity());
    tRefCounterPtr<tFxAttachedTrail> trail(new tFxAttachedTrail(plane.fGetRawPtr(), fDesc(2.0f, 1.0f)));
    trail->fAttachAndSpawn(&scene->fRootEntity());
    EXPECT_EQ(trail->fCapacity(), 1u) << "floor(1 / 2) + 1";
    EXPECT_EQ(trail->fCount(), 1u) << "the first sample emits";
    // The spin may go either way, so only its size is checked.
    EXPECT_GE(std::abs(trail->fSpinRate()), 0.5f);
    EXPECT_LE(std::abs(trail->fSpinRate()), 1.5f);
    // The head lies the offset along the entity's forward axis; its side is the width long.
    plane->fMoveTo(tVec3f(10.0f, 0.0f, 0.0f));
    // The step of 0.1 is far below the interval of 2, yet the head must already be at the entity's
    // new place.
    trail->fSample(0.1f, false);
    fExpectNear(trail->fHead().mCentre, tVec3f(10.0f, 0.0f, 2.0f), "offset along +z");
    EXPECT_NEAR(trail->fHead().mSide.fLength(), 0.5f, 1e-5f);
    scene->fClear();
}

TEST(FxAttachedTrail, WithoutItsEntityTheTrailFadesAndEnds)
{
    const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(0)));
    tRefCounterPtr<tEntity> plane(new tEntity());
    plane->fAttachAndSpawn(&scene->fRootEntity());
    tRefCounterPtr<tFxAttachedTrail> trail(new tFxAttachedTrail(plane.fGetRawPtr(), fDesc(0.1f, 1.0f)));
    trail->fAttachAndSpawn(&scene->fRootEntity());
    // The lifetime holds 1 / 0.1 = 10 intervals, and one more point makes 11.
    EXPECT_EQ(trail->fCapacity(), 11u);
    for (u32 frame = 0; frame < 5; ++frame)
    {
        plane->fMoveTo(tVec3f(static_cast<f32>(frame), 0.0f, 0.0f));
        trail->fSample(0.1f, false);
        trail->fThink();
    }
    const u32 points = trail->fCount();
    // A lower bound is enough here: five steps of one interval each, on top of whatever the spawn
    // has already emitted.
    EXPECT_GE(points, 5u);
    plane->fDeleteImmediate();
    // Points fade over the lifetime and go at twice it; meanwhile the trail keeps drawing.
    trail->fSample(0.5f, false);
    trail->fThink();
    EXPECT_EQ(trail->fCount(), points);
    // Half the lifetime passes in this one sample, and the oldest point had aged before it, so its
    // fade must be below one half.
    EXPECT_LT(trail->fRingPoint(0).mFade, 0.5f);
    EXPECT_NE(trail->fSceneGraph(), nullptr);
    // Points go at an age of 2. The newest is about 0.5 old here, so two samples of 1 clear the
    // ring and the third is a spare; the bound stops a failing test from looping forever.
    for (u32 frame = 0; frame < 3 && !trail->fIsEmpty(); ++frame)
    {
        trail->fSample(1.0f, false);
    }
    EXPECT_TRUE(trail->fIsEmpty());
    trail->fThink();
    // The trail asks for its removal in fThink, and the scene is ticked before the check so that
    // the request is carried out. A step of 0 adds no time.
    scene->fTick(0.0f);
    EXPECT_EQ(trail->fSceneGraph(), nullptr) << "an empty trail without its entity deletes itself";
    scene->fClear();
}
} // namespace
} // namespace Ekr::Effects
