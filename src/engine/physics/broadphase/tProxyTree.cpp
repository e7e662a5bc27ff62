/*
 * Builds a box tree over proxies by recursive halving and walks it with a segment. fBuild sorts
 * scratch entries while fBuildNode lays out the nodes, then copies the proxies in their final
 * order into the items that leaves refer to. fQueryRay walks the nodes with a small stack and
 * tests the proxies of each leaf it reaches.
 */
#include "engine/physics/broadphase/tProxyTree.hpp"

#include "engine/math/tRayBoxTest.hpp"
#include "engine/physics/broadphase/tSweepProxy.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Leaves hold up to this many proxies.
constexpr u32 cLeafSize = 4;
// Halving the count at each level, a tree of 2^32 proxies is 32 levels deep.
constexpr u32 cMaxDepth = 64;
} // namespace

void tProxyTree::fClear() noexcept
{
    mNodes.fSetCount(0);
    mItems.fSetCount(0);
}

void tProxyTree::fBuild(const tGrowableArray<tSweepProxy*>& proxies)
{
    fClear();
    if (proxies.fCount() == 0)
    {
        return;
    }
    mEntries.fSetCount(0);
    mEntries.fReserve(proxies.fCount());
    for (tSweepProxy* proxy : proxies)
    {
        mEntries.fPushBack(tEntry{proxy, proxy->fBox().fComputeCenter()});
    }
    // An estimate, not a bound: ten proxies split 5 + 5, then 2 + 3 twice, making seven nodes
    // where this asks room for six.
    mNodes.fReserve(2 * (proxies.fCount() / cLeafSize + 1));
    fBuildNode(0, proxies.fCount());
    // Copied only after all the sorting. A child sorts only within its own range, so the ranges
    // stored in the nodes stay right.
    mItems.fReserve(mEntries.fCount());
    for (const tEntry& entry : mEntries)
    {
        mItems.fPushBack(entry.mProxy);
    }
    mEntries.fSetCount(0);
}

u32 tProxyTree::fBuildNode(u32 first, u32 count)
{
    const u32 index = mNodes.fCount();
    mNodes.fPushBack(tNode{mEntries[first].mProxy->fBox(), first, count, 0});
    for (u32 i = first + 1; i < first + count; ++i)
    {
        // Nodes are reached by index throughout, since adding one may move the array.
        mNodes[index].mBox.fGrow(mEntries[i].mProxy->fBox());
    }
    if (count <= cLeafSize)
    {
        return index;
    }
    const Math::tVec3f size = mNodes[index].mBox.fComputeDiagonal();
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    // A stable sort keeps ties in the order they came in.
    std::stable_sort(mEntries.fBegin() + first, mEntries.fBegin() + first + count,
                     [axis](const tEntry& a, const tEntry& b) { return a.mCentre[axis] < b.mCentre[axis]; });
    const u32 half = count / 2;
    // A zero count turns the node, added as a leaf, into an inner one.
    mNodes[index].mCount = 0;
    // Built straight after its parent, so it lands at index + 1, where fQueryRay looks for it.
    fBuildNode(first, half);
    const u32 second = fBuildNode(first + half, count - half);
    mNodes[index].mSecond = second;
    return index;
}

void tProxyTree::fQueryRay(const Math::tRayf& segment, tGrowableArray<tSweepProxy*>& out) const
{
    if (mNodes.fCount() == 0)
    {
        return;
    }
    const Math::tRayBoxTestf test(segment);
    // Each inner node takes one entry off and puts two on, so the stack grows by at most one per
    // level.
    u32 stack[cMaxDepth + 1];
    u32 depth = 0;
    stack[depth++] = 0;
    while (depth != 0)
    {
        const tNode& node = mNodes[stack[--depth]];
        if (!test.fTest(node.mBox))
        {
            continue;
        }
        if (node.mCount != 0)
        {
            for (u32 i = node.mFirst; i < node.mFirst + node.mCount; ++i)
            {
                if (test.fTest(mItems[i]->fBox()))
                {
                    out.fPushBack(mItems[i]);
                }
            }
            continue;
        }
        // The first child is met first.
        const u32 index = static_cast<u32>(&node - mNodes.fBegin());
        stack[depth++] = node.mSecond;
        stack[depth++] = index + 1;
    }
}
} // namespace Ekr
