/*
 * Compares the answers of a kd-tree over triangle soups with a plain loop over the triangles, or
 * with results worked out by hand. The query tests build the tree from a soup, random with a fixed
 * seed or a few triangles placed by hand, and one test gives the build an index out of range. The
 * debug drawing test instead loads a stored tree laid out node by node, so that the box of each
 * node is known beforehand. The random tests check both sides: what the loop finds the tree must
 * report, and where the loop finds nothing the tree must stay silent.
 */
#include "engine/gfxscene/tPolySoupKdTree.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// Owns the arrays behind a soup. fAdd shares no vertices between triangles, so triangle i uses
// vertices 3i to 3i + 2.
struct tSoupFixture
{
    std::vector<tVec3f> mVertices;
    std::vector<lip::tPolySoupTriangle> mTriangles;

    void fAdd(const tVec3f& a, const tVec3f& b, const tVec3f& c)
    {
        // Read before the insert, so it is the index of the first of the three new vertices: the
        // third triangle added gets 6, 7 and 8.
        const u32 base = static_cast<u32>(mVertices.size());
        mVertices.insert(mVertices.end(), {a, b, c});
        lip::tPolySoupTriangle& t = mTriangles.emplace_back();
        t.mIndices[0] = base;
        t.mIndices[1] = base + 1;
        t.mIndices[2] = base + 2;
        t.mUnused = 0;
    }
    tPolySoup fSoup() const
    {
        // The result points into the two vectors. A later fAdd may move their storage, so take the
        // soup again after the last change.
        return {mVertices.data(), static_cast<u32>(mVertices.size()), mTriangles.data(),
                static_cast<u32>(mTriangles.size())};
    }
};

// Random small triangles in a 100-unit cube from a fixed seed.
tSoupFixture fRandomSoup(u32 count, u32 seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<f32> position(-50.f, 50.f);
    std::uniform_real_distribution<f32> offset(-6.f, 6.f);
    tSoupFixture soup;
    for (u32 i = 0; i < count; ++i)
    {
        // The order in which the three arguments draw from the generator is left to the compiler,
        // so one seed can give other points elsewhere. The tests therefore compare with the loop
        // and hold no fixed coordinates of random triangles.
        const tVec3f a(position(random), position(random), position(random));
        soup.fAdd(a, a + tVec3f(offset(random), offset(random), offset(random)),
                  a + tVec3f(offset(random), offset(random), offset(random)));
    }
    return soup;
}

// Independent reference: the plane crossing of the segment, then a same-side test on the three
// edges; only a segment running against the normal (e1 x e2) counts.
bool fBruteForceHit(const Math::tTrianglef& tri, const tVec3f& o, const tVec3f& d, f64& outT)
{
    // Both operands are widened before the subtraction, so the reference does not take on the
    // rounding of f32 differences.
    const auto sub = [](const tVec3f& a, const tVec3f& b) {
        return std::vector<f64>{f64(a.x) - b.x, f64(a.y) - b.y, f64(a.z) - b.z};
    };
    const auto cross = [](const std::vector<f64>& a, const std::vector<f64>& b) {
        return std::vector<f64>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                a[0] * b[1] - a[1] * b[0]};
    };
    const auto dot = [](const std::vector<f64>& a, const std::vector<f64>& b)
    { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const std::vector<f64> n = cross(sub(tri.mB, tri.mA), sub(tri.mC, tri.mA));
    const std::vector<f64> dd{d.x, d.y, d.z};
    const f64 nd = dot(n, dd);
    // Besides back faces this turns away segments parallel to the plane and triangles without
    // area, whose normal is zero, and so keeps the division below from dividing by zero.
    if (nd >= -1e-6)
    {
        return false;
    }
    // Solves n · (o + d * t - A) = 0 for t. For the triangle at y = 5 in the next test, n is (0,
    // 100, 0); from y = 10 with d.y = -11 this gives -500 / -1100 = 5/11. As d is the whole
    // segment, 0 to 1 runs from its start to its end.
    const f64 t = -dot(n, sub(o, tri.mA)) / nd;
    if (t < 0.0 || t > 1.0)
    {
        return false;
    }
    const tVec3f p(f32(o.x + d.x * t), f32(o.y + d.y * t), f32(o.z + d.z * t));
    const tVec3f corners[3] = {tri.mA, tri.mB, tri.mC};
    for (int k = 0; k < 3; ++k)
    {
        // For a point inside, the cross product of each edge with the vector to the point runs
        // along n. A product of zero, a point on the edge itself, still counts as a hit.
        if (dot(cross(sub(corners[(k + 1) % 3], corners[k]), sub(p, corners[k])), n) < 0.0)
        {
            return false;
        }
    }
    outT = t;
    return true;
}
} // namespace

TEST(PolySoupKdTree, SegmentQueriesMatchBruteForce)
{
    const tSoupFixture soup = fRandomSoup(400, 1234);
    tPolySoupKdTree tree;
    ASSERT_TRUE(tree.fBuild(soup.fSoup()));
    // An unsplit tree would be one leaf, and the queries below would say nothing about the walk
    // through inner nodes.
    ASSERT_NE(tree.fBuiltTree().fRoot().mChildren[0], nullptr) << "400 triangles should split";
    EXPECT_NE(tree.fBuiltTree().fRoot().mAxis, 1u) << "the root never splits on y";

    std::mt19937 random(99);
    std::uniform_real_distribution<f32> position(-60.f, 60.f);
    u32 hits = 0;
    for (u32 q = 0; q < 500; ++q)
    {
        const tVec3f o(position(random), position(random), position(random));
        const tVec3f e(position(random), position(random), position(random));
        const Math::tRayf segment(o, e);
        // Above the largest t a hit can have, which is 1, so the first hit always replaces it.
        f64 bestT = 2.0;
        s32 best = -1;
        for (u32 i = 0; i < soup.mTriangles.size(); ++i)
        {
            // Left unset: fBruteForceHit writes it only on a hit, and the && reads it only after
            // one.
            f64 t;
            if (fBruteForceHit(soup.fSoup().fTriangle(i), o, segment.mExtent, t) && t < bestT)
            {
                bestT = t;
                best = static_cast<s32>(i);
            }
        }
        tSegmentHit hit;
        const bool found = tree.fRayCast(segment, hit);
        ASSERT_EQ(found, best >= 0) << "query " << q;
        if (found)
        {
            ++hits;
            EXPECT_NEAR(hit.mT, bestT, 1e-4) << "query " << q;
            EXPECT_NEAR(hit.mNormal.fLength(), 1.f, 1e-5f);
        }
    }
    // Keeps the test from passing on misses alone, where the distance and normal checks would not
    // run.
    EXPECT_GT(hits, 20u);
}

TEST(PolySoupKdTree, BackFacesAndTheNearerOfTwoHits)
{
    tSoupFixture soup;
    // Facing +y: e1 = (0, 0, 1), e2 = (1, 0, 0), e1 x e2 = (0, 1, 0). One at y = 0, one at y = 5,
    // far apart in x so that a split can separate them.
    soup.fAdd(tVec3f(0, 0, 0), tVec3f(0, 0, 10), tVec3f(10, 0, 0));
    soup.fAdd(tVec3f(0, 5, 0), tVec3f(0, 5, 10), tVec3f(10, 5, 0));
    tPolySoupKdTree tree;
    ASSERT_TRUE(tree.fBuild(soup.fSoup()));

    tSegmentHit down;
    // The segment falls 11 units from y = 10, so it meets the upper triangle at 5/11 and the lower
    // one at 10/11. Triangle 1 has to win although it was added last.
    ASSERT_TRUE(tree.fRayCast(Math::tRayf(tVec3f(1, 10, 1), tVec3f(1, -1, 1)), down));
    EXPECT_EQ(down.mTriangle, 1);
    EXPECT_FLOAT_EQ(down.mT, 5.f / 11.f);
    EXPECT_EQ(down.mNormal, tVec3f(0, 1, 0));

    tSegmentHit up;
    EXPECT_FALSE(tree.fRayCast(Math::tRayf(tVec3f(1, -1, 1), tVec3f(1, 10, 1)), up)) << "back faces only";
    // After a miss the hit names no triangle, and its distance lies far beyond the 0 to 1 of a
    // segment.
    EXPECT_EQ(up.mTriangle, -1);
    EXPECT_EQ(up.mT, 1e10f);
}

TEST(PolySoupKdTree, FrustumAndBoxGather)
{
    const tSoupFixture soup = fRandomSoup(300, 77);
    tPolySoupKdTree tree;
    ASSERT_TRUE(tree.fBuild(soup.fSoup()));

    // A box as six planes, n·p + w <= 0 inside.
    const auto boxPlanes = [](const Math::tAabbf& b, Math::tPlanef* out)
    {
        // With mMax.x = 3 a point at x = 4 gives 4 - 3 = 1, outside. The negated normal does the
        // same for the lower side: with mMin.x = 1 a point at x = 0 gives -0 + 1 = 1.
        out[0] = Math::tPlanef(1, 0, 0, -b.mMax.x);
        out[1] = Math::tPlanef(-1, 0, 0, b.mMin.x);
        out[2] = Math::tPlanef(0, 1, 0, -b.mMax.y);
        out[3] = Math::tPlanef(0, -1, 0, b.mMin.y);
        out[4] = Math::tPlanef(0, 0, 1, -b.mMax.z);
        out[5] = Math::tPlanef(0, 0, -1, b.mMin.z);
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<f32> position(-60.f, 60.f);
    // The lower limit above zero keeps each query box from being flat.
    std::uniform_real_distribution<f32> size(0.5f, 15.f);
    for (u32 q = 0; q < 200; ++q)
    {
        const tVec3f lo(position(random), position(random), position(random));
        const Math::tAabbf query(lo, lo + tVec3f(size(random), size(random), size(random)));
        bool anyTouching = false;
        u32 touching = 0;
        for (u32 i = 0; i < soup.mTriangles.size(); ++i)
        {
            // The expectation rests on the triangle's bounding box, not its surface: a slanted
            // triangle counts even if only an empty corner of its box reaches the query.
            const bool touches = Math::tAabbf(soup.fSoup().fTriangle(i)).fIntersects(query);
            touching += touches ? 1u : 0u;
            anyTouching = anyTouching || touches;
        }
        tGrowableArray<Math::tTrianglef> gathered;
        tree.fGatherTriangles(query, gathered);
        // Every touching triangle comes at least once, nothing else comes.
        EXPECT_GE(gathered.fCount(), touching);
        for (u32 i = 0; i < gathered.fCount(); ++i)
        {
            EXPECT_TRUE(Math::tAabbf(gathered[i]).fIntersects(query));
        }
        Math::tPlanef planes[6];
        boxPlanes(query, planes);
        // Box and planes describe the same volume, so both must agree. That holds because the
        // planes lie along the axes; with slanted planes a box can pass each plane alone and still
        // miss the volume.
        EXPECT_EQ(tree.fIntersectsFrustum(planes), anyTouching) << "query " << q;
    }
    // A volume holding the whole tree answers true at once.
    Math::tPlanef all[6];
    // Vertices reach at most 56 on each axis, 50 for the first corner plus an offset of 6, so 100
    // encloses them all.
    boxPlanes(Math::tAabbf(tVec3f(-100, -100, -100), tVec3f(100, 100, 100)), all);
    EXPECT_TRUE(tree.fIntersectsFrustum(all));
}

TEST(PolySoupKdTree, RefusesVertexIndicesOutsideTheSoup)
{
    tSoupFixture soup;
    soup.fAdd(tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 0, 0));
    // Three vertices make 0 to 2 valid, so 3 is the first index outside and also shows a bounds
    // check that is off by one.
    soup.mTriangles[0].mIndices[2] = 3;
    tPolySoupKdTree tree;
    EXPECT_FALSE(tree.fBuild(soup.fSoup()));
    EXPECT_FALSE(tree.fIsReady());
    tSegmentHit hit;
    // The segment runs through vertex 0 against the normal, yet a tree that refused its soup has
    // to answer with a miss.
    EXPECT_FALSE(tree.fRayCast(Math::tRayf(tVec3f(0, 1, 0), tVec3f(0, -1, 0)), hit));
}

namespace
{
// Keeps the boxes in the order they are drawn, so the test can check the order of the children as
// well as their number.
class tRecordedBoxes final : public tDebugDraw
{
public:
    void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override
    {
        mBoxes.push_back({box, colour});
    }
    std::vector<std::pair<Math::tObbf, Math::tVec4f>> mBoxes;
};

// A stored tree over (0, 0, 0)-(2, 2, 2): the root splits x at 0.5, its upper child splits z at
// 1.5 into two leaves, its lower child is a leaf.
struct tStoredTreeImage
{
    // Tree and nodes share one object because each link is set against an image that spans exactly
    // this object.
    lip::tPolySoupKdTree mTree;
    lip::tPolySoupKdNode mNodes[4];

    tStoredTreeImage()
    {
        // Has to come first, as it would wipe whatever was set before it. It also leaves the child
        // links of the three leaves at zero.
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        const lip::tImageView image{reinterpret_cast<const u8*>(this), sizeof(*this)};
        mTree.mBounds = Math::tAabbf(tVec3f(0, 0, 0), tVec3f(2, 2, 2));
        mTree.mFirstSplit.mAxis = 0;
        mTree.mFirstSplit.mSplitPosition = 0.5f;
        mNodes[0].mAxis = 2;
        mNodes[0].mSplitPosition = 1.5f;
        // Child 0 is the upper side of a split and child 1 the lower: node 0 covers x from 0.5 to
        // 2, node 1 from 0 to 0.5.
        EXPECT_TRUE(mTree.mFirstSplit.mChildren[0].fSet(&mNodes[0], image));
        EXPECT_TRUE(mTree.mFirstSplit.mChildren[1].fSet(&mNodes[1], image));
        EXPECT_TRUE(mNodes[0].mChildren[0].fSet(&mNodes[2], image));
        EXPECT_TRUE(mNodes[0].mChildren[1].fSet(&mNodes[3], image));
        // Without this the zero from the memset would stand in the leaves, which is the axis value
        // of a split on x.
        mNodes[1].mAxis = mNodes[2].mAxis = mNodes[3].mAxis = tPolySoupKdTree::cAxisNone;
    }
};
} // namespace

// The boxes of the nodes at one depth, carried by a matrix that doubles x, flattens z (a zero
// column is kept as it is) and moves by 10 along x.
TEST(PolySoupKdTree, DebugDrawingShowsTheNodesOfOneLevel)
{
    const tStoredTreeImage image;
    tSoupFixture soup;
    soup.fAdd(tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 0, 0));
    tPolySoupKdTree tree;
    // The one triangle reaches only to 1 while the expected boxes fill 0 to 2, so they must come
    // from the stored bounds and splits.
    ASSERT_TRUE(tree.fUseStored(soup.fSoup(), image.mTree));
    // x becomes 2x + 10, so the centre 1.25 lands on 12.5 and 0.25 on 10.5. A half size takes only
    // the factor: 0.75 becomes 1.5.
    const Math::tMat3f transform(tVec3f(2, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 0), tVec3f(10, 0, 0));
    const Math::tVec4f red(1, 0, 0, 0.25f);
    const Math::tVec4f green(0, 1, 0, 0.25f);
    struct tBox
    {
        tVec3f mCenter;
        tVec3f mExtents;
        Math::tVec4f mColour;
    };
    const struct
    {
        // -1 asks for the root itself, 0 for its two children and 1 for theirs. Level 2 lies below
        // the deepest leaf and draws nothing.
        s32 mLevel;
        std::vector<tBox> mBoxes;
    } cases[] = {
        // The root's centre (1, 1, 1) lands on (12, 1, 0), half sizes (1, 1, 1) become (2, 1, 0).
        {-1, {{tVec3f(12, 1, 0), tVec3f(2, 1, 0), red}}},
        // Upper x 0.5 to 2 (centre 1.25), lower x 0 to 0.5 (centre 0.25).
        {0,
         {{tVec3f(12.5f, 1, 0), tVec3f(1.5f, 1, 0), red}, {tVec3f(10.5f, 1, 0), tVec3f(0.5f, 1, 0), green}}},
        // Only the upper child has children; z is flattened, so both land on one centre.
        {1,
         {{tVec3f(12.5f, 1, 0), tVec3f(1.5f, 1, 0), red}, {tVec3f(12.5f, 1, 0), tVec3f(1.5f, 1, 0), green}}},
        {2, {}},
    };
    for (const auto& c : cases)
    {
        tRecordedBoxes drawn;
        tree.fDebugRender(transform, drawn, c.mLevel);
        ASSERT_EQ(drawn.mBoxes.size(), c.mBoxes.size()) << c.mLevel;
        for (size_t i = 0; i < c.mBoxes.size(); ++i)
        {
            const Math::tObbf& box = drawn.mBoxes[i].first;
            EXPECT_EQ(box.mCenter, c.mBoxes[i].mCenter) << c.mLevel << " " << i;
            EXPECT_EQ(box.mExtents, c.mBoxes[i].mExtents) << c.mLevel << " " << i;
            // The factor 2 has moved into the extents, so the x axis has unit length again. The z
            // column has no length to divide by and stays zero.
            EXPECT_EQ(box.mAxes[0], tVec3f(1, 0, 0));
            EXPECT_EQ(box.mAxes[1], tVec3f(0, 1, 0));
            EXPECT_EQ(box.mAxes[2], tVec3f(0, 0, 0));
            EXPECT_EQ(drawn.mBoxes[i].second, c.mBoxes[i].mColour) << c.mLevel << " " << i;
        }
    }
}
} // namespace Ekr::Gfx
