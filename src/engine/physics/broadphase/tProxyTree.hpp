#pragma once

// A tree of boxes over a set of broad-phase proxies, built at once, for the queries that cross
// the world (ray casts): the sweep and prune answers which boxes overlap which, not which boxes
// a segment crosses. Built top down: each node's proxies are split in two halves of equal count
// by their centres along the longest side of the node's box (in the order of the list they came
// in when centres tie), so that the tree's depth stays log2 of the count and results repeat from
// run to run. The tree holds the proxies uncounted: its owner rebuilds it when one goes.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tRay.hpp"

namespace Ekr
{
class tSweepProxy;

class tProxyTree
{
public:
    // Builds the tree over the proxies' boxes as they are now.
    void fBuild(const tGrowableArray<tSweepProxy*>& proxies);
    void fClear() noexcept;
    // Appends every proxy whose box the segment crosses, touches or starts in, in tree order.
    void fQueryRay(const Math::tRayf& segment, tGrowableArray<tSweepProxy*>& out) const;

    u32 fCount() const noexcept { return mItems.fCount(); }

private:
    struct tNode
    {
        Math::tAabbf mBox;
        // A leaf holds items [mFirst, mFirst + mCount); an inner node (mCount 0) has its first
        // child right after it and its second at mSecond.
        u32 mFirst;
        u32 mCount;
        u32 mSecond;
    };

    struct tEntry
    {
        tSweepProxy* mProxy;
        Math::tVec3f mCentre;
    };

    // Sorts the entries [first, first + count) into the node's halves; returns its index.
    u32 fBuildNode(u32 first, u32 count);

    tGrowableArray<tNode> mNodes;
    tGrowableArray<tSweepProxy*> mItems;
    // The build's scratch.
    tGrowableArray<tEntry> mEntries;
};
} // namespace Ekr
