#pragma once

// The stored form of a convex hull: its corners, its triangles as corner indices, and its edges
// as index pairs. Loading refuses a hull that names a corner it lacks or has more corners than
// 16-bit indices reach.

#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/lip.hpp"

namespace Ekr::lip
{
struct tConvexHull
{
    struct tFace
    {
        u16 mA, mB, mC;
    };

    Array<Math::tVec3f> mVerts;
    Array<tFace> mFaces;
    Array<Math::tVec2u> mEdges;

    // Faces index corners with 16 bits.
    static constexpr u32 cMaxVertices = 65536;

    // At most cMaxVertices corners, and every face and edge index names one of them. Read only
    // after relocation.
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tConvexHull) == 24 && alignof(tConvexHull) == 4 && offsetof(tConvexHull, mFaces) == 8 &&
              offsetof(tConvexHull, mEdges) == 16);
static_assert(sizeof(tConvexHull::tFace) == 6 && alignof(tConvexHull::tFace) == 2 &&
              offsetof(tConvexHull::tFace, mB) == 2 && offsetof(tConvexHull::tFace, mC) == 4);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tConvexHull)
EKR_RTTI_DECLARE(Ekr::lip::tConvexHull::tFace)
