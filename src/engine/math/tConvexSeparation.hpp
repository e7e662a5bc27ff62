#pragma once

// The separating-axis test between two convex point sets: the penetration normal, depth and a
// contact point, or the axis along which they are apart. The convex-distance solver runs it on
// the simplex of two support-mapped shapes.

#include "engine/math/tVector.hpp"

namespace Ekr
{
// A convex shape as the test sees it: candidate face normals and edge directions (not necessarily
// unit length) and the vertices, each a count and the caller's array.
struct tConvexHullData
{
    u32 mFaceNormalCount = 0;
    const Math::tVec3f* mFaceNormals = nullptr;
    u32 mEdgeDirectionCount = 0;
    const Math::tVec3f* mEdgeDirections = nullptr;
    u32 mVertexCount = 0;
    const Math::tVec3f* mVertices = nullptr;

    // The mean of the vertices.
    Math::tVec3f fCentroid() const noexcept;
    // The first vertex whose dot product with the direction is smallest (the zero vector for a
    // shape without vertices).
    Math::tVec3f fSupportMin(const Math::tVec3f& direction) const noexcept;
    // (smallest, largest) dot product of the vertices with the direction, starting from
    // (+1e10, -1e10).
    Math::tVec2f fProject(const Math::tVec3f& direction) const noexcept;
};

struct tConvexSeparation
{
    // 1 when no separating axis was found (and a result was written).
    u32 mOverlap = 0;
    tConvexHullData mShapeA;
    tConvexHullData mShapeB;
    Math::tVec3f mPoint{0.f};
    // Unit length, pointing from B towards A.
    Math::tVec3f mNormal{0.f};
    f32 mDepth = 0.f;

    // Tests A's face normals, B's face normals, then the cross products of every edge pair.
    // Without `full` the test stops at the first separating axis and writes no result; with it,
    // every axis is measured and the result is the one of smallest depth (negative when apart).
    // Shapes closer than a margin of 0.01 count as overlapping.
    void fCompute(bool full) noexcept;
};
} // namespace Ekr
