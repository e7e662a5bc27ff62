/*
 * Tests the navigation graph on small hand-made graphs whose distances can be checked on paper.
 * fNode and fEdge make axis-aligned node boxes and the corridors between them, and the tests ask
 * the finished graph for containment, nearest points and paths. Development variables outlive a
 * test, so a change goes through tScopedValue, which puts the old value back at the end of its
 * scope. Expected node lists run from the goal back to the start, point lists towards the goal.
 */
#include "engine/nav/graph/tBuiltNavGraph.hpp"

#include "engine/nav/graph/NavGraphDevVars.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace Ekr::AI
{
namespace
{
// Sets a dev variable for one test.
template <typename tVar, typename tValue>
class tScopedValue
{
public:
    // The initialiser list saves the old value before the body overwrites it. The destructor
    // restores it even when a failed ASSERT leaves the test early.
    tScopedValue(tVar& var, tValue value) : mVar(var), mOld(var.mValue) { var.mValue = value; }
    ~tScopedValue() { mVar.mValue = mOld; }

private:
    tVar& mVar;
    decltype(tVar::mValue) mOld;
};

tBuiltPathNode fNode(const Math::tVec3f& position, f32 halfWidth)
{
    tBuiltPathNode node;
    node.mObjToWorld = Math::tMat3f(Math::tVec3f(1.f, 1.f, 1.f));
    node.mObjToWorld.fSetTranslation(position);
    node.mWorldSpaceObb.mCenter = position;
    node.mWorldSpaceObb.mAxes[0] = Math::tVec3f(1.f, 0.f, 0.f);
    node.mWorldSpaceObb.mAxes[1] = Math::tVec3f(0.f, 1.f, 0.f);
    node.mWorldSpaceObb.mAxes[2] = Math::tVec3f(0.f, 0.f, 1.f);
    node.mWorldSpaceObb.mExtents = Math::tVec3f(halfWidth, 1.f, halfWidth);
    return node;
}

// A straight corridor of the half width between two nodes.
tBuiltPathEdge fEdge(std::vector<tBuiltPathNode>& nodes, u16 a, u16 b, f32 halfWidth)
{
    const Math::tVec3f pa = nodes[a].fPosition();
    const Math::tVec3f pb = nodes[b].fPosition();
    // Flattened to the ground plane and brought to unit length; the two nodes must differ in x or
    // z, or this divides by zero.
    Math::tVec3f dir(pb.x - pa.x, 0.f, pb.z - pa.z);
    dir /= dir.fLength();
    const Math::tVec3f side(-dir.z, 0.f, dir.x);
    tBuiltPathEdge edge;
    edge.mNodeA = a;
    edge.mNodeB = b;
    edge.mHighEdge[0] = pa + side * halfWidth;
    edge.mHighEdge[1] = pb + side * halfWidth;
    // The low edge runs from b back to a, so that H0, H1, L0, L1 go round the corridor without
    // crossing it.
    edge.mLowEdge[0] = pb - side * halfWidth;
    edge.mLowEdge[1] = pa - side * halfWidth;
    // Each normal points into the corridor. For nodes (0, 0, 0) and (20, 0, 0) with half width 1
    // the four planes keep x >= 0, x <= 20, z <= 1 and z >= -1.
    edge.mHalfSpaces[0] = Math::tPlanef(dir, pa);
    edge.mHalfSpaces[1] = Math::tPlanef(-dir, pb);
    edge.mHalfSpaces[2] = Math::tPlanef(-side, edge.mHighEdge[0]);
    edge.mHalfSpaces[3] = Math::tPlanef(side, edge.mLowEdge[1]);
    // Connections hold node indices, not edge indices, and go both ways. This writes into the
    // caller's nodes, so the edges must be made before the nodes are moved into a graph.
    nodes[a].mEdges.push_back(b);
    nodes[b].mEdges.push_back(a);
    return edge;
}

// A ring of four nodes, 0 (0, 0), 1 (20, 0), 2 (20, 20), 3 (0, 25): the way from 0 to 2 over
// node 1 is shorter than over node 3. Node 4 (60, 0) stands alone.
std::unique_ptr<tBuiltNavGraph> fSquare()
{
    std::vector<tBuiltPathNode> nodes = {
        fNode(Math::tVec3f(0.f, 0.f, 0.f), 2.f), fNode(Math::tVec3f(20.f, 0.f, 0.f), 2.f),
        fNode(Math::tVec3f(20.f, 0.f, 20.f), 2.f), fNode(Math::tVec3f(0.f, 0.f, 25.f), 2.f),
        fNode(Math::tVec3f(60.f, 0.f, 0.f), 2.f)};
    std::vector<tBuiltPathEdge> edges;
    // Over node 1 the way is 20 + 20 = 40 long, over node 3 it is 25 + 20.6 = 45.6.
    edges.push_back(fEdge(nodes, 0, 1, 1.f));
    edges.push_back(fEdge(nodes, 1, 2, 1.f));
    edges.push_back(fEdge(nodes, 2, 3, 1.f));
    edges.push_back(fEdge(nodes, 3, 0, 1.f));
    return std::make_unique<tBuiltNavGraph>(std::move(nodes), std::move(edges));
}
} // namespace

TEST(BuiltNavGraph, PointTests)
{
    const std::unique_ptr<tBuiltNavGraph> graph = fSquare();
    const tBuiltPathNode& node = graph->fNodes()[0];
    // Height does not count for a node.
    EXPECT_TRUE(node.fContains(Math::tVec3f(2.f, 500.f, -2.f)));
    EXPECT_FALSE(node.fContains(Math::tVec3f(2.01f, 0.f, 0.f)));
    const tBuiltPathEdge& edge = graph->fEdges()[0];
    EXPECT_TRUE(edge.fContains(Math::tVec3f(10.f, 0.f, 1.0009f)));
    EXPECT_FALSE(edge.fContains(Math::tVec3f(10.f, 0.f, 1.0011f)));
    Math::tVec3f outline;
    // The point is 3 above the outline and 4 outside its side at z = 1, which gives 5: height
    // counts in this distance.
    EXPECT_FLOAT_EQ(edge.fNearestOutlinePoint(Math::tVec3f(10.f, 3.f, 5.f), outline), 5.f);
    EXPECT_EQ(outline.z, 1.f);
    const Math::tVec3f clamped = node.fClosestPoint(Math::tVec3f(5.f, 9.f, 1.f));
    EXPECT_FLOAT_EQ(clamped.x, 2.f);
    EXPECT_FLOAT_EQ(clamped.y, 0.f);
    EXPECT_FLOAT_EQ(clamped.z, 1.f);
    EXPECT_TRUE(node.fSegmentTouches(Math::tVec3f(-5.f, 0.f, 0.f), Math::tVec3f(5.f, 0.f, 0.f)));
    EXPECT_FALSE(node.fSegmentTouches(Math::tVec3f(-5.f, 0.f, 3.f), Math::tVec3f(5.f, 0.f, 3.f)));
    // In line with the box but ending at x = -5, short of its face at -2: the segment is tested,
    // not the whole line.
    EXPECT_FALSE(node.fSegmentTouches(Math::tVec3f(-9.f, 0.f, 0.f), Math::tVec3f(-5.f, 0.f, 0.f)));

    std::string text;
    graph->fDebugText(text);
    EXPECT_EQ(text, "BuiltNavGraph (~0) 5 nodes 4 edges");
    graph->fSetId(7);
    text.clear();
    graph->fDebugText(text);
    EXPECT_EQ(text, "BuiltNavGraph (7) 5 nodes 4 edges");
}

TEST(BuiltNavGraph, NearestNodeAndPointWithAndWithoutTrees)
{
    const std::unique_ptr<tBuiltNavGraph> graph = fSquare();
    for (const bool trees : {true, false})
    {
        tScopedValue useTrees(NavGraphDevVars::gBuiltUseKdTree, s32(trees));
        // Inside a node; inside an edge, nearer node B; far off: nearest position in 3-D, so
        // the height counts.
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(1.f, 0.f, 1.f)), 0u) << trees;
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(15.f, 0.f, 0.f)), 1u) << trees;
        // Nodes 1 and 4 are both 20 away and the lower index is expected; one unit to either side
        // settles it. The point (10, 0, 10) below is a tie as well, between nodes 0, 1 and 2.
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(40.f, 0.f, 0.f)), 1u) << trees;
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(39.f, 0.f, 0.f)), 1u) << trees;
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(41.f, 0.f, 0.f)), 4u) << trees;
        EXPECT_EQ(graph->fNearestNode(Math::tVec3f(10.f, 0.f, 10.f)), 0u) << trees;
        // The corridor's planes are vertical, so 80 up is still inside, and the tree lookup must
        // not drop the point for its height.
        EXPECT_TRUE(graph->fContainsPoint(Math::tVec3f(10.f, 80.f, 0.5f))) << trees;
        EXPECT_FALSE(graph->fContainsPoint(Math::tVec3f(10.f, 0.f, 10.f))) << trees;
        const Math::tVec3f snapped = graph->fNearestPointOnGraph(Math::tVec3f(10.f, 0.f, 4.f));
        EXPECT_FLOAT_EQ(snapped.z, 1.f) << trees;
    }
    // More than 512 from everything, the trees find nothing and the point stays.
    const Math::tVec3f far(2000.f, 0.f, 2000.f);
    const Math::tVec3f kept = graph->fNearestPointOnGraph(far);
    EXPECT_EQ(kept.x, far.x);
    EXPECT_EQ(kept.z, far.z);
}

TEST(BuiltNavGraph, PathQueries)
{
    const std::unique_ptr<tBuiltNavGraph> graph = fSquare();
    tScopedValue weight(NavGraphDevVars::gBuiltHeuristicWeight, 0.f);
    struct tCase
    {
        const char* mWhat;
        Math::tVec3f mStart;
        Math::tVec3f mGoal;
        std::vector<u32> mNodes;
        u32 mPoints;
    };
    const tCase cases[] = {
        // Round one corner: the goal's node, the corner's, the start's (the goal's second entry
        // goes: the last corridor holds the goal); the walk keeps the corner and the goal.
        {"corner", Math::tVec3f(0.5f, 0.f, 0.5f), Math::tVec3f(20.f, 0.f, 20.f), {2, 1, 0}, 2},
        {"one edge", Math::tVec3f(5.f, 0.f, 0.f), Math::tVec3f(15.f, 0.f, 0.f), {1, 0}, 1},
        {"unreachable", Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(60.f, 0.f, 0.f), {}, 0},
        {"same node", Math::tVec3f(-1.f, 0.f, -1.f), Math::tVec3f(1.f, 0.f, 1.f), {0, 0}, 1},
    };
    for (const tCase& c : cases)
    {
        tNavPathQuery query;
        query.mStart = c.mStart;
        query.mGoal = c.mGoal;
        graph->fFindPath(query);
        EXPECT_EQ(std::vector<u32>(query.mNodes.fBegin(), query.mNodes.fEnd()), c.mNodes) << c.mWhat;
        EXPECT_EQ(query.mPoints.fCount(), c.mPoints) << c.mWhat;
        // An unreachable goal gives no points, and the unsigned index 0 - 1 would wrap.
        if (c.mPoints != 0)
        {
            EXPECT_EQ(query.mPoints[c.mPoints - 1].x, query.mGoalOnGraph.x) << c.mWhat;
        }
        EXPECT_GE(query.mTime, 0.f);
    }

    // Without nodes the answer is the straight line.
    tBuiltNavGraph empty;
    tNavPathQuery query;
    query.mStart = Math::tVec3f(1.f, 2.f, 3.f);
    query.mGoal = Math::tVec3f(4.f, 5.f, 6.f);
    empty.fFindPath(query);
    // Both ends are listed here, while a searched path leaves the start out. ASSERT ends the test
    // before the index below could run past the end.
    ASSERT_EQ(query.mPoints.fCount(), 2u);
    EXPECT_EQ(query.mPoints[1].z, 6.f);
    EXPECT_EQ(query.mNodes.fCount(), 0u);
}

TEST(BuiltNavGraph, WeightZeroFindsTheShortestRoute)
{
    // Two ways from 0 to 3: over node 1 (short) or over node 2, which lies nearer the goal but
    // far out to the side.
    std::vector<tBuiltPathNode> nodes = {
        fNode(Math::tVec3f(0.f, 0.f, 0.f), 1.f), fNode(Math::tVec3f(10.f, 0.f, 2.f), 1.f),
        fNode(Math::tVec3f(19.f, 0.f, -25.f), 1.f), fNode(Math::tVec3f(20.f, 0.f, 0.f), 1.f)};
    std::vector<tBuiltPathEdge> edges;
    // This edge goes in first, so node 0 lists the long way before the short one, and a search
    // that kept the first route it met would return it. The lengths are about 31.4 + 25.0 = 56.4
    // over node 2 and 10.2 + 10.2 = 20.4 over node 1.
    edges.push_back(fEdge(nodes, 0, 2, 0.5f));
    edges.push_back(fEdge(nodes, 0, 1, 0.5f));
    edges.push_back(fEdge(nodes, 2, 3, 0.5f));
    edges.push_back(fEdge(nodes, 1, 3, 0.5f));
    tBuiltNavGraph graph(std::move(nodes), std::move(edges));
    tScopedValue weight(NavGraphDevVars::gBuiltHeuristicWeight, 0.f);
    tNavPathQuery query;
    query.mStart = Math::tVec3f(0.f, 0.f, 0.f);
    query.mGoal = Math::tVec3f(20.f, 0.f, 0.f);
    graph.fFindPath(query);
    EXPECT_EQ(std::vector<u32>(query.mNodes.fBegin(), query.mNodes.fEnd()), (std::vector<u32>{3, 1, 0}));
}
} // namespace Ekr::AI
