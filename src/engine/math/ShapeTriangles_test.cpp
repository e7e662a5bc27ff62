#include "engine/math/ShapeTriangles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace Ekr::Math
{
namespace
{
TEST(ShapeTriangles, TheUnitCubeCoversEachFaceOnceWithOutwardTriangles)
{
    tGrowableArray<tTrianglef> triangles;
    const tTrianglef kept(tVec3f(9.f), tVec3f(8.f), tVec3f(7.f));
    triangles.fPushBack(kept);
    fBoxTriangles(tMat3f(1.f), triangles);
    ASSERT_EQ(triangles.fCount(), 13u);
    EXPECT_EQ(triangles[0].mA, kept.mA); // what the array held stays in front

    std::map<std::tuple<int, int>, int> facesHit; // (axis, sign) -> triangles on that face
    std::map<std::tuple<f32, f32, f32>, int> cornersUsed;
    for (u32 i = 1; i < triangles.fCount(); ++i)
    {
        const tTrianglef& t = triangles[i];
        int axis = -1;
        for (int a = 0; a < 3; ++a)
        {
            if (t.mA[a] == t.mB[a] && t.mB[a] == t.mC[a])
            {
                axis = a;
            }
        }
        ASSERT_GE(axis, 0) << "triangle " << i << " lies on a face";
        const f32 side = t.mA[axis];
        ++facesHit[{axis, side > 0.f ? 1 : -1}];
        // Counter-clockwise seen from outside: the normal points away from the centre.
        EXPECT_GT((t.mB - t.mA).fCross(t.mC - t.mA)[axis] * side, 0.f) << "triangle " << i;
        for (const tVec3f& c : {t.mA, t.mB, t.mC})
        {
            EXPECT_EQ(std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z), 3.f);
            ++cornersUsed[{c.x, c.y, c.z}];
        }
    }
    EXPECT_EQ(facesHit.size(), 6u);
    for (const auto& [face, count] : facesHit)
    {
        EXPECT_EQ(count, 2);
    }
    EXPECT_EQ(cornersUsed.size(), 8u);
    // The first triangle is (7, 5, 4): corners (-1,-1,-1), (-1,1,-1), (1,1,-1).
    EXPECT_EQ(triangles[1].mA, tVec3f(-1.f, -1.f, -1.f));
    EXPECT_EQ(triangles[1].mB, tVec3f(-1.f, 1.f, -1.f));
    EXPECT_EQ(triangles[1].mC, tVec3f(1.f, 1.f, -1.f));
}

TEST(ShapeTriangles, TheSphereLiesOnTheScaledUnitSphereAroundTheTranslation)
{
    tMat3f m(3.f);
    m.fSetTranslation(tVec3f(10.f, -2.f, 5.f));
    tGrowableArray<tTrianglef> triangles;
    fSphereTriangles(m, triangles);
    fSphereTriangles(tMat3f(1.f), triangles);
    ASSERT_EQ(triangles.fCount(), 160u);
    for (u32 i = 0; i < 80; ++i)
    {
        for (const tVec3f& c : {triangles[i].mA, triangles[i].mB, triangles[i].mC})
        {
            EXPECT_NEAR((c - m.fTranslation()).fLength(), 3.f, 1e-5f) << "triangle " << i;
        }
        // Every triangle keeps the winding of the icosahedron's face list, which is clockwise seen
        // from outside: face (0, 4, 1) has the normal (0, 2a(a - b), -2ab), pointing inwards.
        const tTrianglef& t = triangles[80 + i];
        EXPECT_LT((t.mB - t.mA).fCross(t.mC - t.mA).fDot(t.mA + t.mB + t.mC), 0.f) << "triangle " << i;
    }
}

TEST(ShapeTriangles, SubdivisionSplitsIntoFourPerLevel)
{
    const tVec3f p(1.f, 0.f, 0.f), q(0.f, 1.f, 0.f), r(0.f, 0.f, 1.f);
    tGrowableArray<tVec3f> corners;
    fSubdivideSphereTriangle(p, q, r, corners, 0);
    ASSERT_EQ(corners.fCount(), 3u);
    fSubdivideSphereTriangle(p, q, r, corners, 2);
    ASSERT_EQ(corners.fCount(), 3u + 48u);
    // The first child of level one is (p, pq, rp), with the midpoints pushed onto the sphere.
    tGrowableArray<tVec3f> one;
    fSubdivideSphereTriangle(p, q, r, one, 1);
    const f32 h = static_cast<f32>(1.0 / std::sqrt(2.0));
    EXPECT_EQ(one[0], p);
    EXPECT_NEAR(one[1].x, h, 1e-6f);
    EXPECT_NEAR(one[1].y, h, 1e-6f);
    EXPECT_NEAR(one[2].z, h, 1e-6f);
    EXPECT_NEAR(one[2].x, h, 1e-6f);
}
} // namespace
} // namespace Ekr::Math
