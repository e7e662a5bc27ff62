#include "engine/nav/graph/tNavGraph.hpp"

#include "engine/nav/graph/NavGraphDevVars.hpp"
#include "engine/nav/graph/tNavGraphOpenList.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace Ekr
{
namespace
{
template <typename tVar, typename tValue>
class tScopedValue
{
public:
    tScopedValue(tVar& var, tValue value) : mVar(var), mOld(var.mValue) { var.mValue = value; }
    ~tScopedValue() { mVar.mValue = mOld; }

private:
    tVar& mVar;
    decltype(tVar::mValue) mOld;
};

// A path point with a footprint of the given X and Z axes at a position.
class tTestPoint final : public tNavGraphPoint
{
public:
    tTestPoint(const Math::tVec3f& position, const Math::tVec3f& x, const Math::tVec3f& z)
    {
        mToWorld = Math::tMat3f(Math::tVec3f(1.f, 1.f, 1.f));
        mToWorld.fSetColumn(0, x);
        mToWorld.fSetColumn(2, z);
        mToWorld.fSetTranslation(position);
    }
    tTestPoint(const Math::tVec3f& position, f32 radius)
        : tTestPoint(position, Math::tVec3f(radius, 0.f, 0.f), Math::tVec3f(0.f, 0.f, radius))
    {
    }

    const Math::tMat3f& fNavObjectToWorld() const override { return mToWorld; }
    Math::tMat3f fNavWorldToObject() const override { return mToWorld.fInverse(); }
    u32 fNextPointCount() const override { return static_cast<u32>(mNext.size()); }
    tNavGraphPoint* fNextPoint(u32 index) const override { return mNext[index]; }
    u32 fPrevPointCount() const override { return static_cast<u32>(mPrev.size()); }
    tNavGraphPoint* fPrevPoint(u32 index) const override { return mPrev[index]; }
    void fNavAddRef() override { ++mRefs; }
    void fNavRelease() override { --mRefs; }

    // Links this point to the next one both ways.
    void fLink(tTestPoint& next)
    {
        mNext.push_back(&next);
        next.mPrev.push_back(this);
    }

    Math::tMat3f mToWorld;
    std::vector<tTestPoint*> mNext;
    std::vector<tTestPoint*> mPrev;
    s32 mRefs = 0;
};

class tRecorder final : public tDebugDraw
{
public:
    void fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f&) override { ++mShapes; }
    void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f&) override
    {
        mSpheres.push_back(sphere.mCenter);
    }
    void fAddLine(const Math::tVec3f&, const Math::tVec3f&, const Math::tVec4f&) override { ++mLines; }
    void fAddPlane(const Math::tVec3f&, const Math::tVec3f&, f32 size, const Math::tVec4f&) override
    {
        ++mPlanes;
        EXPECT_EQ(size, 10.f);
    }
    u32 mShapes = 0;
    u32 mLines = 0;
    u32 mPlanes = 0;
    std::vector<Math::tVec3f> mSpheres;
};

// 0 (0,0) - 1 (10,0) - 2 (10,10), footprints of radius 2, corridors as wide.
class NavGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPoints.emplace_back(Math::tVec3f(0.f, 0.f, 0.f), 2.f);
        mPoints.emplace_back(Math::tVec3f(10.f, 0.f, 0.f), 2.f);
        mPoints.emplace_back(Math::tVec3f(10.f, 0.f, 10.f), 2.f);
        mPoints[0].fLink(mPoints[1]);
        mPoints[1].fLink(mPoints[2]);
        mGraph.fSetRoot(&mPoints[0], 5);
        mGraph.fGenerate();
    }

    std::deque<tTestPoint> mPoints;
    tNavGraph mGraph;
};
} // namespace

TEST_F(NavGraph, FloodsOneNodePerPointAndOneEdgePerLink)
{
    ASSERT_EQ(mGraph.fNodes().size(), 3u);
    ASSERT_EQ(mGraph.fEdges().size(), 2u);
    EXPECT_EQ(mGraph.fId(), 5u);
    // Seen from both of its ends, a link still makes one edge, from the point met first.
    EXPECT_EQ(mGraph.fEdges()[0].mNodeA, 0);
    EXPECT_EQ(mGraph.fEdges()[0].mNodeB, 1);
    EXPECT_EQ(mGraph.fNodes()[1].mNeighbours, (std::vector<u32>{0, 2}));
    EXPECT_EQ(mPoints[1].mRefs, 1);
    EXPECT_TRUE(mGraph.fBadEdges().empty());

    // The corridor from 0 to 1: x between the node positions, z within the radius.
    const tNavGraphEdge& edge = mGraph.fEdges()[0];
    EXPECT_TRUE(edge.fContains(Math::tVec3f(5.f, 100.f, 1.9f)));
    EXPECT_TRUE(edge.fContains(Math::tVec3f(5.f, 0.f, 2.0009f)));
    EXPECT_FALSE(edge.fContains(Math::tVec3f(5.f, 0.f, 2.01f)));
    EXPECT_FALSE(edge.fContains(Math::tVec3f(-0.5f, 0.f, 0.f)));

    // A cycle joins each pair once; a lone root is one node.
    mPoints[2].fLink(mPoints[0]);
    mGraph.fGenerate();
    EXPECT_EQ(mGraph.fEdges().size(), 3u);
    tTestPoint alone(Math::tVec3f(0.f, 0.f, 0.f), 1.f);
    tNavGraph single;
    single.fSetRoot(&alone, 1);
    single.fGenerate();
    EXPECT_EQ(single.fNodes().size(), 1u);
    EXPECT_TRUE(single.fEdges().empty());
    tNavGraph noRoot;
    noRoot.fGenerate();
    EXPECT_TRUE(noRoot.fNodes().empty());
}

TEST_F(NavGraph, DegenerateEdgesAreSetAsideAndKept)
{
    // Footprint A reaches far along the link with a hair of width: the corridor's low side
    // passes the wrong side of the midpoint.
    tTestPoint a(Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(-100.f, 0.f, 0.01f),
                 Math::tVec3f(0.f, 0.f, 0.001f));
    tTestPoint b(Math::tVec3f(10.f, 0.f, 0.f), 1.f);
    a.fLink(b);
    tNavGraph graph;
    graph.fSetRoot(&a, 0);
    graph.fGenerate();
    ASSERT_EQ(graph.fEdges().size(), 1u);
    EXPECT_EQ(graph.fBadEdges().size(), 1u);
    graph.fGenerate();
    EXPECT_EQ(graph.fBadEdges().size(), 2u);

    // Points at one spot or straight above each other: a degenerate edge, every plane finite.
    // A point without footprint has its cross-section at its centre and a Z-axis cap.
    for (const f32 height : {0.f, 5.f})
    {
        tTestPoint low(Math::tVec3f(3.f, 0.f, 3.f), 1.f);
        tTestPoint high(Math::tVec3f(3.f, height, 3.f), 0.f);
        low.fLink(high);
        tNavGraph stacked;
        stacked.fSetRoot(&low, 0);
        stacked.fGenerate();
        ASSERT_EQ(stacked.fEdges().size(), 1u);
        EXPECT_EQ(stacked.fBadEdges().size(), 1u);
        for (const Math::tPlanef& plane : stacked.fEdges()[0].mHalfSpaces)
        {
            EXPECT_TRUE(std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c) &&
                        std::isfinite(plane.d));
        }
        EXPECT_EQ(stacked.fEdges()[0].mHalfSpaces[1].fNormal().z, 1.f);
    }
}

TEST_F(NavGraph, WalkabilityAndNearestPoints)
{
    EXPECT_TRUE(mGraph.fIsWalkable(Math::tVec3f(1.f, 300.f, 1.f)));
    EXPECT_TRUE(mGraph.fIsWalkable(Math::tVec3f(5.f, -300.f, 1.f)));
    EXPECT_FALSE(mGraph.fIsWalkable(Math::tVec3f(5.f, 0.f, 5.f)));
    // Far from everything the nearest node is by position, never -1.
    EXPECT_EQ(mGraph.fNearestNode(Math::tVec3f(30.f, 0.f, 30.f)), 2u);
    EXPECT_EQ(mGraph.fNearestNode(Math::tVec3f(6.f, 0.f, 0.5f)), 1u);
    const Math::tVec3f onFootprint = mGraph.fNodes()[0].fClosestPoint(Math::tVec3f(-6.f, 3.f, 0.f));
    EXPECT_NEAR(onFootprint.x, -2.f, 1e-5f);
    EXPECT_EQ(onFootprint.y, 0.f);
    const Math::tVec3f snapped = mGraph.fNearestPointOnGraph(Math::tVec3f(5.f, 0.f, 4.f));
    EXPECT_NEAR(snapped.z, 2.f, 1e-5f);
    EXPECT_NEAR(snapped.x, 5.f, 1e-5f);
}

TEST_F(NavGraph, PathQueries)
{
    struct tCase
    {
        const char* mWhat;
        Math::tVec3f mStart;
        Math::tVec3f mGoal;
        std::vector<u32> mNodes;
        std::vector<Math::tVec3f> mPoints;
    };
    const tCase cases[] = {
        {"same node, one corridor holds both",
         Math::tVec3f(0.5f, 0.f, 0.f),
         Math::tVec3f(1.f, 0.f, 0.f),
         {0},
         {Math::tVec3f(0.5f, 0.f, 0.f), Math::tVec3f(1.f, 0.f, 0.f)}},
        {"same node, no corridor",
         Math::tVec3f(-1.f, 0.f, 0.f),
         Math::tVec3f(-1.f, 0.f, 1.f),
         {0},
         {Math::tVec3f(-1.f, 0.f, 0.f), Math::tVec3f(-1.f, 0.f, 0.f), Math::tVec3f(-1.f, 0.f, 1.f)}},
        // Two nodes, the start in the first corridor and the goal in the last (the same one).
        {"first and last corridors",
         Math::tVec3f(3.f, 0.f, 0.f),
         Math::tVec3f(7.f, 0.f, 0.f),
         {1, 0},
         {Math::tVec3f(3.f, 0.f, 0.f), Math::tVec3f(7.f, 0.f, 0.f)}},
        // Node 1 lies 5 from both ends of the corridor the start is in; the first node wins, and
        // the walk enters node 1's disc on the way from the start.
        {"tie to the first node",
         Math::tVec3f(5.f, 0.f, 0.f),
         Math::tVec3f(10.f, 0.f, 5.f),
         {1, 0},
         {Math::tVec3f(5.f, 0.f, 0.f), Math::tVec3f(8.f, 0.f, 0.f), Math::tVec3f(10.f, 0.f, 5.f)}},
        // Snapped onto the nearest outline point first; then where the line to node 1's centre
        // (10, 0) enters its disc of radius 2: (10, 0) + 2 (-5, -2) / sqrt(29).
        {"off the graph",
         Math::tVec3f(5.f, 0.f, -6.f),
         Math::tVec3f(10.f, 0.f, 10.f),
         {2, 1, 0},
         {Math::tVec3f(5.f, 0.f, -2.f), Math::tVec3f(8.14305f, 0.f, -0.742781f),
          Math::tVec3f(10.f, 0.f, 10.f)}},
    };
    for (const tCase& c : cases)
    {
        tNavPathQuery query;
        query.mStart = c.mStart;
        query.mGoal = c.mGoal;
        mGraph.fFindPath(query);
        EXPECT_EQ(std::vector<u32>(query.mNodes.fBegin(), query.mNodes.fEnd()), c.mNodes) << c.mWhat;
        ASSERT_EQ(query.mPoints.fCount(), c.mPoints.size()) << c.mWhat;
        for (u32 i = 0; i < query.mPoints.fCount(); ++i)
        {
            EXPECT_NEAR(query.mPoints[i].x, c.mPoints[i].x, 1e-4f) << c.mWhat << " " << i;
            EXPECT_NEAR(query.mPoints[i].z, c.mPoints[i].z, 1e-4f) << c.mWhat << " " << i;
        }
        EXPECT_GE(query.mTime, 0.f);
    }

    // Out of reach: a node without links. No nodes, the straight segment.
    tTestPoint island(Math::tVec3f(50.f, 0.f, 50.f), 1.f);
    mGraph.fAddNode(&island);
    tNavPathQuery query;
    query.mStart = Math::tVec3f(0.f, 0.f, 0.f);
    query.mGoal = Math::tVec3f(50.f, 0.f, 50.f);
    mGraph.fFindPath(query);
    EXPECT_EQ(query.mNodes.fCount(), 0u);
    EXPECT_EQ(query.mPoints.fCount(), 2u);
    mGraph.fClear();

    // No nodes: start and goal appended to what the query held.
    tNavGraph empty;
    tNavPathQuery reused;
    reused.mPoints.fPushBack(Math::tVec3f(9.f, 9.f, 9.f));
    reused.mStart = Math::tVec3f(1.f, 0.f, 0.f);
    reused.mGoal = Math::tVec3f(2.f, 0.f, 0.f);
    empty.fFindPath(reused);
    EXPECT_EQ(reused.mPoints.fCount(), 3u);
    EXPECT_GE(reused.mTime, 0.f);
}

TEST_F(NavGraph, WeightZeroSearchesUniformly)
{
    // A short way over one node and a long one over two that head straight for the goal.
    std::deque<tTestPoint> points;
    points.emplace_back(Math::tVec3f(0.f, 0.f, 0.f), 0.5f);    // 0 start
    points.emplace_back(Math::tVec3f(10.f, 0.f, 3.f), 0.5f);   // 1 short way
    points.emplace_back(Math::tVec3f(9.f, 0.f, -0.5f), 0.5f);  // 2 long way, first hop
    points.emplace_back(Math::tVec3f(19.f, 0.f, -30.f), 0.5f); // 3 long way, far out
    points.emplace_back(Math::tVec3f(20.f, 0.f, 0.f), 0.5f);   // 4 goal
    points[0].fLink(points[1]);
    points[1].fLink(points[4]);
    points[0].fLink(points[2]);
    points[2].fLink(points[3]);
    points[3].fLink(points[4]);
    tNavGraph graph;
    graph.fSetRoot(&points[0], 0);
    graph.fGenerate();
    const auto route = [&]()
    {
        std::vector<u32> nodes = graph.fSearch(0, graph.fNearestNode(Math::tVec3f(20.f, 0.f, 0.f)));
        return nodes.size();
    };
    tScopedValue uniform(NavGraphDevVars::gHeuristicWeight, 0.f);
    EXPECT_EQ(route(), 3u);
}

TEST(NavGraphOpenList, EqualKeysRiseAndSinkRight)
{
    tNavGraphHop hops[4];
    const f32 keys[4] = {5.f, 5.f, 5.f, 1.f};
    for (u32 i = 0; i < 4; ++i)
    {
        hops[i].mCost = keys[i];
        hops[i].mDistance = 0.f;
    }
    tNavGraphOpenList list;
    list.fPush(&hops[0]);
    list.fPush(&hops[1]);
    // An equal key moves above its parent.
    EXPECT_EQ(list.fAt(1), &hops[1]);
    list.fPush(&hops[2]);
    EXPECT_EQ(list.fAt(1), &hops[2]);
    list.fPush(&hops[3]);
    EXPECT_EQ(list.fPop(), &hops[3]);
    // Sinking from the root with two equal children takes the right one.
    hops[2].mCost = 9.f;
    list.fUpdate(&hops[2]);
    EXPECT_EQ(list.fIndexOf(&hops[2]), 3u);
    EXPECT_EQ(list.fIndexOf(&hops[3]), 0xFFFFFFFFu);
    EXPECT_EQ(list.fCount(), 3u);
}

TEST_F(NavGraph, DrawsWhatItsSwitchesAsk)
{
    tRecorder defaults;
    mGraph.fDebugRender(defaults);
    EXPECT_EQ(defaults.mShapes + defaults.mLines + defaults.mPlanes + defaults.mSpheres.size(), 0u);
    {
        tScopedValue graph(NavGraphDevVars::gRenderGraph, 1);
        tRecorder walkable;
        mGraph.fDebugRender(walkable);
        EXPECT_EQ(walkable.mShapes, 3u);
        EXPECT_EQ(walkable.mSpheres.size(), 3u);
        EXPECT_EQ(walkable.mLines, 8u);
        EXPECT_EQ(walkable.mPlanes, 0u);
        tScopedValue halfSpaces(NavGraphDevVars::gRenderHalfSpaces, 1);
        tRecorder withPlanes;
        mGraph.fDebugRender(withPlanes);
        EXPECT_EQ(withPlanes.mPlanes, 8u);
    }
    tNavPathQuery one;
    one.mPoints.fPushBack(Math::tVec3f(1.f, 2.f, 3.f));
    tRecorder path;
    mGraph.fDebugRenderPath(path, one);
    EXPECT_EQ(path.mLines, 0u);
    ASSERT_EQ(path.mSpheres.size(), 2u);
    EXPECT_EQ(path.mSpheres[0].y, path.mSpheres[1].y);
}
} // namespace Ekr
