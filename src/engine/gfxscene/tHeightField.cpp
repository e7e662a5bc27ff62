/*
 * Answers height, normal, ray, box and frustum queries on a grid of heights centred on the origin,
 * and builds and checks the quadtree that speeds them up. Point queries go through fCellAt, which
 * turns a position into a cell and two fractions; area queries go through fWalk, which skips tree
 * nodes by their boxes and visits the cells of the leaves. A cell's quad state picks the diagonal
 * that splits it into two triangles, or makes it a hole. fValidate has to pass before a mesh is
 * used, because the queries index and divide without checks of their own.
 */
#include "engine/gfxscene/tHeightField.hpp"

#include "engine/base/core/NumberConversion.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// The test is on the raw cross product, so very small triangles count as degenerate too: two legs
// of 0.003 at right angles give 0.000009 and the answer is straight up. This also keeps the
// division away from a zero length.
Math::tVec3f fFaceNormal(const Math::tTrianglef& triangle) noexcept
{
    const tVec3f n = (triangle.mB - triangle.mA).fCross(triangle.mC - triangle.mA);
    if (std::fabs(n.x) <= 1e-5f && std::fabs(n.y) <= 1e-5f && std::fabs(n.z) <= 1e-5f)
    {
        return tVec3f(0.f, 1.f, 0.f);
    }
    return n / n.fLength();
}

Math::tAabbf fTriangleBox(const Math::tTrianglef& triangle) noexcept
{
    Math::tAabbf box;
    // The box starts out empty, so that it holds nothing but the three corners.
    box.fInvalidate();
    box.fGrow(triangle.mA).fGrow(triangle.mB).fGrow(triangle.mC);
    return box;
}

// Whether the segment's slab interval over the box overlaps [0, 1].
bool fSegmentMeetsBox(const Math::tAabbf& box, const tVec3f& origin, const tVec3f& delta) noexcept
{
    if (box.fContains(origin))
    {
        return true;
    }
    f32 t0 = 0.f;
    f32 t1 = 1.f;
    for (int i = 0; i < 3; ++i)
    {
        // A segment parallel to this pair of faces cannot be divided by its delta; it either runs
        // between them all the way or misses the box.
        if (delta[i] == 0.f)
        {
            if (origin[i] < box.mMin[i] || origin[i] > box.mMax[i])
            {
                return false;
            }
            continue;
        }
        // The part of the segment between the two faces, as fractions of delta: origin 0, delta 4
        // and faces at 2 and 3 give 0.5 to 0.75. A negative delta yields them in reverse, hence
        // the swap.
        const f32 inverse = 1.f / delta[i];
        f32 a = (box.mMin[i] - origin[i]) * inverse;
        f32 b = (box.mMax[i] - origin[i]) * inverse;
        if (a > b)
        {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // The intervals of the axes seen so far no longer share a point.
        if (t0 > t1)
        {
            return false;
        }
    }
    return true;
}

// The one-sided hit of a triangle facing the segment; t within [0, 1].
bool fHitTriangle(const Math::tTrianglef& triangle, const tVec3f& origin, const tVec3f& delta,
                  f32& t) noexcept
{
    const tVec3f e1 = triangle.mB - triangle.mA;
    const tVec3f e2 = triangle.mC - triangle.mA;
    const tVec3f n = e1.fCross(e2);
    const f32 det = delta.fDot(n);
    // Only a segment running against the normal can hit. Parallel ones fall out here as well, and
    // the negated form also turns away NaN.
    if (!(det < -1e-6f))
    {
        return false;
    }
    const f32 along = (triangle.mA - origin).fDot(n) / det;
    if (!(along >= 0.f && along <= 1.f))
    {
        return false;
    }
    // The hit point relative to corner A, solved as v * e1 + w * e2. It is inside when v and w are
    // not negative and add up to at most 1; edges count, so a segment through a shared edge does
    // not slip between two triangles.
    const tVec3f p = origin + delta * along - triangle.mA;
    const f32 d00 = e1.fDot(e1), d01 = e1.fDot(e2), d11 = e2.fDot(e2);
    const f32 d20 = p.fDot(e1), d21 = p.fDot(e2);
    const f32 denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.f)
    {
        return false;
    }
    const f32 v = (d11 * d20 - d01 * d21) / denominator;
    const f32 w = (d00 * d21 - d01 * d20) / denominator;
    if (v < 0.f || w < 0.f || v + w > 1.f)
    {
        return false;
    }
    t = along;
    return true;
}

// Positive distances are outside. The corner tested is the one furthest against the normal, so if
// even that is positive the whole box is.
bool fPlaneHasBoxOutside(const Math::tPlanef& plane, const Math::tAabbf& box) noexcept
{
    const tVec3f corner(plane.a >= 0.f ? box.mMin.x : box.mMax.x, plane.b >= 0.f ? box.mMin.y : box.mMax.y,
                        plane.c >= 0.f ? box.mMin.z : box.mMax.z);
    return plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d > 0.f;
}

// Its corner furthest along the normal is still inside.
bool fBoxWhollyInside(const Math::tPlanef& plane, const Math::tAabbf& box) noexcept
{
    const tVec3f corner(plane.a >= 0.f ? box.mMax.x : box.mMin.x, plane.b >= 0.f ? box.mMax.y : box.mMin.y,
                        plane.c >= 0.f ? box.mMax.z : box.mMin.z);
    return plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d <= 0.f;
}
} // namespace

// With a chunk size of 0 only the lengths and chunk sizes are filled in, as the divisions below
// would fail.
tHeightField::tRez tHeightField::fComputeRez(f32 lengthX, f32 lengthZ, u32 resX, u32 resZ, u32 chunkQuadsX,
                                             u32 chunkQuadsZ) noexcept
{
    tRez rez;
    rez.mLengthX = lengthX;
    rez.mLengthZ = lengthZ;
    rez.mChunkQuadsX = chunkQuadsX;
    rez.mChunkQuadsZ = chunkQuadsZ;
    if (chunkQuadsX == 0 || chunkQuadsZ == 0)
    {
        return rez;
    }
    // Both counts round up to whole chunks. Neighbouring chunks repeat their border vertices in
    // the vertex count and share them in the logical one: 8 with chunks of 4 quads gives 5 * 2 =
    // 10 and 4 * 2 + 1 = 9.
    rez.mVertexResX = (chunkQuadsX + 1) * ((resX + chunkQuadsX) / (chunkQuadsX + 1));
    rez.mVertexResZ = (chunkQuadsZ + 1) * ((resZ + chunkQuadsZ) / (chunkQuadsZ + 1));
    rez.mLogicalResX = chunkQuadsX * ((resX + chunkQuadsX - 1) / chunkQuadsX) + 1;
    rez.mLogicalResZ = chunkQuadsZ * ((resZ + chunkQuadsZ - 1) / chunkQuadsZ) + 1;
    rez.mChunksX = rez.mVertexResX / chunkQuadsX;
    rez.mChunksZ = rez.mVertexResZ / chunkQuadsZ;
    return rez;
}

bool tHeightField::fValidate(const lip::tHeightFieldMesh& mesh) noexcept
{
    const lip::tHeightFieldRez& rez = mesh.mRez;
    const u32 resX = rez.mLogicalVertResX;
    const u32 resZ = rez.mLogicalVertResZ;
    // Two vertices per axis make the smallest grid with a cell, and fCellAt and fVertexPosition
    // rely on that. The negated comparisons turn away NaN lengths, and the 64-bit product cannot
    // wrap round to match the vertex count.
    if (resX < 2 || resZ < 2 || !(rez.mWorldSpaceLengthX > 0.f) || !(rez.mWorldSpaceLengthZ > 0.f) ||
        !std::isfinite(rez.mWorldSpaceLengthX) || !std::isfinite(rez.mWorldSpaceLengthZ) ||
        static_cast<u64>(resX) * resZ != mesh.mLogicalVerts.fCount())
    {
        return false;
    }
    for (const lip::tLogicalVertex& vertex : mesh.mLogicalVerts)
    {
        if (vertex.mQuadState > lip::cQuadHole || !std::isfinite(vertex.mHeight))
        {
            return false;
        }
    }
    // The tree: every node's ranges inside the grid and ordered, at most the depth limit. The
    // loader walks each node once, so the tree holds no cycle; the walk is bounded by its size.
    struct tEntry
    {
        const lip::tHeightFieldQuadTree* mNode;
        u32 mDepth;
    };
    std::vector<tEntry> stack{{&mesh.mQuadTree, 0}};
    while (!stack.empty())
    {
        const tEntry entry = stack.back();
        stack.pop_back();
        const lip::tHeightFieldQuadTree& node = *entry.mNode;
        // The ranges are inclusive vertex indices, so the upper end has to stay below the
        // resolution. The height test is negated so that a NaN fails it.
        if (entry.mDepth > cMaxTreeDepth || node.mMinMaxLogicalX.x > node.mMinMaxLogicalX.y ||
            node.mMinMaxLogicalZ.x > node.mMinMaxLogicalZ.y || node.mMinMaxLogicalX.y >= resX ||
            node.mMinMaxLogicalZ.y >= resZ || !(node.mMinMaxHeight.x <= node.mMinMaxHeight.y))
        {
            return false;
        }
        for (u32 c = 0; c < 4; ++c)
        {
            if (const lip::tHeightFieldQuadTree* child = node.mChildren[c].get())
            {
                stack.push_back({child, entry.mDepth + 1});
            }
        }
    }
    return true;
}

// Splits the area into four equal parts in world space until the parts are small, and returns the
// nodes with the root at index 0. Children are named by index and come after their parent. Too
// small a grid or too few heights give an empty list.
std::vector<tHeightField::tBuiltNode> tHeightField::fBuildQuadTree(f32 lengthX, f32 lengthZ, u32 resX,
                                                                   u32 resZ, const std::vector<f32>& heights)
{
    std::vector<tBuiltNode> nodes;
    if (resX < 2 || resZ < 2 || heights.size() < static_cast<u64>(resX) * resZ)
    {
        return nodes;
    }
    const auto fGridX = [&](f32 x) { return (x + lengthX / 2.f) / lengthX * static_cast<f32>(resX - 1); };
    const auto fGridZ = [&](f32 z) { return (z + lengthZ / 2.f) / lengthZ * static_cast<f32>(resZ - 1); };
    const f32 cellX = lengthX / static_cast<f32>(resX - 1);
    const f32 cellZ = lengthZ / static_cast<f32>(resZ - 1);
    struct tPending
    {
        u32 mNode;
        f32 mMinX, mMinZ, mMaxX, mMaxZ;
        u32 mDepth;
    };
    nodes.push_back({});
    std::vector<tPending> pending{{0, -lengthX / 2.f, -lengthZ / 2.f, lengthX / 2.f, lengthZ / 2.f, 0}};
    while (!pending.empty())
    {
        const tPending at = pending.back();
        pending.pop_back();
        // Rounded outwards to whole vertices, so a cell cut by a split belongs to both sides: 6
        // vertices over a length of 5 split at grid position 2.5, giving vertices 0 to 3 and 2 to
        // 5. The clamp comes before the conversion, so rounding errors cannot leave the grid.
        const u32 x0 = fTruncateSaturated<u32>(std::clamp(std::floor(fGridX(at.mMinX)), 0.f, f32(resX - 1)));
        const u32 x1 = fTruncateSaturated<u32>(std::clamp(std::ceil(fGridX(at.mMaxX)), 0.f, f32(resX - 1)));
        const u32 z0 = fTruncateSaturated<u32>(std::clamp(std::floor(fGridZ(at.mMinZ)), 0.f, f32(resZ - 1)));
        const u32 z1 = fTruncateSaturated<u32>(std::clamp(std::ceil(fGridZ(at.mMaxZ)), 0.f, f32(resZ - 1)));
        f32 low = 3.4e38f;
        f32 high = -3.4e38f;
        for (u32 j = z0; j <= z1; ++j)
        {
            for (u32 i = x0; i <= x1; ++i)
            {
                low = std::min(low, heights[i + static_cast<u64>(j) * resX]);
                high = std::max(high, heights[i + static_cast<u64>(j) * resX]);
            }
        }
        tBuiltNode& node = nodes[at.mNode];
        node.mMinMaxHeight = Math::tVec2f(low, high);
        node.mMinMaxLogicalX = Math::tVec2u(x0, x1);
        node.mMinMaxLogicalZ = Math::tVec2u(z0, z1);
        const u64 cells = static_cast<u64>(x1 - x0) * (z1 - z0);
        // Stops at few cells, or when halving would make a part narrower than one cell. Splitting
        // ends at the depth limit itself, so the deepest node still passes fValidate, which
        // rejects only greater depths.
        if (cells <= cMaxLeafCells || at.mDepth >= cMaxTreeDepth || at.mMaxX - at.mMinX < 2.f * cellX ||
            at.mMaxZ - at.mMinZ < 2.f * cellZ)
        {
            continue;
        }
        const f32 midX = (at.mMinX + at.mMaxX) / 2.f;
        const f32 midZ = (at.mMinZ + at.mMaxZ) / 2.f;
        const f32 quadrants[4][4] = {{at.mMinX, at.mMinZ, midX, midZ},
                                     {midX, at.mMinZ, at.mMaxX, midZ},
                                     {at.mMinX, midZ, midX, at.mMaxZ},
                                     {midX, midZ, at.mMaxX, at.mMaxZ}};
        for (u32 c = 0; c < 4; ++c)
        {
            const u32 child = static_cast<u32>(nodes.size());
            // Indexed anew for each child: the push_back below may move the nodes, which would
            // leave the reference taken above dangling.
            nodes[at.mNode].mChildren[c] = child;
            nodes.push_back({});
            pending.push_back(
                {child, quadrants[c][0], quadrants[c][1], quadrants[c][2], quadrants[c][3], at.mDepth + 1});
        }
    }
    return nodes;
}

// Expects a mesh that passed fValidate.
tHeightField::tHeightField(const lip::tHeightFieldMesh& mesh) noexcept
    : mMesh(mesh), mLengthX(mesh.mRez.mWorldSpaceLengthX), mLengthZ(mesh.mRez.mWorldSpaceLengthZ),
      mResX(mesh.mRez.mLogicalVertResX), mResZ(mesh.mRez.mLogicalVertResZ)
{
}

// Vertices are stored row by row along x. The indices are not checked, so i and j have to be below
// the two resolutions.
const lip::tLogicalVertex& tHeightField::fVertex(u32 i, u32 j) const noexcept
{
    return mMesh.mLogicalVerts[i + j * mResX];
}

// Spreads the vertices evenly about the origin: with 5 of them over a length of 4, i = 1 lies at 1
// / 4 * 4 - 2 = -1.
Math::tVec3f tHeightField::fVertexPosition(u32 i, u32 j) const noexcept
{
    return tVec3f(static_cast<f32>(i) / static_cast<f32>(mResX - 1) * mLengthX - mLengthX / 2.f,
                  fVertex(i, j).mHeight,
                  static_cast<f32>(j) / static_cast<f32>(mResZ - 1) * mLengthZ - mLengthZ / 2.f);
}

// Positions outside the field are moved to its edge, so every query gets a cell. With 5 vertices
// over a length of 4, x = 0.5 is 2.5 from the edge: cell 2, fraction 0.5.
tHeightField::tCellPoint tHeightField::fCellAt(f32 x, f32 z) const noexcept
{
    tCellPoint point;
    const auto fAxis = [](f32 at, f32 length, u32 res, u32& cell, f32& fraction)
    {
        at = std::max(std::min(at, length / 2.f), -length / 2.f);
        const f32 from = at + length / 2.f;
        const f32 size = length / static_cast<f32>(res - 1);
        const f32 index = std::trunc(from / length * static_cast<f32>(res - 1));
        // Written so that a NaN ends up in cell 0 and the vertex lookups stay in range.
        cell = index > 0.f ? static_cast<u32>(index) : 0u;
        fraction = std::fmod(from, size) / size;
        // The far edge is a vertex with no cell after it. It becomes the end of the last one: x =
        // 2 in the example gives index 4, turned into cell 3 with fraction 1.
        if (cell >= res - 1)
        {
            cell = res - 2;
            fraction = 1.f;
        }
    };
    fAxis(x, mLengthX, mResX, point.mI, point.mU);
    fAxis(z, mLengthZ, mResZ, point.mJ, point.mV);
    return point;
}

// The height on the triangle under the point. A forcedState of 0 or more replaces the cell's own
// state. Holes give a height too, split like cQuadSplitUp, so callers that care have to test for
// them.
f32 tHeightField::fHeight(f32 x, f32 z, s32 forcedState) const noexcept
{
    const tCellPoint c = fCellAt(x, z);
    const f32 h00 = fVertex(c.mI, c.mJ).mHeight;
    const f32 h10 = fVertex(c.mI + 1, c.mJ).mHeight;
    const f32 h01 = fVertex(c.mI, c.mJ + 1).mHeight;
    const f32 h11 = fVertex(c.mI + 1, c.mJ + 1).mHeight;
    const u32 state = forcedState >= 0 ? static_cast<u32>(forcedState) : fVertex(c.mI, c.mJ).mQuadState;
    const f32 u = c.mU;
    const f32 v = c.mV;
    // The diagonal runs between h10 and h01 here, and between h00 and h11 in the last return. Each
    // half is measured from its own right-angled corner. With h11 = 1 and the others 0, the point
    // u = v = 0.75 gives 1 - 0.25 - 0.25 = 0.5 here and 0.75 with the other split.
    if (state != lip::cQuadSplitDown)
    {
        return u + v <= 1.f ? h00 + (h10 - h00) * u + (h01 - h00) * v
                            : h11 + (h01 - h11) * (1.f - u) + (h10 - h11) * (1.f - v);
    }
    return (1.f - v) + u <= 1.f ? h01 + (h11 - h01) * u + (h00 - h01) * (1.f - v)
                                : h10 + (h00 - h10) * (1.f - u) + (h11 - h10) * v;
}

// Blends the vertex normals with the weights of fHeight, so it is smooth within a triangle where
// fNormal is flat. The result is not brought back to unit length: halfway between two unit normals
// at right angles it is about 0.71 long.
Math::tVec3f tHeightField::fInterpolatedNormal(f32 x, f32 z) const noexcept
{
    const tCellPoint c = fCellAt(x, z);
    const tVec3f& n00 = fVertex(c.mI, c.mJ).mNormal;
    const tVec3f& n10 = fVertex(c.mI + 1, c.mJ).mNormal;
    const tVec3f& n01 = fVertex(c.mI, c.mJ + 1).mNormal;
    const tVec3f& n11 = fVertex(c.mI + 1, c.mJ + 1).mNormal;
    const f32 u = c.mU;
    const f32 v = c.mV;
    if (fVertex(c.mI, c.mJ).mQuadState != lip::cQuadSplitDown)
    {
        return u + v <= 1.f ? n00 + (n10 - n00) * u + (n01 - n00) * v
                            : n11 + (n01 - n11) * (1.f - u) + (n10 - n11) * (1.f - v);
    }
    return (1.f - v) + u <= 1.f ? n01 + (n11 - n01) * u + (n00 - n01) * (1.f - v)
                                : n10 + (n00 - n10) * (1.f - u) + (n11 - n10) * v;
}

// Returns 0 for a hole and leaves out untouched. The corners are ordered so that the normals point
// up, which fHitTriangle needs to take hits from above, and out[0] is the half that fNormal picks
// as its first.
u32 tHeightField::fCellTriangles(u32 i, u32 j, Math::tTrianglef (&out)[2]) const noexcept
{
    const u32 state = fVertex(i, j).mQuadState;
    const tVec3f p00 = fVertexPosition(i, j);
    const tVec3f p10 = fVertexPosition(i + 1, j);
    const tVec3f p01 = fVertexPosition(i, j + 1);
    const tVec3f p11 = fVertexPosition(i + 1, j + 1);
    if (state == lip::cQuadSplitUp)
    {
        out[0] = Math::tTrianglef(p00, p01, p10);
        out[1] = Math::tTrianglef(p10, p01, p11);
        return 2;
    }
    if (state == lip::cQuadSplitDown)
    {
        out[0] = Math::tTrianglef(p00, p01, p11);
        out[1] = Math::tTrianglef(p11, p10, p00);
        return 2;
    }
    return 0;
}

bool tHeightField::fNormal(f32 x, f32 z, Math::tVec3f& out) const noexcept
{
    const tCellPoint c = fCellAt(x, z);
    Math::tTrianglef triangles[2];
    if (fCellTriangles(c.mI, c.mJ, triangles) == 0)
    {
        out = tVec3f(0.f, 1.f, 0.f);
        return false;
    }
    // The same tests as in fHeight, matched to the order in which fCellTriangles writes the two
    // halves.
    const bool first =
        fVertex(c.mI, c.mJ).mQuadState == lip::cQuadSplitUp ? c.mU + c.mV <= 1.f : (1.f - c.mV) + c.mU <= 1.f;
    out = fFaceNormal(triangles[first ? 0 : 1]);
    return true;
}

// The sides come from the grid, but the height range is the one stored in the node; if heights
// change without it, queries skip cells they should visit.
Math::tAabbf tHeightField::fNodeBox(const lip::tHeightFieldQuadTree& node) const noexcept
{
    const tVec3f low = fVertexPosition(node.mMinMaxLogicalX.x, node.mMinMaxLogicalZ.x);
    const tVec3f high = fVertexPosition(node.mMinMaxLogicalX.y, node.mMinMaxLogicalZ.y);
    return Math::tAabbf(tVec3f(low.x, node.mMinMaxHeight.x, low.z),
                        tVec3f(high.x, node.mMinMaxHeight.y, high.z));
}

Math::tAabbf tHeightField::fCellBox(u32 i, u32 j) const noexcept
{
    Math::tAabbf box;
    box.fInvalidate();
    box.fGrow(fVertexPosition(i, j))
        .fGrow(fVertexPosition(i + 1, j))
        .fGrow(fVertexPosition(i, j + 1))
        .fGrow(fVertexPosition(i + 1, j + 1));
    return box;
}

// Takes the height range from the tree's root instead of scanning the vertices.
Math::tAabbf tHeightField::fObjectBox() const noexcept
{
    return Math::tAabbf(tVec3f(-mLengthX / 2.f, mMesh.mQuadTree.mMinMaxHeight.x, -mLengthZ / 2.f),
                        tVec3f(mLengthX / 2.f, mMesh.mQuadTree.mMinMaxHeight.y, mLengthZ / 2.f));
}

// Goes depth first through the tree. enter judges a node's box: cAccept ends the walk with true,
// cSkip drops the node with all below it, and otherwise the walk goes on down. cell is called for
// the cells of leaves and ends the walk by returning true. The result is false when nothing ended
// it early.
template <typename tEnterNode, typename tVisitCell>
bool tHeightField::fWalk(const tEnterNode& enter, const tVisitCell& cell) const
{
    std::vector<const lip::tHeightFieldQuadTree*> stack{&mMesh.mQuadTree};
    while (!stack.empty())
    {
        const lip::tHeightFieldQuadTree& node = *stack.back();
        stack.pop_back();
        const tEnter entered = enter(fNodeBox(node));
        if (entered == cAccept)
        {
            return true;
        }
        if (entered == cSkip)
        {
            continue;
        }
        bool leaf = true;
        // Children in order: pushed last to first.
        for (u32 c = 4; c-- > 0;)
        {
            if (const lip::tHeightFieldQuadTree* child = node.mChildren[c].get())
            {
                stack.push_back(child);
                leaf = false;
            }
        }
        // Only nodes without children have their cells visited. The ranges count vertices, so the
        // upper end is left out: vertices 0 to 4 hold cells 0 to 3.
        for (u32 j = node.mMinMaxLogicalZ.x; leaf && j < node.mMinMaxLogicalZ.y && j < mResZ - 1; ++j)
        {
            for (u32 i = node.mMinMaxLogicalX.x; i < node.mMinMaxLogicalX.y && i < mResX - 1; ++i)
            {
                if (cell(i, j))
                {
                    return true;
                }
            }
        }
    }
    return false;
}

// delta is the whole segment, not a unit direction, and mT is the fraction of it at which the
// field is hit.
bool tHeightField::fRayCast(const Math::tVec3f& origin, const Math::tVec3f& delta,
                            tRayHit& hit) const noexcept
{
    hit = tRayHit();
    // A vertical segment stays over one cell, so the height there gives the answer without a walk.
    // Unlike the triangle test below, this also hits from underneath.
    if (delta.x == 0.f && delta.z == 0.f)
    {
        if (std::fabs(origin.x) > mLengthX / 2.f || std::fabs(origin.z) > mLengthZ / 2.f || delta.y == 0.f)
        {
            return false;
        }
        const tCellPoint c = fCellAt(origin.x, origin.z);
        // Has to be asked here, because fHeight gives a height for holes as well.
        if (fVertex(c.mI, c.mJ).mQuadState == lip::cQuadHole)
        {
            return false;
        }
        // From y = 5 with delta y = -10 over height 0 this is (0 - 5) / -10 = 0.5.
        const f32 t = (fHeight(origin.x, origin.z) - origin.y) / delta.y;
        if (!(t >= 0.f && t <= 1.f))
        {
            return false;
        }
        hit.mT = t;
        hit.mCellX = static_cast<s32>(c.mI);
        hit.mCellZ = static_cast<s32>(c.mJ);
        fNormal(origin.x, origin.z, hit.mNormal);
        return true;
    }
    fWalk([&](const Math::tAabbf& box) { return fSegmentMeetsBox(box, origin, delta) ? cDescend : cSkip; },
          [&](u32 i, u32 j)
          {
              Math::tTrianglef triangles[2];
              const u32 count = fCellTriangles(i, j, triangles);
              for (u32 k = 0; k < count; ++k)
              {
                  f32 t = 0.f;
                  if (fHitTriangle(triangles[k], origin, delta, t) && t < hit.mT)
                  {
                      hit.mT = t;
                      hit.mNormal = fFaceNormal(triangles[k]);
                      hit.mCellX = static_cast<s32>(i);
                      hit.mCellZ = static_cast<s32>(j);
                  }
              }
              // Goes on after a hit: the leaves are not visited in order of distance, so a nearer
              // triangle may still follow.
              return false;
          });
    return hit.mT >= 0.f && hit.mT <= 1.f && hit.mCellX >= 0 && hit.mCellZ >= 0;
}

// Adds to out without emptying it. The last test compares boxes, so a triangle whose box touches
// the given one is included even if its surface does not; cells left out by the filter and holes
// add nothing.
void tHeightField::fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out,
                                   const tHeightFieldCells& cells) const
{
    fWalk([&](const Math::tAabbf& node) { return node.fIntersects(box) ? cDescend : cSkip; },
          [&](u32 i, u32 j)
          {
              Math::tTrianglef triangles[2];
              const u32 count = cells.fHas(i, j) ? fCellTriangles(i, j, triangles) : 0;
              for (u32 k = 0; k < count; ++k)
              {
                  if (fTriangleBox(triangles[k]).fIntersects(box))
                  {
                      out.fPushBack(triangles[k]);
                  }
              }
              return false;
          });
}

void tHeightField::fAllTriangles(tGrowableArray<Math::tTrianglef>& out, const tHeightFieldCells& cells) const
{
    // Written as j + 1 < mResZ, so that a resolution of 0 cannot wrap round in the subtraction.
    for (u32 j = 0; j + 1 < mResZ; ++j)
    {
        for (u32 i = 0; i + 1 < mResX; ++i)
        {
            Math::tTrianglef triangles[2];
            const u32 count = cells.fHas(i, j) ? fCellTriangles(i, j, triangles) : 0;
            for (u32 k = 0; k < count; ++k)
            {
                out.fPushBack(triangles[k]);
            }
        }
    }
}

// True when some node lies wholly inside the six planes or some cell's box is not wholly outside a
// single one. The answer leans towards true: a box beyond a corner of the frustum may be outside
// no one plane. Holes count like other cells, as their state is not read.
bool tHeightField::fFrustumTest(const std::array<Math::tPlanef, 6>& planes) const noexcept
{
    const auto fOutsideAny = [&](const Math::tAabbf& box)
    {
        for (const Math::tPlanef& plane : planes)
        {
            if (fPlaneHasBoxOutside(plane, box))
            {
                return true;
            }
        }
        return false;
    };
    return fWalk(
        [&](const Math::tAabbf& box)
        {
            if (fOutsideAny(box))
            {
                return cSkip;
            }
            for (const Math::tPlanef& plane : planes)
            {
                // One plane that cuts the box is enough to look further down; only a box inside
                // all six settles the answer at once.
                if (!fBoxWhollyInside(plane, box))
                {
                    return cDescend;
                }
            }
            return cAccept;
        },
        [&](u32 i, u32 j) { return !fOutsideAny(fCellBox(i, j)); });
}
} // namespace Ekr::Gfx
