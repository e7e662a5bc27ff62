#pragma once

// The exact triangles of a sub-mesh as a polygon soup (positions and index triples) with a
// kd-tree over them, answering the nearest hit of a segment, whether any triangle lies inside a
// convex volume of six planes, and which triangles touch a box. The tree is stored in the mesh
// file (the records below); it can also be rebuilt at spawn with the surface-area builder of the
// scene graph's box kd-tree, and then the rebuilt copy answers.
//
// Mesh files are outside input: a stored tree is checked once (node depth, axes, triangle
// indices) before it is queried, and every triangle's vertex indices against the vertex list.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/nav/graph/tKdTree.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <cstddef>

namespace Ekr
{
namespace lip
{
// Three vertex indices and a word the queries do not read (kept as stored).
struct tPolySoupTriangle
{
    u32 mIndices[3];
    u32 mUnused;
};

// Child 0 covers coordinates at or above the split, child 1 those at or below; a node without
// children is a leaf (axis 4 when it was never split).
struct tPolySoupKdNode
{
    Ptr<tPolySoupKdNode> mChildren[2];
    u32 mAxis;
    f32 mSplitPosition;
    Array<u32> mItems;
};

struct tPolySoupKdTree
{
    Math::tAabbf mBounds;
    tPolySoupKdNode mFirstSplit;
};

static_assert(sizeof(tPolySoupTriangle) == 16 && alignof(tPolySoupTriangle) == 4);
static_assert(offsetof(tPolySoupTriangle, mIndices) == 0 && offsetof(tPolySoupTriangle, mUnused) == 12);
static_assert(sizeof(tPolySoupKdNode) == 24 && alignof(tPolySoupKdNode) == 4);
static_assert(offsetof(tPolySoupKdNode, mChildren) == 0 && offsetof(tPolySoupKdNode, mAxis) == 8 &&
              offsetof(tPolySoupKdNode, mSplitPosition) == 12 && offsetof(tPolySoupKdNode, mItems) == 16);
static_assert(sizeof(tPolySoupKdTree) == 48 && alignof(tPolySoupKdTree) == 4);
static_assert(offsetof(tPolySoupKdTree, mBounds) == 0 && offsetof(tPolySoupKdTree, mFirstSplit) == 24);
} // namespace lip

namespace Gfx
{
// The vertices and triangles a tree indexes.
struct tPolySoup
{
    const Math::tVec3f* mVertices = nullptr;
    u32 mVertexCount = 0;
    const lip::tPolySoupTriangle* mTriangles = nullptr;
    u32 mTriangleCount = 0;

    // Every vertex index lies inside the vertex list.
    bool fIsValid() const noexcept;
    Math::tTrianglef fTriangle(u32 index) const noexcept;
};

// The nearest hit of a segment: the triangle's unnormalised normal until the query ends.
struct tSegmentHit
{
    Math::tVec3f mNormal = Math::tVec3f(0.f, 1.f, 0.f);
    f32 mT = 1e10f;
    s32 mTriangle = -1;

    bool fIsHit() const noexcept { return mT >= 0.f && mT <= 1.f && mTriangle >= 0; }
};

class tPolySoupKdTree
{
public:
    // Deepest stored tree accepted; the builder never comes near it.
    static constexpr u32 cMaxDepth = 128;
    // The node axis of a node that was never split.
    static constexpr u32 cAxisNone = 4;

    tPolySoupKdTree() = default;
    tPolySoupKdTree(const tPolySoupKdTree&) = delete;
    tPolySoupKdTree& operator=(const tPolySoupKdTree&) = delete;

    // Answers from a stored tree over the soup; false (and nothing held) when the soup or the
    // tree fails its checks.
    bool fUseStored(const tPolySoup& soup, const lip::tPolySoupKdTree& stored);
    // Builds over the soup with the surface-area builder (the root never splits on y); false
    // when the soup fails its checks.
    bool fBuild(const tPolySoup& soup);
    void fClear() noexcept;

    bool fIsReady() const noexcept { return mStored != nullptr || mBuilt; }
    const Math::tAabbf& fBounds() const noexcept;
    const tKdTree& fBuiltTree() const noexcept { return mTree; }

    // Replaces `hit` when a triangle is met nearer than its t; the normal is normalised at the
    // end (one within 1e-6 of zero length becomes zero). True when `hit` is a hit.
    bool fRayCast(const Math::tRayf& segment, tSegmentHit& hit) const;
    // True when a triangle's box lies inside all six planes (n·p + w <= 0 inside).
    bool fIntersectsFrustum(const Math::tPlanef* planes) const;
    // Appends every triangle whose box touches `box`; a triangle kept in two leaves may come
    // twice.
    void fGatherTriangles(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) const;
    // Queues the boxes of the nodes `level` + 1 below the root (the root's box at -1) under the
    // transform: upper children red, lower ones green.
    void fDebugRender(const Math::tMat3f& transform, tDebugDraw& geometry, s32 level) const;

    // The checks a stored tree passes before use: axes, item indices, depth.
    static bool fValidate(const lip::tPolySoupKdTree& stored, u32 triangleCount);

private:
    tPolySoup mSoup;
    const lip::tPolySoupKdTree* mStored = nullptr;
    tKdTree mTree;
    bool mBuilt = false;
};

// The one-sided segment test of one triangle: only a segment running against the normal
// (n·d < -1e-6) hits. Fills the unnormalised normal and t.
bool fSegmentHitsTriangle(const Math::tTrianglef& triangle, const Math::tRayf& segment,
                          Math::tVec3f& outNormal, f32& outT) noexcept;
// -1: the box lies outside a plane; 1: inside all; 0: crossing.
s32 fClassifyBox(const Math::tAabbf& box, const Math::tPlanef* planes) noexcept;
} // namespace Gfx
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tPolySoupTriangle)
EKR_RTTI_DECLARE(Ekr::lip::tPolySoupKdNode)
EKR_RTTI_DECLARE(Ekr::lip::tPolySoupKdTree)
