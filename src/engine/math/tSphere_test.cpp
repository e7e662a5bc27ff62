/*
 * Checks spheres, rays, segments and rectangles on small inputs whose results can be worked out by
 * hand. Most comparisons sit on or just past a boundary, or pick one branch of a method.
 */
#include "engine/math/tSphere.hpp"

#include "engine/math/tObb.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tSegment.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Math
{
namespace
{
TEST(tSphere, ContainmentIntersectionAndTransform)
{
    const tSpheref sphere(tVec3f(1.f, 0.f, 0.f), 2.f);
    EXPECT_TRUE(sphere.fContains(tVec3f(3.f, 0.f, 0.f))); // on the surface
    // The squared distance is 4 + 0.01, just over the squared radius 4.
    EXPECT_FALSE(sphere.fContains(tVec3f(3.f, 0.1f, 0.f)));
    // Only x and z count: 1 + 1 = 2 is within 4, although y is 50 away.
    EXPECT_TRUE(sphere.fContainsXZ(tVec3f(2.f, 50.f, 1.f)));
    EXPECT_EQ(sphere.fMaxCorner(), tVec3f(3.f, 2.f, 2.f));
    EXPECT_EQ(sphere.fMinCorner(), tVec3f(-1.f, -2.f, -2.f));
    // The radii add up to 3, which equals the distance between centres; the next case is 3.1
    // apart.
    EXPECT_TRUE(sphere.fIntersects(tSpheref(tVec3f(4.f, 0.f, 0.f), 1.f))); // touching
    EXPECT_FALSE(sphere.fIntersects(tSpheref(tVec3f(4.1f, 0.f, 0.f), 1.f)));

    tMat3f scale(2.f);
    scale.fSetTranslation(tVec3f(0.f, 5.f, 0.f));
    const tSpheref moved = sphere.fTransform(scale); // the radius is kept
    EXPECT_EQ(moved.mCenter, tVec3f(2.f, 5.f, 0.f));
    EXPECT_EQ(moved.mRadius, 2.f);
    EXPECT_EQ(sphere.fTranslate(tVec3f(1.f)).mCenter, tVec3f(2.f, 1.f, 1.f));
}

TEST(tSphere, ConstructionsAndGrowth)
{
    // The smallest side 2 gives the inscribed radius 1; the diagonal √(4 + 16 + 16) = 6 gives the
    // enclosing radius 3.
    const tAabbd box(tVec3d(0.0), tVec3d(2.0, 4.0, 4.0));
    EXPECT_EQ(tSphered(box, true).mRadius, 1.0);
    EXPECT_EQ(tSphered(box, false).mRadius, 3.0);
    EXPECT_EQ(tSphered(box, false).mCenter, tVec3d(1.0, 2.0, 2.0));
    // The last argument holds half extents, so these radii are not halved again.
    const tObbd obb(tVec3d(5.0), tVec3d::cXAxis, tVec3d::cYAxis, tVec3d::cZAxis, tVec3d(1.0, 2.0, 2.0));
    EXPECT_EQ(tSphered(obb, true).mRadius, 1.0);
    EXPECT_EQ(tSphered(obb, false).mRadius, 3.0);
    EXPECT_EQ(tSphered(4.0).mCenter, tVec3d(0.0));

    tSphered grown(tVec3d(0.0), 2.0);
    // Reaches 1 + 0.5 = 1.5 from the centre, less than the radius 2.
    grown.fGrow(tSphered(tVec3d(1.0, 0.0, 0.0), 0.5)); // already enclosed
    EXPECT_EQ(grown.mCenter, tVec3d(0.0));
    EXPECT_EQ(grown.mRadius, 2.0);
    grown.fGrow(tSphered(tVec3d(1.0, 0.0, 0.0), 1.5)); // centre inside, the radius reaches out
    EXPECT_EQ(grown.mRadius, 2.5);
    // The centres are 10 apart, so the new one is halfway and the radius is 5 + 2 + 1 = 8. The
    // smallest enclosing sphere would have 6.5.
    const tSphered apart = tSphered(tVec3d(0.0), 2.0).fGrown(tSphered(tVec3d(10.0, 0.0, 0.0), 1.0));
    EXPECT_EQ(apart.mCenter, tVec3d(5.0, 0.0, 0.0));
    EXPECT_EQ(apart.mRadius, 8.0);
}

TEST(tSphere, UnitCubeMatrixIsAUniformScale)
{
    const tSphered sphere(tVec3d(1.0, 2.0, 3.0), 2.0);
    const tMat3d placed = sphere.fUnitCubeMatrix(tMat3d::cIdentity, 0.0);
    EXPECT_TRUE(placed.fEqual(tMat3d(2.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 2.0, 0.0, 0.0, 2.0, 3.0), 1e-6f));
    // Half the cube's diagonal is 2√3; adding √3 and dividing by √3 gives 3.
    const tMat3d inflated = sphere.fUnitCubeMatrix(tMat3d::cIdentity, std::sqrt(3.0));
    EXPECT_NEAR(inflated(0, 0), 3.0, 1e-6); // r + t / √3
}

TEST(tRay, ParametersAndClosestPoints)
{
    const tRayf ray(tVec3f(1.f, 0.f, 0.f), tVec3f(3.f, 0.f, 0.f));
    EXPECT_EQ(ray.mExtent, tVec3f(2.f, 0.f, 0.f));
    EXPECT_EQ(ray.fPointAt(0.5f), tVec3f(2.f, 0.f, 0.f));
    // (2, 0, 0) · (4, 1, 0) / 4 = 2, past the end at 1, so the next line is clamped to the end
    // point.
    EXPECT_EQ(ray.fProjectParameter(tVec3f(5.f, 1.f, 0.f)), 2.f);
    EXPECT_EQ(ray.fClosestPoint(tVec3f(5.f, 1.f, 0.f)), tVec3f(3.f, 0.f, 0.f));
    EXPECT_EQ(ray.fClosestPoint(tVec3f(-5.f, 1.f, 0.f)), tVec3f(1.f, 0.f, 0.f));
    // The caller's limit of 1.5 replaces 1, so the result may lie beyond the segment: 1 + 2 * 1.5
    // = 4.
    EXPECT_EQ(ray.fClosestPoint(tVec3f(5.f, 1.f, 0.f), 0.f, 1.5f), tVec3f(4.f, 0.f, 0.f));
    EXPECT_EQ(ray.fClosestPointOnLine(tVec3f(-5.f, 1.f, 0.f)), tVec3f(-5.f, 0.f, 0.f));
    // The projection parameter is 0 / 0 here, so the result depends on the clamp turning NaN into
    // one of its bounds.
    const tRayf point(tVec3f(1.f), tVec3f(1.f));
    EXPECT_EQ(point.fClosestPoint(tVec3f(4.f)), tVec3f(1.f)); // a zero extent gives the origin

    tMat3f m(2.f);
    m.fSetTranslation(tVec3f(0.f, 1.f, 0.f));
    const tRayf moved = ray.fTransform(m);
    EXPECT_EQ(moved.mOrigin, tVec3f(2.f, 1.f, 0.f));
    // The extent is a displacement: it takes the scale but not the translation.
    EXPECT_EQ(moved.mExtent, tVec3f(4.f, 0.f, 0.f));
    // The dot products are 3 and -1 in end-point order and come back sorted.
    EXPECT_EQ(tSegmentf(tVec3f(3.f), tVec3f(-1.f)).fProjectedInterval(tVec3f::cXAxis), tVec2f(-1.f, 3.f));
}

TEST(tRect, Constructions)
{
    const tRect empty;
    EXPECT_EQ(empty.mTop + empty.mLeft + empty.mBottom + empty.mRight, 0.f);
    const tRect a(tVec2f(10.f, 20.f), tVec2f(30.f, 40.f));
    EXPECT_EQ(a.mLeft, 10.f);
    EXPECT_EQ(a.mTop, 20.f);
    EXPECT_EQ(a.mRight, 40.f);
    EXPECT_EQ(a.mBottom, 60.f);
    const tRect b(10.f, 20.f, 30.f, 40.f);
    EXPECT_EQ(b.fTopRight(), tVec2f(40.f, 20.f));
    EXPECT_EQ(b.mBottom, 60.f);
}
} // namespace
} // namespace Ekr::Math
