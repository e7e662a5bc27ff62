/*
 * Checks the frustum's containment, intersection and clipping functions, first on a view volume
 * simple enough to work out by hand, then on random ones against brute-force references.
 * fViewFrustum builds every volume from its eight corners, so the planes do not depend on the code
 * under test. The random test feeds the same box or sphere to the frustum and to a slower
 * reference, and compares the answers only when no boundary is near. It also tallies the outcomes,
 * so that a run which hardly reaches one of them fails.
 */
#include "engine/math/tFrustum.hpp"

#include "engine/math/tRandom.hpp"

#include "engine/base/containers/tGrowableArray.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Ekr::Math
{
namespace
{
// The clip functions append through fPushBack, which std::vector does not have.
template <class t>
using tPointList = tGrowableArray<tVector3<t>>;

// A perspective view volume with unit plane normals pointing out of it.
template <class t>
tFrustum<t> fViewFrustum(const tVector3<t>& eye, tVector3<t> forward, const tVector3<t>& upHint, t fovY,
                         t aspect, t nearDistance, t farDistance)
{
    // The hint must not be parallel to the view direction, or the cross product below is zero and
    // gives no right vector.
    forward.fNormalize();
    const tVector3<t> right = forward.fCross(upHint).fNormalize();
    const tVector3<t> up = right.fCross(forward);
    tVector3<t> corners[2][4];
    const t distances[2] = {nearDistance, farDistance};
    for (int d = 0; d < 2; ++d)
    {
        // Half height and half width of the view at this distance. A 90° angle and distance 10
        // give h = 10 · tan 45° = 10.
        const t h = distances[d] * std::tan(fovY / 2), w = h * aspect;
        const tVector3<t> c = eye + forward * distances[d];
        corners[d][0] = c + up * h - right * w;
        corners[d][1] = c + up * h + right * w;
        corners[d][2] = c - up * h + right * w;
        corners[d][3] = c - up * h - right * w;
    }
    // Corners 0 to 3 are the near rectangle and 4 to 7 the far one, each running top left, top
    // right, bottom right, bottom left. The faces are near, far, left, right, top and bottom, with
    // three corners enough to fix each plane.
    const int faces[6][3] = {{0, 1, 2}, {4, 6, 5}, {0, 3, 4}, {1, 5, 2}, {0, 4, 1}, {3, 2, 6}};
    auto corner = [&](int i) { return corners[i / 4][i % 4]; };
    const tVector3<t> inside = eye + forward * ((nearDistance + farDistance) / 2);
    tFrustum<t> frustum;
    for (int i = 0; i < 6; ++i)
    {
        tPlane<t> plane(corner(faces[i][0]), corner(faces[i][1]), corner(faces[i][2]));
        // The point halfway between near and far on the view axis is inside the volume, so a
        // positive value there means the normal points inwards. Negating all four coefficients
        // turns the normal round but keeps the same plane, so the corner order in the face table
        // does not matter.
        if (plane.fSignedDistance(inside) > 0)
            plane = tPlane<t>(-plane.a, -plane.b, -plane.c, -plane.d);
        frustum.mPlanes[i] = plane;
    }
    return frustum;
}

// Looking down -Z from the origin: near 1, far 10, 90° wide and high.
tFrustumf fTestFrustum()
{
    // With these values the view reaches as far sideways and upwards as it does forwards: 5 units
    // each way at z = -5, 10 at z = -10.
    return fViewFrustum(tVec3f(0.f), tVec3f(0.f, 0.f, -1.f), tVec3f::cYAxis, cPiOver2, 1.f, 1.f, 10.f);
}

TEST(tFrustum, PointsAndSpheres)
{
    const tFrustumf frustum = fTestFrustum();
    EXPECT_TRUE(frustum.fContains(tVec3f(0.f, 0.f, -5.f)));
    EXPECT_TRUE(frustum.fContains(tVec3f(0.f, 0.f, -1.f))); // on the near plane
    EXPECT_FALSE(frustum.fContains(tVec3f(0.f, 0.f, -0.5f)));
    // The point lies 0.5 in front of the near plane and inside the other five. Searching by sign
    // finds that plane without relying on the plane order.
    int nearPlane = -1;
    for (int i = 0; i < 6; ++i)
        if (frustum.mPlanes[i].fSignedDistance(tVec3f(0.f, 0.f, -0.5f)) > 0.f)
            nearPlane = i;
    EXPECT_TRUE(frustum.fContains(tVec3f(0.f, 0.f, -0.5f), nearPlane));

    bool inside = false;
    EXPECT_TRUE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, -5.f), 1.f), inside));
    EXPECT_TRUE(inside);
    // Touching a plane exactly, from inside (the near plane) or from outside (the far plane),
    // still counts as inside that plane.
    EXPECT_TRUE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, -2.f), 1.f), inside));
    EXPECT_TRUE(inside);
    EXPECT_TRUE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, -11.f), 1.f), inside));
    EXPECT_TRUE(inside);
    EXPECT_TRUE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, -1.5f), 1.f), inside)); // straddles
    EXPECT_FALSE(inside);
    // The centre is 1.5 beyond the near plane: out of reach for radius 1, within reach for radius
    // 1.6 below.
    EXPECT_FALSE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, 0.5f), 1.f), inside));
    EXPECT_FALSE(inside);
    EXPECT_FALSE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, 0.5f), 1.f)));
    EXPECT_TRUE(frustum.fIntersects(tSpheref(tVec3f(0.f, 0.f, 0.5f), 1.6f)));
}

TEST(tFrustum, Boxes)
{
    const tFrustumf frustum = fTestFrustum();
    bool inside = false;
    EXPECT_TRUE(frustum.fIntersects(tAabbf(tVec3f(-1.f, -1.f, -6.f), tVec3f(1.f, 1.f, -4.f)), inside));
    EXPECT_TRUE(inside);
    EXPECT_TRUE(frustum.fIntersects(tAabbf(tVec3f(-1.f, -1.f, -12.f), tVec3f(1.f, 1.f, -8.f)), inside));
    EXPECT_FALSE(inside); // straddles the far plane
    // Beyond one plane: rejected, and not reported as inside.
    EXPECT_FALSE(frustum.fIntersects(tAabbf(tVec3f(-1.f, -1.f, -14.f), tVec3f(1.f, 1.f, -12.f)), inside));
    EXPECT_FALSE(inside);
    EXPECT_FALSE(frustum.fIntersects(tAabbf(tVec3f(-1.f, -1.f, -14.f), tVec3f(1.f, 1.f, -12.f))));

    // A zero normal has no length to divide by, so plane 0 keeps d = 3. Plane 1 has a normal of
    // length 2, so its d becomes 4 / 2 = 2.
    tFrustumf zeroPlane = frustum;
    zeroPlane.mPlanes[0] = tPlanef(0.f, 0.f, 0.f, 3.f);
    zeroPlane.mPlanes[1] = tPlanef(0.f, 2.f, 0.f, 4.f);
    zeroPlane.fNormalize();
    EXPECT_EQ(zeroPlane.mPlanes[0].d, 3.f);
    EXPECT_EQ(zeroPlane.mPlanes[1].d, 2.f);
}

TEST(tFrustum, ClipSegment)
{
    const tFrustumf frustum = fTestFrustum();
    // The list is not emptied between the calls, so the counts below are running totals.
    tPointList<f32> out;
    frustum.fClipSegment(tVec3f(0.f, 0.f, -2.f), tVec3f(0.f, 0.f, -8.f), out);
    EXPECT_TRUE(out.fCount() == 0); // inside: the ends are never appended
    frustum.fClipSegment(tVec3f(0.f, 0.f, -5.f), tVec3f(0.f, 0.f, -15.f), out);
    ASSERT_EQ(out.fCount(), 1u);
    EXPECT_TRUE(out[0].fEqual(tVec3f(0.f, 0.f, -10.f), 1e-5f));
    // Crossing outside the other planes is discarded.
    frustum.fClipSegment(tVec3f(20.f, 0.f, -5.f), tVec3f(20.f, 0.f, -15.f), out);
    EXPECT_EQ(out.fCount(), 1u);
    // Through both ends of the view.
    frustum.fClipSegment(tVec3f(0.f, 0.f, 0.f), tVec3f(0.f, 0.f, -20.f), out);
    // The near plane is crossed at s = 1/20 and the far plane at s = 1/2, which adds two points.
    // The side planes meet at the eye, where the segment starts; that spot is outside the near
    // plane and adds nothing.
    EXPECT_EQ(out.fCount(), 3u);
}

TEST(tFrustum, ClipAabb)
{
    const tFrustumf frustum = fTestFrustum();
    const tAabbf inside(tVec3f(-1.f, -1.f, -6.f), tVec3f(1.f, 1.f, -4.f));
    tPointList<f32> out;
    frustum.fClipAabb(inside, out);
    ASSERT_EQ(out.fCount(), 8u); // exactly the corners, in the corner order
    const tVec3f lo = inside.mMin, hi = inside.mMax;
    const tVec3f order[8] = {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
                             {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], order[i]) << i;

    // fClipAabb only appends, so the eight corners from above have to be dropped first.
    out.fSetCount(0);
    frustum.fClipAabb(tAabbf(tVec3f(-1.f, -1.f, -14.f), tVec3f(1.f, 1.f, -12.f)), out);
    EXPECT_TRUE(out.fCount() == 0);

    // Straddling the far plane: the four edge crossings, then the four near corners.
    frustum.fClipAabb(tAabbf(tVec3f(-1.f, -1.f, -12.f), tVec3f(1.f, 1.f, -8.f)), out);
    ASSERT_EQ(out.fCount(), 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i].z, -10.f, 1e-5f);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(out[i].z, -8.f);
}

// Random boxes and spheres around random view volumes, against brute-force references: a box is
// rejected when all eight corners lie beyond one plane and fully inside when every corner is
// inside every plane; a sphere is judged by 4000 points spread over its surface (close enough
// for radii up to 1). Cases within 1e-3 of a boundary are skipped.
template <class t>
class tFrustumRandomTest : public ::testing::Test
{
};
using tElementTypes = ::testing::Types<f32, f64>;
TYPED_TEST_SUITE(tFrustumRandomTest, tElementTypes);

TYPED_TEST(tFrustumRandomTest, BoxAndSphereTestsAgreeWithBruteForceReferences)
{
    using t = TypeParam;
    // Near a boundary, rounding could put the tested code and the reference on different sides.
    // The margin also has to cover what the sphere samples miss between them.
    constexpr f64 cMargin = 1e-3;
    // Directions spread evenly over the sphere (a Fibonacci lattice).
    std::vector<tVec3d> directions;
    for (int i = 0; i < 4000; ++i)
    {
        // Equal steps in z cut the sphere into bands of equal area, and r keeps each direction at
        // unit length.
        const f64 z = 1.0 - (i + 0.5) * 2.0 / 4000.0, r = std::sqrt(1.0 - z * z), a = i * 2.399963229728653;
        directions.push_back(tVec3d(r * std::cos(a), r * std::sin(a), z));
    }

    int boxOutcomes[3] = {}, sphereOutcomes[3] = {}; // outside, crossing, fully inside
    for (u32 seed = 1; seed <= 10; ++seed)
    {
        tRandom random(seed);
        // Values are drawn as f32 and then converted, so both element types work from the same
        // random numbers.
        auto fValue = [&](f32 lo, f32 hi) { return static_cast<t>(random.fFloat(lo, hi)); };
        auto fPoint = [&](f32 range)
        { return tVector3<t>(fValue(-range, range), fValue(-range, range), fValue(-range, range)); };
        for (int view = 0; view < 10; ++view)
        {
            const tVector3<t> eye = fPoint(5.f);
            tVector3<t> forward = fPoint(1.f);
            // A very short vector is replaced, since fViewFrustum has to normalise it.
            if (forward.fLength() < t(0.1))
                forward = tVector3<t>::cZAxis;
            const tFrustum<t> frustum = fViewFrustum(eye, forward, tVector3<t>::cYAxis, fValue(0.5f, 1.5f),
                                                     fValue(0.5f, 2.f), fValue(0.1f, 1.f), fValue(5.f, 20.f));
            // Centres are scattered by up to 10 per axis around a point 6 ahead of the eye, so
            // that objects land inside, across and outside the view.
            const tVector3<t> middle = eye + tVector3<t>(forward).fNormalize() * t(6);
            for (int n = 0; n < 40; ++n)
            {
                // Boxes.
                const tVector3<t> center = middle + fPoint(10.f);
                const tVector3<t> half(fValue(0.1f, 3.f), fValue(0.1f, 3.f), fValue(0.1f, 3.f));
                const tAabb<t> box(center - half, center + half);
                bool robust = true, rejected = false, allInside = true;
                for (const tPlane<t>& plane : frustum.mPlanes)
                {
                    // The box counts as rejected only if a single plane has all eight corners
                    // beyond it. Corners spread beyond different planes do not reject it, even if
                    // the box misses the frustum, which matches the conservative test.
                    int outside = 0;
                    for (int c = 0; c < 8; ++c)
                    {
                        const f64 d = static_cast<f64>(plane.fSignedDistance(box.fCorner(c)));
                        robust = robust && std::abs(d) >= cMargin;
                        outside += d > 0.0 ? 1 : 0;
                    }
                    rejected = rejected || outside == 8;
                    allInside = allInside && outside == 0;
                }
                if (robust)
                {
                    bool fullyInside = false;
                    EXPECT_EQ(frustum.fIntersects(box), !rejected) << seed << " " << view << " " << n;
                    EXPECT_EQ(frustum.fIntersects(box, fullyInside), !rejected);
                    EXPECT_EQ(fullyInside, allInside) << seed << " " << view << " " << n;
                    ++boxOutcomes[rejected ? 0 : (allInside ? 2 : 1)];

                    // Every clipped point lies on or inside both the box and the frustum.
                    tPointList<t> clipped;
                    frustum.fClipAabb(box, clipped);
                    // An edge wholly beyond one plane never crosses that plane, and its crossings
                    // with the others fail the containment check.
                    if (rejected)
                    {
                        EXPECT_TRUE(clipped.fCount() == 0);
                    }
                    for (const tVector3<t>& p : clipped)
                    {
                        // Crossings are computed as p0 + d * s and can land slightly off the
                        // surface, hence the tolerance.
                        EXPECT_LE(static_cast<f64>(box.fDistance(p)), 1e-3);
                        for (const tPlane<t>& plane : frustum.mPlanes)
                            EXPECT_LE(static_cast<f64>(plane.fSignedDistance(p)), 1e-3);
                    }
                }

                // Spheres.
                const tSphere<t> sphere(middle + fPoint(10.f), fValue(0.1f, 1.f));
                bool sphereRejected = false, crosses = false;
                // The box part may have cleared the flag, which must not skip the sphere as well.
                robust = true;
                for (const tPlane<t>& plane : frustum.mPlanes)
                {
                    const f64 d = static_cast<f64>(plane.fSignedDistance(sphere.mCenter));
                    // Measures how close the sphere is to touching the plane from either side, the
                    // point where both answers change.
                    robust = robust && std::abs(std::abs(d) - static_cast<f64>(sphere.mRadius)) >= cMargin;
                    const tVec3d normal(plane.a, plane.b, plane.c);
                    f64 lowest = 1e30, highest = -1e30;
                    for (const tVec3d& u : directions)
                    {
                        // Signed value of the surface point in direction u. For d = 0.5 and radius
                        // 1 the values run from about -0.5 to 1.5, so the sphere crosses the
                        // plane.
                        const f64 value = d + normal.fDot(u) * static_cast<f64>(sphere.mRadius);
                        lowest = std::min(lowest, value);
                        highest = std::max(highest, value);
                    }
                    sphereRejected = sphereRejected || lowest > 0.0;
                    crosses = crosses || (lowest < 0.0 && highest > 0.0);
                }
                if (robust)
                {
                    bool fullyInside = false;
                    EXPECT_EQ(frustum.fIntersects(sphere), !sphereRejected)
                        << seed << " " << view << " " << n;
                    EXPECT_EQ(frustum.fIntersects(sphere, fullyInside), !sphereRejected);
                    EXPECT_EQ(fullyInside, !sphereRejected && !crosses) << seed << " " << view << " " << n;
                    // Rejection is looked at first, because a sphere can cross one plane while
                    // lying wholly beyond another.
                    ++sphereOutcomes[sphereRejected ? 0 : (crosses ? 1 : 2)];
                }
            }
        }
    }
    // Each element type tries 4000 boxes and 4000 spheres, less the skipped ones. Without this
    // check the comparisons could pass while hardly covering one of the outcomes.
    for (int outcome = 0; outcome < 3; ++outcome)
    {
        EXPECT_GT(boxOutcomes[outcome], 50) << outcome;
        EXPECT_GT(sphereOutcomes[outcome], 50) << outcome;
    }
}
} // namespace
} // namespace Ekr::Math
