/*
 * Checks hull building, mesh intake, corner queries and simplifying on small point sets whose
 * answers can be worked out by hand, and on random clouds. The helpers measure how far a point
 * lies in front of a hull and gather face edges and listed edges as sets, so the two can be
 * compared whatever their order or direction. The expected counts follow from a closed
 * triangulated surface, where each face has three edges and each edge two faces. Simplifying
 * depends on the Physics_HullThresh variable, which one test lowers for a single block.
 */
#include "engine/physics/hull/tConvexHull.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace Ekr::Math
{
namespace
{
std::vector<tVec3f> fCube()
{
    std::vector<tVec3f> corners;
    for (u32 i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose x, y and z: 5 gives (1, 0, 1), and (1, 1, 1) comes last.
        corners.push_back(tVec3f((i & 1) ? 1.f : 0.f, (i & 2) ? 1.f : 0.f, (i & 4) ? 1.f : 0.f));
    }
    return corners;
}

tHullVertices fView(const std::vector<tVec3f>& points)
{
    return tHullVertices(points.data(), static_cast<u32>(points.size()));
}

// How far the point lies in front of the hull's face planes, at most.
f32 fOutside(const tConvexHull& hull, const tVec3f& point)
{
    // A hull without faces leaves this at -infinity. A negative answer means inside: the centre of
    // the unit cube gives -0.5.
    f32 most = -cInfinity;
    for (const tConvexHull::tFace& face : hull.fFaces())
    {
        tVec3f normal = face.fNormal(hull);
        normal /= normal.fLength();
        most = fMax(most, normal.fDot(point - hull.fVerts()[face.mA]));
    }
    return most;
}

// The undirected edges of the faces and of the edge list, as sets.
std::set<std::pair<u32, u32>> fFaceEdges(const tConvexHull& hull)
{
    std::set<std::pair<u32, u32>> edges;
    // The smaller index goes first, so (4, 1) and (1, 4) become one entry.
    const auto add = [&](u32 a, u32 b) { edges.insert({std::min(a, b), std::max(a, b)}); };
    for (const tConvexHull::tFace& face : hull.fFaces())
    {
        add(face.mA, face.mB);
        add(face.mB, face.mC);
        add(face.mC, face.mA);
    }
    return edges;
}

std::set<std::pair<u32, u32>> fListedEdges(const tConvexHull& hull)
{
    std::set<std::pair<u32, u32>> edges;
    for (const tVec2u& edge : hull.fEdges())
    {
        // A set hides an edge that is listed twice; the edge count in the cube test catches that.
        edges.insert({std::min(edge.x, edge.y), std::max(edge.x, edge.y)});
    }
    return edges;
}

TEST(ConvexHull, ACubeWithPointsOnOrNearAFaceKeepsOnlyPointsFarEnoughOutside)
{
    // A closed triangulated hull of V corners has 2V - 4 faces and 3V - 6 edges.
    struct tCase
    {
        const char* mName;
        std::vector<tVec3f> mExtra;
        u32 mVertices;
    };
    // The cube has 12 faces and 18 edges. The point 0.006 outside sees only the two triangles of
    // its side: they go, four new ones join their rim to the point, and the hull has 14 faces and
    // 21 edges.
    const tCase cases[] = {
        {"the cube alone", {}, 8},
        {"a point on a face", {tVec3f(0.5f, 1.f, 0.5f)}, 8},
        {"a point 0.004 outside a face", {tVec3f(0.5f, 1.004f, 0.5f)}, 8},
        {"a point 0.006 outside a face", {tVec3f(0.5f, 1.006f, 0.5f)}, 9},
        {"a point inside", {tVec3f(0.5f, 0.5f, 0.5f)}, 8},
    };
    for (const tCase& c : cases)
    {
        std::vector<tVec3f> points = fCube();
        points.insert(points.end(), c.mExtra.begin(), c.mExtra.end());
        tConvexHull hull;
        ASSERT_TRUE(hull.fBuild(fView(points), tMat3f::cIdentity)) << c.mName;
        EXPECT_EQ(hull.fVerts().fCount(), c.mVertices) << c.mName;
        EXPECT_EQ(hull.fFaces().fCount(), 2 * c.mVertices - 4) << c.mName;
        EXPECT_EQ(hull.fEdges().fCount(), 3 * c.mVertices - 6) << c.mName;
        EXPECT_TRUE(hull.fIsValid()) << c.mName;
        EXPECT_EQ(fListedEdges(hull), fFaceEdges(hull)) << c.mName;
        for (const tVec3f& point : points)
        {
            // This holds for the points left out as well, such as the one at 0.004.
            EXPECT_LT(fOutside(hull, point), 0.005f) << c.mName;
        }
    }
}

TEST(ConvexHull, OfTwoPointsWithinOneHundredthTheFirstIsKept)
{
    std::vector<tVec3f> points = fCube();
    // It differs from that corner by 0.009, 0.009 and 0.01, so every axis is within the merge
    // distance.
    const tVec3f early(1.009f, 0.991f, 1.01f);
    points.insert(points.begin(), early); // near the corner (1, 1, 1), which comes later
    tConvexHull hull;
    ASSERT_TRUE(hull.fBuild(fView(points), tMat3f::cIdentity));
    ASSERT_EQ(hull.fVerts().fCount(), 8u);
    bool sawEarly = false;
    for (const tVec3f& vertex : hull.fVerts())
    {
        // Tolerance 0 asks for the exact coordinates; one of 0.01 could not tell the two points
        // apart.
        sawEarly = sawEarly || vertex.fEqual(early, 0.f);
        EXPECT_FALSE(vertex.fEqual(tVec3f(1.f), 0.f));
    }
    EXPECT_TRUE(sawEarly);
}

TEST(ConvexHull, TooFewDistinctPointsOrPointsOnOneLineLeaveAnEmptyHullAndAWarning)
{
    // No points, three points, four points of which the last merges into the origin, and four on
    // one line. The first three fail the count of distinct points, the last the area test.
    const std::vector<tVec3f> cases[] = {
        {},
        {tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f)},
        {tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f), tVec3f(0.005f, 0.f, 0.005f)},
        {tVec3f(0.f), tVec3f(1.f, 1.f, 1.f), tVec3f(2.f, 2.f, 2.f), tVec3f(3.f, 3.f, 3.f)},
    };
    for (const std::vector<tVec3f>& points : cases)
    {
        tConvexHull hull;
        // A good hull comes first, so the empty arrays below show that the failed build cleared
        // it.
        ASSERT_TRUE(hull.fBuild(fView(fCube()), tMat3f::cIdentity));
        // Capturing starts after the good build, so the warning found belongs to the failing one.
        tLogCapture log;
        EXPECT_FALSE(hull.fBuild(fView(points), tMat3f::cIdentity)) << points.size();
        EXPECT_EQ(hull.fVerts().fCount(), 0u);
        EXPECT_EQ(hull.fFaces().fCount(), 0u);
        EXPECT_EQ(hull.fEdges().fCount(), 0u);
        EXPECT_NE(log.fText().find("Warning"), std::string::npos);
        EXPECT_EQ(hull.fSupportIndex(tVec3f(1.f, 0.f, 0.f)), -1);
        EXPECT_EQ(hull.fCentroid(), tVec3f(0.f));
    }
}

TEST(ConvexHull, PointsInOnePlaneGiveAFlatHullOfFourFaces)
{
    // The build starts at (0, 0, 0), takes (3, 0, 1) at distance 3.16, then (0, 0, 2), the
    // farthest from their line. All other heights over that plane are 0, so one of those points
    // becomes the apex and none can lie 0.005 in front of a face: growth adds nothing.
    const std::vector<tVec3f> points = {tVec3f(0.f, 0.f, 0.f), tVec3f(2.f, 0.f, 0.f), tVec3f(0.f, 0.f, 2.f),
                                        tVec3f(2.f, 0.f, 2.f), tVec3f(1.f, 0.f, 1.f), tVec3f(3.f, 0.f, 1.f)};
    tConvexHull hull;
    ASSERT_TRUE(hull.fBuild(fView(points), tMat3f::cIdentity));
    EXPECT_EQ(hull.fVerts().fCount(), 4u);
    EXPECT_EQ(hull.fFaces().fCount(), 4u);
}

TEST(ConvexHull, AMeshIsTakenAsItIs)
{
    const std::vector<tVec3f> vertices = {tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f),
                                          tVec3f(0.f, 0.f, 1.f)};
    // The low 16 bits of 0x10003 are 3, so the second face is (3, 2, 1). The seventh index starts
    // a triple that is never completed.
    const u32 indices[] = {0, 1, 2, 0x10003u, 2, 1, 3};
    tConvexHull hull;
    hull.fSetFromMesh(fView(vertices), indices, 7);
    ASSERT_EQ(hull.fFaces().fCount(), 2u);
    EXPECT_EQ(hull.fFaces()[1].mA, 3u);
    EXPECT_EQ(hull.fFaces()[1].mC, 1u);
    EXPECT_EQ(hull.fEdges().fCount(), 0u);
    EXPECT_EQ(hull.fVerts().fCount(), 4u);
}

TEST(ConvexHull, SmallQueriesAnswerFromTheCorners)
{
    const std::vector<tVec3f> vertices = {tVec3f(0.f), tVec3f(1.f, 0.f, 2.f), tVec3f(1.f, 3.f, 0.f),
                                          tVec3f(0.f, 1.f, 1.f)};
    tConvexHull hull;
    // With a count of 0 the index pointer is never read.
    hull.fSetFromMesh(fView(vertices), nullptr, 0);
    // Corners 1 and 2 both reach 1 along x.
    EXPECT_EQ(hull.fSupportIndex(tVec3f(1.f, 0.f, 0.f)), 1) << "ties keep the lower index";
    EXPECT_EQ(hull.fSupportPoint(tVec3f(0.f, 1.f, 0.f)), tVec3f(1.f, 3.f, 0.f));
    // The corners sum to (2, 4, 3), divided by 4. These values are exact in binary, so plain
    // equality works.
    EXPECT_EQ(hull.fCentroid(), tVec3f(0.5f, 1.f, 0.75f));
    // Scale comes before the shift: (1, 0, 2) becomes (2, 0, 4), then z rises by 5 to 9.
    tMat3f m(2.f);
    m.fSetTranslation(tVec3f(0.f, 0.f, 5.f));
    const tConvexHull moved = hull.fTransformed(m);
    EXPECT_EQ(moved.fVerts()[1], tVec3f(2.f, 0.f, 9.f));
    EXPECT_EQ(hull.fVerts()[1], tVec3f(1.f, 0.f, 2.f));
}

TEST(ConvexHull, WithoutAThresholdSimplifyingChangesNothing)
{
    std::vector<tVec3f> points = fCube();
    // It lies 0.01 outside two faces, enough to become a corner, and 0.1 away along z, too far to
    // merge.
    points.push_back(tVec3f(1.01f, 1.01f, 0.9f)); // a corner 0.1 from (1, 1, 1)
    tConvexHull hull;
    ASSERT_TRUE(hull.fBuild(fView(points), tMat3f::cIdentity));
    ASSERT_EQ(hull.fVerts().fCount(), 9u);
    const tConvexHull before = hull;
    {
        // The override ends with this block, so the later call sees the default again.
        const tScopedDevVar threshold("Physics_HullThresh", "0");
        hull.fSimplify();
    }
    ASSERT_EQ(hull.fVerts().fCount(), before.fVerts().fCount());
    ASSERT_EQ(hull.fFaces().fCount(), before.fFaces().fCount());
    for (u32 i = 0; i < hull.fFaces().fCount(); ++i)
    {
        EXPECT_EQ(hull.fFaces()[i].mA, before.fFaces()[i].mA);
        EXPECT_EQ(hull.fFaces()[i].mB, before.fFaces()[i].mB);
        EXPECT_EQ(hull.fFaces()[i].mC, before.fFaces()[i].mC);
    }
    // With the default threshold (0.2) one of the two close corners goes.
    hull.fSimplify();
    // The close pair is about 0.101 apart and the other edges are far longer than 0.2, so just one
    // collapse can happen.
    EXPECT_EQ(hull.fVerts().fCount(), 8u);
    EXPECT_TRUE(hull.fIsValid());
    EXPECT_EQ(fListedEdges(hull), fFaceEdges(hull));
}

TEST(ConvexHull, RandomCloudsGiveValidHullsThatCoverEveryPoint)
{
    // The fixed seed gives the same clouds on every run.
    tRandom random(55);
    for (u32 cloud = 0; cloud < 12; ++cloud)
    {
        std::vector<tVec3f> points;
        // Sizes run from 8 points in the first cloud to 140 in the last.
        const u32 count = 8 + cloud * 12;
        for (u32 i = 0; i < count; ++i)
        {
            // Sequenced draws: x, then y, then z.
            const f32 x = random.fFloat(-1.f, 1.f);
            const f32 y = random.fFloat(-0.5f, 0.5f);
            const f32 z = random.fFloat(-2.f, 2.f);
            points.push_back(tVec3f(x, y, z));
        }
        // The axis has unit length, as 0.36 + 0.64 = 1, and the angle grows from 0 to 3.3 radians.
        const tMat3f matrix(tQuatf(tAxisAnglef(tVec3f(0.f, 0.6f, 0.8f), 0.3f * static_cast<f32>(cloud))),
                            tVec3f(static_cast<f32>(cloud), 1.f, -2.f));
        tConvexHull hull;
        ASSERT_TRUE(hull.fBuild(fView(points), matrix)) << cloud;
        EXPECT_TRUE(hull.fIsValid()) << cloud;
        EXPECT_EQ(fListedEdges(hull), fFaceEdges(hull)) << cloud;
        EXPECT_EQ(hull.fFaces().fCount(), 2 * hull.fVerts().fCount() - 4) << cloud;

        std::vector<tVec3f> moved;
        for (const tVec3f& point : points)
        {
            // The hull's corners were carried by the matrix, so the points must be too before they
            // are compared.
            moved.push_back(matrix.fXformPoint(point));
        }
        for (const tVec3f& point : moved)
        {
            bool covered = fOutside(hull, point) < 0.005f;
            for (const tVec3f& other : moved)
            {
                // A point merged into an earlier one may itself lie 0.005 or more outside; a
                // neighbour within 0.01 must then be covered.
                covered = covered || (other.fEqual(point, 0.01f) && fOutside(hull, other) < 0.005f);
            }
            EXPECT_TRUE(covered) << cloud;
        }

        const u32 corners = hull.fVerts().fCount();
        hull.fSimplify();
        EXPECT_TRUE(hull.fIsValid()) << cloud;
        EXPECT_LE(hull.fVerts().fCount(), corners) << cloud;
        EXPECT_EQ(fListedEdges(hull), fFaceEdges(hull)) << cloud;
        for (const tConvexHull::tFace& face : hull.fFaces())
        {
            // Each collapse shortens the corner array, so a face index that was not lowered could
            // point past its end.
            EXPECT_LT(face.mA, hull.fVerts().fCount());
            EXPECT_LT(face.mB, hull.fVerts().fCount());
            EXPECT_LT(face.mC, hull.fVerts().fCount());
        }
    }
}
} // namespace
} // namespace Ekr::Math
