#pragma once

// A level's prebuilt navigation graph: nodes are oriented boxes over walkable places (the
// translation of a node's transform is its position), edges are corridors between two nodes
// bounded by four vertical half-spaces, and two box kd-trees index the nodes and the edges.
// It answers path queries with a weighted A* over the node connections, then drops the points
// that a straight walk does not need.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/nav/graph/tKdTree.hpp"
#include "engine/nav/graph/tNavPathQuery.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tDebugDraw;
}

namespace Ekr::AI
{
struct tBuiltPathHop;

struct tBuiltPathNode
{
    Math::tMat3f mObjToWorld;
    Math::tObbf mWorldSpaceObb;
    // The neighbouring nodes, one per connection.
    std::vector<u32> mEdges;

    Math::tVec3f fPosition() const noexcept { return mObjToWorld.fTranslation(); }
    // Within the box's half extents along its three axes, the point taken at the box centre's
    // height: only x and z count.
    bool fContains(const Math::tVec3f& point) const noexcept;
    // The point moved to the node's height, clamped into the box.
    Math::tVec3f fClosestPoint(const Math::tVec3f& point) const noexcept;
    // Whether the walk from `from` to `to` (both at the node's height) starts in or crosses the
    // box.
    bool fSegmentTouches(const Math::tVec3f& from, const Math::tVec3f& to) const noexcept;
};

struct tBuiltPathEdge
{
    u16 mNodeA = 0;
    u16 mNodeB = 0;
    Math::tPlanef mHalfSpaces[4];
    // The corridor outline H0, H1, L0, L1.
    Math::tVec3f mHighEdge[2];
    Math::tVec3f mLowEdge[2];

    // Inside all four half-spaces, 0.001 of slack.
    bool fContains(const Math::tVec3f& point) const noexcept;
    // The nearest point of the outline's four sides and its distance; 1e10 when none is nearer.
    f32 fNearestOutlinePoint(const Math::tVec3f& point, Math::tVec3f& out) const noexcept;
    Math::tAabbf fBounds() const noexcept;
};

class tBuiltNavGraph
{
public:
    static constexpr u32 cNoId = 0xFFFFFFFFu;

    tBuiltNavGraph() = default;
    // Takes the nodes and edges and builds the two trees over them.
    tBuiltNavGraph(std::vector<tBuiltPathNode> nodes, std::vector<tBuiltPathEdge> edges);
    tBuiltNavGraph(const tBuiltNavGraph&) = delete;
    tBuiltNavGraph& operator=(const tBuiltNavGraph&) = delete;

    void fSetId(u32 id) noexcept { mNavGraphID = id; }
    u32 fId() const noexcept { return mNavGraphID; }

    Math::tVec3f fNodePosition(u32 node) const noexcept { return mNodes[node].fPosition(); }
    // The first edge joining the two nodes in either order, or null.
    const tBuiltPathEdge* fFindEdge(u32 a, u32 b) const noexcept;
    bool fEdgeContainsBoth(const Math::tVec3f& p, const Math::tVec3f& q) const noexcept;
    void fQueryNodes(const Math::tVec3f& point, tGrowableArray<u32>& out) const;
    void fQueryEdges(const Math::tVec3f& point, tGrowableArray<u32>& out) const;
    bool fContainsPoint(const Math::tVec3f& point) const;
    u32 fNearestNode(const Math::tVec3f& point) const;
    Math::tVec3f fNearestPointOnGraph(const Math::tVec3f& point) const;

    void fFindPath(tNavPathQuery& query);
    // Every ordered pair of node positions, one query each.
    void fRunTests();
    // "BuiltNavGraph (<id>) <n> nodes <m> edges".
    void fDebugText(std::string& out);
    void fDebugRender(tDebugDraw& geometry) const;
    void fDebugRenderPath(tDebugDraw& geometry, const tNavPathQuery& query, const Math::tVec4f& colour) const;

    const std::vector<tBuiltPathNode>& fNodes() const noexcept { return mNodes; }
    const std::vector<tBuiltPathEdge>& fEdges() const noexcept { return mEdges; }
    const std::vector<Math::tVec3f>& fBadPositions() const noexcept { return mBadPos; }
    const tKdTree& fNodeTree() const noexcept { return mNodeTree; }
    const tKdTree& fEdgeTree() const noexcept { return mEdgeTree; }
    std::vector<tBuiltPathEdge>& fBadEdges() noexcept { return mBadEdges; }

private:
    void fBuildTrees();
    void fSearch(u32 start, u32 goal, tNavPathQuery& query);
    // Appends the node and position of every hop from this one back along the parents, the
    // start hop (no parent) left out.
    void fReconstructPath(const tBuiltPathHop* hop, tNavPathQuery& query) const;
    void fSmoothPath(tNavPathQuery& query) const;
    Math::tVec3f fSnap(const Math::tVec3f& point);

    std::vector<tBuiltPathNode> mNodes;
    std::vector<tBuiltPathEdge> mEdges;
    u32 mNavGraphID = cNoId;
    tKdTree mNodeTree;
    tKdTree mEdgeTree;
    std::vector<Math::tVec3f> mBadPos;
    std::vector<tBuiltPathEdge> mBadEdges;
};
} // namespace Ekr::AI
