#include "engine/math/tConvexSeparation.hpp"

#include "engine/math/tMatrix3.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// A cube of half size `half` placed by a matrix, as the separation test sees it: its three face
// normals, its three edge directions and its eight corners.
struct tBoxShape
{
    std::vector<tVec3f> mAxes;
    std::vector<tVec3f> mCorners;

    tBoxShape(const tMat3f& m, f32 half)
    {
        mAxes = {m.fXAxis(), m.fYAxis(), m.fZAxis()};
        for (int i = 0; i < 8; ++i)
            mCorners.push_back(m.fXformPoint(
                tVec3f((i & 1) ? -half : half, (i & 2) ? -half : half, (i & 4) ? -half : half)));
    }

    tConvexHullData fData() const
    {
        tConvexHullData data;
        data.mFaceNormalCount = data.mEdgeDirectionCount = 3;
        data.mFaceNormals = data.mEdgeDirections = mAxes.data();
        data.mVertexCount = 8;
        data.mVertices = mCorners.data();
        return data;
    }
};

tMat3f fPlaced(f32 x, f32 y, f32 z)
{
    tMat3f m = tMat3f::cIdentity;
    m.fSetTranslation(tVec3f(x, y, z));
    return m;
}

tConvexSeparation fSeparate(const tBoxShape& a, const tBoxShape& b, bool full)
{
    tConvexSeparation separation;
    separation.mShapeA = a.fData();
    separation.mShapeB = b.fData();
    separation.fCompute(full);
    return separation;
}

TEST(tConvexSeparation, OverlappingCubesGiveTheShallowFaceAxis)
{
    const tBoxShape a(fPlaced(0.5f, 0.5f, 0.5f), 0.5f);
    const tBoxShape b(fPlaced(1.4f, 0.5f, 0.5f), 0.5f); // overlaps A by 0.1 along X
    for (bool full : {false, true})
    {
        const tConvexSeparation s = fSeparate(a, b, full);
        EXPECT_EQ(s.mOverlap, 1u);
        EXPECT_EQ(s.mNormal, tVec3f(-1.f, 0.f, 0.f)); // from B towards A
        EXPECT_NEAR(s.mDepth, 0.1f, 1e-6f);
        EXPECT_NEAR(s.mPoint.x, 0.9f, 1e-6f); // B's vertex deepest in A
    }
    // A face normal of B chosen: the point is A's deepest vertex moved out by the depth.
    const tConvexSeparation flipped = fSeparate(tBoxShape(fPlaced(0.5f, 0.5f, 0.5f), 0.5f),
                                                tBoxShape(fPlaced(0.5f, 1.45f, 0.5f), 0.5f), true);
    EXPECT_EQ(flipped.mNormal, tVec3f(0.f, -1.f, 0.f));
    EXPECT_NEAR(flipped.mDepth, 0.05f, 1e-6f);
}

TEST(tConvexSeparation, GapsBelowTheMarginStillOverlap)
{
    const tBoxShape a(fPlaced(0.5f, 0.5f, 0.5f), 0.5f);
    const tBoxShape b(fPlaced(1.505f, 0.5f, 0.5f), 0.5f); // 0.005 apart
    const tConvexSeparation s = fSeparate(a, b, false);
    EXPECT_EQ(s.mOverlap, 1u);
    EXPECT_NEAR(s.mDepth, -0.005f, 1e-6f);
    EXPECT_EQ(s.mNormal, tVec3f(-1.f, 0.f, 0.f));
}

TEST(tConvexSeparation, SeparatedShapes)
{
    const tBoxShape a(fPlaced(0.5f, 0.5f, 0.5f), 0.5f);
    const tBoxShape b(fPlaced(2.5f, 0.5f, 0.5f), 0.5f);
    // Without the full flag the test stops at the separating axis and writes nothing.
    const tConvexSeparation quick = fSeparate(a, b, false);
    EXPECT_EQ(quick.mOverlap, 0u);
    EXPECT_EQ(quick.mDepth, 0.f);
    EXPECT_TRUE(quick.mNormal.fIsZero(0.f));
    // With it, the widest gap is reported as a negative depth.
    const tConvexSeparation full = fSeparate(a, b, true);
    EXPECT_EQ(full.mOverlap, 0u);
    EXPECT_NEAR(full.mDepth, -(1.f - 0.01f - 1e-5f), 1e-6f);
    EXPECT_EQ(full.mNormal, tVec3f(-1.f, 0.f, 0.f));
}

TEST(tConvexSeparation, CrossingEdgesMeetOnTheEdgeAxis)
{
    // A turned 45° about Z has a top edge along Z; B turned 45° about X has a bottom edge along
    // X; they cross with 0.1 of penetration along Y.
    const f32 h = std::sqrt(0.5f);
    const tMat3f turnZ(h, -h, 0.f, 0.f, h, h, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f);
    tMat3f turnX(1.f, 0.f, 0.f, 0.f, 0.f, h, -h, 0.f, 0.f, h, h, 0.f);
    turnX.fSetTranslation(tVec3f(0.f, 2.f * std::sqrt(2.f) - 0.1f, 0.f));
    const tConvexSeparation s = fSeparate(tBoxShape(turnZ, 1.f), tBoxShape(turnX, 1.f), true);
    EXPECT_EQ(s.mOverlap, 1u);
    EXPECT_TRUE(s.mNormal.fEqual(tVec3f(0.f, -1.f, 0.f), 1e-6f));
    EXPECT_NEAR(s.mDepth, 0.1f, 1e-5f);
    EXPECT_TRUE(s.mPoint.fEqual(tVec3f(0.f, std::sqrt(2.f), 0.f), 1e-5f)); // on A's top edge
}

TEST(tConvexSeparation, NoUsableAxisGivesNoResult)
{
    const tVec3f degenerate[1] = {tVec3f(1e-3f, 0.f, 0.f)};
    const tVec3f points[1] = {tVec3f(0.f)};
    tConvexHullData shape;
    shape.mFaceNormalCount = 1;
    shape.mFaceNormals = degenerate;
    shape.mVertexCount = 1;
    shape.mVertices = points;
    tConvexSeparation s;
    s.mShapeA = s.mShapeB = shape;
    s.fCompute(true);
    EXPECT_EQ(s.mOverlap, 0u);
    EXPECT_TRUE(s.mNormal.fIsZero(0.f));

    EXPECT_EQ(shape.fProject(tVec3f::cXAxis), Math::tVec2f(0.f, 0.f));
    tConvexHullData empty;
    EXPECT_EQ(empty.fProject(tVec3f::cXAxis), Math::tVec2f(1e10f, -1e10f));
}
} // namespace
} // namespace Ekr
