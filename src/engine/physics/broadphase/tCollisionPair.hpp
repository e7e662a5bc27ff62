#pragma once

// The pairs of proxies whose boxes may overlap, with the collision agent the world made for
// each, and the list of the active ones (not both proxies inactive) that the world's narrow
// phase walks. A hash index beside the pair array finds a pair by its key; the array keeps its
// own order (a removed pair's place is taken by the last pair), which is the order the world
// steps pairs in.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/physics/broadphase/tCollisionAgent.hpp"
#include "engine/physics/broadphase/tPairKeyIndex.hpp"
#include "engine/physics/broadphase/tSweepProxy.hpp"

namespace Ekr
{
struct tCollisionPair
{
    tSweepProxy* mProxyA = nullptr;
    tSweepProxy* mProxyB = nullptr;
    // 1: the boxes are tested again at the next update.
    s32 mRetest = 0;
    // Made by the world the first step the pair is active without one.
    tRefCounterPtr<tCollisionAgent> mAgent;

    u64 fKey() const noexcept { return fPairKey(mProxyA->fId(), mProxyB->fId()); }
};

class tCollisionPairList
{
public:
    // Nothing when both proxies are inactive. A pair already listed takes the re-test flag;
    // otherwise a new pair without an agent is appended, unless it is to be re-tested and its
    // boxes do not overlap now (the re-test would drop it; a move that makes them overlap
    // later offers the pair again). It does not test for one proxy or one body: its callers
    // do.
    void fAdd(tSweepProxy* proxyA, tSweepProxy* proxyB, s32 retest);
    // Removes, from the last pair to the first, every pair that holds the proxy's id.
    void fRemoveProxy(const tSweepProxy& proxy);
    // Re-tests flagged pairs, from the last to the first, removing those whose boxes no longer
    // overlap.
    void fValidate();
    // The pairs whose proxies are not both inactive, in pair order.
    void fBuildActive();
    // Removes every pair, releasing the agents.
    void fClear();
    // Releases the agent of every pair that holds the proxy.
    void fResetAgents(const tSweepProxy& proxy);
    // Keys again from the proxies' current ids.
    void fRebuildIndex();

    // The pair of two proxies, or null.
    tCollisionPair* fFind(const tSweepProxy& proxyA, const tSweepProxy& proxyB);
    const tGrowableArray<tCollisionPair>& fPairs() const noexcept { return mPairs; }
    // Valid until the pair array changes.
    const tGrowableArray<tCollisionPair*>& fActive() const noexcept { return mActive; }

    // Touching boxes overlap.
    static bool fOverlap(const Math::tAabbf& a, const Math::tAabbf& b) noexcept
    {
        return a.mMin.x <= b.mMax.x && b.mMin.x <= a.mMax.x && a.mMin.y <= b.mMax.y && b.mMin.y <= a.mMax.y &&
               a.mMin.z <= b.mMax.z && b.mMin.z <= a.mMax.z;
    }

private:
    void fRemoveAt(u32 index);

    tGrowableArray<tCollisionPair> mPairs;
    tGrowableArray<tCollisionPair*> mActive;
    tPairKeyIndex mIndex;
};
} // namespace Ekr
