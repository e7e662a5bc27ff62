#include "engine/math/LinePlaneIntersection.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tVec3f;

TEST(fLinePlaneIntersection, MeetsThePlaneSpannedByTheEdges)
{
    // The plane through (0, 2, 0) spanned by X and Z is y = 2.
    tVec3f hit(0.f);
    ASSERT_TRUE(fLinePlaneIntersection(tVec3f(1.f, 0.f, 3.f), tVec3f(0.f, 0.5f, 0.f), tVec3f(0.f, 2.f, 0.f),
                                       tVec3f::cXAxis, tVec3f::cZAxis, hit));
    EXPECT_EQ(hit, tVec3f(1.f, 2.f, 3.f));
    // The line parameter is not limited: the plane may lie behind the point.
    ASSERT_TRUE(fLinePlaneIntersection(tVec3f(1.f, 5.f, 3.f), tVec3f(1.f, 1.f, 0.f), tVec3f(0.f, 2.f, 0.f),
                                       tVec3f::cXAxis, tVec3f::cZAxis, hit));
    EXPECT_EQ(hit, tVec3f(-2.f, 2.f, 3.f));
}

TEST(fLinePlaneIntersection, LinesWithinTheToleranceOfParallelFail)
{
    // |direction · (edge1 × edge2)| is compared with 1e-5: equal still meets, smaller fails.
    const tVec3f normal = tVec3f::cXAxis.fCross(tVec3f::cZAxis); // (0, -1, 0)
    tVec3f hit(7.f);
    EXPECT_FALSE(fLinePlaneIntersection(tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 2.f, 0.f),
                                        tVec3f::cXAxis, tVec3f::cZAxis, hit));
    EXPECT_FALSE(fLinePlaneIntersection(tVec3f(0.f), tVec3f(1.f, 9e-6f, 0.f), tVec3f(0.f, 2.f, 0.f),
                                        tVec3f::cXAxis, tVec3f::cZAxis, hit));
    EXPECT_EQ(hit, tVec3f(7.f)); // untouched
    EXPECT_EQ(tVec3f(0.f, 1e-5f, 0.f).fDot(normal), -1e-5f);
    EXPECT_TRUE(fLinePlaneIntersection(tVec3f(0.f), tVec3f(0.f, 1e-5f, 0.f), tVec3f(0.f, 2.f, 0.f),
                                       tVec3f::cXAxis, tVec3f::cZAxis, hit));
    EXPECT_NEAR(hit.y, 2.f, 1e-6f);
}
} // namespace
} // namespace Ekr
