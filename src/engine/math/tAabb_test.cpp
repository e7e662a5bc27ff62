/*
 * Checks tAabb first on small boxes with hand-worked results, then on seeded random rays. The
 * random part derives the expected answer from a signed distance and numeric searches instead of
 * slab arithmetic, so an error in the slab code cannot hide in the reference as well. Both ray
 * queries and the segment clipping run on the same case, and cases too close to a surface are
 * skipped because rounding could decide them either way. Counters at the end make sure that the
 * random ranges still produce every kind of case the test is meant to cover.
 */
#include "engine/math/tAabb.hpp"

#include "engine/math/tObb.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tSphere.hpp"

#include "engine/base/containers/tGrowableArray.hpp"

#include <gtest/gtest.h>

namespace Ekr::Math
{
namespace
{
template <class t>
using tPointList = tGrowableArray<tVector3<t>>;

TEST(tAabb, CornersSupportAndClosestPoint)
{
    // Three different side lengths make a mixed-up axis show in the results.
    const tAabbf box(tVec3f(0.f, 0.f, 0.f), tVec3f(1.f, 2.f, 3.f));
    EXPECT_EQ(box.fCorner(0), tVec3f(1.f, 2.f, 3.f));
    EXPECT_EQ(box.fCorner(7), tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(box.fCorner(1), tVec3f(0.f, 2.f, 3.f));
    // 6 is binary 110: y and z come from mMin, x from mMax.
    EXPECT_EQ(box.fCorner(6), tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(box.fSupport(tVec3f(0.f, -1.f, 0.f)), tVec3f(1.f, 0.f, 3.f)); // a zero component picks mMax
    // The zero components pick mMin here, the reverse of fSupport, so the two results are always
    // opposite corners.
    EXPECT_EQ(box.fSupportOpposite(tVec3f(0.f, -1.f, 0.f)), tVec3f(0.f, 2.f, 0.f));
    EXPECT_EQ(box.fClosestPoint(tVec3f(-1.f, 1.f, 9.f)), tVec3f(0.f, 1.f, 3.f));
    // x is 3 below the box, z is 4 above and y is within, so the distance is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(box.fDistance(tVec3f(-3.f, 1.f, 7.f)), 5.f);
    EXPECT_EQ(box.fDistance(tVec3f(0.5f, 0.5f, 0.5f)), 0.f);
    // On an axis where mMin > mMax the lower bound wins.
    const tAabbf reversed(tVec3f(2.f, 0.f, 0.f), tVec3f(1.f, 1.f, 1.f));
    EXPECT_EQ(reversed.fClosestPoint(tVec3f(1.5f, 0.5f, 0.5f)).x, 2.f);

    // 2 * (1 * 2 + 2 * 3 + 3 * 1) = 22.
    EXPECT_EQ(box.fSurfaceArea(), 22.f);
    EXPECT_EQ(box.fMaxSideLength(), 3.f);
    EXPECT_EQ(reversed.fMinSideLength(), 1.f); // absolute side lengths
    EXPECT_EQ(box.fComputeCenter(), tVec3f(0.5f, 1.f, 1.5f));
    // Fractions scale the sides (1, 2, 3): x starts at 0.5 * 1 and y ends at 0.5 * 2 = 1.
    EXPECT_EQ(box.fSubBox(tVec3f(0.5f, 0.f, 0.f), tVec3f(1.f, 0.5f, 1.f)),
              tAabbf(tVec3f(0.5f, 0.f, 0.f), tVec3f(1.f, 1.f, 3.f)));
    EXPECT_EQ(tAabbf::fFromCenterSize(tVec3f(1.f), tVec3f(2.f, 4.f, 6.f)),
              tAabbf(tVec3f(0.f, -1.f, -2.f), tVec3f(2.f, 3.f, 4.f)));
}

TEST(tAabb, ContainmentIsInclusive)
{
    const tAabbf box(tVec3f(0.f), tVec3f(1.f));
    EXPECT_TRUE(box.fContains(tVec3f(1.f, 1.f, 1.f)));
    // Containment compares exactly, unlike the box's == with its tolerance.
    EXPECT_FALSE(box.fContains(tVec3f(1.f, 1.0001f, 1.f)));
    EXPECT_TRUE(box.fContainsXZ(tVec3f(0.5f, 99.f, 0.f)));
    EXPECT_TRUE(box.fContains(tAabbf(tVec3f(0.f), tVec3f(1.f, 0.5f, 1.f))));
    // The inner mMin is inside, but its mMax has y = 1.5; both corners have to pass.
    EXPECT_FALSE(box.fContains(tAabbf(tVec3f(0.f), tVec3f(1.f, 1.5f, 1.f))));
    // A ray crossing the box with both ends outside is not "either end".
    EXPECT_FALSE(box.fContainsEitherEnd(tRayf(tVec3f(-1.f, 0.5f, 0.5f), tVec3f(2.f, 0.5f, 0.5f))));
    EXPECT_TRUE(box.fContainsEitherEnd(tRayf(tVec3f(-1.f, 0.5f, 0.5f), tVec3f(1.f, 0.5f, 0.5f))));
}

TEST(tAabb, InvalidBoxAndGrowth)
{
    tAabbd box;
    box.fInvalidate();
    EXPECT_FALSE(box.fIsValid());
    EXPECT_EQ(box.mMin, tVec3d(1e10));
    box.fGrow(tVec3d(1.0, 2.0, 3.0));
    EXPECT_TRUE(box.fIsValid()); // a flat box is valid
    EXPECT_EQ(box, tAabbd(tVec3d(1.0, 2.0, 3.0), tVec3d(1.0, 2.0, 3.0)));
    box.fGrow(tAabbd(tVec3d(-1.0), tVec3d(0.0)));
    // Growing by a box feeds in its two corners: -1 lowers mMin on each axis, while 0 leaves mMax
    // as it was.
    EXPECT_EQ(box, tAabbd(tVec3d(-1.0), tVec3d(1.0, 2.0, 3.0)));
    // Comparisons with NaN are false, so the >= tests in fIsValid reject the box without a
    // separate NaN check.
    EXPECT_FALSE(tAabbf(tVec3f(std::nanf("")), tVec3f(1.f)).fIsValid());
    EXPECT_TRUE(tAabbf(tVec3f(std::nanf("")), tVec3f(1.f)).fIsNan());
}

TEST(tAabb, ConstructionsFromOtherShapes)
{
    // Each bound may come from a different corner: the smallest x is in the first, the smallest y
    // in the second and the smallest z in the third.
    EXPECT_EQ(tAabbf(tTrianglef(tVec3f(0.f, 5.f, 1.f), tVec3f(2.f, -1.f, 1.f), tVec3f(1.f, 0.f, -3.f))),
              tAabbf(tVec3f(0.f, -1.f, -3.f), tVec3f(2.f, 5.f, 1.f)));
    // The ray runs backwards in x, so its end supplies mMin.x and its origin mMax.x.
    EXPECT_EQ(tAabbf(tRayf(tVec3f(1.f, 1.f, 1.f), tVec3f(-1.f, 2.f, 1.f))),
              tAabbf(tVec3f(-1.f, 1.f, 1.f), tVec3f(1.f, 2.f, 1.f)));
    EXPECT_EQ(tAabbd(tSphered(tVec3d(1.0, 2.0, 3.0), 1.0)),
              tAabbd(tVec3d(0.0, 1.0, 2.0), tVec3d(2.0, 3.0, 4.0)));
    // The x and y axes are turned by 45 degrees about z. With half extents of 1 the reach along x
    // and y is sqrt(0.5) + sqrt(0.5) = sqrt(2), and along z it stays 1.
    const tObbf turned(tVec3f(0.f), tVec3f(std::sqrt(0.5f), std::sqrt(0.5f), 0.f),
                       tVec3f(-std::sqrt(0.5f), std::sqrt(0.5f), 0.f), tVec3f::cZAxis, tVec3f(1.f));
    EXPECT_EQ(tAabbf(turned), tAabbf(tVec3f(-std::sqrt(2.f), -std::sqrt(2.f), -1.f),
                                     tVec3f(std::sqrt(2.f), std::sqrt(2.f), 1.f)));
    // The starting point lies inside the turned box, so it adds nothing to the grown bounds.
    tAabbf grown(tVec3f(0.f), tVec3f(0.f));
    grown.fGrow(turned);
    EXPECT_EQ(grown, tAabbf(turned));
}

TEST(tAabb, TransformEnclosesTheTransformedCorners)
{
    const tAabbd box(tVec3d(-1.0, 0.0, 2.0), tVec3d(3.0, 1.0, 5.0));
    // The negative elements swap which end of the box gives the smaller product, so transforming
    // just mMin and mMax would not give the enclosing box.
    tMat3d m(0.3, -0.9, 0.1, 4.0, 0.9, 0.3, -0.2, -1.0, 0.0, 0.2, 1.1, 2.0);
    tAabbd expected;
    expected.fInvalidate();
    for (int i = 0; i < 8; ++i)
        expected.fGrow(m.fXformPoint(box.fCorner(i)));
    // The tolerance of == absorbs the different rounding of the two ways to sum.
    EXPECT_EQ(box.fTransform(m), expected);
    EXPECT_EQ(box.fTranslate(tVec3d(1.0)).mMin, tVec3d(0.0, 1.0, 3.0));
    // The amount is added on each side in full, so a box inflated by 0.5 becomes 1 longer per
    // axis.
    EXPECT_EQ(box.fInflate(0.5).mMax, tVec3d(3.5, 1.5, 5.5));
}

TEST(tAabb, UnitCubeMatrixPlacesTheCubeOnTheBox)
{
    // The diagonal (2, 2, 2) normalized and multiplied by half its length gives a scale of 1 per
    // axis; the tolerance covers the rounding of that detour.
    EXPECT_TRUE(tAabbd(tVec3d(-1.0), tVec3d(1.0))
                    .fUnitCubeMatrix(tMat3d::cIdentity, 0.0)
                    .fEqual(tMat3d::cIdentity, 1e-6f));
    const tAabbd box(tVec3d(1.0, 2.0, 3.0), tVec3d(2.0, 6.0, 4.0));
    tMat3d m = tMat3d::cIdentity;
    m.fSetTranslation(tVec3d(10.0, 0.0, 0.0));
    // The placement is applied first and m second, so the translation by 10 shifts the finished
    // box and is not scaled by it.
    const tMat3d placed = box.fUnitCubeMatrix(m, 0.0);
    EXPECT_TRUE(placed.fXformPoint(tVec3d(1.0)).fEqual(box.mMax + tVec3d(10.0, 0.0, 0.0), 1e-5f));
    EXPECT_TRUE(placed.fXformPoint(tVec3d(-1.0)).fEqual(box.mMin + tVec3d(10.0, 0.0, 0.0), 1e-5f));
    // Inflation grows the box along its diagonal.
    const f64 length = box.fComputeDiagonal().fLength();
    // The inflation lengthens the half diagonal as a whole: the corner moves 1 further from the
    // centre, not 1 further on each axis.
    const tMat3d inflated = box.fUnitCubeMatrix(tMat3d::cIdentity, 1.0);
    EXPECT_NEAR(inflated.fXformPoint(tVec3d(1.0)).fDistance(box.fComputeCenter()), length / 2 + 1.0, 1e-5);
}

TEST(tAabb, BoxesAndRays)
{
    const tAabbf box(tVec3f(0.f), tVec3f(1.f));
    EXPECT_TRUE(box.fIntersects(tAabbf(tVec3f(1.f, 0.f, 0.f), tVec3f(2.f, 1.f, 1.f)))); // sharing a face
    EXPECT_FALSE(box.fIntersects(tAabbf(tVec3f(1.001f, 0.f, 0.f), tVec3f(2.f, 1.f, 1.f))));

    f32 s = -1.f;
    // Wholly inside: both slab parameters fall outside [0, 1].
    const tRayf inside(tVec3f(0.25f), tVec3f(0.75f));
    // Entry is (0 - 0.25) / 0.5 = -0.5 and exit (1 - 0.25) / 0.5 = 1.5. The failed call leaves s
    // untouched.
    EXPECT_FALSE(box.fIntersectRaySlabs(inside, s));
    EXPECT_TRUE(box.fIntersectRay(inside, s));
    EXPECT_EQ(s, 1.f);
    EXPECT_TRUE(box.fTestRay(inside));
    // Entering: the entry parameter; leaving: the exit parameter.
    EXPECT_TRUE(box.fIntersectRay(tRayf(tVec3f(-1.f, 0.5f, 0.5f), tVec3f(0.5f, 0.5f, 0.5f)), s));
    // The ray covers 1.5 in x and reaches the face at x = 0 after 1.
    EXPECT_FLOAT_EQ(s, 2.f / 3.f);
    EXPECT_TRUE(box.fIntersectRay(tRayf(tVec3f(0.5f, 0.5f, 0.5f), tVec3f(0.5f, 0.5f, 3.f)), s));
    // The exit is 0.5 / 2.5. The x and y extents are zero, and their huge reciprocals give
    // parameters of about -5e9 and 5e9, which do not narrow the range.
    EXPECT_FLOAT_EQ(s, 0.2f);
    // Crossing with both ends outside.
    EXPECT_TRUE(box.fIntersectRaySlabs(tRayf(tVec3f(0.5f, -1.f, 0.5f), tVec3f(0.5f, 3.f, 0.5f)), s));
    // Entry 1 / 4 and exit 2 / 4 both lie in [0, 1]; the entry is preferred.
    EXPECT_FLOAT_EQ(s, 0.25f);
    // A zero extent component with the origin outside that slab never hits.
    const tRayf parallel(tVec3f(2.f, -1.f, 0.5f), tVec3f(2.f, 3.f, 0.5f));
    // In x both parameters are hugely negative, about -2e10 and -1e10, so that range cannot
    // overlap the 0.25 to 0.5 of y.
    EXPECT_FALSE(box.fTestRay(parallel));
    EXPECT_FALSE(box.fIntersectRay(parallel, s));
    // The line does cross the box, but at parameters -2 to -1, behind the origin.
    EXPECT_FALSE(box.fTestRay(tRayf(tVec3f(2.f), tVec3f(3.f))));
}

TEST(tAabb, ClipSegment)
{
    const tAabbf box(tVec3f(0.f), tVec3f(1.f));
    tPointList<f32> out;
    box.fClipSegment(tVec3f(-1.f, 0.5f, 0.5f), tVec3f(2.f, 0.5f, 0.5f), out);
    ASSERT_EQ(out.fCount(), 2u);
    EXPECT_EQ(out[0], tVec3f(0.f, 0.5f, 0.5f));
    EXPECT_EQ(out[1], tVec3f(1.f, 0.5f, 0.5f));
    // Touching a corner appends that corner twice; the list is never cleared.
    box.fClipSegment(tVec3f(2.f, 0.f, 0.f), tVec3f(0.f, 2.f, 0.f), out);
    // The x slab allows 0.5 to 1 and the y slab 0 to 0.5. They meet in the single parameter 0.5,
    // which passes because only low > high counts as a miss.
    ASSERT_EQ(out.fCount(), 4u);
    EXPECT_EQ(out[2], tVec3f(1.f, 1.f, 0.f));
    EXPECT_EQ(out[3], tVec3f(1.f, 1.f, 0.f));
    // Inside: the segment's own ends.
    box.fClipSegment(tVec3f(0.2f), tVec3f(0.7f), out);
    // The slabs give -0.4 to 1.6, so the starting limits 0 and 1 remain.
    ASSERT_EQ(out.fCount(), 6u);
    EXPECT_EQ(out[4], tVec3f(0.2f));
    EXPECT_EQ(out[5], tVec3f(0.7f));
    // Missing, and parallel outside a slab.
    box.fClipSegment(tVec3f(2.f, 0.f, 0.f), tVec3f(3.f, 2.f, 0.f), out);
    box.fClipSegment(tVec3f(0.5f, 2.f, 0.5f), tVec3f(0.5f, 2.f, 0.9f), out);
    // The first segment ends up with low 0 and high -1; the second returns early on its zero y
    // component, as y = 2 is above the box.
    EXPECT_EQ(out.fCount(), 6u);
}

// Brute-force reference for a segment against a box: the box's Chebyshev signed distance
// max_i(|p_i − c_i| − h_i) is convex along the segment, so its minimum is found by a golden-section
// search; the segment meets the box when that minimum is at most zero.
template <class t>
struct tSegmentReference
{
    tAabb<t> mBox;
    tRay<t> mRay;

    // Negative inside, zero on the surface, positive outside. For a box from 0 to 1, the value is
    // -0.5 at the centre and 1 at x = 2 with y and z centred.
    f64 fDistance(f64 s) const
    {
        f64 d = -1e30;
        for (int i = 0; i < 3; ++i)
        {
            // Widened before the arithmetic, so the reference works in f64 even when the box and
            // ray are f32.
            const f64 p = static_cast<f64>(mRay.mOrigin[i]) + static_cast<f64>(mRay.mExtent[i]) * s;
            const f64 c = (static_cast<f64>(mBox.mMin[i]) + mBox.mMax[i]) * 0.5;
            const f64 h = (static_cast<f64>(mBox.mMax[i]) - mBox.mMin[i]) * 0.5;
            // The largest axis value decides: a single axis outside its slab makes the result
            // positive.
            d = std::max(d, std::abs(p - c) - h);
        }
        return d;
    }
    // Relies on the distance being convex: the side with the larger value can be dropped without
    // losing a minimum. Each step keeps about 0.618 of the interval, so 80 steps shrink it to
    // about 2e-17.
    f64 fArgMin() const
    {
        const f64 g = (std::sqrt(5.0) - 1.0) / 2.0;
        f64 lo = 0.0, hi = 1.0;
        for (int i = 0; i < 80; ++i)
        {
            const f64 a = hi - g * (hi - lo), b = lo + g * (hi - lo);
            if (fDistance(a) <= fDistance(b))
                hi = b;
            else
                lo = a;
        }
        return (lo + hi) * 0.5;
    }
    // The parameter where the distance crosses zero between an outside and an inside parameter.
    f64 fCrossing(f64 outside, f64 inside) const
    {
        // `outside` may be the larger parameter, which lets the same halving find an entry from 0
        // and an exit from 1. Sixty halvings leave at most 2^-60 of the range.
        for (int i = 0; i < 60; ++i)
        {
            const f64 mid = (outside + inside) * 0.5;
            (fDistance(mid) > 0.0 ? outside : inside) = mid;
        }
        return (outside + inside) * 0.5;
    }
};

// Has no state of its own; it only carries the element type to the typed test.
template <class t>
class tAabbRandomTest : public ::testing::Test
{
};
using tElementTypes = ::testing::Types<f32, f64>;
TYPED_TEST_SUITE(tAabbRandomTest, tElementTypes);

TYPED_TEST(tAabbRandomTest, RayTestsAgreeWithABruteForceReference)
{
    using t = TypeParam;
    // Wider than the rounding error expected of f32, so the hit or miss verdict of the remaining
    // cases is clear.
    constexpr f64 cMargin = 1e-3;
    int hits = 0, misses = 0, parallel = 0, leaving = 0;
    // The fixed seeds repeat the same sequence on each run, and the failure messages print seed
    // and case number to find a case again.
    for (u32 seed = 1; seed <= 20; ++seed)
    {
        tRandom random(seed);
        auto fValue = [&](f32 lo, f32 hi) { return static_cast<t>(random.fFloat(lo, hi)); };
        for (int n = 0; n < 200; ++n)
        {
            const tVector3<t> center(fValue(-3.f, 3.f), fValue(-3.f, 3.f), fValue(-3.f, 3.f));
            // At least 0.1, so no box is flat and each has an inside well beyond the margin.
            const tVector3<t> half(fValue(0.1f, 2.f), fValue(0.1f, 2.f), fValue(0.1f, 2.f));
            tSegmentReference<t> ref{tAabb<t>(center - half, center + half), {}};
            ref.mRay.mOrigin = tVector3<t>(fValue(-6.f, 6.f), fValue(-6.f, 6.f), fValue(-6.f, 6.f));
            // The factors up to 0.9 keep the start at least 0.1 * 0.1 = 0.01 away from the faces,
            // so the margin check does not discard it for its start.
            if (random.fInt(0, 3) == 0) // a start inside the box
                ref.mRay.mOrigin =
                    center + half.fComponentProduct(
                                 tVector3<t>(fValue(-0.9f, 0.9f), fValue(-0.9f, 0.9f), fValue(-0.9f, 0.9f)));
            // Aimed near the box and of varied length, so that rays hit, miss, start or end inside.
            const tVector3<t> target =
                center + half.fComponentProduct(
                             tVector3<t>(fValue(-1.6f, 1.6f), fValue(-1.6f, 1.6f), fValue(-1.6f, 1.6f)));
            // A factor below 1 stops short of the target and one above 1 runs past it.
            ref.mRay.mExtent = (target - ref.mRay.mOrigin) * fValue(0.3f, 2.f);
            if (random.fInt(0, 7) == 0)
            {
                // Zeroing comes after the aiming, so the ray may now miss a target it was pointed
                // at. It also sends fClipSegment through its parallel branch.
                ref.mRay.mExtent[random.fInt(0, 2)] = t(0); // the 1e10 reciprocal path
                ++parallel;
            }

            const f64 sMin = ref.fArgMin();
            const f64 minimum = ref.fDistance(sMin);
            const f64 atStart = ref.fDistance(0.0), atEnd = ref.fDistance(1.0);
            if (std::abs(minimum) < cMargin || std::abs(atStart) < cMargin || std::abs(atEnd) < cMargin)
                continue; // too near a boundary to judge
            const bool hit = minimum < 0.0;
            (hit ? hits : misses) += 1;

            t s = t(-1);
            EXPECT_EQ(ref.mBox.fTestRay(ref.mRay), hit) << seed << " " << n;
            // ASSERT ends the test on a mismatch, because the lines below read s, which only a hit
            // writes.
            ASSERT_EQ(ref.mBox.fIntersectRay(ref.mRay, s), hit) << seed << " " << n;
            if (!hit)
                continue;
            // The reported parameter: the entry when the start is outside, else the exit when the
            // end is outside, else 1.
            f64 expected = 1.0;
            // With the start outside and sMin inside, convexity leaves exactly one crossing
            // between them, which is the entry.
            if (atStart > 0.0)
                expected = ref.fCrossing(0.0, sMin);
            else if (atEnd > 0.0)
            {
                // Searched from the end of the ray back to sMin, which gives the exit.
                expected = ref.fCrossing(1.0, sMin);
                ++leaving;
            }
            // Points are compared instead of parameters, so the tolerance is a length in space
            // whatever the length of the ray.
            const tVector3<t> at = ref.mRay.fPointAt(s);
            const tVector3<t> want = ref.mRay.fPointAt(static_cast<t>(expected));
            EXPECT_LE(static_cast<f64>(at.fDistance(want)), 1e-3) << seed << " " << n;

            // A new list per case, since clipping appends and the count below must be exactly 2.
            tPointList<t> clipped;
            ref.mBox.fClipSegment(ref.mRay.mOrigin, ref.mRay.fEnd(), clipped);
            ASSERT_EQ(clipped.fCount(), 2u);
            // The distance is 0 for points inside, so this checks that clipping leaves nothing
            // outside the box, not that the points lie on its surface.
            EXPECT_LE(static_cast<f64>(ref.mBox.fDistance(clipped[0])), 1e-3);
            EXPECT_LE(static_cast<f64>(ref.mBox.fDistance(clipped[1])), 1e-3);
        }
    }
    // The random cases reach both outcomes, rays leaving the box and the zero-component path.
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
    EXPECT_GT(parallel, 200);
    EXPECT_GT(leaving, 100);
}
} // namespace
} // namespace Ekr::Math
