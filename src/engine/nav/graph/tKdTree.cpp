/*
 * Builds, queries and draws a static tree over boxes. fBuild gathers the boxes into a build set,
 * and fBuildNode splits it recursively while the estimated cost is below that of testing the items
 * one by one; otherwise the node becomes a leaf. Nodes do not store their own box: building,
 * querying and drawing start from the tree's bounds and cut them at each split, so all three must
 * cut alike. The run-time and the stored tree share one query walk.
 */
#include "engine/nav/graph/tKdTree.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr
{
namespace
{
// Moves each candidate split just outside its face. A box ending at 1 offers a split at 1.001 and
// goes to the lower side alone; split at exactly 1 it would pass both side tests and be stored
// twice.
constexpr f32 cSideMargin = 0.001f;
// Counted in item tests: a split must save more than ten of them to be worth it.
constexpr f32 cTraversalCost = 10.f;
constexpr u32 cNoAxis = 3;

struct tBuildItem
{
    u32 mIndex;
    Math::tAabbf mBox;
};

struct tSideEvent
{
    f32 mValue;
    u32 mOrdinal;
};

// The items of one node under construction with each axis's low and high sides sorted.
struct tKdTreeBuildSet
{
    Math::tAabbf mBounds;
    std::vector<tBuildItem> mItems;
    std::vector<tSideEvent> mLow[3];
    std::vector<tSideEvent> mHigh[3];

    tKdTreeBuildSet() { mBounds.fInvalidate(); }

    void fAdd(const tBuildItem& item)
    {
        const u32 ordinal = static_cast<u32>(mItems.size());
        mItems.push_back(item);
        mBounds.fGrow(item.mBox.mMin);
        mBounds.fGrow(item.mBox.mMax);
        for (int k = 0; k < 3; ++k)
        {
            mLow[k].push_back({item.mBox.mMin[k] - cSideMargin, ordinal});
            mHigh[k].push_back({item.mBox.mMax[k] + cSideMargin, ordinal});
        }
    }

    // fBuildNode samples these lists at a fixed stride, so they must be in order for the samples
    // to spread over the axis. Call it after the last fAdd.
    void fSort()
    {
        const auto byValue = [](const tSideEvent& a, const tSideEvent& b) { return a.mValue < b.mValue; };
        for (int k = 0; k < 3; ++k)
        {
            std::sort(mLow[k].begin(), mLow[k].end(), byValue);
            std::sort(mHigh[k].begin(), mHigh[k].end(), byValue);
        }
    }
};

f32 fSurfaceArea(const Math::tAabbf& box) noexcept
{
    const Math::tVec3f d = box.mMax - box.mMin;
    return 2.f * (d.x * d.y) + 2.f * (d.z * d.y) + 2.f * (d.z * d.x);
}

// Weighs each side's item count by its share of the surface area, which stands for the chance that
// a query enters it. A box across the plane counts on both sides. Forty boxes in two clusters
// within 104.5 x 1 x 3.5, cut at x = 4.501, cost about 19.1 + 10 + 1.0 = 30.1, less than the 40 of
// a leaf.
f32 fSplitCost(const tKdTreeBuildSet& set, u32 axis, f32 x, const Math::tAabbf& box) noexcept
{
    u32 upper = 0;
    u32 lower = 0;
    for (const tBuildItem& item : set.mItems)
    {
        upper += item.mBox.mMax[static_cast<int>(axis)] - x >= 0.f ? 1u : 0u;
        lower += item.mBox.mMin[static_cast<int>(axis)] - x <= 0.f ? 1u : 0u;
    }
    Math::tAabbf upperBox = box;
    upperBox.mMin[static_cast<int>(axis)] = x;
    Math::tAabbf lowerBox = box;
    lowerBox.mMax[static_cast<int>(axis)] = x;
    const f32 area = fSurfaceArea(box);
    // When the box is a single point this is 0 / 0, and a NaN never passes the caller's
    // comparison, so the node stays a leaf.
    return fSurfaceArea(upperBox) / area * static_cast<f32>(upper) + cTraversalCost +
           fSurfaceArea(lowerBox) / area * static_cast<f32>(lower);
}

// Consumes the set, which must be sorted and hold at least one item: with none, the event count
// would wrap round. fBuild and the two recursive calls see to both.
void fBuildNode(tKdNode& node, tKdTreeBuildSet& set, const Math::tAabbf& box, u32 excluded)
{
    const u32 count = static_cast<u32>(set.mItems.size());
    const u32 events = static_cast<u32>(set.mLow[0].size() + set.mHigh[0].size()) - 1u;
    // Up to 199 events each position is tried, beyond that about a hundred per axis: 2000 boxes
    // give 3999 events and a step of 39.
    const u32 step = std::max(events / 100u, 1u);
    f32 best = 1e10f;
    u32 bestAxis = 0;
    f32 bestPosition = 0.f;
    for (u32 k = 0; k < 3; ++k)
    {
        if (k == excluded)
        {
            continue;
        }
        const std::vector<tSideEvent>& low = set.mLow[k];
        const std::vector<tSideEvent>& high = set.mHigh[k];
        // Goes through the lows and then the highs, leaving out the first low and the last high,
        // which have no items beyond them.
        for (u32 d = 1; d < events; d += step)
        {
            const f32 x = d < low.size() ? low[d].mValue : high[d - low.size()].mValue;
            const f32 cost = fSplitCost(set, k, x, box);
            if (cost < best)
            {
                best = cost;
                bestAxis = k;
                bestPosition = x;
            }
        }
    }
    // A leaf costs one test per item. If no candidate was accepted, best is still 1e10 and the
    // node becomes a leaf.
    if (best < static_cast<f32>(count))
    {
        node.mAxis = bestAxis;
        node.mSplitPosition = bestPosition;
        tKdTreeBuildSet lower;
        tKdTreeBuildSet upper;
        for (const tBuildItem& item : set.mItems)
        {
            // The same two comparisons as in fSplitCost, so the estimate matches what gets stored.
            if (item.mBox.mMin[static_cast<int>(bestAxis)] - bestPosition <= 0.f)
            {
                lower.fAdd(item);
            }
            if (item.mBox.mMax[static_cast<int>(bestAxis)] - bestPosition >= 0.f)
            {
                upper.fAdd(item);
            }
        }
        // The two sides hold their own copies by now; emptying the set frees its lists before the
        // recursion goes deeper.
        set = tKdTreeBuildSet();
        if (!upper.mItems.empty())
        {
            upper.fSort();
            Math::tAabbf upperBox = box;
            upperBox.mMin[static_cast<int>(bestAxis)] = bestPosition;
            node.mChildren[0] = std::make_unique<tKdNode>();
            fBuildNode(*node.mChildren[0], upper, upperBox, cNoAxis);
        }
        if (!lower.mItems.empty())
        {
            lower.fSort();
            Math::tAabbf lowerBox = box;
            lowerBox.mMax[static_cast<int>(bestAxis)] = bestPosition;
            node.mChildren[1] = std::make_unique<tKdNode>();
            fBuildNode(*node.mChildren[1], lower, lowerBox, cNoAxis);
        }
        return;
    }
    node.mItems.fReserve(count);
    node.mItemsBounds.fReserve(count);
    for (const tBuildItem& item : set.mItems)
    {
        node.mItems.fPushBack(item.mIndex);
        node.mItemsBounds.fPushBack(item.mBox);
    }
}

// Strict comparisons under the negation make touching faces count: 0.5 > 0.5 is false, so boxes
// that meet at 0.5 overlap.
bool fOverlaps(const Math::tAabbf& a, const Math::tAabbf& b) noexcept
{
    return !(a.mMin.x > b.mMax.x || b.mMin.x > a.mMax.x || a.mMin.y > b.mMax.y || b.mMin.y > a.mMax.y ||
             a.mMin.z > b.mMax.z || b.mMin.z > a.mMax.z);
}

// One query walk for both the run-time nodes and the stored records.
template <typename tNode, typename tChild, typename tItems>
void fQueryNode(const tNode& node, const Math::tAabbf& box, tGrowableArray<u32>& out,
                const Math::tAabbf& query, tChild child, tItems items)
{
    // Pruning by the node's box loses no item: a box is stored on each side it reaches, so
    // wherever it meets the query there is a leaf that holds it.
    if (!fOverlaps(box, query))
    {
        return;
    }
    // An axis outside 0 to 2 is read as x, which keeps the index within the box's three
    // components.
    const int axis = static_cast<int>(node.mAxis < 3 ? node.mAxis : 0);
    if (const tNode* upper = child(node, 0))
    {
        Math::tAabbf upperBox = box;
        upperBox.mMin[axis] = node.mSplitPosition;
        fQueryNode(*upper, upperBox, out, query, child, items);
    }
    if (const tNode* lower = child(node, 1))
    {
        Math::tAabbf lowerBox = box;
        lowerBox.mMax[axis] = node.mSplitPosition;
        fQueryNode(*lower, lowerBox, out, query, child, items);
    }
    items(node,
          [&](u32 index, const Math::tAabbf& itemBox)
          {
              if (fOverlaps(itemBox, query))
              {
                  out.fPushBack(index);
              }
          });
}

} // namespace

void tKdNode::fClear() noexcept
{
    mChildren[0].reset();
    mChildren[1].reset();
    mItems = tGrowableArray<u32>();
    mItemsBounds = tGrowableArray<Math::tAabbf>();
    mAxis = 0;
    mSplitPosition = 0.f;
}

void tKdTree::fBuild(const Math::tAabbf* boxes, u32 count)
{
    // Must come first: a root that ends as a leaf writes neither child, so an old subtree would
    // still be walked, and new items would land behind the old ones.
    mFirstSplit.fClear();
    tKdTreeBuildSet set;
    for (u32 i = 0; i < count; ++i)
    {
        set.fAdd({i, boxes[i]});
    }
    set.fSort();
    // Set before the empty case returns, so a tree rebuilt from nothing does not keep its former
    // bounds.
    mBounds = set.mBounds;
    if (count == 0)
    {
        return;
    }
    // The root never splits on the vertical axis.
    fBuildNode(mFirstSplit, set, mBounds, 1);
}

void tKdTree::fQuery(tGrowableArray<u32>& out, const Math::tAabbf& query) const
{
    fQueryNode(
        mFirstSplit, mBounds, out, query,
        [](const tKdNode& node, int i) -> const tKdNode* { return node.mChildren[i].get(); },
        [](const tKdNode& node, const auto& visit)
        {
            for (u32 i = 0; i < node.mItems.fCount(); ++i)
            {
                visit(node.mItems[i], node.mItemsBounds[i]);
            }
        });
}

void fDebugRenderKdBox(const Math::tAabbf& box, const Math::tMat3f& transform, tDebugDraw& geometry,
                       const Math::tVec4f& colour)
{
    Math::tObbf shape;
    shape.mCenter = transform.fXformPoint(box.fComputeCenter());
    const Math::tVec3f half = (box.mMax - box.mMin) * 0.5f;
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f column = transform.fColumn(i);
        const f32 length = column.fLength();
        // A column of almost no length is left as it is instead of being divided by nearly zero;
        // its half size shrinks with it.
        shape.mAxes[i] = std::fabs(length) <= 1e-6f ? column : column / length;
        shape.mExtents[i] = half[i] * length;
    }
    geometry.fAddShapeRenderable(shape, colour);
}

void tKdTree::fDebugRender(const Math::tMat3f& transform, tDebugDraw& geometry, s32 level) const
{
    fDebugRenderKdNode(mFirstSplit, mBounds, transform, geometry, level, Math::tVec4f(1.f, 0.f, 0.f, 0.25f),
                       [](const tKdNode& node, int i) { return node.mChildren[i].get(); });
}

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tKdNode>::fDescriptor()
{
    using T = lip::tKdNode;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mChildren, "tFixedArray<tLoadInPlacePtrWrapper<tKdNode>,2>"),
        EKR_RTTI_MEMBER(T, mAxis, "tEnum<tAxis,u32>"),
        EKR_RTTI_MEMBER(T, mSplitPosition, "f32"),
        EKR_RTTI_MEMBER(T, mItems, "tDynamicArray<u32>"),
        EKR_RTTI_MEMBER(T, mItemsBounds, "tDynamicArray<Math::tAabbf>"),
        {}};
    return fBuildClassDescriptor<T>("tKdNode", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tKdTree>::fDescriptor()
{
    using T = lip::tKdTree;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"), EKR_RTTI_MEMBER(T, mFirstSplit, "tKdNode"), {}};
    return fBuildClassDescriptor<T>("tKdTree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Rtti

namespace lip
{
void fKdTreeQuery(const tKdTree& tree, tGrowableArray<u32>& out, const Math::tAabbf& query)
{
    fQueryNode(
        tree.mFirstSplit, tree.mBounds, out, query,
        [](const tKdNode& node, int i) -> const tKdNode* { return node.mChildren[i].get(); },
        [](const tKdNode& node, const auto& visit)
        {
            // A record carries two separate array lengths, so the shorter one sets the limit;
            // fQuery needs no such check because fBuildNode fills both arrays in step.
            const u32 count = std::min(node.mItems.fCount(), node.mItemsBounds.fCount());
            for (u32 i = 0; i < count; ++i)
            {
                visit(node.mItems[i], node.mItemsBounds[i]);
            }
        });
}
} // namespace lip
} // namespace Ekr
