#include "engine/math/tTriangle.hpp"

#include <gtest/gtest.h>

namespace Ekr::Math
{
namespace
{
template <class t>
class tTriangleTest : public ::testing::Test
{
};
using tElementTypes = ::testing::Types<f32, f64>;
TYPED_TEST_SUITE(tTriangleTest, tElementTypes);

TYPED_TEST(tTriangleTest, ClosestPointInEachRegion)
{
    using t = TypeParam;
    const tTriangle<t> tri(tVector3<t>(0, 0, 0), tVector3<t>(1, 0, 0), tVector3<t>(0, 1, 0));
    struct tCase
    {
        tVector3<t> mQuery, mClosest;
    };
    const tCase cases[] = {
        {{0.2, 0.2, 5}, {0.2, 0.2, 0}}, // inside: straight down
        {{2, -1, 0}, {1, 0, 0}},        // beyond corner B
        {{-1, -1, 0}, {0, 0, 0}},       // beyond corner A
        {{1, 1, 0}, {0.5, 0.5, 0}},     // beyond edge BC
        {{-1, 3, 0}, {0, 1, 0}},        // beyond corner C
        {{0.5, -2, 1}, {0.5, 0, 0}},    // beyond edge AB
        {{-2, 0.25, -1}, {0, 0.25, 0}}, // beyond edge AC
        {{2, 0.5, 0}, {1, 0, 0}},       // beyond B, on the far side of edge BC
        {{-0.5, 2, 0}, {0, 1, 0}},      // beyond C, on the far side of edge AC
        {{0.8, -0.5, 0}, {0.8, 0, 0}},  // below edge AB, inside its span
    };
    for (const tCase& c : cases)
        EXPECT_TRUE(tri.fClosestPoint(c.mQuery).fEqual(c.mClosest, 1e-6f))
            << c.mQuery.x << " " << c.mQuery.y << " " << c.mQuery.z;

    // In a general position the result is the nearest of a dense sampling of the triangle.
    const tTriangle<t> skew(tVector3<t>(1, 2, 0.5), tVector3<t>(-2, 0.5, 1), tVector3<t>(0.5, -1, -2));
    const tVector3<t> queries[] = {{3, 3, 3}, {-3, 0, 0}, {0, 0, 0}, {0, -3, -3}, {1, -2, 2}};
    for (const tVector3<t>& q : queries)
    {
        f64 best = 1e30;
        for (int i = 0; i <= 200; ++i)
            for (int j = 0; i + j <= 200; ++j)
            {
                const tVector3<t> p =
                    skew.mA + (skew.mB - skew.mA) * (t(i) / 200) + (skew.mC - skew.mA) * (t(j) / 200);
                best = std::min(best, static_cast<f64>((p - q).fLengthSquared()));
            }
        const f64 found = static_cast<f64>((skew.fClosestPoint(q) - q).fLengthSquared());
        EXPECT_LE(found, best + 1e-5);
        EXPECT_GE(found, best - 0.05);
    }
}

TYPED_TEST(tTriangleTest, NormalPlaneAndSupport)
{
    using t = TypeParam;
    const tTriangle<t> tri(tVector3<t>(0, 0, 0), tVector3<t>(2, 0, 0), tVector3<t>(0, 2, 0));
    EXPECT_EQ(tri.fNormal(), tVector3<t>(0, 0, 4));
    EXPECT_EQ(tri.fUnitNormal(), tVector3<t>(0, 0, 1));
    EXPECT_TRUE(tri.fCentroid().fEqual(tVector3<t>(2, 2, 0) / t(3), 1e-6f));
    EXPECT_EQ(tri.fProjectedInterval(tVector3<t>(1, -1, 0)), tVector2<t>(-2, 2));

    // Collinear corners: the normal falls back to the Y axis and d = -(mA.y).
    const tTriangle<t> line(tVector3<t>(1, 3, 0), tVector3<t>(2, 3, 0), tVector3<t>(5, 3, 0));
    const tPlane<t> flat = line.fPlane();
    EXPECT_EQ(flat.fNormal(), tVector3<t>(0, 1, 0));
    EXPECT_EQ(flat.d, t(-3));

    // Ties go to the later corner: mA only when strictly largest.
    EXPECT_EQ(tri.fSupportVertexIndex(tVector3<t>(0, 0, 1)), 2);
    EXPECT_EQ(tri.fSupportVertexIndex(tVector3<t>(1, 1, 0)), 2);
    EXPECT_EQ(tri.fSupportVertexIndex(tVector3<t>(-1, -1, 0)), 0);
    EXPECT_EQ(tri.fSupportVertexIndex(tVector3<t>(0, -1, 0)), 1);
    EXPECT_EQ(tri.fSupportVertex(tVector3<t>(1, 0, 0)), tVector3<t>(2, 0, 0));
    EXPECT_TRUE(tri.fVertex(3).fIsZero(0.f));

    tMatrix3<t> shift = tMatrix3<t>::cIdentity;
    shift.fSetTranslation(tVector3<t>(0, 0, 1));
    EXPECT_EQ(tri.fTransform(shift).mC, tVector3<t>(0, 2, 1));
    EXPECT_TRUE(tri == tTriangle<t>(tVector3<t>(0, 0, 0), tVector3<t>(2, 0, 0), tVector3<t>(0, 2, 0.000001)));
    EXPECT_TRUE(tri != tTriangle<t>(tVector3<t>(0, 0, 0), tVector3<t>(2, 0, 0), tVector3<t>(0, 2, 0.001)));
}

TYPED_TEST(tTriangleTest, Planes)
{
    using t = TypeParam;
    const tPlane<t> xy(tVector3<t>(0, 0, 0), tVector3<t>(1, 0, 0), tVector3<t>(0, 1, 0));
    EXPECT_EQ(xy.fNormal(), tVector3<t>(0, 0, 1));
    EXPECT_EQ(xy.d, t(0));

    const tPlane<t> raised(tVector3<t>(0, 2, 0), tVector3<t>(0, 5, 0)); // normal (not unit), point
    EXPECT_EQ(raised.d, t(-10));
    EXPECT_EQ(raised.fSignedDistance(tVector3<t>(3, 7, 1)), t(4));
    tPlane<t> unit = raised;
    unit.fNormalize();
    EXPECT_EQ(unit.fSignedDistance(tVector3<t>(3, 7, 1)), t(2));
    EXPECT_EQ(unit.fProjectPoint(tVector3<t>(3, 7, 1)), tVector3<t>(3, 5, 1));
    EXPECT_EQ(unit.fOffset(t(1)).fSignedDistance(tVector3<t>(3, 7, 1)), t(1));

    tPlane<t> tiny(t(1e-6), 0, 0, 4);
    tiny.fNormalizeSafe(); // every normal component within 1e-5: unchanged
    EXPECT_EQ(tiny.d, t(4));
    const tTriangle<t> tri(tVector3<t>(0, 0, 1), tVector3<t>(0, 1, 1), tVector3<t>(1, 0, 1));
    EXPECT_EQ(tPlane<t>(tri).fNormal(), tVector3<t>(0, 0, -1));
    EXPECT_EQ(tPlane<t>(tri).d, t(1));
}
} // namespace
} // namespace Ekr::Math
