#pragma once

// The queries of a loaded height field: the logical grid of heights centred on the origin of its
// own space (x across, z along, y up), two triangles per cell split along the diagonal the
// cell's state names (or none for a hole), and a quad tree over the grid. It answers heights,
// normals, ray casts, triangle queries and frustum tests, and tells a sound stored grid from a
// file that lies about its sizes. The height field only reads its records: queries may run on
// any thread.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfxscene/HeightFieldRecords.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tTriangle.hpp"

#include <array>
#include <vector>

namespace Ekr::Gfx
{
// Cells x in [mX0, mX1), z in [mZ0, mZ1) of a height field.
struct tHeightFieldCells
{
    u32 mX0 = 0, mZ0 = 0, mX1 = 0xFFFFFFFFu, mZ1 = 0xFFFFFFFFu;
    bool fHas(u32 i, u32 j) const noexcept { return i >= mX0 && i < mX1 && j >= mZ0 && j < mZ1; }
};

class tHeightField
{
public:
    static constexpr u32 cMaxTreeDepth = 16;
    static constexpr u32 cMaxLeafCells = 16;

    struct tRez
    {
        f32 mLengthX = 0.f, mLengthZ = 0.f;
        u32 mVertexResX = 0, mVertexResZ = 0;
        u32 mLogicalResX = 0, mLogicalResZ = 0;
        u32 mChunkQuadsX = 0, mChunkQuadsZ = 0;
        u32 mChunksX = 0, mChunksZ = 0;
    };
    // From the lengths, the asked resolutions and the quads per chunk (not 0): whole chunks of
    // quads, render vertices duplicated along chunk borders.
    static tRez fComputeRez(f32 lengthX, f32 lengthZ, u32 resX, u32 resZ, u32 chunkQuadsX,
                            u32 chunkQuadsZ) noexcept;

    // Where a point lies: the cell and the fractions across it.
    struct tCellPoint
    {
        u32 mI = 0, mJ = 0;
        f32 mU = 0.f, mV = 0.f;
    };
    struct tRayHit
    {
        Math::tVec3f mNormal{0.f, 1.f, 0.f};
        f32 mT = 1e10f;
        s32 mCellX = -1;
        s32 mCellZ = -1;
    };
    // A quad-tree node as a writer builds it: children are indices into the node list (0 for
    // none; the root is node 0).
    struct tBuiltNode
    {
        Math::tVec2f mMinMaxHeight;
        Math::tVec2u mMinMaxLogicalX;
        Math::tVec2u mMinMaxLogicalZ;
        std::array<u32, 4> mChildren{};
    };

    // Whether a loaded record can be queried: at least 2 x 2 logical vertices, as many vertices
    // as the resolution says, finite positive lengths, known cell states, and a quad tree whose
    // nodes stay inside the grid and within the depth limit. A refused field spawns nothing.
    static bool fValidate(const lip::tHeightFieldMesh& mesh) noexcept;
    // The quad tree over a grid of heights (row-major, resX x resZ).
    static std::vector<tBuiltNode> fBuildQuadTree(f32 lengthX, f32 lengthZ, u32 resX, u32 resZ,
                                                  const std::vector<f32>& heights);

    // Over a validated record that outlives the height field.
    explicit tHeightField(const lip::tHeightFieldMesh& mesh) noexcept;

    tCellPoint fCellAt(f32 x, f32 z) const noexcept;
    // The surface height at the point; `forcedState` below 0 takes the cell's own state.
    f32 fHeight(f32 x, f32 z, s32 forcedState = -1) const noexcept;
    // The face normal of the triangle under the point; (0, 1, 0) and false over a hole.
    bool fNormal(f32 x, f32 z, Math::tVec3f& out) const noexcept;
    // The vertex normals blended over the triangle under the point.
    Math::tVec3f fInterpolatedNormal(f32 x, f32 z) const noexcept;
    // The nearest surface the segment from `origin` along `delta` meets from above (triangles
    // face up), as a fraction of `delta`; false when it meets none.
    bool fRayCast(const Math::tVec3f& origin, const Math::tVec3f& delta, tRayHit& hit) const noexcept;
    // The triangles whose boxes meet the box, and every triangle (of the cells in the rectangle).
    void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out,
                         const tHeightFieldCells& cells = tHeightFieldCells()) const;
    void fAllTriangles(tGrowableArray<Math::tTrianglef>& out,
                       const tHeightFieldCells& cells = tHeightFieldCells()) const;
    // Whether any cell of the field lies inside all six planes (their outside is the positive side).
    bool fFrustumTest(const std::array<Math::tPlanef, 6>& planes) const noexcept;

    Math::tAabbf fObjectBox() const noexcept;
    // The two triangles of a cell (none for a hole); the count.
    u32 fCellTriangles(u32 i, u32 j, Math::tTrianglef (&out)[2]) const noexcept;
    Math::tVec3f fVertexPosition(u32 i, u32 j) const noexcept;
    const lip::tHeightFieldMesh& fMesh() const noexcept { return mMesh; }

private:
    // Walks the quad tree from the root, children in order: `enter` answers a node's box with
    // cSkip, cDescend or cAccept (the walk answers true); at a leaf `cell` is called for each of
    // its cells until one answers true (so does the walk).
    enum tEnter
    {
        cSkip,
        cDescend,
        cAccept
    };
    template <typename tEnterNode, typename tVisitCell>
    bool fWalk(const tEnterNode& enter, const tVisitCell& cell) const;

    const lip::tLogicalVertex& fVertex(u32 i, u32 j) const noexcept;
    Math::tAabbf fNodeBox(const lip::tHeightFieldQuadTree& node) const noexcept;
    Math::tAabbf fCellBox(u32 i, u32 j) const noexcept;

    const lip::tHeightFieldMesh& mMesh;
    f32 mLengthX, mLengthZ;
    u32 mResX, mResZ;
};
} // namespace Ekr::Gfx
