#pragma once

// A navigation graph generated at run time from linked path points (the level's path
// entities): every point reachable from a root through its next and previous links becomes a
// node standing for the disc of its local XZ plane (an ellipse in the world), every link an
// edge standing for the corridor between two discs, bounded by four vertical half-spaces. It
// answers path queries with a weighted A* over the nodes and draws itself for debugging.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tVector.hpp"
#include "engine/nav/graph/tNavPathQuery.hpp"

#include <vector>

namespace Ekr
{
class tDebugDraw;
struct tNavGraphHop;

// What the graph needs of a path point: its transforms (a 3x4 object-to-world matrix whose
// translation is the point's position and whose X and Z columns span its footprint, and the
// inverse), its links, and a reference count that the graph holds while it has a node for it.
class tNavGraphPoint
{
public:
    virtual const Math::tMat3f& fNavObjectToWorld() const = 0;
    virtual Math::tMat3f fNavWorldToObject() const = 0;
    virtual u32 fNextPointCount() const = 0;
    virtual tNavGraphPoint* fNextPoint(u32 index) const = 0;
    virtual u32 fPrevPointCount() const = 0;
    virtual tNavGraphPoint* fPrevPoint(u32 index) const = 0;
    virtual void fNavAddRef() = 0;
    virtual void fNavRelease() = 0;

protected:
    ~tNavGraphPoint() = default;
};

// A counted reference to a path point.
class tNavGraphPointRef
{
public:
    tNavGraphPointRef() noexcept = default;
    explicit tNavGraphPointRef(tNavGraphPoint* point) noexcept;
    tNavGraphPointRef(const tNavGraphPointRef& other) noexcept : tNavGraphPointRef(other.mPoint) {}
    tNavGraphPointRef& operator=(const tNavGraphPointRef& other) noexcept;
    ~tNavGraphPointRef();
    tNavGraphPoint* fGet() const noexcept { return mPoint; }

private:
    tNavGraphPoint* mPoint = nullptr;
};

struct tNavGraphNode
{
    tNavGraphPointRef mEntity;
    std::vector<u32> mNeighbours;

    Math::tVec3f fPosition() const noexcept;
    // The point when inside the footprint (the disc, taken at the node's height), otherwise
    // where the line from it to the centre enters the disc, at the node's height.
    Math::tVec3f fClosestPoint(const Math::tVec3f& point) const;
    bool fContains(const Math::tVec3f& point) const;
};

struct tNavGraphEdge
{
    s32 mNodeA = -1;
    s32 mNodeB = -1;
    std::vector<Math::tPlanef> mHalfSpaces;
    // Where each half-space is drawn.
    std::vector<Math::tVec3f> mHalfSpacePoints;
    // (A0, B0) and (A1, B1): the corridor's two sides.
    Math::tVec3f mHighEdge[2] = {Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(0.f, 0.f, 0.f)};
    Math::tVec3f mLowEdge[2] = {Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(0.f, 0.f, 0.f)};

    bool fContains(const Math::tVec3f& point) const;
    // The nearest point of the caps and sides and its distance; 1e10 when there is none.
    f32 fNearestOutlinePoint(const Math::tVec3f& point, Math::tVec3f& out) const;
};

class tNavGraph
{
public:
    static constexpr u32 cNoId = 0xFFFFFFFFu;

    tNavGraph() = default;
    virtual ~tNavGraph();
    tNavGraph(const tNavGraph&) = delete;
    tNavGraph& operator=(const tNavGraph&) = delete;

    virtual void fSetRoot(tNavGraphPoint* root, u32 id);
    // Rebuilds the nodes and edges from the root; no root builds nothing.
    virtual void fGenerate();
    virtual void fDebugRenderPath(tDebugDraw& geometry, const tNavPathQuery& query) const;
    virtual void fDebugRender(tDebugDraw& geometry) const;
    virtual void fFindPath(tNavPathQuery& query);
    virtual bool fIsWalkable(const Math::tVec3f& point) const;
    virtual u32 fId() const { return mNavGraphID; }

    void fClear();
    u32 fNodeIndex(tNavGraphPoint* point);
    u32 fAddNode(tNavGraphPoint* point);
    void fAddEdge(u32 a, u32 b);
    Math::tVec3f fNodePosition(u32 index) const { return mNodes[index].fPosition(); }
    // The entity's local X and Z axes in the world; their lengths are the footprint's half-widths.
    void fNodeAxes(u32 index, Math::tVec3f& x, Math::tVec3f& z) const;
    // The footprint's two extreme points across the direction: (greatest, smallest).
    void fNodeCrossSection(u32 index, const Math::tVec3f& direction, Math::tVec3f& high,
                           Math::tVec3f& low) const;
    const tNavGraphEdge* fFindEdge(u32 a, u32 b) const;
    bool fEdgeContainsBoth(const Math::tVec3f& a, const Math::tVec3f& b) const;
    u32 fNearestNode(const Math::tVec3f& point) const;
    Math::tVec3f fNearestPointOnGraph(const Math::tVec3f& point) const;
    // The node path from the goal back to the start; empty when the goal is out of reach.
    std::vector<u32> fSearch(u32 start, u32 goal) const;
    // The nodes from the hop back along the parent links: goal first, start last.
    static std::vector<u32> fReconstructPath(const tNavGraphHop* goal);
    std::vector<Math::tVec3f> fSmoothPath(const std::vector<u32>& nodes, const Math::tVec3f& start,
                                          const Math::tVec3f& goal) const;
    void fRunTests();

    const std::vector<tNavGraphNode>& fNodes() const noexcept { return mNodes; }
    const std::vector<tNavGraphEdge>& fEdges() const noexcept { return mEdges; }
    const std::vector<tNavGraphEdge>& fBadEdges() const noexcept { return mBadEdges; }
    const std::vector<Math::tVec3f>& fBadPositions() const noexcept { return mBadPos; }

private:
    void fFlood();
    Math::tVec3f fSnap(const Math::tVec3f& point);

    tNavGraphPointRef mRoot;
    std::vector<tNavGraphNode> mNodes;
    std::vector<tNavGraphEdge> mEdges;
    u32 mNavGraphID = cNoId;
    std::vector<Math::tVec3f> mBadPos;
    std::vector<tNavGraphEdge> mBadEdges;
};
} // namespace Ekr
