/*
 * Keeps the box ends of the inserted proxies sorted on each axis, in buckets of integer keys, and
 * turns changes of order into candidate pairs. Inserting merges a batch of ends and tests the new
 * boxes directly against those present; moving a box slides its ends past their neighbours and
 * offers the pairs it crosses for a re-test, which fUpdatePairs settles. Each proxy stores the
 * bucket and index of its six ends, so an edit of a bucket must also correct the proxies behind
 * it. Ray queries use a tree for static proxies and a plain list for the others, both rebuilt only
 * when stale.
 */
#include "engine/physics/broadphase/tSweepAndPrune.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/math/tRayBoxTest.hpp"
#include "engine/physics/broadphase/SweepDevVars.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Ekr
{
namespace
{
// Endpoint slot of an axis and end: minimum x, y, z, then maximum x, y, z.
constexpr u32 fSlot(u32 axis, s32 end) noexcept
{
    // The axis comes back as slot % 3: the maximum of y is 1 + 3 = 4, and 4 % 3 = 1.
    return axis + 3u * static_cast<u32>(end);
}

f32 fAxisValue(const Math::tVec3f& v, u32 axis) noexcept
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
} // namespace

// Maps a float to an unsigned key of the same order, so that ends compare as integers. Negative
// values have all bits inverted, since their bit patterns grow as the value falls; others get the
// top bit set. 1 becomes 0xBF80FFFF and -1 becomes 0x4080FFFE. Negative zero lands one below
// positive zero. Only NaN patterns could wrap in the final addition, and fFits refuses those.
u32 tSweepAndPrune::fKey(f32 value) noexcept
{
    const u32 bits = std::bit_cast<u32>(value);
    const u32 key = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return key + 0xFFFFu;
}

// Undoes fKey: once the offset is off, a set top bit marks a value that was not negative.
// 0xBF80FFFF gives 0xBF800000, then 0x3F800000, which is 1.
f32 tSweepAndPrune::fValue(u32 key) noexcept
{
    u32 bits = key - 0xFFFFu;
    bits = (bits & 0x80000000u) != 0 ? bits & 0x7FFFFFFFu : ~bits;
    return std::bit_cast<f32>(bits);
}

bool tSweepAndPrune::fFits(const Math::tAabbf& box) noexcept
{
    for (u32 axis = 0; axis < 3; ++axis)
    {
        const f32 low = fAxisValue(box.mMin, axis);
        const f32 high = fAxisValue(box.mMax, axis);
        // Written as a negated acceptance so that a NaN, which fails every comparison, is refused.
        // The upper limit itself is refused too, which keeps each end's key below the last
        // bucket's high bound.
        if (!(low >= -cLimit && low < cLimit && high >= -cLimit && high < cLimit))
        {
            return false;
        }
    }
    return true;
}

tSweepAndPrune::tSweepAndPrune()
{
    // Extents beyond the key range would put the buckets out of order.
    const f32 extents = std::min(SweepDevVars::gWorldExtents.fValue(), cLimit);
    // Extents of 1000 give a step of 200, so the second bucket runs from -1000 to -800. The first
    // and last buckets reach out to the limits.
    const f32 step = extents * 2.0f / 10.0f;
    f32 bounds[cBucketsPerAxis + 1];
    bounds[0] = -cLimit;
    bounds[1] = -extents;
    for (u32 i = 2; i < cBucketsPerAxis; ++i)
    {
        bounds[i] = bounds[i - 1] + step;
    }
    bounds[cBucketsPerAxis] = cLimit;
    for (auto& axis : mBuckets)
    {
        for (u32 i = 0; i < cBucketsPerAxis; ++i)
        {
            // Neighbours share a bound: one bucket's high key is the next one's low key.
            axis[i].mLowKey = fKey(bounds[i]);
            axis[i].mHighKey = fKey(bounds[i + 1]);
        }
    }
    fReset();
}

tSweepAndPrune::~tSweepAndPrune()
{
    // Pairs hold plain pointers to the proxies, so they go first.
    mPairs.fClear();
    for (tRefCounterPtr<tSweepProxy>& proxy : mProxies)
    {
        // Someone else may still hold the proxy; in this state fRemove and fUpdateBox leave it
        // alone.
        proxy->mState = tSweepProxy::cRemoved;
    }
}

void tSweepAndPrune::fReset()
{
    mPairs.fClear();
    for (tRefCounterPtr<tSweepProxy>& proxy : mProxies)
    {
        proxy->mState = tSweepProxy::cRemoved;
    }
    mProxies.fSetCount(0);
    for (auto& axis : mBuckets)
    {
        for (tSweepBucket& bucket : axis)
        {
            bucket.mEndpoints.fSetCount(0);
            // Each bucket starts and ends with a sentinel that has no proxy. Loops over real ends
            // therefore run from 1 to the last but one, and sliding ends stop or leave at the
            // sentinels.
            bucket.mEndpoints.fPushBack(tSweepEndpoint{bucket.mLowKey, 0, nullptr});
            bucket.mEndpoints.fPushBack(tSweepEndpoint{bucket.mHighKey, 1, nullptr});
        }
    }
    mNextId = 0;
    mStaticTree.fClear();
    mStaticTreeStale = true;
    mMoving.fSetCount(0);
    mMovingStale = true;
}

void tSweepAndPrune::fMarkStaticTree(const tSweepProxy& proxy) noexcept
{
    if ((proxy.mFlags & tSweepProxy::cFlagStatic) != 0)
    {
        mStaticTreeStale = true;
    }
}

void tSweepAndPrune::fQueryRay(const Math::tRayf& segment, tGrowableArray<tSweepProxy*>& out)
{
    // Rebuilt at the first ray after a change, so a run of static inserts, moves and removals
    // costs one build.
    if (mStaticTreeStale)
    {
        mStaticTreeStale = false;
        mTreeScratch.fSetCount(0);
        for (const tRefCounterPtr<tSweepProxy>& proxy : mProxies)
        {
            if ((proxy->mFlags & tSweepProxy::cFlagStatic) != 0)
            {
                mTreeScratch.fPushBack(proxy.fGetRawPtr());
            }
        }
        mStaticTree.fBuild(mTreeScratch);
        mTreeScratch.fSetCount(0);
    }
    mStaticTree.fQueryRay(segment, out);
    // Goes stale when proxies come or go, not when they move, because the boxes are read afresh in
    // the loop below.
    if (mMovingStale)
    {
        mMovingStale = false;
        mMoving.fSetCount(0);
        for (const tRefCounterPtr<tSweepProxy>& proxy : mProxies)
        {
            if ((proxy->mFlags & tSweepProxy::cFlagStatic) == 0)
            {
                mMoving.fPushBack(proxy.fGetRawPtr());
            }
        }
    }
    const Math::tRayBoxTestf test(segment);
    for (tSweepProxy* proxy : mMoving)
    {
        if (test.fTest(proxy->mBox))
        {
            out.fPushBack(proxy);
        }
    }
}

void tSweepAndPrune::fInsert(tSweepProxy* proxy, bool isStatic, const Math::tAabbf& box)
{
    tBatch batch;
    fAddToBatch(batch, proxy, isStatic, box);
    fInsertBatch(batch);
}

void tSweepAndPrune::fAddToBatch(tBatch& batch, tSweepProxy* proxy, bool isStatic, const Math::tAabbf& box)
{
    // Assigning the flags also clears the sleeping one.
    proxy->mFlags = isStatic ? tSweepProxy::cFlagStatic : 0;
    proxy->mBox = box;
    batch.fPushBack(proxy);
    mMovingStale = true;
}

void tSweepAndPrune::fInsertBatch(const tBatch& given)
{
    tBatch batch;
    for (tSweepProxy* proxy : given)
    {
        if (proxy->mState == tSweepProxy::cInserted)
        {
            continue;
        }
        if (!fFits(proxy->mBox))
        {
            // Logged on the first refusal only; a refused proxy may come through here again.
            if (proxy->mState != tSweepProxy::cRefused)
            {
                const Math::tAabbf& box = proxy->mBox;
                fLogRaw(LOG_GROUP_PHYSICS,
                        "Warning: broad phase refused a box (%g %g %g) - (%g %g %g): a NaN or a coordinate "
                        "beyond 1e10\n",
                        box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x, box.mMax.y, box.mMax.z);
            }
            proxy->mState = tSweepProxy::cRefused;
            continue;
        }
        batch.fPushBack(proxy);
    }
    // Room is made before any axis is touched, so a failure leaves the buckets as they were.
    if (batch.fCount() == 0 || !mProxies.fReserve(mProxies.fCount() + batch.fCount()))
    {
        return;
    }
    for (u32 axis = 0; axis < 3; ++axis)
    {
        fInsertAxis(batch, axis);
    }
    for (tSweepProxy* proxy : batch)
    {
        // Taken before pairing, since pair keys are built from the ids.
        proxy->mId = fTakeId();
        proxy->mState = tSweepProxy::cInserted;
        fMarkStaticTree(*proxy);
        // Each proxy is tested against those already in the array and then joins it, so members of
        // one batch meet once: of A, B and C, B meets A, then C meets A and B.
        for (const tRefCounterPtr<tSweepProxy>& other : mProxies)
        {
            if (other->mBody != proxy->mBody && tCollisionPairList::fOverlap(proxy->mBox, other->mBox))
            {
                // The overlap has just been tested, so no re-test is asked for.
                mPairs.fAdd(proxy, other.fGetRawPtr(), 0);
            }
        }
        proxy->mArrayIndex = mProxies.fCount();
        mProxies.fPushBack(tRefCounterPtr<tSweepProxy>(proxy));
    }
    mMovingStale = true;
}

u32 tSweepAndPrune::fBucketOf(u32 axis, u32 key) const noexcept
{
    // Searches down from the top for the first bucket that starts at or below the key. A key on a
    // shared bound therefore belongs to the upper bucket.
    u32 bucket = cBucketsPerAxis - 1;
    while (bucket > 0 && mBuckets[axis][bucket].mLowKey > key)
    {
        --bucket;
    }
    return bucket;
}

void tSweepAndPrune::fInsertAxis(const tBatch& batch, u32 axis)
{
    mNewEndpoints.fSetCount(0);
    for (tSweepProxy* proxy : batch)
    {
        // The minimum goes in before the maximum, so the stable sort keeps them in that order for
        // a box with no extent on this axis.
        mNewEndpoints.fPushBack(tSweepEndpoint{fKey(fAxisValue(proxy->mBox.mMin, axis)), 0, proxy});
        mNewEndpoints.fPushBack(tSweepEndpoint{fKey(fAxisValue(proxy->mBox.mMax, axis)), 1, proxy});
    }
    // Equal keys keep batch order, so that a batch always lands the same way.
    std::stable_sort(mNewEndpoints.begin(), mNewEndpoints.end(),
                     [](const tSweepEndpoint& a, const tSweepEndpoint& b) { return a.mKey < b.mKey; });

    u32 next = 0;
    while (next < mNewEndpoints.fCount())
    {
        // The new ends are sorted, so those of one bucket form a single run and each bucket is
        // merged once.
        const u32 bucketNumber = fBucketOf(axis, mNewEndpoints[next].mKey);
        u32 end = next + 1;
        while (end < mNewEndpoints.fCount() && fBucketOf(axis, mNewEndpoints[end].mKey) == bucketNumber)
        {
            ++end;
        }
        // Merge the run into the bucket: a new endpoint goes after every endpoint of equal key.
        tSweepBucket& bucket = mBuckets[axis][bucketNumber];
        tGrowableArray<tSweepEndpoint>& endpoints = bucket.mEndpoints;
        mMerged.fSetCount(0);
        mMerged.fReserve(endpoints.fCount() + (end - next));
        u32 old = 0;
        const u32 highSentinel = endpoints.fCount() - 1;
        for (u32 i = next; i < end; ++i)
        {
            // Old ends of equal key go first: 10 and 20 merged with new ends 10 and 15 give old
            // 10, new 10, 15, 20. The high sentinel is held back for the loop after this one.
            while (old < highSentinel && endpoints[old].mKey <= mNewEndpoints[i].mKey)
            {
                mMerged.fPushBack(endpoints[old++]);
            }
            mMerged.fPushBack(mNewEndpoints[i]);
        }
        while (old <= highSentinel)
        {
            mMerged.fPushBack(endpoints[old++]);
        }
        endpoints = mMerged;
        // The merge may have shifted any end, so all but the sentinels get their place written
        // again.
        for (u32 i = 1; i + 1 < endpoints.fCount(); ++i)
        {
            const tSweepEndpoint& endpoint = endpoints[i];
            const u32 slot = fSlot(axis, endpoint.mEnd);
            endpoint.mProxy->mIndex[slot] = static_cast<s32>(i);
            endpoint.mProxy->mBucket[slot] = &bucket;
        }
        next = end;
    }
}

u32 tSweepAndPrune::fTakeId()
{
    // Ids only count up and are not reused on removal; when they run out, the proxies present are
    // numbered again from zero.
    if (mNextId == tSweepProxy::cNoId)
    {
        fRenumber();
    }
    return mNextId++;
}

void tSweepAndPrune::fRenumber()
{
    u32 id = 0;
    for (tRefCounterPtr<tSweepProxy>& proxy : mProxies)
    {
        proxy->mId = id++;
    }
    // The pair keys come from the ids just changed, so look-ups would miss without this. The pairs
    // and their agents stay.
    mPairs.fRebuildIndex();
    mNextId = id;
}

u32 tSweepAndPrune::fRemove(tSweepProxy* proxy)
{
    if (proxy->mState != tSweepProxy::cInserted)
    {
        if (proxy->mState == tSweepProxy::cRefused)
        {
            // From now on a fitting box no longer brings the proxy in through fUpdateBox.
            proxy->mState = tSweepProxy::cRemoved;
        }
        return 0;
    }
    // Maximum x, y, z, then minimum x, y, z.
    static constexpr u32 cOrder[6] = {3, 4, 5, 0, 1, 2};
    for (u32 slot : cOrder)
    {
        fTakeOut(*proxy->mBucket[slot], slot % 3, static_cast<u32>(proxy->mIndex[slot]));
    }
    // Done before the array lets go of its reference, as the pairs hold plain pointers.
    mPairs.fRemoveProxy(*proxy);
    proxy->mState = tSweepProxy::cRemoved;
    fMarkStaticTree(*proxy);
    const u32 index = proxy->mArrayIndex;
    const u32 last = mProxies.fCount() - 1;
    // The last proxy takes the freed place, so its stored index is corrected first.
    if (index != last)
    {
        mProxies[last]->mArrayIndex = index;
    }
    // The array's reference goes last: it may be the proxy's only one.
    const tRefCounterPtr<tSweepProxy> keep(proxy);
    mProxies.fErase(index);
    mMovingStale = true;
    return 1;
}

void tSweepAndPrune::fTakeOut(tSweepBucket& bucket, u32 axis, u32 index)
{
    tGrowableArray<tSweepEndpoint>& endpoints = bucket.mEndpoints;
    endpoints.fEraseOrdered(index);
    // Every real end behind the gap has moved down by one. The indices of the end taken out are
    // left as they were until fPutIn sets them.
    for (u32 i = index; i + 1 < endpoints.fCount(); ++i)
    {
        --endpoints[i].mProxy->mIndex[fSlot(axis, endpoints[i].mEnd)];
    }
}

// The index must lie between the sentinels. Putting 15 between 10 and 20 gives it index 2 and
// raises that of 20 from 2 to 3.
void tSweepAndPrune::fPutIn(tSweepBucket& bucket, u32 axis, u32 index, const tSweepEndpoint& endpoint)
{
    tGrowableArray<tSweepEndpoint>& endpoints = bucket.mEndpoints;
    endpoints.fInsert(index, endpoint);
    const u32 slot = fSlot(axis, endpoint.mEnd);
    endpoint.mProxy->mIndex[slot] = static_cast<s32>(index);
    endpoint.mProxy->mBucket[slot] = &bucket;
    for (u32 i = index + 1; i + 1 < endpoints.fCount(); ++i)
    {
        ++endpoints[i].mProxy->mIndex[fSlot(axis, endpoints[i].mEnd)];
    }
}

void tSweepAndPrune::fUpdateBox(tSweepProxy* proxy, const Math::tAabbf& box)
{
    // An inverted box, a NaN or a coordinate out of range is ignored, and the proxy keeps its
    // previous box and places.
    if (!(box.mMin.x <= box.mMax.x && box.mMin.y <= box.mMax.y && box.mMin.z <= box.mMax.z) || !fFits(box))
    {
        return;
    }
    // A box that fits gives a refused proxy another try, by the same way as a first insertion.
    if (proxy->mState == tSweepProxy::cRefused)
    {
        proxy->mBox = box;
        tBatch batch;
        batch.fPushBack(proxy);
        fInsertBatch(batch);
        return;
    }
    if (proxy->mState != tSweepProxy::cInserted)
    {
        return;
    }
    proxy->mBox = box;
    fMarkStaticTree(*proxy);
    // Minima move before maxima, so a minimum may pass its own maximum for a while: moving 0..1 to
    // 5..6 takes the minimum to 5 while the maximum is still at 1. fAddCandidate ignores a proxy
    // met with itself.
    for (u32 slot = 0; slot < 6; ++slot)
    {
        const u32 axis = slot % 3;
        fMoveEndpoint(proxy, slot, fKey(fAxisValue(slot < 3 ? box.mMin : box.mMax, axis)));
    }
}

void tSweepAndPrune::fAddCandidate(tSweepProxy* proxyA, tSweepProxy* proxyB)
{
    if (proxyA == proxyB || proxyA->mBody == proxyB->mBody)
    {
        return;
    }
    // The moving proxy's box is already where it goes, so the pair list can judge a new pair
    // at once; a pair met again (on another axis or end) only takes the re-test flag again.
    mPairs.fAdd(proxyA, proxyB, 1);
}

void tSweepAndPrune::fSwap(tSweepBucket& bucket, u32 axis, u32 from, u32 to)
{
    tGrowableArray<tSweepEndpoint>& endpoints = bucket.mEndpoints;
    const tSweepEndpoint moving = endpoints[from];
    const tSweepEndpoint other = endpoints[to];
    endpoints[from] = other;
    endpoints[to] = moving;
    moving.mProxy->mIndex[fSlot(axis, moving.mEnd)] = static_cast<s32>(to);
    other.mProxy->mIndex[fSlot(axis, other.mEnd)] = static_cast<s32>(from);
    // Only a minimum crossing a maximum can change the overlap on this axis. A crossing that
    // separates the boxes is offered as well: a listed pair gets its re-test flag and fValidate
    // drops it.
    if (moving.mEnd != other.mEnd)
    {
        fAddCandidate(moving.mProxy, other.mProxy);
    }
}

void tSweepAndPrune::fMoveEndpoint(tSweepProxy* proxy, u32 slot, u32 key)
{
    const u32 axis = slot % 3;
    tSweepBucket* bucket = proxy->mBucket[slot];
    u32 index = static_cast<u32>(proxy->mIndex[slot]);
    tGrowableArray<tSweepEndpoint>* endpoints = &bucket->mEndpoints;
    const u32 oldKey = (*endpoints)[index].mKey;
    if (oldKey == key)
    {
        return;
    }
    (*endpoints)[index].mKey = key;
    const s32 end = (*endpoints)[index].mEnd;
    if (key > oldKey)
    {
        for (;;)
        {
            const u32 next = index + 1;
            // Ends of equal key are passed, so a rising end settles after them, as in a merge. A
            // maximum rising onto a minimum thus swaps with it and the touching pair is offered.
            if ((*endpoints)[next].mKey > key)
            {
                return;
            }
            // The neighbour is the high sentinel and the key has reached it, so the end belongs to
            // a higher bucket.
            if (next + 1 == endpoints->fCount())
            {
                break;
            }
            fSwap(*bucket, axis, index, next);
            index = next;
        }
        // Leave upward: pass over whole buckets below the key, enter the first that holds it.
        fTakeOut(*bucket, axis, index);
        for (u32 number = fBucketNumber(axis, bucket) + 1; number < cBucketsPerAxis; ++number)
        {
            tSweepBucket& above = mBuckets[axis][number];
            tGrowableArray<tSweepEndpoint>& aboveEndpoints = above.mEndpoints;
            if (above.mHighKey <= key)
            {
                // No swaps happen here, so ends of both kinds are offered; the pair list turns
                // away new pairs whose boxes do not overlap.
                for (u32 i = 1; i + 1 < aboveEndpoints.fCount(); ++i)
                {
                    fAddCandidate(proxy, aboveEndpoints[i].mProxy);
                }
                continue;
            }
            // With ends at 50 and 60, a key of 55 passes the first and goes in at 2. An empty
            // bucket takes it at 1.
            u32 at = 1;
            while (at + 1 < aboveEndpoints.fCount() && aboveEndpoints[at].mKey <= key)
            {
                fAddCandidate(proxy, aboveEndpoints[at].mProxy);
                ++at;
            }
            fPutIn(above, axis, at, tSweepEndpoint{key, end, proxy});
            return;
        }
        // The last bucket's high bound lies above any key that fFits admits, so the loop has
        // returned by now.
        return;
    }
    for (;;)
    {
        const u32 previous = index - 1;
        if ((*endpoints)[previous].mKey <= key)
        {
            // The endpoint stays after those of equal key, so a minimum that comes down onto a
            // maximum swaps with nothing; the boxes touch now, and touching boxes overlap.
            for (u32 equal = previous; equal > 0 && (*endpoints)[equal].mKey == key; --equal)
            {
                if ((*endpoints)[equal].mEnd != end)
                {
                    fAddCandidate(proxy, (*endpoints)[equal].mProxy);
                }
            }
            return;
        }
        // Even the low sentinel is above the key, so the end belongs to a lower bucket.
        if (previous == 0)
        {
            break;
        }
        fSwap(*bucket, axis, index, previous);
        index = previous;
    }
    // Leave downward.
    fTakeOut(*bucket, axis, index);
    for (u32 number = fBucketNumber(axis, bucket); number-- > 0;)
    {
        tSweepBucket& below = mBuckets[axis][number];
        tGrowableArray<tSweepEndpoint>& belowEndpoints = below.mEndpoints;
        // The key lies below this whole bucket, so all its ends are crossed.
        if (below.mLowKey > key)
        {
            for (u32 i = 1; i + 1 < belowEndpoints.fCount(); ++i)
            {
                fAddCandidate(proxy, belowEndpoints[i].mProxy);
            }
            continue;
        }
        // Starts at the last real end. In an empty bucket this is 0, the low sentinel, and the end
        // goes in at 1.
        u32 at = belowEndpoints.fCount() - 2;
        // Equal keys are passed and offered too, so boxes that now touch are found, and the end
        // settles before them.
        while (at >= 1 && belowEndpoints[at].mKey >= key)
        {
            fAddCandidate(proxy, belowEndpoints[at].mProxy);
            --at;
        }
        fPutIn(below, axis, at + 1, tSweepEndpoint{key, end, proxy});
        return;
    }
}

// Changes the flag alone; ends and pairs stay where they are.
void tSweepAndPrune::fSetSleeping(tSweepProxy* proxy, bool sleeping) noexcept
{
    if (sleeping)
    {
        proxy->mFlags |= tSweepProxy::cFlagSleeping;
    }
    else
    {
        proxy->mFlags &= ~tSweepProxy::cFlagSleeping;
    }
}

void tSweepAndPrune::fResetAgents(tSweepProxy* proxy)
{
    mPairs.fResetAgents(*proxy);
}

void tSweepAndPrune::fUpdatePairs()
{
    if (SweepDevVars::gTestAll)
    {
        // Starting from nothing releases the agents at every update. Four active proxies give 3 +
        // 2 + 1 = 6 pairs.
        mPairs.fClear();
        for (u32 i = 0; i < mProxies.fCount(); ++i)
        {
            for (u32 j = i + 1; j < mProxies.fCount(); ++j)
            {
                mPairs.fAdd(mProxies[i].fGetRawPtr(), mProxies[j].fGetRawPtr(), 0);
            }
        }
    }
    else
    {
        mPairs.fValidate();
    }
    // Comes last because the active list points into the pair array, which the steps above change.
    mPairs.fBuildActive();
}

u32 tSweepAndPrune::fBucketIndex(const tSweepProxy& proxy, u32 endpoint) const noexcept
{
    return fBucketNumber(endpoint % 3, proxy.mBucket[endpoint]);
}

void tSweepAndPrune::fDebugDraw() const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    for (const tRefCounterPtr<tSweepProxy>& proxy : mProxies)
    {
        f32 ends[6];
        for (u32 slot = 0; slot < 6; ++slot)
        {
            // Drawn from the stored keys rather than from mBox, so the picture shows what the
            // sweep itself holds.
            ends[slot] = fValue(proxy->mBucket[slot]->mEndpoints[static_cast<u32>(proxy->mIndex[slot])].mKey);
        }
        const Math::tAabbf box(Math::tVec3f(ends[0], ends[1], ends[2]),
                               Math::tVec3f(ends[3], ends[4], ends[5]));
        geometry->fAddBox(box, proxy->fIsActive() ? Math::tVec4f(0.f, 1.f, 0.f, 0.25f)
                                                  : Math::tVec4f(1.f, 0.f, 0.f, 0.25f));
    }
    static const Math::tVec4f cAxisColours[3] = {
        Math::tVec4f(1.f, 0.f, 0.f, 1.f), Math::tVec4f(0.f, 1.f, 0.f, 1.f), Math::tVec4f(0.f, 0.f, 1.f, 1.f)};
    for (u32 axis = 0; axis < 3; ++axis)
    {
        for (const tSweepBucket& bucket : mBuckets[axis])
        {
            Math::tVec3f low(0.f);
            Math::tVec3f high(0.f);
            low[static_cast<int>(axis)] = fValue(bucket.mLowKey);
            high[static_cast<int>(axis)] = fValue(bucket.mHighKey);
            geometry->fAddLine(low, high, cAxisColours[axis]);
            Math::tVec3f half(0.f);
            // A small mark at the bucket's high bound, stretched across the axis: along x for the
            // y axis, along y for the other two.
            half[axis == 1 ? 0 : 1] = 0.2f;
            geometry->fAddBox(Math::tAabbf(high - half, high + half), Math::tVec4f(1.f));
        }
    }
}
} // namespace Ekr
