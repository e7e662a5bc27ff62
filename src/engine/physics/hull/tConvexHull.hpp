#pragma once

// A convex hull made at run time: corners, outward-facing triangles and the edge list. It is
// built from a point set (an incremental hull that always adds the point farthest outside),
// taken from a ready triangle mesh, simplified by collapsing short edges while it stays convex,
// and copied through a matrix. Hulls that come with resource data stay in their stored form
// (lip::tConvexHull); both are read through tHullVertices.
//
// Corners are indexed with 16 bits, so a hull holds at most 65,536 of them. A hull belongs to
// the thread that builds or changes it; it takes no lock.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/physics/hull/tHullVertices.hpp"

namespace Ekr::Math
{
class tConvexHull
{
public:
    struct tFace
    {
        u16 mA = 0;
        u16 mB = 0;
        u16 mC = 0;

        tFace() = default;
        constexpr tFace(u32 a, u32 b, u32 c) noexcept
            : mA(static_cast<u16>(a)), mB(static_cast<u16>(b)), mC(static_cast<u16>(c))
        {
        }
        // Reverses the winding by exchanging A and B.
        void fFlip() noexcept;
        // Whether (a, b) is one of the edges (A, B), (B, C), (A, C), in either direction.
        bool fHasEdge(u32 a, u32 b) const noexcept;
        // (B − A) × (C − B), not normalised: outward in a built hull.
        tVec3f fNormal(const tConvexHull& hull) const noexcept;
    };

    // Replaces the hull by the hull of the points carried by the matrix. Points within 0.01 on
    // every axis of an earlier point are dropped; points less than 0.005 outside the hull found
    // so far are left out. Fewer than four distinct points, points all on one line, or a hull
    // needing more than 65,536 corners leave the hull empty, log a warning and answer false.
    bool fBuild(tHullVertices points, const tMat3f& matrix);
    // Empties the hull and takes the vertices and every complete triple of indices as faces,
    // unchecked and unoriented (the low 16 bits of each index); the edge list stays empty.
    void fSetFromMesh(tHullVertices vertices, const u32* indices, u32 indexCount);
    // Collapses edges shorter than `Physics_HullThresh` while the hull stays valid, then lists
    // the edges of the remaining faces.
    void fSimplify();
    // Collapses the edge (a, b) of the face into a when it is shorter than `Physics_HullThresh`
    // and the result is valid (the edge list is rebuilt); false leaves the hull unchanged.
    bool fTryCollapseEdge(u32 face, u32 a, u32 b);
    // No face shares its first edge with more than one other face, and no corner lies more than
    // 1e-5 in front of any face.
    bool fIsValid() const noexcept;
    // Reverses the face when some corner lies 1e-5 or more in front of it.
    void fOrientFace(u32 face) noexcept;
    // Removes the corner, keeping the order of the others, and lowers every face index above it.
    void fRemoveVertex(u32 vertex);
    // The index of the edge (a, b) in either direction, appending it when absent.
    u32 fAddEdge(u32 a, u32 b);
    void fClear() noexcept;

    // A copy whose corners are carried by the matrix; faces and edges are copied unchanged.
    tConvexHull fTransformed(const tMat3f& matrix) const;
    // The mean of the corners; the origin for a hull without corners.
    tVec3f fCentroid() const noexcept;
    // The corner farthest along the direction (ties keep the lowest index); -1 without corners.
    s32 fSupportIndex(const tVec3f& direction) const noexcept;
    // That corner; the origin without corners.
    tVec3f fSupportPoint(const tVec3f& direction) const noexcept;
    // The three corners of the face, in the order A, B, C.
    tTrianglef fFaceVertices(u32 face) const noexcept;

    tHullVertices fVertices() const noexcept { return tHullVertices(mVerts.fBegin(), mVerts.fCount()); }
    const tGrowableArray<tVec3f>& fVerts() const noexcept { return mVerts; }
    const tGrowableArray<tFace>& fFaces() const noexcept { return mFaces; }
    const tGrowableArray<tVec2u>& fEdges() const noexcept { return mEdges; }

private:
    // Step one of every face: (B − A) × (C − B) over its length.
    tVec3f fUnitNormal(u32 face) const noexcept;
    void fListEdges();
    bool fFail(const char* reason);

    tGrowableArray<tVec3f> mVerts;
    tGrowableArray<tFace> mFaces;
    tGrowableArray<tVec2u> mEdges;
};
} // namespace Ekr::Math
