#pragma once

// The physics world's broad phase: which shapes' world boxes overlap. An incremental sweep and
// prune: on each axis every proxy has a minimum and a maximum endpoint, kept sorted by an
// integer key made from the coordinate; a moved box moves its endpoints by neighbour swaps, and
// a swap of a minimum with a maximum marks the pair of the two proxies for a re-test at the next
// update. Each axis is cut into ten buckets, each with its own sorted endpoint array, so that a
// swap walk stays short; a jump across whole buckets makes a candidate of every endpoint passed.
//
// Proxy ids are 32-bit and never repeat: when the counter runs out the live proxies are numbered
// again from 0 in array order. A box with a NaN, or reaching 1e10 or beyond, is refused (with
// a warning the first time) and the proxy waits outside until it is given a box that fits.
//
// Not locked: the world calls it from the thread that steps it; the narrow phase on the
// workers only reads the active pairs and works on their agents.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tRay.hpp"
#include "engine/physics/broadphase/tCollisionPair.hpp"
#include "engine/physics/broadphase/tProxyTree.hpp"

namespace Ekr
{
struct tSweepEndpoint
{
    u32 mKey;
    // 0 minimum, 1 maximum.
    s32 mEnd;
    // Null for a bucket's two sentinels.
    tSweepProxy* mProxy;
};

struct tSweepBucket
{
    u32 mLowKey = 0;
    u32 mHighKey = 0;
    // Sorted by key, between a low sentinel {low key, 0} and a high sentinel {high key, 1};
    // every other endpoint has low key <= key < high key.
    tGrowableArray<tSweepEndpoint> mEndpoints;
};

class tSweepAndPrune
{
public:
    static constexpr u32 cBucketsPerAxis = 10;
    // Boxes must lie within [-cLimit, cLimit).
    static constexpr f32 cLimit = 1e10f;

    using tBatch = tGrowableArray<tSweepProxy*>;

    // The buckets from `Physics_Sweep_WorldExtents`.
    tSweepAndPrune();
    ~tSweepAndPrune();
    tSweepAndPrune(const tSweepAndPrune&) = delete;
    tSweepAndPrune& operator=(const tSweepAndPrune&) = delete;

    // Drops every proxy and pair (releasing agents) and numbers ids from 0 again.
    void fReset();
    // A batch of one.
    void fInsert(tSweepProxy* proxy, bool isStatic, const Math::tAabbf& box);
    // Sets the proxy's static flag and box and appends it to the batch.
    void fAddToBatch(tBatch& batch, tSweepProxy* proxy, bool isStatic, const Math::tAabbf& box);
    // Inserts the batch's proxies; each is tested against every proxy for its pairs.
    void fInsertBatch(const tBatch& batch);
    // Removes the proxy, its endpoints and its pairs; 1 when it was in the broad phase.
    u32 fRemove(tSweepProxy* proxy);
    // Moves the proxy to the box and marks the pairs whose overlap may have changed. A box
    // with a maximum below its minimum, a NaN or a coordinate out of range changes nothing.
    void fUpdateBox(tSweepProxy* proxy, const Math::tAabbf& box);
    void fSetSleeping(tSweepProxy* proxy, bool sleeping) noexcept;
    // Releases the agents of the proxy's pairs, so that the world makes fresh ones.
    void fResetAgents(tSweepProxy* proxy);
    // Once per world step, before the narrow phase: re-tests flagged pairs (or pairs every two
    // proxies under `Physics_Sweep_TestAll`) and rebuilds the active list.
    void fUpdatePairs();
    // Appends every inserted proxy whose box the segment crosses, touches or starts in: the
    // static ones through a tree of their boxes (built again here when a static proxy came,
    // went or moved since the last query), the others box by box, in array order (from a list
    // of them made again when a proxy came or went).
    void fQueryRay(const Math::tRayf& segment, tGrowableArray<tSweepProxy*>& out);
    // Proxies green while active, red while not; each bucket's span and upper bound.
    void fDebugDraw() const;

    const tGrowableArray<tCollisionPair*>& fActivePairs() const noexcept { return mPairs.fActive(); }
    tCollisionPairList& fPairList() noexcept { return mPairs; }
    const tCollisionPairList& fPairList() const noexcept { return mPairs; }
    const tGrowableArray<tRefCounterPtr<tSweepProxy>>& fProxies() const noexcept { return mProxies; }
    u32 fProxyCount() const noexcept { return mProxies.fCount(); }
    // Which bucket of its axis holds an endpoint of an inserted proxy (0 to 2 the minimum on
    // x, y, z, 3 to 5 the maximum).
    u32 fBucketIndex(const tSweepProxy& proxy, u32 endpoint) const noexcept;
    const tSweepBucket& fBucket(u32 axis, u32 index) const noexcept { return mBuckets[axis][index]; }
    // Where id numbering goes on; the ids run out after 0xFFFFFFFE.
    void fSetNextId(u32 id) noexcept { mNextId = id; }

    // A coordinate as its sort key: the key order is the float order (-0 below +0) for every
    // value but NaN.
    static u32 fKey(f32 value) noexcept;
    static f32 fValue(u32 key) noexcept;
    // No NaN, and every coordinate within [-cLimit, cLimit).
    static bool fFits(const Math::tAabbf& box) noexcept;

private:
    void fInsertAxis(const tBatch& batch, u32 axis);
    // The static tree is built again at the next query when the proxy is static.
    void fMarkStaticTree(const tSweepProxy& proxy) noexcept;
    u32 fTakeId();
    void fRenumber();
    // The pair of a moving proxy and one whose endpoint it passed: listed, or flagged for its
    // re-test.
    void fAddCandidate(tSweepProxy* proxyA, tSweepProxy* proxyB);
    void fMoveEndpoint(tSweepProxy* proxy, u32 endpoint, u32 key);
    void fSwap(tSweepBucket& bucket, u32 axis, u32 from, u32 to);
    // Takes the endpoint out of its bucket, moving the later ones down.
    void fTakeOut(tSweepBucket& bucket, u32 axis, u32 index);
    // Puts the endpoint at the index and moves the later ones up.
    void fPutIn(tSweepBucket& bucket, u32 axis, u32 index, const tSweepEndpoint& endpoint);
    u32 fBucketOf(u32 axis, u32 key) const noexcept;
    u32 fBucketNumber(u32 axis, const tSweepBucket* bucket) const noexcept
    {
        return static_cast<u32>(bucket - mBuckets[axis]);
    }

    u32 mNextId = 0;
    tGrowableArray<tRefCounterPtr<tSweepProxy>> mProxies;
    tCollisionPairList mPairs;
    tSweepBucket mBuckets[3][cBucketsPerAxis];
    // Scratch kept between calls: the new endpoints of one batch.
    tGrowableArray<tSweepEndpoint> mNewEndpoints;
    tGrowableArray<tSweepEndpoint> mMerged;
    tProxyTree mStaticTree;
    bool mStaticTreeStale = true;
    tGrowableArray<tSweepProxy*> mTreeScratch;
    // The proxies that are not static, in array order, for ray queries.
    tGrowableArray<tSweepProxy*> mMoving;
    bool mMovingStale = true;
};
} // namespace Ekr
