/*
 * Floods outward from a root point to build nodes and edges, then turns a query's start and goal
 * into a list of points. fSetRoot comes before fGenerate, and fFindPath works on what the last
 * fGenerate left: it snaps both ends onto the graph, picks a node for each, searches, and bends
 * the result through the footprints. Node positions are read live from the points' transforms, but
 * corridors are computed once in fAddEdge, so moving a point calls for a new fGenerate.
 */
#include "engine/nav/graph/tNavGraph.hpp"

#include "engine/base/core/Time.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/nav/graph/NavGraphDevVars.hpp"
#include "engine/nav/graph/tNavGraphOpenList.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <cmath>
#include <memory>
#include <unordered_map>

namespace Ekr
{
namespace
{
constexpr f32 cFar = 1e10f;
const Math::tVec3f cUp(0.f, 1.f, 0.f);

// cross(up, v) flattened and normalised; the Z axis when that has no length.
Math::tVec3f fHorizontalNormal(const Math::tVec3f& v) noexcept
{
    // With up along Y this comes to (v.z, 0, -v.x), a quarter turn in the ground plane: (3, 0, 4)
    // gives (0.8, 0, -0.6) once normalised.
    Math::tVec3f n = cUp.fCross(v);
    n.y = 0.f;
    const f32 length = n.fLength();
    return std::fabs(length) <= 1e-6f ? Math::tVec3f(0.f, 0.f, 1.f) : n / length;
}

bool fFinite(const Math::tVec3f& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

tNavGraphPointRef::tNavGraphPointRef(tNavGraphPoint* point) noexcept : mPoint(point)
{
    if (mPoint != nullptr)
    {
        mPoint->fNavAddRef();
    }
}

tNavGraphPointRef& tNavGraphPointRef::operator=(const tNavGraphPointRef& other) noexcept
{
    // The new reference is taken before the old one is dropped. Self-assignment at count 1 then
    // goes 1, 2, 1; the other order would pass through 0.
    if (other.mPoint != nullptr)
    {
        other.mPoint->fNavAddRef();
    }
    if (mPoint != nullptr)
    {
        mPoint->fNavRelease();
    }
    mPoint = other.mPoint;
    return *this;
}

tNavGraphPointRef::~tNavGraphPointRef()
{
    if (mPoint != nullptr)
    {
        mPoint->fNavRelease();
    }
}

Math::tVec3f tNavGraphNode::fPosition() const noexcept
{
    return mEntity.fGet()->fNavObjectToWorld().fTranslation();
}

// Works in local space, where the footprint is the unit disc whatever the world scale. For a
// footprint of radius 2 at the origin, (6, 5, 0) becomes local (3, 0, 0), is pulled back to (1, 0,
// 0) and comes out as (2, 0, 0). A point inside comes back unchanged, its own height included.
Math::tVec3f tNavGraphNode::fClosestPoint(const Math::tVec3f& point) const
{
    const Math::tMat3f& toWorld = mEntity.fGet()->fNavObjectToWorld();
    const Math::tVec3f centre = toWorld.fTranslation();
    const Math::tVec3f level(point.x, centre.y, point.z);
    const Math::tVec3f local = mEntity.fGet()->fNavWorldToObject().fXformPoint(level);
    const f32 radius = std::sqrt(local.x * local.x + local.z * local.z);
    if (radius < 1.f)
    {
        return point;
    }
    if (!std::isfinite(radius))
    {
        return centre;
    }
    Math::tVec3f edge = toWorld.fXformPoint(Math::tVec3f(local.x / radius, 0.f, local.z / radius));
    if (!fFinite(edge))
    {
        return centre;
    }
    edge.y = centre.y;
    return edge;
}

// Inside the disc the closest point is the point itself, so height plays no part there. Just
// outside the rim each axis, height included, must agree within gInWalkableEpsilon.
bool tNavGraphNode::fContains(const Math::tVec3f& point) const
{
    const f32 epsilon = NavGraphDevVars::gInWalkableEpsilon;
    const Math::tVec3f closest = fClosestPoint(point);
    return std::fabs(point.x - closest.x) <= epsilon && std::fabs(point.y - closest.y) <= epsilon &&
           std::fabs(point.z - closest.z) <= epsilon;
}

// The planes face inwards, so a negative distance means outside. They are vertical, so height is
// ignored, and an edge with no planes contains every point.
bool tNavGraphEdge::fContains(const Math::tVec3f& point) const
{
    const f32 epsilon = NavGraphDevVars::gInWalkableEpsilon;
    for (const Math::tPlanef& plane : mHalfSpaces)
    {
        if (plane.fSignedDistance(point) < -epsilon)
        {
            return false;
        }
    }
    return true;
}

f32 tNavGraphEdge::fNearestOutlinePoint(const Math::tVec3f& point, Math::tVec3f& out) const
{
    const Math::tVec3f segments[4][2] = {{mHighEdge[0], mLowEdge[0]},
                                         {mHighEdge[1], mLowEdge[1]},
                                         {mHighEdge[0], mHighEdge[1]},
                                         {mLowEdge[0], mLowEdge[1]}};
    f32 best = cFar;
    for (const auto& segment : segments)
    {
        const Math::tVec3f along = segment[0] - segment[1];
        const f32 length = along.fLength();
        if (!(length > 0.f))
        {
            continue;
        }
        const Math::tVec3f unit = along / length;
        f32 t = (point - segment[1]).fDot(unit);
        // Keeps the projection on the segment. From (0, 0, 0) to (10, 0, 0), the point (13, 0, 4)
        // has t = 13, which becomes 10, so the candidate is (10, 0, 0) at distance 5.
        t = t < 0.f ? 0.f : (t > length ? length : t);
        const Math::tVec3f candidate = segment[1] + unit * t;
        const f32 distance = (point - candidate).fLength();
        if (distance < best)
        {
            best = distance;
            out = candidate;
        }
    }
    return best;
}

tNavGraph::~tNavGraph()
{
    fClear();
}

// Stores the root and the id and nothing more; nodes and edges change at the next fGenerate.
// Setting null drops the reference to the old root.
void tNavGraph::fSetRoot(tNavGraphPoint* root, u32 id)
{
    if (root != mRoot.fGet())
    {
        mRoot = tNavGraphPointRef(root);
    }
    mNavGraphID = id;
}

void tNavGraph::fClear()
{
    mNodes.clear();
    mEdges.clear();
}

void tNavGraph::fGenerate()
{
    // Runs before the switch is tested, so with gGenerate off the graph ends up empty and
    // fFindPath answers with the bare start and goal.
    fClear();
    if (!NavGraphDevVars::gGenerate)
    {
        return;
    }
    fFlood();
    if (NavGraphDevVars::gRunTests)
    {
        fRunTests();
    }
}

u32 tNavGraph::fAddNode(tNavGraphPoint* point)
{
    tNavGraphNode node;
    node.mEntity = tNavGraphPointRef(point);
    mNodes.push_back(std::move(node));
    return static_cast<u32>(mNodes.size() - 1);
}

u32 tNavGraph::fNodeIndex(tNavGraphPoint* point)
{
    for (u32 i = 0; i < mNodes.size(); ++i)
    {
        if (mNodes[i].mEntity.fGet() == point)
        {
            return i;
        }
    }
    return fAddNode(point);
}

// Depth-first walk with an explicit stack. Apart from the root, a point is pushed only when a new
// edge reaches it; a link already recorded is skipped, which makes the walk end on cycles.
void tNavGraph::fFlood()
{
    tNavGraphPoint* root = mRoot.fGet();
    if (root == nullptr)
    {
        return;
    }
    std::vector<tNavGraphPoint*> stack;
    std::unordered_map<const tNavGraphPoint*, u32> index;
    const auto nodeOf = [&](tNavGraphPoint* point)
    {
        const auto found = index.find(point);
        if (found != index.end())
        {
            return found->second;
        }
        const u32 added = fAddNode(point);
        index.emplace(point, added);
        return added;
    };
    stack.push_back(root);
    nodeOf(root);
    while (!stack.empty())
    {
        tNavGraphPoint* top = stack.back();
        const u32 current = nodeOf(top);
        stack.pop_back();
        const auto visit = [&](tNavGraphPoint* neighbour)
        {
            if (neighbour == nullptr)
            {
                return;
            }
            // Must come before the reference on the next line is taken: adding a node can move
            // mNodes to new storage.
            const u32 n = nodeOf(neighbour);
            const std::vector<u32>& listed = mNodes[current].mNeighbours;
            if (std::find(listed.begin(), listed.end(), n) != listed.end())
            {
                return;
            }
            fAddEdge(current, n);
            stack.push_back(neighbour);
        };
        for (u32 i = 0; i < top->fNextPointCount(); ++i)
        {
            visit(top->fNextPoint(i));
        }
        for (u32 i = 0; i < top->fPrevPointCount(); ++i)
        {
            visit(top->fPrevPoint(i));
        }
    }
}

void tNavGraph::fNodeAxes(u32 index, Math::tVec3f& x, Math::tVec3f& z) const
{
    const Math::tMat3f& toWorld = mNodes[index].mEntity.fGet()->fNavObjectToWorld();
    x = toWorld.fXformVector(Math::tVec3f(1.f, 0.f, 0.f));
    z = toWorld.fXformVector(Math::tVec3f(0.f, 0.f, 1.f));
}

// Compares the tips of the two axes, not the whole rim. With unit axes and a direction halfway
// between +x and +z, the tips reach 0.707 along it where the rim reaches 1. On equal values the
// earlier candidate stays.
void tNavGraph::fNodeCrossSection(u32 index, const Math::tVec3f& direction, Math::tVec3f& high,
                                  Math::tVec3f& low) const
{
    const Math::tVec3f centre = fNodePosition(index);
    Math::tVec3f x;
    Math::tVec3f z;
    fNodeAxes(index, x, z);
    const Math::tVec3f candidates[4] = {centre + x, centre - x, centre + z, centre - z};
    high = candidates[0];
    low = candidates[0];
    f32 most = direction.fDot(candidates[0]);
    f32 least = most;
    for (u32 i = 1; i < 4; ++i)
    {
        const f32 along = direction.fDot(candidates[i]);
        if (along > most)
        {
            most = along;
            high = candidates[i];
        }
        if (along < least)
        {
            least = along;
            low = candidates[i];
        }
    }
}

// Builds the corridor and links both nodes; the indices must be valid. With aligned unit discs at
// A (0, 0, 10) and B (0, 0, 0), side is (1, 0, 0), so a0 and b0 lie at x = 1, a1 and b1 at x = -1,
// and the four planes bound z <= 10, z >= 0, x <= 1 and x >= -1, in that order.
void tNavGraph::fAddEdge(u32 a, u32 b)
{
    tNavGraphEdge edge;
    edge.mNodeA = static_cast<s32>(a);
    edge.mNodeB = static_cast<s32>(b);
    const Math::tVec3f pA = fNodePosition(a);
    const Math::tVec3f pB = fNodePosition(b);
    // Two points at one spot, or one straight above the other, have no horizontal direction
    // between them: such an edge takes the Z axis and is set aside as degenerate.
    Math::tVec3f dir = pA - pB;
    const f32 flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const bool degenerate = !(flat > 1e-6f) || !fFinite(dir);
    dir = degenerate ? Math::tVec3f(0.f, 0.f, 1.f) : dir / dir.fLength();
    Math::tVec3f side = cUp.fCross(dir);
    side /= side.fLength();
    Math::tVec3f a0, a1, b0, b1;
    fNodeCrossSection(a, side, a0, a1);
    fNodeCrossSection(b, side, b0, b1);
    const auto halfSpace = [&](const Math::tVec3f& normalOf, const Math::tVec3f& point)
    {
        const Math::tVec3f n = fHorizontalNormal(normalOf);
        edge.mHalfSpaces.push_back(Math::tPlanef(n, -n.fDot(point)));
    };
    halfSpace(a0 - a1, pA);
    halfSpace(b1 - b0, pB);
    halfSpace(b0 - a0, a0);
    halfSpace(a1 - b1, a1);
    // One point per plane, in the same order, because fDebugRender pairs them by index.
    edge.mHalfSpacePoints = {pA, pB, a0 + (b0 - a0) * 0.5f, b1 + (a1 - b1) * 0.5f};
    edge.mHighEdge[0] = a0;
    edge.mHighEdge[1] = b0;
    edge.mLowEdge[0] = a1;
    edge.mLowEdge[1] = b1;
    // A corridor that misses the midpoint between its own centres is listed as bad too. Bad edges
    // still go into mEdges and the neighbour lists, so searches can cross them.
    const Math::tVec3f middle = pB + (pA - pB) * 0.5f;
    if (degenerate || !edge.fContains(middle))
    {
        mBadEdges.push_back(edge);
    }
    mEdges.push_back(std::move(edge));
    mNodes[a].mNeighbours.push_back(b);
    mNodes[b].mNeighbours.push_back(a);
}

// Matches either direction and returns the first hit. The pointer goes into mEdges, so it is good
// only until an edge is added or the graph is cleared.
const tNavGraphEdge* tNavGraph::fFindEdge(u32 a, u32 b) const
{
    for (const tNavGraphEdge& edge : mEdges)
    {
        if ((edge.mNodeA == static_cast<s32>(a) && edge.mNodeB == static_cast<s32>(b)) ||
            (edge.mNodeA == static_cast<s32>(b) && edge.mNodeB == static_cast<s32>(a)))
        {
            return &edge;
        }
    }
    return nullptr;
}

// One and the same edge must hold both points. A corridor is convex, so the straight line between
// them then stays inside it.
bool tNavGraph::fEdgeContainsBoth(const Math::tVec3f& a, const Math::tVec3f& b) const
{
    for (const tNavGraphEdge& edge : mEdges)
    {
        if (edge.fContains(a) && edge.fContains(b))
        {
            return true;
        }
    }
    return false;
}

bool tNavGraph::fIsWalkable(const Math::tVec3f& point) const
{
    for (const tNavGraphNode& node : mNodes)
    {
        if (node.fContains(point))
        {
            return true;
        }
    }
    for (const tNavGraphEdge& edge : mEdges)
    {
        if (edge.fContains(point))
        {
            return true;
        }
    }
    return false;
}

// Tries three rules in turn: the first node whose disc holds the point, then the nearest end of
// the corridors that hold it, then the nearest centre overall. The second rule ties a point in a
// long corridor to that corridor, even if an unconnected node is closer. An empty graph gives 0,
// so fFindPath tests for that beforehand.
u32 tNavGraph::fNearestNode(const Math::tVec3f& point) const
{
    for (u32 i = 0; i < mNodes.size(); ++i)
    {
        if (mNodes[i].fContains(point))
        {
            return i;
        }
    }
    f32 best = cFar;
    s32 result = -1;
    for (const tNavGraphEdge& edge : mEdges)
    {
        if (!edge.fContains(point))
        {
            continue;
        }
        for (const s32 node : {edge.mNodeA, edge.mNodeB})
        {
            const f32 distance = (point - fNodePosition(static_cast<u32>(node))).fLength();
            if (distance < best)
            {
                best = distance;
                result = node;
            }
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
        const f32 distance = (point - fNodePosition(i)).fLength();
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Looks at corridor outlines, not interiors, so a point inside a corridor may be moved to its
// border; fSnap therefore calls this only for points that aren't walkable. With no candidate the
// point itself comes back.
Math::tVec3f tNavGraph::fNearestPointOnGraph(const Math::tVec3f& point) const
{
    Math::tVec3f result = point;
    f32 best = cFar;
    for (const tNavGraphEdge& edge : mEdges)
    {
        Math::tVec3f outline;
        const f32 distance = edge.fNearestOutlinePoint(point, outline);
        if (distance < best)
        {
            best = distance;
            result = outline;
        }
    }
    for (const tNavGraphNode& node : mNodes)
    {
        const Math::tVec3f closest = node.fClosestPoint(point);
        const f32 distance = (closest - point).fLength();
        if (distance < best)
        {
            best = distance;
            result = closest;
        }
    }
    return result;
}

// A* over node centres. table owns one hop per node reached; the open list and the parent links
// only point at those hops, so the path is copied out as indices before table goes away. Equal
// start and goal give a path of one entry.
std::vector<u32> tNavGraph::fSearch(u32 start, u32 goal) const
{
    std::vector<std::unique_ptr<tNavGraphHop>> table(mNodes.size());
    const Math::tVec3f goalPosition = fNodePosition(goal);
    tNavGraphOpenList open;
    table[start] = std::make_unique<tNavGraphHop>();
    tNavGraphHop* first = table[start].get();
    first->mNode = static_cast<s32>(start);
    first->mCost = 0.f;
    first->mDistance = (fNodePosition(start) - goalPosition).fLength();
    first->mOpen = true;
    open.fPush(first);
    tNavGraphHop* current = nullptr;
    while (!open.fEmpty())
    {
        current = open.fPop();
        current->mOpen = false;
        // The goal is tested when it is popped, not when first reached, because a cheaper way to
        // it may still turn up while it waits in the list.
        if (current->mNode == static_cast<s32>(goal))
        {
            break;
        }
        const Math::tVec3f here = fNodePosition(static_cast<u32>(current->mNode));
        for (const u32 k : mNodes[static_cast<size_t>(current->mNode)].mNeighbours)
        {
            const f32 cost = current->mCost + (fNodePosition(k) - here).fLength();
            const f32 distance = (fNodePosition(k) - goalPosition).fLength();
            // A node met before changes only if the new way is cheaper. One already popped goes
            // back into the list, since a heavy heuristic can pop a node before its cheapest way
            // is known. fUpdate finds only hops still listed, hence mOpen.
            if (tNavGraphHop* hop = table[k].get())
            {
                if (hop->mCost > cost)
                {
                    hop->mParent = current;
                    hop->mCost = cost;
                    hop->mDistance = distance;
                    if (hop->mOpen)
                    {
                        open.fUpdate(hop);
                    }
                    else
                    {
                        hop->mOpen = true;
                        open.fPush(hop);
                    }
                }
                continue;
            }
            table[k] = std::make_unique<tNavGraphHop>();
            tNavGraphHop* hop = table[k].get();
            hop->mNode = static_cast<s32>(k);
            hop->mParent = current;
            hop->mCost = cost;
            hop->mDistance = distance;
            hop->mOpen = true;
            open.fPush(hop);
        }
    }
    if (current != nullptr && current->mNode == static_cast<s32>(goal))
    {
        return fReconstructPath(current);
    }
    return {};
}

// The start's cost of 0 can't be beaten in fSearch, so it never gains a parent and the chain has
// an end.
std::vector<u32> tNavGraph::fReconstructPath(const tNavGraphHop* goal)
{
    std::vector<u32> path;
    for (const tNavGraphHop* hop = goal; hop != nullptr; hop = hop->mParent)
    {
        path.push_back(static_cast<u32>(hop->mNode));
    }
    return path;
}

// nodes runs from goal to start, so the walk goes from the highest index down. Each step takes the
// disc's closest point to the previous position, not the centre; a position already inside the
// disc is repeated. An empty list gives just start and goal.
std::vector<Math::tVec3f> tNavGraph::fSmoothPath(const std::vector<u32>& nodes, const Math::tVec3f& start,
                                                 const Math::tVec3f& goal) const
{
    std::vector<Math::tVec3f> points = {start};
    const s32 n = static_cast<s32>(nodes.size());
    if (n == 1 && fEdgeContainsBoth(start, goal))
    {
        points.push_back(goal);
        return points;
    }
    s32 first = n - 1;
    s32 last = 0;
    if (n >= 2)
    {
        const tNavGraphEdge* startEdge =
            fFindEdge(nodes[static_cast<size_t>(n - 1)], nodes[static_cast<size_t>(n - 2)]);
        // A start already in the corridor to the second node needn't go back to the first, and
        // likewise for the goal. With four nodes and both true, the walk visits indices 2 and 1;
        // with two nodes first is 0 and last is 1, so the line is direct.
        if (startEdge != nullptr && startEdge->fContains(start))
        {
            first = n - 2;
        }
        const tNavGraphEdge* goalEdge = fFindEdge(nodes[1], nodes[0]);
        if (goalEdge != nullptr && goalEdge->fContains(goal))
        {
            last = 1;
        }
    }
    Math::tVec3f current = start;
    for (s32 i = first; i >= last; --i)
    {
        current = mNodes[nodes[static_cast<size_t>(i)]].fClosestPoint(current);
        points.push_back(current);
    }
    points.push_back(goal);
    return points;
}

// Not const, because it records in mBadPos a snapped point that still fails fIsWalkable while
// gLogBadPositions is on.
Math::tVec3f tNavGraph::fSnap(const Math::tVec3f& point)
{
    if (fIsWalkable(point))
    {
        return point;
    }
    const Math::tVec3f snapped = fNearestPointOnGraph(point);
    if (NavGraphDevVars::gLogBadPositions && !fIsWalkable(snapped))
    {
        mBadPos.push_back(snapped);
    }
    return snapped;
}

// Fills the query in place and times the work in milliseconds. If the goal can't be reached from
// the start, mNodes ends up empty while mPoints still holds the two snapped ends.
void tNavGraph::fFindPath(tNavPathQuery& query)
{
    const Time::tStamp stamp = Time::fGetStamp();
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
        const std::vector<u32> nodes = fSearch(s, g);
        query.mNodes.fSetCount(0);
        for (const u32 node : nodes)
        {
            query.mNodes.fPushBack(node);
        }
        const std::vector<Math::tVec3f> points = fSmoothPath(nodes, query.mStartOnGraph, query.mGoalOnGraph);
        query.mPoints.fSetCount(0);
        for (const Math::tVec3f& point : points)
        {
            query.mPoints.fPushBack(point);
        }
    }
    query.mTime = Time::fStampDeltaSeconds(stamp, Time::fGetStamp()) * 1000.f;
}

// Queries each ordered pair of nodes, a node with itself included, and drops the results: 100
// nodes make 10,000 queries.
void tNavGraph::fRunTests()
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

void tNavGraph::fDebugRender(tDebugDraw& geometry) const
{
    const Math::tVec4f footprintColour(1.f, 0.f, 1.f, 0.25f);
    const Math::tVec4f centreColour(0.f, 1.f, 1.f, 0.5f);
    const Math::tVec4f outlineColour(0.f, 1.f, 1.f, 1.f);
    const Math::tVec4f halfSpaceColour(1.f, 0.f, 0.f, 1.f);
    // A footprint is the unit disc under the point's transform: drawn as the box around it.
    const auto footprint = [&](s32 node)
    {
        if (node < 0 || static_cast<size_t>(node) >= mNodes.size())
        {
            return;
        }
        const Math::tMat3f& toWorld = mNodes[static_cast<size_t>(node)].mEntity.fGet()->fNavObjectToWorld();
        Math::tObbf shape;
        shape.mCenter = toWorld.fTranslation();
        for (int i = 0; i < 3; ++i)
        {
            const Math::tVec3f column = toWorld.fColumn(i);
            const f32 length = column.fLength();
            // A column's length is the half-width along that axis; a collapsed column is left as
            // it is, to avoid dividing by nearly zero.
            shape.mAxes[i] = length > 1e-6f ? column / length : column;
            shape.mExtents[i] = length;
        }
        geometry.fAddShapeRenderable(shape, footprintColour);
    };
    const auto outline = [&](const tNavGraphEdge& edge)
    {
        geometry.fAddLine(edge.mHighEdge[0], edge.mHighEdge[1], outlineColour);
        geometry.fAddLine(edge.mLowEdge[0], edge.mLowEdge[1], outlineColour);
        geometry.fAddLine(edge.mHighEdge[0], edge.mLowEdge[0], outlineColour);
        geometry.fAddLine(edge.mHighEdge[1], edge.mLowEdge[1], outlineColour);
    };
    const auto halfSpaces = [&](const tNavGraphEdge& edge)
    {
        for (size_t i = 0; i < edge.mHalfSpaces.size() && i < edge.mHalfSpacePoints.size(); ++i)
        {
            geometry.fAddHalfSpace(edge.mHalfSpaces[i], edge.mHalfSpacePoints[i], 10.f, halfSpaceColour);
        }
    };
    // Bad edges and bad positions have their own switches and are drawn before the gRenderGraph
    // test, so they can show with the graph itself hidden.
    if (NavGraphDevVars::gDrawCrapEdges)
    {
        for (const tNavGraphEdge& edge : mBadEdges)
        {
            footprint(edge.mNodeA);
            footprint(edge.mNodeB);
            outline(edge);
            halfSpaces(edge);
        }
    }
    if (NavGraphDevVars::gLogBadPositions)
    {
        for (const Math::tVec3f& bad : mBadPos)
        {
            geometry.fAddSphere(Math::tSpheref(bad, 1.f), halfSpaceColour);
        }
    }
    if (!NavGraphDevVars::gRenderGraph)
    {
        return;
    }
    if (NavGraphDevVars::gRenderConnections)
    {
        for (const tNavGraphEdge& edge : mEdges)
        {
            geometry.fAddLine(fNodePosition(static_cast<u32>(edge.mNodeA)),
                              fNodePosition(static_cast<u32>(edge.mNodeB)), Math::tVec4f(0.f, 0.f, 1.f, 1.f));
        }
    }
    if (NavGraphDevVars::gRenderNodes)
    {
        for (u32 i = 0; i < mNodes.size(); ++i)
        {
            footprint(static_cast<s32>(i));
            geometry.fAddSphere(Math::tSpheref(fNodePosition(i), 1.f), centreColour);
        }
    }
    if (NavGraphDevVars::gRenderWalkable)
    {
        for (const tNavGraphEdge& edge : mEdges)
        {
            outline(edge);
            if (NavGraphDevVars::gRenderHalfSpaces)
            {
                halfSpaces(edge);
            }
        }
    }
}

void tNavGraph::fDebugRenderPath(tDebugDraw& geometry, const tNavPathQuery& query) const
{
    const u32 count = query.mPoints.fCount();
    // Needed because count - 1 below is unsigned and would wrap for an empty path.
    if (count == 0)
    {
        return;
    }
    const Math::tVec4f colour(1.f, 0.f, 0.f, 1.f);
    const Math::tVec3f raise(0.f, 2.f, 0.f);
    for (u32 i = 1; i < count; ++i)
    {
        geometry.fAddLine(query.mPoints[i - 1] + raise, query.mPoints[i] + raise, colour);
    }
    geometry.fAddSphere(Math::tSpheref(query.mPoints[0], 1.f), colour);
    geometry.fAddSphere(Math::tSpheref(query.mPoints[count - 1], 1.f), colour);
}
} // namespace Ekr
