/*
 * Casts segments at spheres and boxes with tGjkRaycast and compares the hit, fraction, normal and
 * point with values found by hand or by a slab test in the box's own frame. It also covers the
 * ways a cast can miss, the step limit, and what is drawn for debugging. A test gives the target
 * and the segment to the constructor, calls fCast and only then reads the results. The dev
 * variables and the tDebugDraw instance are shared by all casts, so the tests change them through
 * objects tied to a scope.
 */
#include "engine/physics/queries/tGjkRaycast.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/support/tAabbSupportMapping.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tSphereSupportMapping.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// The second argument is the whole displacement and not a unit direction: its length sets the
// scale of the hit fraction, with 1 at its end.
Math::tRayf fSegment(const tVec3f& origin, const tVec3f& displacement)
{
    Math::tRayf segment;
    segment.mOrigin = origin;
    segment.mExtent = displacement;
    return segment;
}

TEST(GjkRaycast, ADownwardCastHitsTheTopOfASphere)
{
    const auto sphere = tSphereSupportMapping::fCreate(1.f);
    tGjkRaycast cast(sphere.fGetRawPtr(), fSegment(tVec3f(0.f, 5.f, 0.f), tVec3f(0.f, -10.f, 0.f)));
    cast.fCast();
    ASSERT_TRUE(cast.fHit());
    // The sphere's top is at y = 1, so the segment has covered 4 of its 10 units.
    EXPECT_NEAR(cast.fHitFraction(), 0.4f, 1e-3f);
    EXPECT_TRUE(cast.fHitNormal().fEqual(tVec3f::cYAxis, 1e-3f));
    EXPECT_TRUE(cast.fHitPoint().fEqual(tVec3f::cYAxis, 1e-3f));
}

TEST(GjkRaycast, CastsThatDoNotReachOrApproachTheShapeMiss)
{
    const auto sphere = tSphereSupportMapping::fCreate(1.f);
    const auto box = tAabbSupportMapping::fCreate(tVec3f(1.f), 0.f);
    struct tCase
    {
        const char* mName;
        tSupportMapping* mTarget;
        tVec3f mOrigin;
        tVec3f mDisplacement;
    };
    // The cases leave fCast at different places. The short one meets the plane at y = 1 beyond its
    // end, the one going away fails the approach test, and those from inside overlap before any
    // advance. The parallel one does approach at first: from (-5, 2, 0) the closest point is (-1,
    // 1, 0) and the plane there is met at fraction 17 / 40, at x = -0.75. From there the gap is
    // straight up, across the segment, and the cast ends.
    const tCase cases[] = {
        {"too short", sphere.fGetRawPtr(), tVec3f(0.f, 5.f, 0.f), tVec3f(0.f, -3.f, 0.f)},
        {"away", sphere.fGetRawPtr(), tVec3f(0.f, 5.f, 0.f), tVec3f(0.f, 10.f, 0.f)},
        {"from inside", sphere.fGetRawPtr(), tVec3f(0.3f, 0.2f, -0.1f), tVec3f(0.f, -10.f, 0.f)},
        {"from inside, on the axis", sphere.fGetRawPtr(), tVec3f(0.f, 0.2f, 0.f), tVec3f(0.f, -10.f, 0.f)},
        {"from inside a box", box.fGetRawPtr(), tVec3f(0.5f, 0.1f, -0.2f), tVec3f(10.f, 0.f, 0.f)},
        {"parallel above a face", box.fGetRawPtr(), tVec3f(-5.f, 2.f, 0.f), tVec3f(10.f, 0.f, 0.f)},
        {"beside a box", box.fGetRawPtr(), tVec3f(-5.f, 0.f, 1.5f), tVec3f(10.f, 0.f, 0.f)},
    };
    for (const tCase& c : cases)
    {
        tGjkRaycast cast(c.mTarget, fSegment(c.mOrigin, c.mDisplacement));
        cast.fCast();
        EXPECT_FALSE(cast.fHit()) << c.mName;
    }
    tGjkRaycast shortCast(sphere.fGetRawPtr(), fSegment(tVec3f(0.f, 5.f, 0.f), tVec3f(0.f, -3.f, 0.f)));
    shortCast.fCast();
    // The top plane is 4 units away and the segment is 3 long; the fraction is stored before the
    // test against 1, so it survives the miss.
    EXPECT_NEAR(shortCast.fHitFraction(), 4.f / 3.f, 1e-3f) << "the plane's fraction beyond the end";
}

TEST(GjkRaycast, CastsAtTurnedBoxesHitWhereTheSegmentEntersThem)
{
    tRandom random(5155);
    u32 hits = 0;
    for (u32 i = 0; i < 1000; ++i)
    {
        const f32 angle = random.fFloat(0.f, Math::c2Pi);
        const f32 hx = random.fFloat(0.2f, 2.f);
        const f32 hy = random.fFloat(0.2f, 2.f);
        const f32 hz = random.fFloat(0.2f, 2.f);
        // The axis (0, 0.8, 0.6) has unit length, as 0.64 + 0.36 = 1.
        const tMat3f placed(Math::tQuatf(Math::tAxisAnglef(tVec3f(0.f, 0.8f, 0.6f), angle)),
                            tVec3f(1.f, 2.f, 3.f));
        const auto box = tObbSupportMapping::fCreate(
            Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(hx, hy, hz)),
            0.f);
        box->fSetTransform(placed);
        const f32 ox = random.fFloat(-6.f, 6.f);
        const f32 oy = random.fFloat(-6.f, 6.f);
        const f32 oz = random.fFloat(-6.f, 6.f);
        const f32 tx = random.fFloat(-1.f, 1.f);
        const f32 ty = random.fFloat(-1.f, 1.f);
        const f32 tz = random.fFloat(-1.f, 1.f);
        const tVec3f origin = placed.fXformPoint(tVec3f(ox, oy, oz));
        // The factors lie between -1 and 1, so the target is a point in the box and the line
        // through it must cross the box.
        const tVec3f target = placed.fXformPoint(tVec3f(tx * hx, ty * hy, tz * hz));
        // Going half as far again puts the target at fraction 2 / 3, so the entry into the box
        // comes well before the segment's end.
        const Math::tRayf segment = fSegment(origin, (target - origin) * 1.5f);

        // The same segment in the box's frame against its axis-aligned box.
        const tMat3f inverse = placed.fInverseRigid();
        // The displacement is transformed as a vector, so the box's position does not shift it;
        // fractions are therefore the same in both frames.
        const Math::tRayf local =
            fSegment(inverse.fXformPoint(segment.mOrigin), inverse.fXformVector(segment.mExtent));
        const Math::tAabbf localBox(tVec3f(-hx, -hy, -hz), tVec3f(hx, hy, hz));
        // A segment that starts inside counts as a miss, so it has no entry to compare.
        if (localBox.fContains(local.mOrigin))
        {
            continue;
        }
        f32 expected = 0.f;
        ASSERT_TRUE(localBox.fIntersectRaySlabs(local, expected));

        tGjkRaycast cast(box.fGetRawPtr(), segment);
        cast.fCast();
        ASSERT_TRUE(cast.fHit()) << i;
        // The segment's point at the hit fraction lies on the box's surface, within the
        // tolerance; the hit point lies on the box.
        const tVec3f reached = local.fPointAt(cast.fHitFraction());
        // Per axis, how far the reached point lies below the nearer face; the smallest component
        // is its depth in the box and is negative outside. With half sizes of 1, the point (0.995,
        // 0, 0) gives (0.005, 1, 1) and a depth of 0.005.
        const tVec3f inside =
            tVec3f(hx, hy, hz) - tVec3f(std::fabs(reached.x), std::fabs(reached.y), std::fabs(reached.z));
        EXPECT_LT(localBox.fDistance(reached), 2e-3f) << i;
        // Near an edge the distance query may stop on a corner triangle inside the box, and a
        // grazing cast then steps past the face by that error over the grazing angle.
        EXPECT_LT(inside.fMinComponent(), 0.01f) << i;
        EXPECT_NEAR(cast.fHitFraction(), expected, 2e-3f) << i;
        EXPECT_TRUE(localBox.fInflate(1e-4f).fContains(inverse.fXformPoint(cast.fHitPoint()))) << i;
        EXPECT_NEAR(cast.fHitNormal().fLength(), 1.f, 1e-5f) << i;
        ++hits;
    }
    // Guards against a loop that passes by skipping. At most 4 × 4 × 4 of the 12 × 12 × 12 start
    // volume lies in a box, under 4 percent, so few rounds are left out.
    EXPECT_GT(hits, 500u);
}

TEST(GjkRaycast, ACastEndsWithinItsStepLimit)
{
    const auto sphere = tSphereSupportMapping::fCreate(1.f);
    const auto box = tAabbSupportMapping::fCreate(tVec3f(1.f), 0.f);
    {
        // Without a tolerance the gap never closes, and with the widest dot tolerance nothing
        // else ends a cast that keeps approaching: a cast grazing the sphere's side runs into
        // the step limit and misses; the others end one way or another.
        const tScopedDevVar tolerance("Physics_Collision_GJK_RaycastTolerance", "0");
        const tScopedDevVar dot("Physics_Collision_GJK_RaycastDotTolerance", "1");
        // The line x = 1 touches the sphere only at (1, 0, 0), so each plane brings the point
        // closer without carrying it inside.
        const Math::tRayf grazing = fSegment(tVec3f(1.f, 5.f, 0.f), tVec3f(0.f, -10.f, 0.f));
        tGjkRaycast cast(sphere.fGetRawPtr(), grazing);
        cast.fCast();
        EXPECT_FALSE(cast.fHit());
        const Math::tRayf segments[] = {
            grazing,
            fSegment(tVec3f(0.3f, 5.f, 0.f), tVec3f(0.f, -10.f, 0.f)),
            fSegment(tVec3f(-4.f, 3.f, 0.2f), tVec3f(8.f, -6.f, 0.f)),
        };
        for (const Math::tRayf& segment : segments)
        {
            tGjkRaycast boxCast(box.fGetRawPtr(), segment);
            boxCast.fCast();
            // Hit or miss is left open here. The fraction stays finite because fPlaneHitFraction
            // returns 0 for a segment parallel to the plane and does not divide.
            EXPECT_TRUE(std::isfinite(boxCast.fHitFraction()));
        }
    }
    {
        // Starting on the surface with a displacement across the up axis: a hit at fraction 0.
        tGjkRaycast cast(sphere.fGetRawPtr(), fSegment(tVec3f(0.f, 1.f, 0.f), tVec3f(4.f, 0.f, 0.f)));
        cast.fCast();
        EXPECT_TRUE(cast.fHit());
        EXPECT_EQ(cast.fHitFraction(), 0.f);
        EXPECT_EQ(cast.fHitNormal(), tVec3f::cYAxis);
    }
}

// Installs itself as the debug geometry that casts draw into for as long as it lives. The
// destructor takes the pointer back, so that later casts do not draw into a destroyed object.
class tRecordingGeometry : public tDebugDraw
{
public:
    tRecordingGeometry() { tDebugDraw::fSetInstance(this); }
    ~tRecordingGeometry() override { tDebugDraw::fSetInstance(nullptr); }
};

TEST(GjkRaycast, DrawingShowsEachStepOnlyWhenSwitchedOnForTheCast)
{
    const auto box = tAabbSupportMapping::fCreate(tVec3f(1.f), 0.f);
    const Math::tRayf segment = fSegment(tVec3f(-4.f, 3.f, 0.5f), tVec3f(8.f, -6.f, 0.f));
    tRecordingGeometry geometry;
    {
        tGjkRaycast cast(box.fGetRawPtr(), segment);
        cast.fCast();
        // A cast's own switch starts on, so it is the dev variable that keeps this one from
        // drawing; both must be on.
        EXPECT_EQ(geometry.fCounts().mPlanes, 0u) << "off by default";
    }
    const tScopedDevVar draw("Physics_Collision_GJK_RaycastDraw", "true");
    tGjkRaycast cast(box.fGetRawPtr(), segment);
    cast.fCast();
    ASSERT_TRUE(cast.fHit());
    const tDebugDraw::tCounts counts = geometry.fCounts();
    EXPECT_GT(counts.mPlanes, 0u);
    // Each advance adds one plane and one sphere. The final fraction in fSetHit is computed with
    // drawing off, so the hit does not upset the balance.
    EXPECT_EQ(counts.mSpheres, counts.mPlanes);
    EXPECT_GT(counts.mLines, 0u);
    const f32 alpha = cast.fDebugColour().w;
    // Red, green and blue are random on the main thread, but the alpha is fixed.
    EXPECT_EQ(alpha, 0.5f);

    // Empties the counts, so that the sum below belongs to the quiet cast alone.
    geometry.fClear();
    tGjkRaycast quiet(box.fGetRawPtr(), segment);
    quiet.fSetDrawEnabled(false);
    quiet.fCast();
    EXPECT_EQ(geometry.fCounts().mPlanes + geometry.fCounts().mSpheres + geometry.fCounts().mLines, 0u);

    // A cast made on a worker takes the fixed colour and leaves the main thread's generator.
    Math::tVec4f workerColour(0.f);
    std::thread worker([&] { workerColour = tGjkRaycast(box.fGetRawPtr(), segment).fDebugColour(); });
    // The join must come before the colour is read, as it orders the worker's write before the
    // comparison. Constructing the cast is enough, because the colour is chosen there.
    worker.join();
    EXPECT_EQ(workerColour, Math::tVec4f(0.75f, 0.75f, 0.75f, 0.5f));
}
} // namespace
} // namespace Ekr
