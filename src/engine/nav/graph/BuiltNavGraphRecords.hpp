#pragma once

// The stored form of a prebuilt navigation graph: counted, its nodes and edges, its id, a k-d
// tree over the nodes and one over the edges, and the positions and edges that failed to build.
// The graph the queries run on is the native AI::tBuiltNavGraph built from it.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/nav/graph/tKdTree.hpp"

namespace Ekr::lip
{
struct tBuiltPathNode
{
    Math::tMat3f mObjToWorld;
    Math::tObbf mWorldSpaceObb;
    Array<u32> mEdges;
};

struct tBuiltPathEdge
{
    u16 mNodeA;
    u16 mNodeB;
    Math::tPlanef mHalfSpaces[4];
    Math::tVec3f mHighEdge[2];
    Math::tVec3f mLowEdge[2];
};

struct tBuiltNavGraph
{
    tRefCounter base;
    Array<tBuiltPathNode> mNodes;
    Array<tBuiltPathEdge> mEdges;
    u32 mNavGraphID;
    tKdTree mNodeTree;
    tKdTree mEdgeTree;
    Array<Math::tVec3f> mBadPos;
    Array<tBuiltPathEdge> mBadEdges;
};

static_assert(sizeof(tBuiltPathNode) == 116 && alignof(tBuiltPathNode) == 4);
static_assert(offsetof(tBuiltPathNode, mWorldSpaceObb) == 48 && offsetof(tBuiltPathNode, mEdges) == 108);
static_assert(sizeof(tBuiltPathEdge) == 116 && alignof(tBuiltPathEdge) == 4);
static_assert(offsetof(tBuiltPathEdge, mNodeB) == 2 && offsetof(tBuiltPathEdge, mHalfSpaces) == 4 &&
              offsetof(tBuiltPathEdge, mHighEdge) == 68 && offsetof(tBuiltPathEdge, mLowEdge) == 92);
static_assert(sizeof(tBuiltNavGraph) == 156 && alignof(tBuiltNavGraph) == 4);
static_assert(offsetof(tBuiltNavGraph, mNodes) == 8 && offsetof(tBuiltNavGraph, mEdges) == 16 &&
              offsetof(tBuiltNavGraph, mNavGraphID) == 24 && offsetof(tBuiltNavGraph, mNodeTree) == 28 &&
              offsetof(tBuiltNavGraph, mEdgeTree) == 84 && offsetof(tBuiltNavGraph, mBadPos) == 140 &&
              offsetof(tBuiltNavGraph, mBadEdges) == 148);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBuiltPathNode)
EKR_RTTI_DECLARE(Ekr::lip::tBuiltPathEdge)
EKR_RTTI_DECLARE(Ekr::lip::tBuiltNavGraph)
