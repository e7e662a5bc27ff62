/*
 * Turns the contours of one tile-cache layer into a mesh of convex polygons of up to six corners
 * that know what lies across their edges. fBuildLayerPolyMesh clips each contour of three or more
 * corners into triangles, welds corners into shared vertices, merges triangles, takes out vertices
 * marked removable and links neighbours last, since the steps before still change polygon and
 * vertex numbers. fHoldLayerConnections works on the cell grid instead and makes links between
 * cells mutual, with fLayerConnectionsAreHeld as its check. fPolygonsAreSound tests a finished
 * mesh for the same layout and winding.
 */
#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"

#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ekr::Pathfinding
{
namespace
{
// A polygon in mesh.polys takes twice this many words: six corners, then six neighbours, one for
// the edge that starts at each corner. The scratch polygons hold only the six corners, so the two
// kinds are indexed with different strides.
constexpr s32 cPolyCorners = DT_VERTS_PER_POLYGON;
// The most edges a removed vertex's polygons leave around it (the library's bound).
constexpr s32 cMostHoleEdges = 48;
// Stays a power of two, because fAddVertex picks the bucket with a mask of this value less one.
constexpr s32 cVertexBuckets = 1 << 8;
static_assert(cPolyCorners == 6);

// The step in x and z for each direction. Opposite directions are two apart, so (dir + 2) & 3
// leads back: 0 is -x and 2 is +x.
constexpr s32 cCellDx[4] = {-1, 0, 1, 0};
constexpr s32 cCellDz[4] = {0, 1, 0, -1};

// Scratch memory of the allocator for `count` items, freed when it goes.
template <typename T>
class tPolyScratch
{
public:
    // Asks for at least one item, so a count of 0 still gives a block and null means only that the
    // allocation failed. The items start uninitialised, and callers test fGet before they index.
    tPolyScratch(dtTileCacheAlloc& alloc, s32 count) noexcept
        : mAlloc(alloc),
          mItems(static_cast<T*>(alloc.alloc(sizeof(T) * static_cast<size_t>(std::max(count, 1)))))
    {
    }
    // Runs after a failed allocation too, so the allocator's free has to accept null.
    ~tPolyScratch() { mAlloc.free(mItems); }
    tPolyScratch(const tPolyScratch&) = delete;
    tPolyScratch& operator=(const tPolyScratch&) = delete;
    T* fGet() const noexcept { return mItems; }
    T& operator[](s32 i) const noexcept { return mItems[i]; }

private:
    dtTileCacheAlloc& mAlloc;
    T* mItems;
};

s32 fPrev(s32 i, s32 n) noexcept
{
    return i - 1 >= 0 ? i - 1 : n - 1;
}

s32 fNext(s32 i, s32 n) noexcept
{
    return i + 1 < n ? i + 1 : 0;
}

// Twice the signed area of the triangle in x and z: negative when c lies left of a to b.
s32 fArea2(const u8* a, const u8* b, const u8* c) noexcept
{
    // The bytes are widened before subtracting, so differences keep their sign. With a (0,0), b
    // (0,4) and c (4,4) in x and z the result is 0 * 4 - 4 * 4 = -16, a left turn. Height (byte 1)
    // plays no part.
    return (static_cast<s32>(b[0]) - a[0]) * (static_cast<s32>(c[2]) - a[2]) -
           (static_cast<s32>(c[0]) - a[0]) * (static_cast<s32>(b[2]) - a[2]);
}

bool fLeft(const u8* a, const u8* b, const u8* c) noexcept
{
    return fArea2(a, b, c) < 0;
}

bool fLeftOn(const u8* a, const u8* b, const u8* c) noexcept
{
    return fArea2(a, b, c) <= 0;
}

bool fCollinear(const u8* a, const u8* b, const u8* c) noexcept
{
    return fArea2(a, b, c) == 0;
}

// Whether ab and cd cross at a point inside both.
bool fCrossProperly(const u8* a, const u8* b, const u8* c, const u8* d) noexcept
{
    // Touching and collinear cases leave here, so below "not left" can only mean "right".
    // fSegmentsMeet catches them through fBetween.
    if (fCollinear(a, b, c) || fCollinear(a, b, d) || fCollinear(c, d, a) || fCollinear(c, d, b))
    {
        return false;
    }
    return (fLeft(a, b, c) != fLeft(a, b, d)) && (fLeft(c, d, a) != fLeft(c, d, b));
}

// Whether c lies on the closed segment ab.
bool fBetween(const u8* a, const u8* b, const u8* c) noexcept
{
    if (!fCollinear(a, b, c))
    {
        return false;
    }
    // All three points are on one line here, so one axis decides. It is x unless ab runs along z,
    // where every x is equal and would tell nothing.
    if (a[0] != b[0])
    {
        return (a[0] <= c[0] && c[0] <= b[0]) || (a[0] >= c[0] && c[0] >= b[0]);
    }
    return (a[2] <= c[2] && c[2] <= b[2]) || (a[2] >= c[2] && c[2] >= b[2]);
}

bool fSegmentsMeet(const u8* a, const u8* b, const u8* c, const u8* d) noexcept
{
    return fCrossProperly(a, b, c, d) || fBetween(a, b, c) || fBetween(a, b, d) || fBetween(c, d, a) ||
           fBetween(c, d, b);
}

bool fSamePlace(const u8* a, const u8* b) noexcept
{
    return a[0] == b[0] && a[2] == b[2];
}

const u8* fCorner(const u8* verts, const u16* indices, s32 i) noexcept
{
    // Drops the top bit, which fTriangulate uses as its mark, so marked and unmarked indices reach
    // the same vertex. Vertices take four bytes: x, height, z and flags.
    return &verts[(indices[i] & 0x7fff) * 4];
}

// Whether i to j crosses no edge of the outline but those that end at i or j.
bool fDiagonalClear(s32 i, s32 j, s32 n, const u8* verts, const u16* indices) noexcept
{
    const u8* d0 = fCorner(verts, indices, i);
    const u8* d1 = fCorner(verts, indices, j);
    for (s32 k = 0; k < n; ++k)
    {
        const s32 k1 = fNext(k, n);
        // Edges that end at i or j always touch the line there, and would make every diagonal
        // fail.
        if (k == i || k1 == i || k == j || k1 == j)
        {
            continue;
        }
        const u8* p0 = fCorner(verts, indices, k);
        const u8* p1 = fCorner(verts, indices, k1);
        // Catches corners that have other indices but the same x and z as an end of the line, as
        // in an outline that passes a spot twice. They too touch without crossing.
        if (fSamePlace(d0, p0) || fSamePlace(d1, p0) || fSamePlace(d0, p1) || fSamePlace(d1, p1))
        {
            continue;
        }
        if (fSegmentsMeet(d0, d1, p0, p1))
        {
            return false;
        }
    }
    return true;
}

// Whether i to j leaves i into the outline's inside.
bool fInCone(s32 i, s32 j, s32 n, const u8* verts, const u16* indices) noexcept
{
    const u8* pi = fCorner(verts, indices, i);
    const u8* pj = fCorner(verts, indices, j);
    const u8* pi1 = fCorner(verts, indices, fNext(i, n));
    const u8* pin1 = fCorner(verts, indices, fPrev(i, n));
    // At a convex corner the line has to run strictly between the two edges. At a reflex one it
    // may go anywhere but into the wedge outside, which is why the second test is a negated one
    // with the closed comparison.
    if (fLeftOn(pin1, pi, pi1))
    {
        return fLeft(pi, pj, pin1) && fLeft(pj, pi, pi1);
    }
    return !(fLeftOn(pi, pj, pi1) && fLeftOn(pj, pi, pin1));
}

bool fDiagonal(s32 i, s32 j, s32 n, const u8* verts, const u16* indices) noexcept
{
    // Both tests are needed: a line can cross no edge and still run outside a concave outline, and
    // only the cone test rejects that. It is also the cheaper one, with no loop.
    return fInCone(i, j, n, verts, indices) && fDiagonalClear(i, j, n, verts, indices);
}

// Ear clipping of the outline of n corners (indices into verts, four bytes a vertex) into
// triangles: their count, negated when the outline could not be clipped to its end (the triangles
// made until then are kept). The top bit of an index marks a corner that can be clipped.
s32 fTriangulate(s32 n, const u8* verts, u16* indices, u16* tris) noexcept
{
    s32 ntris = 0;
    u16* dst = tris;
    for (s32 i = 0; i < n; ++i)
    {
        const s32 i1 = fNext(i, n);
        const s32 i2 = fNext(i1, n);
        // The corner between i and i2 is an ear when the line that would cut it off is a diagonal.
        // The mark sits on the ear's tip, i1, not on i.
        if (fDiagonal(i, i2, n, verts, indices))
        {
            indices[i1] = static_cast<u16>(indices[i1] | 0x8000);
        }
    }
    // For the square (0,0), (0,4), (4,4), (4,0) all four corners are ears with a cut of squared
    // length 32. The first one found wins and gives 0 1 2, the loop ends at three corners, and the
    // tail adds 0 2 3.
    while (n > 3)
    {
        s32 minLen = -1;
        s32 mini = -1;
        for (s32 i = 0; i < n; ++i)
        {
            const s32 i1 = fNext(i, n);
            if ((indices[i1] & 0x8000) != 0)
            {
                const u8* p0 = fCorner(verts, indices, i);
                const u8* p2 = fCorner(verts, indices, fNext(i1, n));
                const s32 dx = static_cast<s32>(p2[0]) - p0[0];
                const s32 dz = static_cast<s32>(p2[2]) - p0[2];
                const s32 len = dx * dx + dz * dz;
                // The shortest cut goes first, which tends to avoid long thin triangles. The
                // comparison is strict, so among equals the lowest i wins and the result does not
                // depend on anything but the outline.
                if (minLen < 0 || len < minLen)
                {
                    minLen = len;
                    mini = i;
                }
            }
        }
        // No ear is left although more than three corners remain, as can happen when an outline
        // crosses itself. With no triangle made the result is 0, so the sign alone does not tell
        // failure.
        if (mini == -1)
        {
            return -ntris;
        }
        s32 i = mini;
        s32 i1 = fNext(i, n);
        const s32 i2 = fNext(i1, n);
        *dst++ = static_cast<u16>(indices[i] & 0x7fff);
        *dst++ = static_cast<u16>(indices[i1] & 0x7fff);
        *dst++ = static_cast<u16>(indices[i2] & 0x7fff);
        ++ntris;
        --n;
        // Closes the gap over the clipped tip i1. The marks move along with their indices.
        for (s32 k = i1; k < n; ++k)
        {
            indices[k] = indices[k + 1];
        }
        // The tip was the last corner, so the one after it is now the first.
        if (i1 >= n)
        {
            i1 = 0;
        }
        // Taken afresh from i1, since the shift may have changed which slots are neighbours and n
        // is smaller.
        i = fPrev(i1, n);
        // Only the two corners beside the cut got a new neighbour, so only their marks are worked
        // out again. The remaining marks are kept as they are.
        indices[i] = fDiagonal(fPrev(i, n), i1, n, verts, indices) ? static_cast<u16>(indices[i] | 0x8000)
                                                                   : static_cast<u16>(indices[i] & 0x7fff);
        indices[i1] = fDiagonal(i, fNext(i1, n), n, verts, indices) ? static_cast<u16>(indices[i1] | 0x8000)
                                                                    : static_cast<u16>(indices[i1] & 0x7fff);
    }
    *dst++ = static_cast<u16>(indices[0] & 0x7fff);
    *dst++ = static_cast<u16>(indices[1] & 0x7fff);
    *dst++ = static_cast<u16>(indices[2] & 0x7fff);
    // The last three corners form a triangle without a further test, so a full run on n corners
    // makes n - 2.
    return ntris + 1;
}

// Relies on the corners standing at the front with null words after them. It reads only the first
// six words, so it serves both scratch polygons and those of the mesh.
s32 fCountCorners(const u16* p) noexcept
{
    for (s32 i = 0; i < cPolyCorners; ++i)
    {
        if (p[i] == DT_TILECACHE_NULL_IDX)
        {
            return i;
        }
    }
    return cPolyCorners;
}

// The same strict left test as fLeft, on mesh vertices, which are three 16-bit words and not four
// bytes.
bool fLeftOfMeshEdge(const u16* a, const u16* b, const u16* c) noexcept
{
    return (static_cast<s32>(b[0]) - a[0]) * (static_cast<s32>(c[2]) - a[2]) -
               (static_cast<s32>(c[0]) - a[0]) * (static_cast<s32>(b[2]) - a[2]) <
           0;
}

// The squared length of the edge two polygons share when merged they stay convex and within six
// corners (the edge's place in each in ea and eb); -1 when they cannot be merged.
s32 fMergeValue(const u16* pa, const u16* pb, const u16* verts, s32& ea, s32& eb) noexcept
{
    const s32 na = fCountCorners(pa);
    const s32 nb = fCountCorners(pb);
    // Merging drops the shared edge's two corners from one side: two quads make 4 + 4 - 2 = 6 and
    // fit, a quad and a pentagon make 7 and do not.
    if (na + nb - 2 > cPolyCorners)
    {
        return -1;
    }
    ea = -1;
    eb = -1;
    for (s32 i = 0; i < na; ++i)
    {
        u16 va0 = pa[i];
        u16 va1 = pa[(i + 1) % na];
        // Neighbours run along a shared edge in opposite directions, so both ends are put in
        // rising order before comparing.
        if (va0 > va1)
        {
            std::swap(va0, va1);
        }
        for (s32 j = 0; j < nb; ++j)
        {
            u16 vb0 = pb[j];
            u16 vb1 = pb[(j + 1) % nb];
            if (vb0 > vb1)
            {
                std::swap(vb0, vb1);
            }
            if (va0 == vb0 && va1 == vb1)
            {
                ea = i;
                eb = j;
                break;
            }
        }
    }
    if (ea == -1 || eb == -1)
    {
        return -1;
    }
    // Only the two corners at the ends of the shared edge change their angle in the merge, so only
    // these are tested. The test is strict: a corner that would become straight blocks the merge
    // too.
    if (!fLeftOfMeshEdge(&verts[pa[(ea + na - 1) % na] * 3], &verts[pa[ea] * 3],
                         &verts[pb[(eb + 2) % nb] * 3]) ||
        !fLeftOfMeshEdge(&verts[pb[(eb + nb - 1) % nb] * 3], &verts[pb[eb] * 3],
                         &verts[pa[(ea + 2) % na] * 3]))
    {
        return -1;
    }
    // Squared length in cells, in x and z only. An edge along the diagonal of a 4 by 4 square
    // scores 32 and beats its 4-long side, which scores 16.
    const s32 dx = static_cast<s32>(verts[pa[ea] * 3]) - verts[pa[(ea + 1) % na] * 3];
    const s32 dz = static_cast<s32>(verts[pa[ea] * 3 + 2]) - verts[pa[(ea + 1) % na] * 3 + 2];
    return dx * dx + dz * dz;
}

// Walks each polygon from the corner after the shared edge's start and leaves out its last corner,
// which the other one supplies. For 0 1 2 and 0 2 3 with ea = 2 and eb = 0 it takes 0 1, then 2 3,
// giving 0 1 2 3. The result fits only if fMergeValue accepted the pair.
void fMergeInto(u16* pa, const u16* pb, s32 ea, s32 eb) noexcept
{
    u16 merged[cPolyCorners];
    std::fill(merged, merged + cPolyCorners, DT_TILECACHE_NULL_IDX);
    const s32 na = fCountCorners(pa);
    const s32 nb = fCountCorners(pb);
    s32 n = 0;
    for (s32 i = 0; i < na - 1; ++i)
    {
        merged[n++] = pa[(ea + 1 + i) % na];
    }
    for (s32 i = 0; i < nb - 1; ++i)
    {
        merged[n++] = pb[(eb + 1 + i) % nb];
    }
    // Copies all six words, so the null words after the last corner replace what pa held there.
    std::memcpy(pa, merged, sizeof(merged));
}

// Merges the polygons (cPolyCorners words each) pairwise, the longest shared edge first, while
// any two can be merged; the areas, when given, follow their polygons.
// Clears `polys` (room for `capacity` polygons of cPolyCorners) and fills it with the triangles
// that are not degenerate, their corners mapped through `map`, and `areas` (where given) with
// the area of each one's first corner in `cornerAreas`; returns how many it made.
s32 fPolygonsOfTriangles(const u16* tris, s32 ntris, const u16* map, u16* polys, s32 capacity, u8* areas,
                         const u16* cornerAreas) noexcept
{
    // Null words everywhere first, because fCountCorners finds a polygon's end by them.
    std::fill(polys, polys + capacity * cPolyCorners, DT_TILECACHE_NULL_IDX);
    s32 npolys = 0;
    for (s32 j = 0; j < ntris; ++j)
    {
        const u16* t = &tris[j * 3];
        // Compares indices before the mapping. In the outline of a hole these are positions, so
        // two corners that map to one vertex still count as different here.
        if (t[0] != t[1] && t[0] != t[2] && t[1] != t[2])
        {
            polys[npolys * cPolyCorners] = map[t[0]];
            polys[npolys * cPolyCorners + 1] = map[t[1]];
            polys[npolys * cPolyCorners + 2] = map[t[2]];
            if (areas != nullptr)
            {
                areas[npolys] = static_cast<u8>(cornerAreas[t[0]]);
            }
            ++npolys;
        }
    }
    return npolys;
}

// Each round scans all pairs, merges the best one and starts over, since a merge changes which
// others are possible. Every merge takes one polygon away, so the loop ends. The merged polygon
// keeps the area of the lower-numbered one, and npolys comes back reduced.
void fMergePolygons(u16* polys, s32& npolys, const u16* verts, u8* areas) noexcept
{
    for (;;)
    {
        s32 bestValue = 0;
        s32 bestA = 0;
        s32 bestB = 0;
        s32 bestEa = 0;
        s32 bestEb = 0;
        for (s32 j = 0; j < npolys - 1; ++j)
        {
            for (s32 k = j + 1; k < npolys; ++k)
            {
                s32 ea = 0;
                s32 eb = 0;
                const s32 value =
                    fMergeValue(&polys[j * cPolyCorners], &polys[k * cPolyCorners], verts, ea, eb);
                // Strictly greater, so the first pair wins a tie, and the -1 of pairs that cannot
                // merge never gets in.
                if (value > bestValue)
                {
                    bestValue = value;
                    bestA = j;
                    bestB = k;
                    bestEa = ea;
                    bestEb = eb;
                }
            }
        }
        if (bestValue <= 0)
        {
            return;
        }
        fMergeInto(&polys[bestA * cPolyCorners], &polys[bestB * cPolyCorners], bestEa, bestEb);
        // The last polygon fills the place of the one merged away, so the order of polygons is not
        // kept.
        std::memcpy(&polys[bestB * cPolyCorners], &polys[(npolys - 1) * cPolyCorners],
                    sizeof(u16) * cPolyCorners);
        if (areas != nullptr)
        {
            areas[bestB] = areas[npolys - 1];
        }
        --npolys;
    }
}

// Gives the number of a vertex at this x and z whose height differs by at most 2, or appends a new
// one. A corner at height 12 joins one at 10, while 13 does not. This sharing of numbers is what
// lets fFindNeighbours match edges between contours.
u16 fAddVertex(u16 x, u16 y, u16 z, u16* verts, u16* firstVert, u16* nextVert, s32& nv) noexcept
{
    // Height stays out of the hash, otherwise corners a step apart in height would land in
    // different buckets and never be compared.
    const u32 hash = 0x8da6b343u * x + 0xcb1ab31fu * z;
    const s32 bucket = static_cast<s32>(hash & (cVertexBuckets - 1));
    for (u16 i = firstVert[bucket]; i != DT_TILECACHE_NULL_IDX; i = nextVert[i])
    {
        const u16* v = &verts[i * 3];
        if (v[0] == x && v[2] == z && std::abs(static_cast<s32>(v[1]) - y) <= 2)
        {
            return i;
        }
    }
    const auto i = static_cast<u16>(nv++);
    u16* v = &verts[i * 3];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    // New vertices go to the head of the bucket's chain, so later searches meet the newest first.
    // The arrays need room for one more, which the caller ensures by counting all contour corners
    // beforehand.
    nextVert[i] = firstVert[bucket];
    firstVert[bucket] = i;
    return i;
}

// Whether removing the vertex leaves polygons around it that close into one hole.
bool fCanRemoveVertex(const dtTileCachePolyMesh& mesh, u16 rem) noexcept
{
    s32 touched = 0;
    s32 remainingEdges = 0;
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        const u16* p = &mesh.polys[i * cPolyCorners * 2];
        const s32 nv = fCountCorners(p);
        const s32 removed = static_cast<s32>(std::count(p, p + nv, rem));
        if (removed != 0)
        {
            touched += removed;
            // A polygon that holds the vertex once loses its two edges there: a quad leaves 2, a
            // triangle 1.
            remainingEdges += nv - (removed + 1);
        }
    }
    // Two edges or fewer enclose nothing that could be filled. So a vertex held by a single quad
    // stays, while one shared by two quads leaves 4 edges and may go.
    if (remainingEdges <= 2 || touched * 2 > cMostHoleEdges)
    {
        return false;
    }
    // The edges at the vertex, each with how many polygons hold it.
    u16 edges[cMostHoleEdges * 3];
    s32 nedges = 0;
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        const u16* p = &mesh.polys[i * cPolyCorners * 2];
        const s32 nv = fCountCorners(p);
        for (s32 j = 0, k = nv - 1; j < nv; k = j++)
        {
            // Only edges that touch the vertex matter here; fRemoveVertex collects the opposite
            // set.
            if (p[j] != rem && p[k] != rem)
            {
                continue;
            }
            const u16 b = p[j] == rem ? p[k] : p[j];
            bool exists = false;
            for (s32 m = 0; m < nedges; ++m)
            {
                if (edges[m * 3 + 1] == b)
                {
                    ++edges[m * 3 + 2];
                    exists = true;
                }
            }
            if (!exists)
            {
                if (nedges == cMostHoleEdges)
                {
                    return false;
                }
                edges[nedges * 3] = rem;
                edges[nedges * 3 + 1] = b;
                edges[nedges * 3 + 2] = 1;
                ++nedges;
            }
        }
    }
    // An edge held by one polygon is open. A vertex on the rim between two polygons has two open
    // edges around one shared edge and may go. Where two separate fans meet in a point there are
    // four, and removal would leave two holes instead of one.
    s32 open = 0;
    for (s32 i = 0; i < nedges; ++i)
    {
        open += edges[i * 3 + 2] < 2 ? 1 : 0;
    }
    return open <= 2;
}

// Removes the vertex and the polygons that hold it, and fills the hole they leave with new ones.
dtStatus fRemoveVertex(dtTileCachePolyMesh& mesh, u16 rem, s32 maxTris) noexcept
{
    u16 edges[cMostHoleEdges * 3];
    s32 nedges = 0;
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        u16* p = &mesh.polys[i * cPolyCorners * 2];
        const s32 nv = fCountCorners(p);
        if (std::find(p, p + nv, rem) == p + nv)
        {
            continue;
        }
        for (s32 j = 0, k = nv - 1; j < nv; k = j++)
        {
            if (p[j] != rem && p[k] != rem)
            {
                // The edges that do not touch the vertex form the rim of the hole. They are kept
                // in the polygon's own direction, so they can be chained end to start, and each
                // takes its polygon's area along.
                if (nedges >= cMostHoleEdges)
                {
                    return DT_FAILURE | DT_BUFFER_TOO_SMALL;
                }
                edges[nedges * 3] = p[k];
                edges[nedges * 3 + 1] = p[j];
                edges[nedges * 3 + 2] = mesh.areas[i];
                ++nedges;
            }
        }
        const u16* last = &mesh.polys[(mesh.npolys - 1) * cPolyCorners * 2];
        // The last polygon takes the freed place. It may be this very polygon, a full overlap that
        // memmove allows.
        std::memmove(p, last, sizeof(u16) * cPolyCorners);
        std::fill(p + cPolyCorners, p + cPolyCorners * 2, DT_TILECACHE_NULL_IDX);
        mesh.areas[i] = mesh.areas[mesh.npolys - 1];
        --mesh.npolys;
        // Looks at the same slot again, as it now holds a polygon not yet tested.
        --i;
    }
    for (s32 i = rem; i + 1 < mesh.nverts; ++i)
    {
        std::memcpy(&mesh.verts[i * 3], &mesh.verts[(i + 1) * 3], sizeof(u16) * 3);
    }
    --mesh.nverts;
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        u16* p = &mesh.polys[i * cPolyCorners * 2];
        const s32 nv = fCountCorners(p);
        for (s32 j = 0; j < nv; ++j)
        {
            // Vertices above the removed one moved down by one place, so their numbers follow.
            // With 5 removed, 7 becomes 6 and 4 stays. No polygon holds 5 itself any more.
            p[j] = p[j] > rem ? static_cast<u16>(p[j] - 1) : p[j];
        }
    }
    for (s32 i = 0; i < nedges; ++i)
    {
        for (s32 end = 0; end < 2; ++end)
        {
            // The rim was collected under the old numbers and needs the same shift, or the hole
            // would be built from the wrong vertices.
            u16& v = edges[i * 3 + end];
            v = v > rem ? static_cast<u16>(v - 1) : v;
        }
    }
    if (nedges == 0)
    {
        return DT_SUCCESS;
    }

    // The hole's outline: the edges chained at either end.
    u16 hole[cMostHoleEdges];
    u16 holeAreas[cMostHoleEdges];
    s32 nhole = 0;
    // Starts with one corner only; the first edge stays in the list and is added by the loop like
    // the others. A chain of n edges thus has n + 1 corners, and a rim that closes on itself names
    // its meeting corner twice.
    hole[nhole] = edges[0];
    holeAreas[nhole++] = edges[2];
    while (nedges != 0)
    {
        bool matched = false;
        for (s32 i = 0; i < nedges; ++i)
        {
            const u16 ea = edges[i * 3];
            const u16 eb = edges[i * 3 + 1];
            const u16 area = edges[i * 3 + 2];
            bool added = false;
            // The edge continues the chain at its front or its back. Edges come in no set order,
            // so the passes repeat until one adds nothing.
            if (hole[0] == eb || hole[nhole - 1] == ea)
            {
                if (nhole >= cMostHoleEdges)
                {
                    return DT_FAILURE | DT_BUFFER_TOO_SMALL;
                }
                if (hole[0] == eb)
                {
                    // Corners and areas move together, so that holeAreas[i] still belongs to
                    // hole[i] when the triangles look it up.
                    std::memmove(hole + 1, hole, sizeof(u16) * static_cast<size_t>(nhole));
                    std::memmove(holeAreas + 1, holeAreas, sizeof(u16) * static_cast<size_t>(nhole));
                    hole[0] = ea;
                    holeAreas[0] = area;
                }
                else
                {
                    hole[nhole] = eb;
                    holeAreas[nhole] = area;
                }
                ++nhole;
                added = true;
            }
            if (added)
            {
                std::memcpy(&edges[i * 3], &edges[(nedges - 1) * 3], sizeof(u16) * 3);
                --nedges;
                matched = true;
                // The last edge was copied into this slot and has to be tested in turn.
                --i;
            }
        }
        if (!matched)
        {
            break;
        }
    }
    // A hole of fewer than three corners has no inside to fill: the polygons around the vertex
    // did not close around it.
    if (nhole < 3)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }

    u8 holeVerts[cMostHoleEdges * 4];
    u16 holeIndices[cMostHoleEdges];
    u16 tris[cMostHoleEdges * 3];
    for (s32 i = 0; i < nhole; ++i)
    {
        const u16* v = &mesh.verts[hole[i] * 3];
        // Fits a byte, since the mesh's vertices come from contour corners that are bytes
        // themselves.
        holeVerts[i * 4] = static_cast<u8>(v[0]);
        holeVerts[i * 4 + 1] = static_cast<u8>(v[1]);
        holeVerts[i * 4 + 2] = static_cast<u8>(v[2]);
        holeVerts[i * 4 + 3] = 0;
        // The triangles name positions in the hole, not mesh vertices. fPolygonsOfTriangles maps
        // them back through `hole`.
        holeIndices[i] = static_cast<u16>(i);
    }
    // A negative count means clipping stopped early; the triangles made until then are still used.
    const s32 ntris = std::abs(fTriangulate(nhole, holeVerts, holeIndices, tris));

    u16 polys[cMostHoleEdges * cPolyCorners];
    u8 areas[cMostHoleEdges];
    s32 npolys = fPolygonsOfTriangles(tris, ntris, hole, polys, cMostHoleEdges, areas, holeAreas);
    fMergePolygons(polys, npolys, mesh.verts, areas);
    for (s32 i = 0; i < npolys; ++i)
    {
        // The mesh's arrays were sized for maxTris polygons. On this failure the old polygons are
        // already gone, so the mesh is incomplete and the caller has to give it up.
        if (mesh.npolys >= maxTris)
        {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        u16* p = &mesh.polys[mesh.npolys * cPolyCorners * 2];
        // Clears all twelve words, as the slot may still hold a polygon that was moved elsewhere.
        std::fill(p, p + cPolyCorners * 2, DT_TILECACHE_NULL_IDX);
        std::memcpy(p, &polys[i * cPolyCorners], sizeof(u16) * cPolyCorners);
        mesh.areas[mesh.npolys] = areas[i];
        ++mesh.npolys;
    }
    return DT_SUCCESS;
}

// One edge of the mesh, shared by up to two polygons. While it is open both entries of mPoly name
// the same polygon, and that equality is the test for "open" throughout fFindNeighbours.
struct tMeshEdge
{
    // The lower vertex number first, whichever way the polygon runs.
    u16 mVert[2];
    // The edge's place in the first polygon, then its place in the second. On an open edge the
    // second is 0xff, or the side 0 to 3 of a portal.
    u16 mPolyEdge[2];
    u16 mPoly[2];
};

bool fRangesOverlap(u16 amin, u16 amax, u16 bmin, u16 bmax) noexcept
{
    // Ranges that only touch do not overlap: 0 to 4 and 4 to 8 fail because 4 > 4 is false. A
    // portal therefore does not spill over to the next edge along the side.
    return amin < bmax && amax > bmin;
}

// Each polygon's neighbours: the polygon across each edge, or a portal toward the side a contour
// marked on it.
bool fFindNeighbours(dtTileCacheAlloc& alloc, dtTileCachePolyMesh& mesh,
                     const dtTileCacheContourSet& contours)
{
    // Enough even when no edge is shared, as each polygon has at most six.
    const s32 maxEdges = mesh.npolys * cPolyCorners;
    const tPolyScratch<u16> firstEdge(alloc, mesh.nverts + maxEdges);
    const tPolyScratch<tMeshEdge> edges(alloc, maxEdges);
    if (firstEdge.fGet() == nullptr || edges.fGet() == nullptr)
    {
        return false;
    }
    // One block holds two tables: the first edge of each vertex, then for each edge the next one
    // with the same lower vertex.
    u16* nextEdge = firstEdge.fGet() + mesh.nverts;
    std::fill(firstEdge.fGet(), firstEdge.fGet() + mesh.nverts, DT_TILECACHE_NULL_IDX);
    s32 edgeCount = 0;
    // The end of the edge that starts at corner j. It wraps to the first corner at a null word or
    // after the sixth.
    const auto corner = [](const u16* t, s32 j)
    { return j + 1 >= cPolyCorners || t[j + 1] == DT_TILECACHE_NULL_IDX ? t[0] : t[j + 1]; };
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        const u16* t = &mesh.polys[i * cPolyCorners * 2];
        for (s32 j = 0; j < cPolyCorners && t[j] != DT_TILECACHE_NULL_IDX; ++j)
        {
            const u16 v0 = t[j];
            const u16 v1 = corner(t, j);
            // Polygons of one winding run along a shared edge in opposite directions, so it rises
            // in vertex number in one and falls in the other. This pass stores the rising ones;
            // the next looks for their falling partners.
            if (v0 < v1)
            {
                tMeshEdge& edge = edges[edgeCount];
                edge = {{v0, v1}, {static_cast<u16>(j), 0xff}, {static_cast<u16>(i), static_cast<u16>(i)}};
                nextEdge[edgeCount] = firstEdge[v0];
                firstEdge[v0] = static_cast<u16>(edgeCount++);
            }
        }
    }
    for (s32 i = 0; i < mesh.npolys; ++i)
    {
        const u16* t = &mesh.polys[i * cPolyCorners * 2];
        for (s32 j = 0; j < cPolyCorners && t[j] != DT_TILECACHE_NULL_IDX; ++j)
        {
            const u16 v0 = t[j];
            const u16 v1 = corner(t, j);
            if (v0 <= v1)
            {
                continue;
            }
            bool found = false;
            for (u16 e = firstEdge[v1]; e != DT_TILECACHE_NULL_IDX; e = nextEdge[e])
            {
                tMeshEdge& edge = edges[e];
                // Takes only an edge that is still open, so a third polygon on the same two
                // vertices does not overwrite the second.
                if (edge.mVert[1] == v0 && edge.mPoly[0] == edge.mPoly[1])
                {
                    edge.mPoly[1] = static_cast<u16>(i);
                    edge.mPolyEdge[1] = static_cast<u16>(j);
                    found = true;
                    break;
                }
            }
            // No polygon has this edge rising, so it is on the rim. It is stored too, otherwise
            // the portal step below would miss it.
            if (!found)
            {
                tMeshEdge& edge = edges[edgeCount];
                edge = {{v1, v0}, {static_cast<u16>(j), 0xff}, {static_cast<u16>(i), static_cast<u16>(i)}};
                nextEdge[edgeCount] = firstEdge[v1];
                firstEdge[v1] = static_cast<u16>(edgeCount++);
            }
        }
    }
    // Open edges that lie along a contour's portal segment lead toward its side.
    for (s32 i = 0; i < contours.nconts; ++i)
    {
        const dtTileCacheContour& contour = contours.conts[i];
        if (contour.nverts < 3)
        {
            continue;
        }
        for (s32 j = 0, k = contour.nverts - 1; j < contour.nverts; k = j++)
        {
            const u8* va = &contour.verts[k * 4];
            const u8* vb = &contour.verts[j * 4];
            // The low four bits of a corner tell which side the segment starting there leads to;
            // 0xf stands for none. That is why va, the earlier corner, is read and not vb.
            const u8 dir = va[3] & 0xf;
            if (dir == 0xf)
            {
                continue;
            }
            // Along z for the x sides (0, 2), along x for the z sides.
            const s32 across = dir == 0 || dir == 2 ? 0 : 2;
            const s32 along = 2 - across;
            u16 low = va[along];
            u16 high = vb[along];
            if (low > high)
            {
                std::swap(low, high);
            }
            // Scans all edges without stopping at a match, as one contour segment may run along
            // several mesh edges and each needs the mark.
            for (s32 m = 0; m < edgeCount; ++m)
            {
                tMeshEdge& edge = edges[m];
                // A connected edge keeps its neighbour's edge number in mPolyEdge[1], which the
                // mark would overwrite.
                if (edge.mPoly[0] != edge.mPoly[1])
                {
                    continue;
                }
                const u16* eva = &mesh.verts[edge.mVert[0] * 3];
                const u16* evb = &mesh.verts[edge.mVert[1] * 3];
                // Both ends have to lie on the segment's line and the stretches have to overlap by
                // more than a point.
                if (eva[across] == va[across] && evb[across] == va[across] &&
                    fRangesOverlap(low, high, std::min(eva[along], evb[along]),
                                   std::max(eva[along], evb[along])))
                {
                    edge.mPolyEdge[1] = dir;
                }
            }
        }
    }
    for (s32 i = 0; i < edgeCount; ++i)
    {
        // Writes the results into the second six words of each polygon. A shared edge names each
        // polygon in the other, a portal toward side 2 becomes 0x8002, and an edge still at 0xff
        // leaves its null word alone.
        const tMeshEdge& edge = edges[i];
        u16* p0 = &mesh.polys[edge.mPoly[0] * cPolyCorners * 2];
        if (edge.mPoly[0] != edge.mPoly[1])
        {
            u16* p1 = &mesh.polys[edge.mPoly[1] * cPolyCorners * 2];
            p0[cPolyCorners + edge.mPolyEdge[0]] = edge.mPoly[1];
            p1[cPolyCorners + edge.mPolyEdge[1]] = edge.mPoly[0];
        }
        else if (edge.mPolyEdge[1] != 0xff)
        {
            p0[cPolyCorners + edge.mPolyEdge[0]] = static_cast<u16>(0x8000 | edge.mPolyEdge[1]);
        }
    }
    return true;
}

// The connections a cell keeps of its own (cells without an area keep none) and of those the ones
// its neighbours return, with no portal mark toward a side it connects to.
u8 fHeldConnections(const u8* areas, const u8* cons, s32 w, s32 h, s32 x, s32 z) noexcept
{
    const s32 cell = x + z * w;
    if (areas[cell] == DT_TILECACHE_NULL_AREA)
    {
        return 0;
    }
    // The low four bits are connections by direction, the high four are portal marks in the same
    // order.
    u8 con = cons[cell] & 0xf;
    u8 portal = static_cast<u8>(cons[cell] >> 4);
    for (s32 dir = 0; dir < 4; ++dir)
    {
        const u8 bit = static_cast<u8>(1u << dir);
        const s32 nx = x + cCellDx[dir];
        const s32 nz = z + cCellDz[dir];
        const s32 other = nx + nz * w;
        // The bounds come first, so `other` is used as an index only for a cell inside the layer.
        const bool returned = nx >= 0 && nz >= 0 && nx < w && nz < h &&
                              areas[other] != DT_TILECACHE_NULL_AREA &&
                              (cons[other] & (1u << ((dir + 2) & 3))) != 0;
        if (!returned)
        {
            con = static_cast<u8>(con & ~bit);
        }
        // Tests the connection after the step above, so a portal mark survives where the
        // connection was dropped. With 0x35 and only direction 0 returned, connections 0101 become
        // 0001, portals 0011 become 0010, and the result is 0x21.
        if ((con & bit) != 0)
        {
            portal = static_cast<u8>(portal & ~bit);
        }
    }
    return static_cast<u8>((portal << 4) | con);
}
} // namespace

// Makes connections mutual in one pass: a link stays only if both cells have an area and both have
// its bit, so the two sides come to the same answer. The new values gather in `regs`, whose former
// content is lost, and are then copied over `cons`.
void fHoldLayerConnections(dtTileCacheLayer& layer) noexcept
{
    const s32 w = layer.header->width;
    const s32 h = layer.header->height;
    // Held from the cells as they were: a cell reads its neighbours' first form (the region
    // pass fills `regs` afresh after this).
    for (s32 z = 0; z < h; ++z)
    {
        for (s32 x = 0; x < w; ++x)
        {
            layer.regs[x + z * w] = fHeldConnections(layer.areas, layer.cons, w, h, x, z);
        }
    }
    std::memcpy(layer.cons, layer.regs, static_cast<size_t>(w * h));
}

// True when fHoldLayerConnections would change no cell. It stops at the first that differs and
// writes nothing.
bool fLayerConnectionsAreHeld(const u8* areas, const u8* cons, s32 w, s32 h) noexcept
{
    for (s32 z = 0; z < h; ++z)
    {
        for (s32 x = 0; x < w; ++x)
        {
            if (fHeldConnections(areas, cons, w, h, x, z) != cons[x + z * w])
            {
                return false;
            }
        }
    }
    return true;
}

// The arrays of the mesh come from `alloc` and stay in the mesh on failure as well, so the caller
// frees them in either case. The scratch blocks are released on return.
dtStatus fBuildLayerPolyMesh(dtTileCacheAlloc& alloc, const dtTileCacheContourSet& contours,
                             dtTileCachePolyMesh& mesh) noexcept
{
    s32 maxVertices = 0;
    s32 maxTris = 0;
    s32 maxVertsPerContour = 0;
    for (s32 i = 0; i < contours.nconts; ++i)
    {
        // Sizes for the worst case: no corner shared and no triangles merged. A contour of n
        // corners gives at most n - 2 triangles, and one under three corners is skipped here and
        // in the loop below alike.
        const s32 nverts = contours.conts[i].nverts;
        if (nverts < 3)
        {
            continue;
        }
        maxVertices += nverts;
        maxTris += nverts - 2;
        maxVertsPerContour = std::max(maxVertsPerContour, nverts);
    }
    // Vertex numbers are 16-bit words whose top value marks no vertex.
    if (maxVertices >= DT_TILECACHE_NULL_IDX)
    {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    mesh.nvp = cPolyCorners;
    mesh.nverts = 0;
    mesh.npolys = 0;
    const tPolyScratch<u8> removable(alloc, maxVertices);
    mesh.verts =
        static_cast<u16*>(alloc.alloc(sizeof(u16) * static_cast<size_t>(std::max(maxVertices, 1)) * 3));
    mesh.polys = static_cast<u16*>(
        alloc.alloc(sizeof(u16) * static_cast<size_t>(std::max(maxTris, 1)) * cPolyCorners * 2));
    mesh.areas = static_cast<u8*>(alloc.alloc(static_cast<size_t>(std::max(maxTris, 1))));
    mesh.flags = static_cast<u16*>(alloc.alloc(sizeof(u16) * static_cast<size_t>(std::max(maxTris, 1))));
    const tPolyScratch<u16> nextVert(alloc, maxVertices);
    const tPolyScratch<u16> indices(alloc, maxVertsPerContour);
    const tPolyScratch<u16> tris(alloc, maxVertsPerContour * 3);
    const tPolyScratch<u16> polys(alloc, maxVertsPerContour * cPolyCorners);
    // All allocations are tested at once, before the first is written to.
    if (removable.fGet() == nullptr || mesh.verts == nullptr || mesh.polys == nullptr ||
        mesh.areas == nullptr || mesh.flags == nullptr || nextVert.fGet() == nullptr ||
        indices.fGet() == nullptr || tris.fGet() == nullptr || polys.fGet() == nullptr)
    {
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    // The flags start at 0, because several corners can share a vertex and the loop below only
    // ever sets them.
    std::memset(removable.fGet(), 0, static_cast<size_t>(std::max(maxVertices, 1)));
    std::memset(mesh.verts, 0, sizeof(u16) * static_cast<size_t>(std::max(maxVertices, 1)) * 3);
    std::fill(mesh.polys, mesh.polys + std::max(maxTris, 1) * cPolyCorners * 2, DT_TILECACHE_NULL_IDX);
    std::memset(mesh.areas, 0, static_cast<size_t>(std::max(maxTris, 1)));
    std::memset(mesh.flags, 0, sizeof(u16) * static_cast<size_t>(std::max(maxTris, 1)));
    u16 firstVert[cVertexBuckets];
    std::fill(firstVert, firstVert + cVertexBuckets, DT_TILECACHE_NULL_IDX);

    for (s32 i = 0; i < contours.nconts; ++i)
    {
        const dtTileCacheContour& contour = contours.conts[i];
        if (contour.nverts < 3)
        {
            continue;
        }
        for (s32 j = 0; j < contour.nverts; ++j)
        {
            indices[j] = static_cast<u16>(j);
        }
        // Runs on the contour's own corner numbers, before any vertex is added to the mesh.
        const s32 ntris = std::abs(fTriangulate(contour.nverts, contour.verts, indices.fGet(), tris.fGet()));
        for (s32 j = 0; j < contour.nverts; ++j)
        {
            const u8* v = &contour.verts[j * 4];
            // The clipping has shifted and marked `indices`, and is done with it. From here it
            // maps a corner's number to its mesh vertex.
            indices[j] = fAddVertex(v[0], v[1], v[2], mesh.verts, firstVert, nextVert.fGet(), mesh.nverts);
            if ((v[3] & 0x80) != 0)
            {
                // One marked corner is enough to make the shared vertex a candidate, even if other
                // contours do not mark it.
                removable[indices[j]] = 1;
            }
        }
        s32 npolys = fPolygonsOfTriangles(tris.fGet(), ntris, indices.fGet(), polys.fGet(),
                                          maxVertsPerContour, nullptr, nullptr);
        // Merges within this contour only, so no polygon reaches across two contours or mixes
        // their areas.
        fMergePolygons(polys.fGet(), npolys, mesh.verts, nullptr);
        for (s32 j = 0; j < npolys; ++j)
        {
            if (mesh.npolys >= maxTris)
            {
                return DT_FAILURE | DT_BUFFER_TOO_SMALL;
            }
            std::memcpy(&mesh.polys[mesh.npolys * cPolyCorners * 2], &polys[j * cPolyCorners],
                        sizeof(u16) * cPolyCorners);
            mesh.areas[mesh.npolys] = contour.area;
            ++mesh.npolys;
        }
    }

    // Vertices the contours marked as removable (on a portal's straight edge) go where they can.
    for (s32 i = 0; i < mesh.nverts; ++i)
    {
        if (removable[i] == 0 || !fCanRemoveVertex(mesh, static_cast<u16>(i)))
        {
            continue;
        }
        const dtStatus status = fRemoveVertex(mesh, static_cast<u16>(i), maxTris);
        if (dtStatusFailed(status))
        {
            return status;
        }
        // Keeps the flags in step with the vertex numbers. With 10 vertices and number 3 removed,
        // nverts is now 9, and the 9 - 3 = 6 flags from place 4 on move down by one.
        std::memmove(&removable[i], &removable[i + 1], static_cast<size_t>(mesh.nverts - i));
        // The next vertex has taken this number and needs its own turn.
        --i;
    }
    return fFindNeighbours(alloc, mesh, contours) ? DT_SUCCESS : DT_FAILURE | DT_OUT_OF_MEMORY;
}

// Checks counts and indices before anything is looked up through them. maxPolys is the caller's
// limit; the pointers themselves are not tested.
bool fPolygonsAreSound(const dtTileCachePolyMesh& polys, const dtTileCacheLayerHeader& header,
                       s32 maxPolys) noexcept
{
    if (polys.nvp != cPolyCorners || polys.nverts < 0 || polys.nverts >= DT_TILECACHE_NULL_IDX ||
        polys.npolys < 0 || polys.npolys > maxPolys)
    {
        return false;
    }
    for (s32 i = 0; i < polys.nverts; ++i)
    {
        const u16* v = &polys.verts[i * 3];
        // Vertices lie on the corners of cells, so a layer 8 cells wide has x from 0 to 8 and the
        // width itself is allowed.
        if (v[0] > header.width || v[2] > header.height)
        {
            return false;
        }
    }
    const auto at = [&polys](u16 vertex) { return &polys.verts[vertex * 3]; };
    // The turn at b, negative for left as in fLeftOfMeshEdge, which the winding made by the
    // clipping keeps.
    const auto turn = [&](u16 a, u16 b, u16 c)
    {
        const u16* pa = at(a);
        const u16* pb = at(b);
        const u16* pc = at(c);
        return (static_cast<s32>(pb[0]) - pa[0]) * (static_cast<s32>(pc[2]) - pa[2]) -
               (static_cast<s32>(pc[0]) - pa[0]) * (static_cast<s32>(pb[2]) - pa[2]);
    };
    for (s32 i = 0; i < polys.npolys; ++i)
    {
        const u16* p = &polys.polys[i * cPolyCorners * 2];
        s32 corners = 0;
        while (corners < cPolyCorners && p[corners] != DT_TILECACHE_NULL_IDX)
        {
            if (p[corners] >= polys.nverts)
            {
                return false;
            }
            ++corners;
        }
        // Also turns away a slot left empty, whose first word is null.
        if (corners < 3)
        {
            return false;
        }
        for (s32 j = 0; j < cPolyCorners; ++j)
        {
            // Past the last corner both the corner and its neighbour word must be null, so no
            // corner can hide behind a gap.
            if (j >= corners &&
                (p[j] != DT_TILECACHE_NULL_IDX || p[cPolyCorners + j] != DT_TILECACHE_NULL_IDX))
            {
                return false;
            }
        }
        for (s32 j = 0; j < corners; ++j)
        {
            const u16 a = p[j];
            const u16 b = p[(j + 1) % corners];
            // Every corner turns the same way, strictly: convex, with an inside.
            if (turn(a, b, p[(j + 2) % corners]) >= 0)
            {
                return false;
            }
            const u16 neighbour = p[cPolyCorners + j];
            // Both values mean that nothing lies across. 0x800f has to be let through here, since
            // the portal test below accepts only sides 0 to 3.
            if (neighbour == DT_TILECACHE_NULL_IDX || neighbour == 0x800f)
            {
                continue;
            }
            if ((neighbour & 0x8000) != 0)
            {
                // A portal: 0 and 2 toward the low and high x side, 1 and 3 toward the high and
                // low z side, its edge running along that side with the polygon away from it.
                const u16* pa = at(a);
                const u16* pb = at(b);
                // The direction along the side matters as well as the line. For side 0 both ends
                // share x and z rises from a to b, which with this winding puts the polygon on the
                // high x side.
                const bool along = neighbour == 0x8000   ? pa[0] == pb[0] && pa[2] < pb[2]
                                   : neighbour == 0x8001 ? pa[2] == pb[2] && pa[0] < pb[0]
                                   : neighbour == 0x8002 ? pa[0] == pb[0] && pa[2] > pb[2]
                                   : neighbour == 0x8003 ? pa[2] == pb[2] && pa[0] > pb[0]
                                                         : false;
                if (!along)
                {
                    return false;
                }
                continue;
            }
            // Makes sure `q` below is inside the array, and that no polygon is its own neighbour.
            if (neighbour >= polys.npolys || neighbour == i)
            {
                return false;
            }
            // The neighbour holds the edge the other way round, with this polygon across it.
            const u16* q = &polys.polys[neighbour * cPolyCorners * 2];
            // The neighbour may not have been checked yet. With no corners the loop below does not
            // run, so nothing is divided by 0 and `back` stays false.
            const s32 qCorners = fCountCorners(q);
            bool back = false;
            for (s32 k = 0; k < qCorners && !back; ++k)
            {
                back = q[k] == b && q[(k + 1) % qCorners] == a && q[cPolyCorners + k] == i;
            }
            if (!back)
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace Ekr::Pathfinding
