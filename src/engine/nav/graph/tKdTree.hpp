#pragma once

// A static index over axis-aligned boxes that answers which stored boxes overlap a query box.
// It is built once with a surface-area cost model (the root never splits on the vertical
// axis), then queried. A box that straddles a split plane is kept on both sides, so a query may
// report an index more than once. The stored form (inside a built navigation graph's image) is
// the record pair below, with the same query.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <cstddef>
#include <memory>

namespace Ekr
{
class tDebugDraw;

class tKdNode
{
public:
    tKdNode() = default;
    tKdNode(const tKdNode&) = delete;
    tKdNode& operator=(const tKdNode&) = delete;

    // Deletes both subtrees and frees the items: an empty leaf again.
    void fClear() noexcept;

    // [0] the upper child (items reaching the split or beyond), [1] the lower one.
    std::unique_ptr<tKdNode> mChildren[2];
    u32 mAxis = 0;
    f32 mSplitPosition = 0.f;
    // A leaf's item indices and their boxes, entry by entry.
    tGrowableArray<u32> mItems;
    tGrowableArray<Math::tAabbf> mItemsBounds;
};

class tKdTree
{
public:
    tKdTree() = default;
    tKdTree(const tKdTree&) = delete;
    tKdTree& operator=(const tKdTree&) = delete;

    // Replaces the content with the boxes; an item's index is its position in the array.
    void fBuild(const Math::tAabbf* boxes, u32 count);
    // Appends the index of every stored box that overlaps the query (faces touching count).
    void fQuery(tGrowableArray<u32>& out, const Math::tAabbf& query) const;
    // Queues the node boxes `level` + 1 below the root under the transform: upper children
    // red, lower ones green.
    void fDebugRender(const Math::tMat3f& transform, tDebugDraw& geometry, s32 level) const;
    void fClear() noexcept { mFirstSplit.fClear(); }

    const Math::tAabbf& fBounds() const noexcept { return mBounds; }
    const tKdNode& fRoot() const noexcept { return mFirstSplit; }

private:
    Math::tAabbf mBounds{Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(0.f, 0.f, 0.f)};
    tKdNode mFirstSplit;
};

// Queues `box`, carried by `transform`, as an oriented debug box: the transform's columns
// normalised (one of zero length kept as it is) and the half sizes scaled by their lengths.
void fDebugRenderKdBox(const Math::tAabbf& box, const Math::tMat3f& transform, tDebugDraw& geometry,
                       const Math::tVec4f& colour);

// The box drawing of any tree of this node layout, from `node` whose box is `box`: at level -1
// the node's box is drawn, otherwise each child is visited one level down (upper children red,
// lower ones green, at a quarter opacity) and the node draws nothing. `child(node, i)` gives
// child i or null.
template <class tNode, class tChild>
void fDebugRenderKdNode(const tNode& node, const Math::tAabbf& box, const Math::tMat3f& transform,
                        tDebugDraw& geometry, s32 level, const Math::tVec4f& colour, const tChild& child)
{
    if (level == -1)
    {
        fDebugRenderKdBox(box, transform, geometry, colour);
        return;
    }
    const int axis = static_cast<int>(node.mAxis < 3 ? node.mAxis : 0);
    if (const tNode* upper = child(node, 0))
    {
        Math::tAabbf upperBox = box;
        upperBox.mMin[axis] = node.mSplitPosition;
        fDebugRenderKdNode(*upper, upperBox, transform, geometry, level - 1,
                           Math::tVec4f(1.f, 0.f, 0.f, 0.25f), child);
    }
    if (const tNode* lower = child(node, 1))
    {
        Math::tAabbf lowerBox = box;
        lowerBox.mMax[axis] = node.mSplitPosition;
        fDebugRenderKdNode(*lower, lowerBox, transform, geometry, level - 1,
                           Math::tVec4f(0.f, 1.f, 0.f, 0.25f), child);
    }
}

namespace lip
{
// The stored forms: a node's children are owned pointers to separate blocks; a leaf's arrays
// are exact size.
struct tKdNode
{
    Ptr<tKdNode> mChildren[2];
    u32 mAxis;
    f32 mSplitPosition;
    Array<u32> mItems;
    Array<Math::tAabbf> mItemsBounds;
};

struct tKdTree
{
    Math::tAabbf mBounds;
    tKdNode mFirstSplit;
};

static_assert(sizeof(tKdNode) == 32 && alignof(tKdNode) == 4);
static_assert(offsetof(tKdNode, mChildren) == 0 && offsetof(tKdNode, mAxis) == 8 &&
              offsetof(tKdNode, mSplitPosition) == 12 && offsetof(tKdNode, mItems) == 16 &&
              offsetof(tKdNode, mItemsBounds) == 24);
static_assert(sizeof(tKdTree) == 56 && alignof(tKdTree) == 4);
static_assert(offsetof(tKdTree, mBounds) == 0 && offsetof(tKdTree, mFirstSplit) == 24);

// The query of a stored tree.
void fKdTreeQuery(const tKdTree& tree, tGrowableArray<u32>& out, const Math::tAabbf& query);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tKdNode)
EKR_RTTI_DECLARE(Ekr::lip::tKdTree)
