// The layer polygon pass against Detour's own on the layers the project's builder writes (the
// test level with two pillars and a deck over the ground up a ramp), the polygon checks on what
// it builds and on copies broken one way each, and the connection hold.

#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"

#include "engine/nav/mesh/NavMeshLayerPolygons_test.hpp"
#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"

#include <recastnavigation/DetourNavMesh.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
using NavMeshLayerPolygons = NavTestLevel;
} // namespace

TEST_F(NavMeshLayerPolygons, SoundLayersMakeTheLibrarysPolygonsWhichPassTheChecks)
{
    mExtraCarve.push_back(fBoxVolume(11.f, 11.f, 13.f, 13.f, -1.f, 3.f));
    mExtraCarve.push_back(fBoxVolume(3.f, 15.f, 4.f, 19.f, -1.f, 3.f));
    // A ramp up to a deck above the ground, a second layer where they overlap, joined to the
    // first by portals.
    const Math::tVec3f low0(14.f, 0.f, 2.f), low1(14.f, 0.f, 6.f), high0(20.f, 2.5f, 2.f),
        high1(20.f, 2.5f, 6.f);
    mSource.mInput.mTriangles.push_back(Math::tTrianglef(low0, low1, high1));
    mSource.mInput.mTriangles.push_back(Math::tTrianglef(low0, high1, high0));
    fAddQuad(mSource.mInput.mTriangles, 20.f, 2.f, 23.f, 6.f, 2.5f);
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    const u32 tiles = fCompareStoredLayerPolygons(set, tNavMeshManager::fInstance());
    // The nine tiles of each tier, and more layers where the deck lies over the ground.
    EXPECT_GT(tiles, 27u);
}

namespace
{
// A fixed sequence of draws (a 64-bit linear congruential generator), the same on every machine.
struct tDraws
{
    u64 mState;
    u32 fNext()
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<u32>(mState >> 33);
    }
    // From lo to hi, both included.
    s32 fIn(s32 lo, s32 hi) { return lo + static_cast<s32>(fNext() % static_cast<u32>(hi - lo + 1)); }
};

struct tPoint
{
    s32 x;
    s32 z;
};

s64 fCross(const tPoint& o, const tPoint& a, const tPoint& b)
{
    return static_cast<s64>(a.x - o.x) * (b.z - o.z) - static_cast<s64>(a.z - o.z) * (b.x - o.x);
}

s32 fGcd(s32 a, s32 b)
{
    a = std::abs(a);
    b = std::abs(b);
    while (b != 0)
    {
        a %= b;
        std::swap(a, b);
    }
    return a;
}

// The convex hull of the points, corners only, counter-clockwise in x and z.
std::vector<tPoint> fHull(std::vector<tPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](const tPoint& a, const tPoint& b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
    std::vector<tPoint> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && fCross(hull[k - 2], hull[k - 1], points[i]) <= 0)
        {
            --k;
        }
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && fCross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
        {
            --k;
        }
        hull[k++] = points[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    return hull;
}

// The outline with grid points put on its edges where they fall on one (each edge in two gets
// some): corners in a straight line, on diagonals as on the axes.
std::vector<tPoint> fWithCollinearCorners(const std::vector<tPoint>& outline, tDraws& draws)
{
    std::vector<tPoint> out;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const tPoint a = outline[i];
        const tPoint b = outline[(i + 1) % outline.size()];
        out.push_back(a);
        const s32 steps = fGcd(b.x - a.x, b.z - a.z);
        if (steps < 2 || draws.fIn(0, 1) == 0)
        {
            continue;
        }
        for (s32 s = 1; s < steps; ++s)
        {
            if (draws.fIn(0, 2) != 0)
            {
                out.push_back({a.x + (b.x - a.x) / steps * s, a.z + (b.z - a.z) / steps * s});
            }
        }
    }
    return out;
}

// The library's pass on the contours of a made-up layer, held equal to this one's.
tLayerPolyMesh fLibrarysHeldToOurs(dtTileCacheAlloc& alloc, std::vector<dtTileCacheContour>& conts, u32 layer)
{
    dtTileCacheContourSet contours{};
    contours.nconts = static_cast<int>(conts.size());
    contours.conts = conts.data();
    const tLayerPolyMesh library = fLayerPolyMesh(alloc, contours, 0);
    EXPECT_EQ(fLayerPolyMesh(alloc, contours, 1), library) << "made-up layer " << layer;
    return library;
}
} // namespace

// Outlines made up on the grid, each a contour of a made-up layer, held against the library's pass:
// convex ones of three to ten corners (merged back to one polygon of six at most: merges to the
// limit and past it), outlines around a centre with corners turning both ways, each with corners
// in a straight line on its edges (diagonal ones among them), some with a corner twice over,
// some wound the other way, the
// heights of the corners a little apart, portal marks on some corners, up to three contours a
// layer. The same sequence every run.
TEST(NavMeshLayerPolygonPass, MadeUpOutlinesWithCollinearCornersMakeTheLibrarysPolygons)
{
    tDraws draws{20270103};
    dtTileCacheAlloc alloc;
    u32 sixCorners = 0;
    u32 straightCorners = 0;
    u32 diagonalStraightCorners = 0;
    constexpr u32 cLayers = 3000;
    for (u32 layer = 0; layer < cLayers; ++layer)
    {
        const s32 count = draws.fIn(1, 3);
        std::vector<std::vector<u8>> verts(static_cast<size_t>(count));
        std::vector<dtTileCacheContour> conts(static_cast<size_t>(count));
        for (s32 c = 0; c < count; ++c)
        {
            const tPoint origin{4 + 80 * c, 4 + draws.fIn(0, 100)};
            std::vector<tPoint> outline;
            if (draws.fIn(0, 1) == 0)
            {
                // Convex: the hull of points in a box, three to ten corners.
                // Some no more than a few cells across, where polygons share edges of one cell.
                const s32 size = draws.fIn(0, 3) == 0 ? draws.fIn(1, 3) : draws.fIn(2, 40);
                const s32 corners = draws.fIn(3, 10);
                for (s32 attempt = 0; attempt < 8 && static_cast<s32>(outline.size()) != corners; ++attempt)
                {
                    std::vector<tPoint> points;
                    for (s32 p = 0; p < corners * 2; ++p)
                    {
                        points.push_back({draws.fIn(0, size), draws.fIn(0, size)});
                    }
                    outline = fHull(points);
                    if (static_cast<s32>(outline.size()) > corners)
                    {
                        outline.resize(static_cast<size_t>(corners));
                    }
                }
            }
            else
            {
                // Around a centre: the corners at angles that go round once, each at its own
                // distance, so that the outline turns both ways.
                const s32 corners = draws.fIn(4, 14);
                std::vector<s32> angles;
                for (s32 p = 0; p < corners; ++p)
                {
                    angles.push_back(draws.fIn(0, 3599));
                }
                std::sort(angles.begin(), angles.end());
                for (const s32 angle : angles)
                {
                    const f32 radius = static_cast<f32>(draws.fIn(2, 28));
                    const f32 turn = static_cast<f32>(angle) * 3.14159265f / 1800.f;
                    const tPoint p{32 + static_cast<s32>(std::lround(radius * std::cos(turn))),
                                   32 + static_cast<s32>(std::lround(radius * std::sin(turn)))};
                    if (outline.empty() || p.x != outline.back().x || p.z != outline.back().z)
                    {
                        outline.push_back(p);
                    }
                }
            }
            outline = fWithCollinearCorners(outline, draws);
            // A corner twice over, in one place at two heights (as a contour has where the ground
            // steps): an edge of no length.
            if (!outline.empty() && draws.fIn(0, 3) == 0)
            {
                const size_t at = static_cast<size_t>(draws.fIn(0, static_cast<s32>(outline.size()) - 1));
                outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(at), outline[at]);
            }
            // Wound as the contour pass winds them (the other way round from the hull), but for one
            // in eight.
            if (draws.fIn(0, 7) != 0)
            {
                std::reverse(outline.begin(), outline.end());
            }
            const s32 height = draws.fIn(0, 40);
            const bool uneven = draws.fIn(0, 3) == 0;
            for (size_t i = 0; i < outline.size(); ++i)
            {
                const tPoint& p = outline[i];
                const tPoint& prev = outline[(i + outline.size() - 1) % outline.size()];
                const tPoint& next = outline[(i + 1) % outline.size()];
                if (outline.size() >= 3 && fCross(prev, p, next) == 0)
                {
                    ++straightCorners;
                    diagonalStraightCorners += p.x != prev.x && p.z != prev.z ? 1 : 0;
                }
                const s32 mark = draws.fIn(0, 9);
                verts[static_cast<size_t>(c)].push_back(static_cast<u8>(origin.x + p.x));
                const bool repeated = i > 0 && p.x == prev.x && p.z == prev.z;
                verts[static_cast<size_t>(c)].push_back(
                    static_cast<u8>(height + (uneven || repeated ? draws.fIn(0, 3) : 0)));
                verts[static_cast<size_t>(c)].push_back(static_cast<u8>(origin.z + p.z));
                verts[static_cast<size_t>(c)].push_back(static_cast<u8>(mark < 4 ? mark : 0xf));
            }
            conts[static_cast<size_t>(c)].nverts = static_cast<int>(outline.size());
            conts[static_cast<size_t>(c)].verts = verts[static_cast<size_t>(c)].data();
            conts[static_cast<size_t>(c)].reg = static_cast<u8>(c + 1);
            conts[static_cast<size_t>(c)].area = static_cast<u8>(draws.fIn(1, 63));
        }
        const tLayerPolyMesh library = fLibrarysHeldToOurs(alloc, conts, layer);
        ASSERT_FALSE(testing::Test::HasFailure());
        for (size_t p = 0; p < library.mPolys.size(); p += DT_VERTS_PER_POLYGON * 2)
        {
            sixCorners += library.mPolys[p + DT_VERTS_PER_POLYGON - 1] != DT_TILECACHE_NULL_IDX ? 1 : 0;
        }
    }
    // What the outlines were made for came up often.
    EXPECT_GT(sixCorners, cLayers / 4);
    EXPECT_GT(straightCorners, cLayers);
    EXPECT_GT(diagonalStraightCorners, cLayers / 4);
}

// Regions side by side between two tile borders (z = 0 and z = the height), as the contour pass
// leaves them: two to four rectangles, each its own region of one of three areas, sharing their
// sides (with the same corners on a shared side), with corners in a straight line on their edges.
// The corners on a border where two regions meet, and some others on it, are marked removable
// (0x80), as the contour pass marks the corners of a portal's straight edge: the pass takes them
// out where it can and fills the hole, which then spans polygons of two areas, each polygon
// keeping its area through the merges. Held against the library's pass; the same sequence every
// run.
TEST(NavMeshLayerPolygonPass, RemovableCornersBetweenRegionsMakeTheLibrarysPolygons)
{
    struct tCorner
    {
        tPoint mAt;
        u8 mMark;
    };
    constexpr u8 cRemovable = 0x8f;
    constexpr u8 cKept = 0xf;
    tDraws draws{20270104};
    dtTileCacheAlloc alloc;
    u32 removed = 0;
    constexpr u32 cLayers = 2000;
    for (u32 layer = 0; layer < cLayers; ++layer)
    {
        const s32 count = draws.fIn(2, 4);
        const s32 height = draws.fIn(1, 8);
        const s32 ground = draws.fIn(0, 40);
        // Each side's x and which heights between the borders have a corner on it.
        std::vector<s32> sides = {draws.fIn(0, 3)};
        std::vector<u32> sideCorners = {static_cast<u32>(draws.fIn(0, 255))};
        for (s32 c = 0; c < count; ++c)
        {
            sides.push_back(sides.back() + draws.fIn(1, 8));
            sideCorners.push_back(static_cast<u32>(draws.fIn(0, 255)));
        }
        std::vector<std::vector<u8>> verts(static_cast<size_t>(count));
        std::vector<dtTileCacheContour> conts(static_cast<size_t>(count));
        u32 corners = 0;
        for (s32 c = 0; c < count; ++c)
        {
            const size_t i = static_cast<size_t>(c);
            const s32 x0 = sides[i];
            const s32 x1 = sides[i + 1];
            const bool left = c > 0;
            const bool right = c + 1 < count;
            // Counter-clockwise from the bottom left corner.
            std::vector<tCorner> outline;
            const auto fBorder = [&](s32 z, s32 from, s32 to)
            {
                const s32 step = to > from ? 1 : -1;
                for (s32 x = from + step; x != to; x += step)
                {
                    if (draws.fIn(0, 2) == 0)
                    {
                        outline.push_back({{x, z}, draws.fIn(0, 1) == 0 ? cRemovable : cKept});
                    }
                }
            };
            const auto fSide = [&](s32 x, u32 mask, bool up)
            {
                for (s32 k = 1; k < height; ++k)
                {
                    const s32 z = up ? k : height - k;
                    if ((mask >> static_cast<u32>(z)) & 1u)
                    {
                        outline.push_back({{x, z}, cKept});
                    }
                }
            };
            outline.push_back({{x0, 0}, left || draws.fIn(0, 3) == 0 ? cRemovable : cKept});
            fBorder(0, x0, x1);
            outline.push_back({{x1, 0}, right ? cRemovable : cKept});
            fSide(x1, sideCorners[i + 1], true);
            outline.push_back({{x1, height}, right ? cRemovable : cKept});
            fBorder(height, x1, x0);
            outline.push_back({{x0, height}, left ? cRemovable : cKept});
            fSide(x0, sideCorners[i], false);
            // Wound as the contour pass winds them.
            std::reverse(outline.begin(), outline.end());
            for (const tCorner& corner : outline)
            {
                verts[i].push_back(static_cast<u8>(4 + corner.mAt.x));
                verts[i].push_back(static_cast<u8>(ground));
                verts[i].push_back(static_cast<u8>(corner.mAt.z));
                verts[i].push_back(corner.mMark);
            }
            corners += static_cast<u32>(outline.size());
            conts[i].nverts = static_cast<int>(outline.size());
            conts[i].verts = verts[i].data();
            conts[i].reg = static_cast<u8>(c + 1);
            conts[i].area = static_cast<u8>(draws.fIn(1, 3));
        }
        const tLayerPolyMesh library = fLibrarysHeldToOurs(alloc, conts, layer);
        ASSERT_FALSE(testing::Test::HasFailure());
        // Fewer vertices than the distinct corners (each shared side's count twice): some were
        // taken out.
        u32 shared = 0;
        for (s32 c = 1; c < count; ++c)
        {
            shared += 2 + static_cast<u32>(std::popcount(sideCorners[static_cast<size_t>(c)] &
                                                         ((1u << static_cast<u32>(height)) - 2u)));
        }
        removed += library.mVerts.size() / 3 < corners - shared ? 1 : 0;
    }
    // What the layers were made for came up often.
    EXPECT_GT(removed, cLayers / 2);
}

// Two unit squares side by side, (0,0)-(1,1) and (1,0)-(2,1), wound as the polygon pass winds
// them and each the other's neighbour across x = 1, a portal toward the low x side on the first:
// sound. Each change below breaks one rule.
TEST(NavMeshLayerPolygonChecks, PolygonsTheRayCastCannotWalkAreFound)
{
    const auto check = [](const std::function<void(std::vector<u16>&, std::vector<u16>&)>& change)
    {
        std::vector<u16> verts = {0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
        const u16 n = DT_TILECACHE_NULL_IDX;
        // Corners (x, z): 0 (0,1), 1 (0,0), 2 (1,0), 3 (1,1), 4 (2,1), 5 (2,0).
        std::vector<u16> polys = {0, 3, 2, 1, n, n, n, 1, n, 0x8000, n, n,
                                  3, 4, 5, 2, n, n, n, n, n, 0,      n, n};
        change(verts, polys);
        dtTileCachePolyMesh mesh{};
        mesh.nvp = DT_VERTS_PER_POLYGON;
        mesh.verts = verts.data();
        mesh.nverts = static_cast<int>(verts.size() / 3);
        mesh.polys = polys.data();
        mesh.npolys = static_cast<int>(polys.size() / 12);
        dtTileCacheLayerHeader header{};
        header.width = 32;
        header.height = 32;
        return fPolygonsAreSound(mesh, header, 16);
    };
    EXPECT_TRUE(check([](std::vector<u16>&, std::vector<u16>&) {}));
    const struct
    {
        const char* mWhat;
        std::function<void(std::vector<u16>&, std::vector<u16>&)> mChange;
    } broken[] = {
        {"the second square wound the other way",
         [](std::vector<u16>&, std::vector<u16>& p)
         {
             p = {0, 3, 2, 1, 65535, 65535, 65535, 65535, 1,     0x8000, 65535, 65535,
                  2, 5, 4, 3, 65535, 65535, 65535, 65535, 65535, 0,      65535, 65535};
         }},
        {"two corners at one place", [](std::vector<u16>& v, std::vector<u16>&) { v[12] = 1; }},
        {"a neighbour that does not list the first back",
         [](std::vector<u16>&, std::vector<u16>& p) { p[21] = 65535; }},
        {"a neighbour folded back over the first",
         [](std::vector<u16>& v, std::vector<u16>&)
         {
             v[12] = 0;
             v[15] = 0;
         }},
        {"a portal toward the high x side on the low x edge",
         [](std::vector<u16>&, std::vector<u16>& p) { p[9] = 0x8002; }},
        {"a corner past the grid", [](std::vector<u16>& v, std::vector<u16>&) { v[12] = 33; }},
        {"a corner that is no vertex", [](std::vector<u16>&, std::vector<u16>& p) { p[13] = 6; }},
    };
    for (const auto& b : broken)
    {
        EXPECT_FALSE(check(b.mChange)) << b.mWhat;
    }
}

// Cells connected one way, toward a cell without an area, off the grid, or with a portal mark
// toward a side they connect to are held to what the layer builder writes.
TEST(NavMeshLayerConnections, OnlyConnectionsBothWalkableEndsHoldAreKept)
{
    // A row of three cells (0, 1, 2) and one of three below (3, 4, 5); cell 5 has no area.
    dtTileCacheLayerHeader header{};
    header.width = 3;
    header.height = 2;
    std::vector<u8> heights(6, 0), areas = {1, 1, 1, 1, 1, 0}, regs(6, 0);
    // Directions: 0 toward -x, 1 toward +z, 2 toward +x, 3 toward -z.
    std::vector<u8> cons = {
        0x4 | 0x2 | 0x1, // 0: +x to 1 (returned), +z to 3 (returned), -x off the grid
        0x1 | 0x4 | 0x10 |
            0x2,    // 1: -x to 0, +x to 2 (not returned), a portal toward -x where it connects, +z to 4
        0x2,        // 2: +z to 5 (no area)
        0x8,        // 3: -z to 0
        0x8 | 0x40, // 4: -z to 1, a portal toward +x
        0xf,        // 5: no area
    };
    EXPECT_FALSE(fLayerConnectionsAreHeld(areas.data(), cons.data(), 3, 2));
    dtTileCacheLayer layer{};
    layer.header = &header;
    layer.heights = heights.data();
    layer.areas = areas.data();
    layer.cons = cons.data();
    layer.regs = regs.data();
    fHoldLayerConnections(layer);
    EXPECT_EQ(cons, (std::vector<u8>{0x4 | 0x2, 0x1 | 0x2, 0, 0x8, 0x8 | 0x40, 0}));
    EXPECT_TRUE(fLayerConnectionsAreHeld(areas.data(), cons.data(), 3, 2));
}
} // namespace Ekr::Pathfinding
