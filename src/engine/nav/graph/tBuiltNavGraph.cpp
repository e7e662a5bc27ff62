/*
 * Answers path queries over a graph of walkable boxes (nodes) joined by four-sided strips (edges).
 * fFindPath snaps both ends onto the graph, picks a node for each, runs a weighted A* between them
 * and straightens the result. The point and node lists run from goal to start until fSmoothPath
 * turns the points round. The k-d trees hand back indices into mNodes and mEdges, so those lists
 * must not be reordered or resized without calling fBuildTrees again. A debug variable swaps most
 * tree lookups for plain scans.
 */
#include "engine/nav/graph/tBuiltNavGraph.hpp"

#include "engine/base/core/Time.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/nav/graph/NavGraphDevVars.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace Ekr::AI
{
// One node reached by a search, from a pool of its own: a search takes one per node it
// reaches and gives them all back when it ends.
struct tBuiltPathHop
{
    // The defaults stand for a node not reached yet. fSearch overwrites them as soon as it takes a
    // hop, except mParent of the start hop, whose null marks the end of the chain.
    s32 mNode = -1;
    f32 mG = 1e10f;
    f32 mH = 1e10f;
    f32 mF = 1e10f;
    bool mOpen = false;
    tBuiltPathHop* mParent = nullptr;
};

namespace
{
// Starting value for nearest-distance loops, which compare with less-than, so a candidate this far
// away or farther is not picked.
constexpr f32 cFar = 1e10f;
// A point 0.0005 outside a border plane still counts as on the edge; one 0.002 outside does not.
constexpr f32 cEdgeSlack = 0.001f;

// One pool serves the searches of all graphs and is created on the first call.
tObjectPool& fHopPool()
{
    static tNeverDestroyed<tObjectPool> pool(static_cast<u32>(sizeof(tBuiltPathHop)), 128u, 0u,
                                             "tBuiltPathHop", nullptr);
    return pool.fGet();
}

// Projects p onto the line and clamps the result to the segment. With s0 at 0, s1 at 10 and p at
// 13 along x, t is 130 / 100 = 1.3, clamped to 1, which gives s1. A segment without length returns
// s0 and so avoids a division by zero.
Math::tVec3f fClosestOnSegment(const Math::tVec3f& s0, const Math::tVec3f& s1, const Math::tVec3f& p) noexcept
{
    const Math::tVec3f side = s1 - s0;
    const f32 length2 = side.fLengthSquared();
    if (length2 <= 0.f)
    {
        return s0;
    }
    const f32 t = std::clamp((p - s0).fDot(side) / length2, 0.f, 1.f);
    return s0 + side * t;
}

// Adds up how far each axis, scaled by its extent, reaches along x, y and z. A square with extents
// 2 and 2 turned by 45 degrees reaches 1.414 + 1.414 = 2.828 along x.
Math::tAabbf fBoxOfObb(const Math::tObbf& obb) noexcept
{
    Math::tVec3f half(0.f, 0.f, 0.f);
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f axis = obb.mAxes[i] * obb.mExtents[i];
        half += Math::tVec3f(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z));
    }
    return Math::tAabbf(obb.mCenter - half, obb.mCenter + half);
}

Math::tAabbf fCube(const Math::tVec3f& centre, f32 half) noexcept
{
    return Math::tAabbf(centre - Math::tVec3f(half, half, half), centre + Math::tVec3f(half, half, half));
}
} // namespace

// Ignores height: the point is moved to the centre's height before it is measured along the three
// axes. A point exactly on a face counts as inside.
bool tBuiltPathNode::fContains(const Math::tVec3f& point) const noexcept
{
    const Math::tVec3f d = Math::tVec3f(point.x, mWorldSpaceObb.mCenter.y, point.z) - mWorldSpaceObb.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(d.fDot(mWorldSpaceObb.mAxes[i])) > mWorldSpaceObb.mExtents[i])
        {
            return false;
        }
    }
    return true;
}

// Works at the node's height, so the result need not keep the y of the point. Outside the box, the
// offset from the centre is clamped along each axis and added up again: with an extent of 2, an
// offset of 5 becomes 2.
Math::tVec3f tBuiltPathNode::fClosestPoint(const Math::tVec3f& point) const noexcept
{
    const Math::tVec3f moved(point.x, fPosition().y, point.z);
    if (fContains(moved))
    {
        return moved;
    }
    const Math::tVec3f d = moved - mWorldSpaceObb.mCenter;
    Math::tVec3f result = mWorldSpaceObb.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        const f32 extent = mWorldSpaceObb.mExtents[i];
        result += mWorldSpaceObb.mAxes[i] * std::clamp(d.fDot(mWorldSpaceObb.mAxes[i]), -extent, extent);
    }
    return result;
}

// Slab test on the segment flattened to the node's height. enter and leave are fractions of its
// length: with an extent of 2 and a segment from -4 to 4 along one axis, they are 0.25 and 0.75.
// fSmoothPath uses the answer to decide whether a node needs a waypoint.
bool tBuiltPathNode::fSegmentTouches(const Math::tVec3f& fromPoint,
                                     const Math::tVec3f& toPoint) const noexcept
{
    const f32 height = fPosition().y;
    const Math::tVec3f from(fromPoint.x, height, fromPoint.z);
    const Math::tVec3f to(toPoint.x, height, toPoint.z);
    if (fContains(from))
    {
        return true;
    }
    f32 enter = -cFar;
    f32 leave = cFar;
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f& axis = mWorldSpaceObb.mAxes[i];
        const f32 origin = (from - mWorldSpaceObb.mCenter).fDot(axis);
        const f32 direction = (to - from).fDot(axis);
        // A segment parallel to the slab gets a huge factor instead of a division by zero. A start
        // between the faces then yields a far negative and a far positive fraction, which limit
        // nothing; a start outside yields two of the same sign, which rules the box out.
        const f32 inverse = direction == 0.f ? 1e10f : 1.f / direction;
        const f32 t1 = (-mWorldSpaceObb.mExtents[i] - origin) * inverse;
        const f32 t2 = (mWorldSpaceObb.mExtents[i] - origin) * inverse;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    if (enter > leave)
    {
        return false;
    }
    // The endless line may cross the box before or after the segment, so one crossing has to lie
    // between 0 and 1.
    return (enter >= 0.f && enter <= 1.f) || (leave >= 0.f && leave <= 1.f);
}

// Inside is the positive side of all four planes, less the slack.
bool tBuiltPathEdge::fContains(const Math::tVec3f& point) const noexcept
{
    for (const Math::tPlanef& plane : mHalfSpaces)
    {
        if (plane.fSignedDistance(point) < -cEdgeSlack)
        {
            return false;
        }
    }
    return true;
}

// Returns the distance and writes the point to out. The sides run high 0, high 1, low 0, low 1 and
// back, so the corners have to be stored in that winding. A point inside the outline also gets a
// point on the border, not itself.
f32 tBuiltPathEdge::fNearestOutlinePoint(const Math::tVec3f& point, Math::tVec3f& out) const noexcept
{
    const Math::tVec3f sides[4][2] = {{mHighEdge[0], mHighEdge[1]},
                                      {mHighEdge[1], mLowEdge[0]},
                                      {mLowEdge[0], mLowEdge[1]},
                                      {mLowEdge[1], mHighEdge[0]}};
    f32 best = cFar;
    for (const auto& side : sides)
    {
        const Math::tVec3f candidate = fClosestOnSegment(side[0], side[1], point);
        const f32 distance = candidate.fDistance(point);
        if (distance < best)
        {
            best = distance;
            out = candidate;
        }
    }
    return best;
}

Math::tAabbf tBuiltPathEdge::fBounds() const noexcept
{
    Math::tAabbf box;
    // The box has to start out invalid so that the corners alone decide its size.
    box.fInvalidate();
    box.fGrow(mHighEdge[0]);
    box.fGrow(mHighEdge[1]);
    box.fGrow(mLowEdge[0]);
    box.fGrow(mLowEdge[1]);
    return box;
}

tBuiltNavGraph::tBuiltNavGraph(std::vector<tBuiltPathNode> nodes, std::vector<tBuiltPathEdge> edges)
    : mNodes(std::move(nodes)), mEdges(std::move(edges))
{
    // Has to wait until both lists have been moved in, since the trees are built from them.
    fBuildTrees();
}

// Pushes one box per entry in list order, because the position of a box is the index that queries
// return. The vector is reused for the edges, hence the clear in between.
void tBuiltNavGraph::fBuildTrees()
{
    std::vector<Math::tAabbf> boxes;
    boxes.reserve(mNodes.size());
    for (const tBuiltPathNode& node : mNodes)
    {
        boxes.push_back(fBoxOfObb(node.mWorldSpaceObb));
    }
    mNodeTree.fBuild(boxes.data(), static_cast<u32>(boxes.size()));
    boxes.clear();
    for (const tBuiltPathEdge& edge : mEdges)
    {
        boxes.push_back(edge.fBounds());
    }
    mEdgeTree.fBuild(boxes.data(), static_cast<u32>(boxes.size()));
}

// Accepts the two nodes in either order and returns the first match, or null when no edge joins
// them, which callers have to check.
const tBuiltPathEdge* tBuiltNavGraph::fFindEdge(u32 a, u32 b) const noexcept
{
    for (const tBuiltPathEdge& edge : mEdges)
    {
        if ((edge.mNodeA == a && edge.mNodeB == b) || (edge.mNodeA == b && edge.mNodeB == a))
        {
            return &edge;
        }
    }
    return nullptr;
}

// One and the same edge has to hold both points. Its half-spaces bound a convex region, so the
// straight line between the points stays on it as well.
bool tBuiltNavGraph::fEdgeContainsBoth(const Math::tVec3f& p, const Math::tVec3f& q) const noexcept
{
    for (const tBuiltPathEdge& edge : mEdges)
    {
        if (edge.fContains(p) && edge.fContains(q))
        {
            return true;
        }
    }
    return false;
}

// The query box has no size in any direction, so height matters here, unlike in the node's
// fContains. The hits are only candidates for that test.
void tBuiltNavGraph::fQueryNodes(const Math::tVec3f& point, tGrowableArray<u32>& out) const
{
    mNodeTree.fQuery(out, Math::tAabbf(point, point));
}

// Reaches 1 unit around the point in x and z and over practically any height; the hits still have
// to pass the edge's fContains.
void tBuiltNavGraph::fQueryEdges(const Math::tVec3f& point, tGrowableArray<u32>& out) const
{
    mEdgeTree.fQuery(out, Math::tAabbf(Math::tVec3f(point.x - 1.f, -cFar, point.z - 1.f),
                                       Math::tVec3f(point.x + 1.f, cFar, point.z + 1.f)));
}

bool tBuiltNavGraph::fContainsPoint(const Math::tVec3f& point) const
{
    if (!NavGraphDevVars::gBuiltUseKdTree)
    {
        for (const tBuiltPathNode& node : mNodes)
        {
            if (node.fContains(point))
            {
                return true;
            }
        }
        for (const tBuiltPathEdge& edge : mEdges)
        {
            if (edge.fContains(point))
            {
                return true;
            }
        }
        return false;
    }
    tGrowableArray<u32> found;
    // A wider cube is queried only if the one before found nothing, so the list holds the hits of
    // a single size.
    for (const f32 half : {1.f, 10.f, 100.f, 1000.f})
    {
        mNodeTree.fQuery(found, fCube(point, half));
        if (found.fCount() != 0)
        {
            break;
        }
    }
    for (const u32 index : found)
    {
        if (mNodes[index].fContains(point))
        {
            return true;
        }
    }
    // Starts a fresh list, because the indices so far number nodes and those to come number edges.
    found = tGrowableArray<u32>();
    fQueryEdges(point, found);
    for (const u32 index : found)
    {
        if (mEdges[index].fContains(point))
        {
            return true;
        }
    }
    return false;
}

// Tries a node that contains the point, then the nearer end of an edge that contains it, then the
// node with the nearest position. The last step scans all nodes whatever the tree switch says.
// With no nodes it would return 0, which is no valid index, so callers have to rule that out
// first, as fFindPath does.
u32 tBuiltNavGraph::fNearestNode(const Math::tVec3f& point) const
{
    const bool trees = NavGraphDevVars::gBuiltUseKdTree;
    tGrowableArray<u32> found;
    if (trees)
    {
        fQueryNodes(point, found);
        for (const u32 index : found)
        {
            if (mNodes[index].fContains(point))
            {
                return index;
            }
        }
    }
    else
    {
        for (u32 i = 0; i < mNodes.size(); ++i)
        {
            if (mNodes[i].fContains(point))
            {
                return i;
            }
        }
    }
    f32 best = cFar;
    s32 result = -1;
    // best carries over from edge to edge, so where several edges overlap, the nearest of all
    // their ends wins.
    const auto consider = [&](const tBuiltPathEdge& edge)
    {
        if (!edge.fContains(point))
        {
            return;
        }
        for (const u32 node : {u32(edge.mNodeA), u32(edge.mNodeB)})
        {
            const f32 distance = point.fDistance(fNodePosition(node));
            if (distance < best)
            {
                best = distance;
                result = static_cast<s32>(node);
            }
        }
    };
    if (trees)
    {
        found = tGrowableArray<u32>();
        fQueryEdges(point, found);
        for (const u32 index : found)
        {
            consider(mEdges[index]);
        }
    }
    else
    {
        for (const tBuiltPathEdge& edge : mEdges)
        {
            consider(edge);
        }
    }
    if (result != -1)
    {
        return static_cast<u32>(result);
    }
    u32 nearest = 0;
    best = cFar;
    for (u32 i = 0; i < mNodes.size(); ++i)
    {
        const f32 distance = point.fDistance(fNodePosition(i));
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Measures the candidate edges first and the nodes second. A later candidate has to be strictly
// nearer, so a tie goes to the edge. If there are no candidates, the point comes back unchanged.
Math::tVec3f tBuiltNavGraph::fNearestPointOnGraph(const Math::tVec3f& point) const
{
    Math::tVec3f result = point;
    f32 best = cFar;
    const bool trees = NavGraphDevVars::gBuiltUseKdTree;
    const auto candidates = [&](const tKdTree& tree, u32 count, tGrowableArray<u32>& out)
    {
        if (!trees)
        {
            for (u32 i = 0; i < count; ++i)
            {
                out.fPushBack(i);
            }
            return;
        }
        // Edges and nodes widen separately: the edges may come from the cube of 8 and the nodes
        // from that of 32.
        for (const f32 half : {8.f, 32.f, 128.f, 512.f})
        {
            tree.fQuery(out, fCube(point, half));
            if (out.fCount() != 0)
            {
                return;
            }
        }
    };
    tGrowableArray<u32> found;
    candidates(mEdgeTree, static_cast<u32>(mEdges.size()), found);
    for (const u32 index : found)
    {
        Math::tVec3f outline;
        const f32 distance = mEdges[index].fNearestOutlinePoint(point, outline);
        if (distance < best)
        {
            best = distance;
            result = outline;
        }
    }
    found = tGrowableArray<u32>();
    candidates(mNodeTree, static_cast<u32>(mNodes.size()), found);
    for (const u32 index : found)
    {
        const Math::tVec3f closest = mNodes[index].fClosestPoint(point);
        const f32 distance = closest.fDistance(point);
        if (distance < best)
        {
            best = distance;
            result = closest;
        }
    }
    return result;
}

// A point already on the graph keeps its exact position, height included. Collecting into mBadPos
// is what keeps this method, and fFindPath with it, from being const.
Math::tVec3f tBuiltNavGraph::fSnap(const Math::tVec3f& point)
{
    if (fContainsPoint(point))
    {
        return point;
    }
    const Math::tVec3f snapped = fNearestPointOnGraph(point);
    if (NavGraphDevVars::gBuiltLogBadPositions && !fContainsPoint(snapped))
    {
        mBadPos.push_back(snapped);
    }
    return snapped;
}

void tBuiltNavGraph::fFindPath(tNavPathQuery& query)
{
    const Time::tStamp start = Time::fGetStamp();
    // Without nodes the path is the straight line, and the node lookups below are never reached.
    if (mNodes.empty())
    {
        query.mPoints.fPushBack(query.mStart);
        query.mPoints.fPushBack(query.mGoal);
    }
    else
    {
        query.mStartOnGraph = fSnap(query.mStart);
        query.mGoalOnGraph = fSnap(query.mGoal);
        const u32 s = fNearestNode(query.mStartOnGraph);
        const u32 g = fNearestNode(query.mGoalOnGraph);
        // Points from an earlier run must go, because an empty list after fSearch is the sign that
        // no path was found.
        query.mPoints.fSetCount(0);
        query.mNodes.fSetCount(0);
        fSearch(s, g, query);
        if (query.mPoints.fCount() != 0)
        {
            fSmoothPath(query);
        }
    }
    // Seconds times 1000, so mTime is in milliseconds.
    query.mTime = Time::fStampDeltaSeconds(start, Time::fGetStamp()) * 1000.f;
}

// Weighted A* with the straight-line distance to the goal as mH. At the default weight of 3, an mG
// of 4 and an mH of 10 give an mF of 34. A weight above 1 draws the search towards the goal, at
// the price that the path need not be the shortest.
void tBuiltNavGraph::fSearch(u32 s, u32 g, tNavPathQuery& query)
{
    tObjectPool& pool = fHopPool();
    const f32 weight = NavGraphDevVars::gBuiltHeuristicWeight;
    // Holds at most one hop per node, indexed by node, and doubles as the list of slots to give
    // back at the end.
    std::vector<tBuiltPathHop*> table(mNodes.size(), nullptr);
    std::vector<tBuiltPathHop*> open;
    const auto newHop = [&](u32 node) -> tBuiltPathHop*
    {
        void* slot = pool.fAlloc();
        // Running out of slots is no error: without a first hop the search ends with no path, and
        // a neighbour without one is skipped.
        if (slot == nullptr)
        {
            return nullptr;
        }
        tBuiltPathHop* hop = new (slot) tBuiltPathHop();
        hop->mNode = static_cast<s32>(node);
        table[node] = hop;
        return hop;
    };
    const Math::tVec3f goalPosition = fNodePosition(g);
    tBuiltPathHop* first = newHop(s);
    tBuiltPathHop* current = nullptr;
    if (first != nullptr)
    {
        first->mG = 0.f;
        first->mH = fNodePosition(s).fDistance(goalPosition);
        first->mF = first->mH * weight + first->mG;
        first->mOpen = true;
        open.push_back(first);
    }
    while (!open.empty())
    {
        current = open.back();
        open.pop_back();
        current->mOpen = false;
        // The goal ends the search when it is taken from the list, not when it is first seen, so a
        // cheaper way found in between still counts. If s equals g, this happens on the first
        // pass.
        if (current->mNode == static_cast<s32>(g))
        {
            break;
        }
        bool resort = false;
        const Math::tVec3f here = fNodePosition(static_cast<u32>(current->mNode));
        // The entries are used as indices of neighbouring nodes, not as indices into the graph's
        // own mEdges.
        for (const u32 n : mNodes[static_cast<size_t>(current->mNode)].mEdges)
        {
            if (n >= mNodes.size())
            {
                continue;
            }
            const f32 cost = fNodePosition(n).fDistance(here) + current->mG;
            tBuiltPathHop* hop = table[n];
            if (hop == nullptr)
            {
                hop = newHop(n);
                if (hop == nullptr)
                {
                    continue;
                }
                hop->mParent = current;
                hop->mG = cost;
                hop->mH = fNodePosition(n).fDistance(goalPosition);
                hop->mF = hop->mH * weight + hop->mG;
                hop->mOpen = true;
                open.push_back(hop);
                resort = true;
            }
            else if (hop->mG > cost)
            {
                // A cheaper way to a known node replaces its parent. A hop already closed is
                // opened again, so that its neighbours can profit from the lower cost.
                hop->mParent = current;
                hop->mG = cost;
                hop->mH = fNodePosition(n).fDistance(goalPosition);
                hop->mF = hop->mH * weight + hop->mG;
                if (!hop->mOpen)
                {
                    hop->mOpen = true;
                    open.push_back(hop);
                    resort = true;
                }
            }
        }
        if (resort)
        {
            // Falling mF puts the cheapest hop at the back, where pop_back removes it without
            // moving the others.
            std::sort(open.begin(), open.end(),
                      [](const tBuiltPathHop* a, const tBuiltPathHop* b) { return a->mF > b->mF; });
        }
    }
    // current also holds the last hop taken when the list runs dry, so its node tells whether the
    // goal was reached.
    if (current != nullptr && current->mNode == static_cast<s32>(g))
    {
        // Writes the route goal first. For s, a, g the nodes become g, g, a, s, because
        // fReconstructPath adds the goal node once more with its own position behind the snapped
        // goal. fSmoothPath depends on this layout.
        query.mPoints.fPushBack(query.mGoalOnGraph);
        query.mNodes.fPushBack(g);
        fReconstructPath(current, query);
        query.mPoints.fPushBack(query.mStartOnGraph);
        query.mNodes.fPushBack(s);
    }
    for (tBuiltPathHop* hop : table)
    {
        if (hop != nullptr)
        {
            // The hop was built with placement new, so its destructor is called by hand before the
            // slot goes back.
            hop->~tBuiltPathHop();
            pool.fFree(hop);
        }
    }
}

// Adds node and position in step, so that the same index in both lists belongs together.
void tBuiltNavGraph::fReconstructPath(const tBuiltPathHop* hop, tNavPathQuery& query) const
{
    // The start hop, the one without a parent, is left to the caller.
    for (; hop != nullptr && hop->mParent != nullptr; hop = hop->mParent)
    {
        query.mNodes.fPushBack(static_cast<u32>(hop->mNode));
        query.mPoints.fPushBack(fNodePosition(static_cast<u32>(hop->mNode)));
    }
}

// Expects the goal-first lists of fSearch, with at least two entries. Leaves mPoints in walking
// order, ending at the goal; mNodes is not turned round, so the two lists no longer match
// afterwards.
void tBuiltNavGraph::fSmoothPath(tNavPathQuery& query) const
{
    tGrowableArray<Math::tVec3f>& points = query.mPoints;
    tGrowableArray<u32>& nodes = query.mNodes;
    u32 n = points.fCount();
    // Two entries mean that both ends chose the same node. If one edge holds both, the goal is the
    // only point needed.
    if (n <= 2 && fEdgeContainsBoth(query.mStartOnGraph, query.mGoalOnGraph))
    {
        points.fSetCount(0);
        points.fPushBack(query.mGoalOnGraph);
        return;
    }
    if (NavGraphDevVars::gBuiltPullNodes)
    {
        Math::tVec3f previous = query.mStartOnGraph;
        // Moves each entry except the goal to the spot in its node box closest to the midpoint of
        // its neighbours. The walk starts at the start, so previous is already a moved point from
        // the second step on.
        for (u32 i = n - 1; i >= 1; --i)
        {
            points[i] = mNodes[nodes[i]].fClosestPoint((previous + points[i - 1]) * 0.5f);
            previous = points[i];
        }
    }
    s32 j = static_cast<s32>(n) - 1;
    if (n > 2)
    {
        const tBuiltPathEdge* first = fFindEdge(nodes[n - 1], nodes[n - 2]);
        if (first != nullptr && first->fContains(query.mStartOnGraph))
        {
            // A start on the first edge need not pass through the start node, so that entry is
            // left out of the walk.
            j = static_cast<s32>(n) - 2;
        }
        const tBuiltPathEdge* last = fFindEdge(nodes[2], nodes[1]);
        if (last != nullptr && last->fContains(query.mGoalOnGraph))
        {
            // A goal on the last edge makes the goal node's own entry needless. Later entries move
            // down by one, and j with them. For a route of just s and g with both ends on their
            // edge, n is 3 and j goes from 2 to 1 to 0, so only the goal remains.
            points.fEraseOrdered(1);
            nodes.fEraseOrdered(1);
            --n;
            --j;
        }
    }
    tGrowableArray<Math::tVec3f> walked;
    Math::tVec3f last = query.mStartOnGraph;
    for (s32 k = j; k >= 1; --k)
    {
        // If the straight line from the last fixed point to the next entry touches the box of node
        // k, no waypoint is needed there. Otherwise entry k is kept and becomes the start of the
        // next line.
        if (!mNodes[nodes[static_cast<u32>(k)]].fSegmentTouches(last, points[static_cast<u32>(k) - 1]))
        {
            last = points[static_cast<u32>(k)];
            walked.fPushBack(points[static_cast<u32>(k)]);
        }
    }
    walked.fPushBack(points[0]);
    points = walked;
}

// Runs each ordered pair, including a node with itself, so 100 nodes make 10,000 searches. The
// results are dropped.
void tBuiltNavGraph::fRunTests()
{
    for (u32 i = 0; i < mNodes.size(); ++i)
    {
        for (u32 j = 0; j < mNodes.size(); ++j)
        {
            tNavPathQuery query;
            query.mStart = fNodePosition(i);
            query.mGoal = fNodePosition(j);
            fFindPath(query);
        }
    }
}

void tBuiltNavGraph::fDebugText(std::string& out)
{
    out += "BuiltNavGraph (";
    out += mNavGraphID == cNoId ? std::string("~0") : std::to_string(mNavGraphID);
    out += ") " + std::to_string(mNodes.size()) + " nodes " + std::to_string(mEdges.size()) + " edges";
    // While the switch is on, each request for the text runs the whole set before it returns.
    if (NavGraphDevVars::gBuiltRunTests)
    {
        fRunTests();
    }
}

void tBuiltNavGraph::fDebugRender(tDebugDraw& geometry) const
{
    const Math::tVec4f outlineColour(0.f, 1.f, 1.f, 1.f);
    const auto outline = [&](const tBuiltPathEdge& edge)
    {
        geometry.fAddLine(edge.mHighEdge[0], edge.mHighEdge[1], outlineColour);
        geometry.fAddLine(edge.mHighEdge[1], edge.mLowEdge[0], outlineColour);
        geometry.fAddLine(edge.mLowEdge[0], edge.mLowEdge[1], outlineColour);
        geometry.fAddLine(edge.mLowEdge[1], edge.mHighEdge[0], outlineColour);
    };
    const Math::tVec4f markColour(0.f, 1.f, 1.f, 0.5f);
    // Bad edges, bad positions and the trees have switches of their own and show without
    // gBuiltRenderGraph.
    if (NavGraphDevVars::gBuiltDrawCrapEdges)
    {
        for (const tBuiltPathEdge& edge : mBadEdges)
        {
            for (const u32 node : {u32(edge.mNodeA), u32(edge.mNodeB)})
            {
                // A bad edge may be drawn without a mark at an end whose number lies beyond the
                // node list.
                if (node < mNodes.size())
                {
                    geometry.fAddSphere(Math::tSpheref(mNodes[node].mWorldSpaceObb.mCenter, 1.f), markColour);
                }
            }
            outline(edge);
        }
    }
    if (NavGraphDevVars::gBuiltLogBadPositions)
    {
        for (const Math::tVec3f& bad : mBadPos)
        {
            geometry.fAddSphere(Math::tSpheref(bad, 1.f), Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        }
    }
    if (NavGraphDevVars::gBuiltRenderGraph)
    {
        if (NavGraphDevVars::gBuiltRenderConnections)
        {
            for (const tBuiltPathEdge& edge : mEdges)
            {
                geometry.fAddLine(fNodePosition(edge.mNodeA), fNodePosition(edge.mNodeB),
                                  Math::tVec4f(0.f, 0.f, 1.f, 1.f));
            }
        }
        if (NavGraphDevVars::gBuiltRenderNodes)
        {
            for (const tBuiltPathNode& node : mNodes)
            {
                geometry.fAddShapeRenderable(node.mWorldSpaceObb, Math::tVec4f(1.f, 0.f, 1.f, 0.25f));
                geometry.fAddSphere(Math::tSpheref(node.fPosition(), 1.f), markColour);
            }
        }
        if (NavGraphDevVars::gBuiltRenderWalkable)
        {
            for (const tBuiltPathEdge& edge : mEdges)
            {
                outline(edge);
            }
        }
    }
    const s32 level = NavGraphDevVars::gBuiltKdTreeRenderLevel;
    // The trees were built from world-space boxes, so they are drawn without a transform.
    const Math::tMat3f identity(Math::tVec3f(1.f, 1.f, 1.f));
    if (NavGraphDevVars::gBuiltDrawKdTree)
    {
        mNodeTree.fDebugRender(identity, geometry, level);
    }
    if (NavGraphDevVars::gBuiltDrawEdgeKdTree)
    {
        mEdgeTree.fDebugRender(identity, geometry, level);
    }
}

void tBuiltNavGraph::fDebugRenderPath(tDebugDraw& geometry, const tNavPathQuery& query,
                                      const Math::tVec4f& colour) const
{
    const u32 count = query.mPoints.fCount();
    // Also keeps count - 1 below from wrapping round on an empty path.
    if (count == 0)
    {
        return;
    }
    const Math::tVec3f raise(0.f, 2.f, 0.f);
    for (u32 i = 1; i < count; ++i)
    {
        geometry.fAddLine(query.mPoints[i - 1] + raise, query.mPoints[i] + raise, colour);
    }
    // Green marks the first entry and the given colour the last; on a path of one point both
    // spheres share the same place.
    geometry.fAddSphere(Math::tSpheref(query.mPoints[0] + raise, 1.f), Math::tVec4f(0.f, 1.f, 0.f, 1.f));
    geometry.fAddSphere(Math::tSpheref(query.mPoints[count - 1] + raise, 1.f), colour);
}
} // namespace Ekr::AI
