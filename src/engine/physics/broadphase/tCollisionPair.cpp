/*
 * Keeps the pair array, its key index and the list of active pairs in agreement. Pairs come in
 * through fAdd, lose their re-test flag or their place in fValidate, and are then gathered by
 * fBuildActive. Removal moves pairs about, so the active list has to be built after it.
 */
#include "engine/physics/broadphase/tCollisionPair.hpp"

namespace Ekr
{
void tCollisionPairList::fAdd(tSweepProxy* proxyA, tSweepProxy* proxyB, s32 retest)
{
    if (!proxyA->fIsActive() && !proxyB->fIsActive())
    {
        return;
    }
    const u64 key = fPairKey(proxyA->fId(), proxyB->fId());
    if (u32* found = mIndex.fFind(key))
    {
        // The pair keeps its agent; only the flag is replaced.
        mPairs[*found].mRetest = retest;
        return;
    }
    // The re-test would drop it again.
    if (retest != 0 && !fOverlap(proxyA->fBox(), proxyB->fBox()))
    {
        return;
    }
    // A pair the index cannot hold is not listed at all, so that the two always agree.
    if (!mIndex.fInsert(key, mPairs.fCount()))
    {
        return;
    }
    tCollisionPair pair;
    pair.mProxyA = proxyA;
    pair.mProxyB = proxyB;
    pair.mRetest = retest;
    if (mPairs.fPushBack(pair) == nullptr)
    {
        mIndex.fErase(key);
    }
}

void tCollisionPairList::fRemoveAt(u32 index)
{
    mIndex.fErase(mPairs[index].fKey());
    const u32 last = mPairs.fCount() - 1;
    // The last pair moves into the gap, so its index entry must follow: removing place 2 of five
    // pairs puts pair 4 at 2.
    if (index != last)
    {
        *mIndex.fFind(mPairs[last].fKey()) = index;
    }
    mPairs.fErase(index);
}

void tCollisionPairList::fRemoveProxy(const tSweepProxy& proxy)
{
    // Going backwards, the pair that fills a gap comes from the end and has already been checked.
    for (u32 i = mPairs.fCount(); i-- > 0;)
    {
        const tCollisionPair& pair = mPairs[i];
        if (pair.mProxyA->fId() == proxy.fId() || pair.mProxyB->fId() == proxy.fId())
        {
            fRemoveAt(i);
        }
    }
}

void tCollisionPairList::fValidate()
{
    for (u32 i = mPairs.fCount(); i-- > 0;)
    {
        tCollisionPair& pair = mPairs[i];
        if (pair.mRetest == 0)
        {
            continue;
        }
        // Cleared before the test, so a surviving pair is left alone until a move flags it again.
        pair.mRetest = 0;
        if (!fOverlap(pair.mProxyA->fBox(), pair.mProxyB->fBox()))
        {
            fRemoveAt(i);
        }
    }
}

void tCollisionPairList::fBuildActive()
{
    mActive.fSetCount(0);
    // Without room the list stays empty rather than partly filled.
    if (!mActive.fReserve(mPairs.fCount()))
    {
        return;
    }
    for (tCollisionPair& pair : mPairs)
    {
        if (pair.mProxyA->fIsActive() || pair.mProxyB->fIsActive())
        {
            mActive.fPushBack(&pair);
        }
    }
}

void tCollisionPairList::fClear()
{
    // Agents may reach back into bodies and islands as they go: release them while the pairs
    // still stand, then drop the pairs.
    for (tCollisionPair& pair : mPairs)
    {
        pair.mAgent.fRelease();
    }
    mPairs.fSetCount(0);
    mActive.fSetCount(0);
    mIndex.fClear();
}

void tCollisionPairList::fResetAgents(const tSweepProxy& proxy)
{
    for (tCollisionPair& pair : mPairs)
    {
        if (pair.mProxyA == &proxy || pair.mProxyB == &proxy)
        {
            // The pair itself stays listed, without an agent.
            pair.mAgent.fRelease();
        }
    }
}

void tCollisionPairList::fRebuildIndex()
{
    // Places in the array do not change here, only the keys that lead to them.
    mIndex.fClear();
    for (u32 i = 0; i < mPairs.fCount(); ++i)
    {
        mIndex.fInsert(mPairs[i].fKey(), i);
    }
}

tCollisionPair* tCollisionPairList::fFind(const tSweepProxy& proxyA, const tSweepProxy& proxyB)
{
    const u32* found = mIndex.fFind(fPairKey(proxyA.fId(), proxyB.fId()));
    return found != nullptr ? &mPairs[*found] : nullptr;
}
} // namespace Ekr
