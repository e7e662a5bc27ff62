#include "engine/base/workers/tLogicThreadPool.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tThread.hpp"
#include "engine/base/workers/tSpinWait.hpp"
#include "platform/thread/Event.hpp"
#include "platform/thread/Thread.hpp"

#include <algorithm>
#include <atomic>
#include <bit>

namespace Ekr
{
namespace
{
tDevVarS32 gMaxRunListThreads("Debug_Threads_MaxRunListThreads", 0, 0, 64);

std::atomic<tRunListCall> gRunListCall{nullptr};

// How long a wait sleeps before it looks whether the workers it waits for can still finish.
constexpr u32 cWaitSliceMs = 100;
// How long a worker looks for its next job before it sleeps: the gaps between the lists of one
// frame are shorter.
constexpr u32 cWorkerSpinMicroseconds = 50;
// How long the driving thread looks for the end of a job before it sleeps. Longer: a sleep
// costs it a wake from a worker, which tends to move it onto that worker's processor.
constexpr u32 cWaiterSpinMicroseconds = 200;

// A pool with more workers than the process has processors does not spin: some worker then
// waits for a processor, and a spinning thread holds the one it needs (on two processors the
// spins of a four-worker pool were a fifth of its processor time, for no gain in wall time).
bool fSpinsPay(u32 workers) noexcept
{
    return workers <= fProcessorCount();
}

// One share or chunk of a job is done: the one that ends the job wakes a sleeping waiter.
void fCountOff(tLogicJobCount& done)
{
    std::atomic<u32>& running = done.mRunning;
    if (running.fetch_sub(1, std::memory_order_acq_rel) == (tLogicJobCount::cWaiting | 1))
    {
        Platform::fWakeWord(running, false);
    }
}

void fVisitList(s32 kind, f32 frameTime, tLogic* const* items, u32 first, u32 stride, u32 count)
{
    const tRunListCall call = gRunListCall.load(std::memory_order_acquire);
    if (call == nullptr)
    {
        return;
    }
    for (u32 index = first; index < count; index += stride)
    {
        call(items[index], kind, frameTime);
    }
}

void fVisitCallback(const tLogicThreadCallback& job, u32 first, u32 stride, u32 count)
{
    for (u32 index = first; index < count; index += stride)
    {
        if (job.mCallbackFunction(job.mUserData, index) == 0)
        {
            return;
        }
    }
}

// Claims and runs chunks until none is left.
void fRunChunks(tLogicChunkJob& job)
{
    for (;;)
    {
        const s32 unclaimed = job.mUnclaimed.fetch_sub(1, std::memory_order_acq_rel);
        if (unclaimed <= 0)
        {
            return;
        }
        const u32 first = (job.mChunkCount - static_cast<u32>(unclaimed)) * job.mChunkItems;
        const u32 end = std::min(job.mItemCount, first + job.mChunkItems);
        fVisitList(job.mListKind, job.mFrameTime, job.mListItems, first, 1, end);
        fCountOff(*job.mDone);
    }
}
} // namespace

void fSetRunListCall(tRunListCall call) noexcept
{
    gRunListCall.store(call, std::memory_order_release);
}

// ---- tLogicThread ----

tLogicThread::tLogicThread(u32 index, tLogicChunkJob* chunks, bool spin)
    : tEventThread("LogicThread", static_cast<s32>(u32(1) << index)), mChunks(chunks)
{
    fSetWakeSpin(spin ? cWorkerSpinMicroseconds : 0);
    fStartThread();
}

tLogicThread::~tLogicThread()
{
    fStopThread();
}

void tLogicThread::fStart(tLogicJobCount& done)
{
    mDone = &done;
    mPending.store(cPendingShare, std::memory_order_release);
    fWake();
}

void tLogicThread::fStartChunks()
{
    mPending.store(cPendingChunks, std::memory_order_release);
    fWake();
}

void tLogicThread::fStartRunList(s32 kind, f32 frameTime, tLogic* const* items, u32 first, u32 stride,
                                 u32 count, tLogicJobCount& done)
{
    mListKind = kind;
    mFrameTime = frameTime;
    mListItems = items;
    mFirst = first;
    mStride = stride;
    mItemCount = count;
    fStart(done);
}

void tLogicThread::fStartCallback(const tLogicThreadCallback* job, u32 first, u32 stride, u32 count,
                                  tLogicJobCount& done)
{
    mCallbackJob = job;
    mFirst = first;
    mStride = stride;
    mItemCount = count;
    fStart(done);
}

bool tLogicThread::fRunPending()
{
    // Taken once: by the worker, or by the waiting thread when the worker's thread is gone.
    const u32 pending = mPending.exchange(0, std::memory_order_acq_rel);
    if (pending == 0)
    {
        return false;
    }
    if (pending == cPendingChunks)
    {
        if (mChunks != nullptr)
        {
            fRunChunks(*mChunks);
        }
        return true;
    }
    if (mListItems != nullptr)
    {
        fVisitList(mListKind, mFrameTime, mListItems, mFirst, mStride, mItemCount);
        mListKind = cRunListCount;
        mListItems = nullptr;
    }
    else if (mCallbackJob != nullptr)
    {
        fVisitCallback(*mCallbackJob, mFirst, mStride, mItemCount);
        mCallbackJob = nullptr;
    }
    fCountOff(*mDone);
    return true;
}

void tLogicThread::fProcess()
{
    fRunPending();
}

// ---- tLogicThreadPool ----

tLogicThreadPool::tLogicThreadPool(s32 requestedCount)
{
    u32 count = requestedCount < 0 ? fProcessorCount() : static_cast<u32>(requestedCount);
    const s32 setting = gMaxRunListThreads.mValue;
    if (setting > 0 && static_cast<u32>(setting) < count)
    {
        count = static_cast<u32>(setting);
    }
    mThreadCount = count < cMaxThreads ? count : cMaxThreads;
    if (mThreadCount == 0)
    {
        return;
    }
    mChunks.mDone = &mJob;
    const bool spin = fSpinsPay(mThreadCount);
    mWaiterSpinMicroseconds = spin ? cWaiterSpinMicroseconds : 0;
    mThreads = new tLogicThread*[mThreadCount];
    for (u32 i = 0; i < mThreadCount; ++i)
    {
        mThreads[i] = new tLogicThread(i, &mChunks, spin);
        if (mThreads[i]->fIsRunning())
        {
            mUsableMask |= u32(1) << i;
        }
    }
    mActiveMask = mUsableMask;
}

tLogicThreadPool::~tLogicThreadPool()
{
    fWaitAll();
    for (u32 i = 0; i < mThreadCount; ++i)
    {
        delete mThreads[i];
    }
    delete[] mThreads;
}

tLogicThreadPool::tSelection tLogicThreadPool::fSelectWorkers(bool spareFirstTwo) const noexcept
{
    u32 mask = mActiveMask;
    if (spareFirstTwo)
    {
        for (const u32 bit : {1u, 2u})
        {
            if ((mask & ~bit) == 0)
            {
                break;
            }
            mask &= ~bit;
        }
    }
    return {mask, static_cast<u32>(std::popcount(mask))};
}

void tLogicThreadPool::fRunList(s32 kind, f32 frameTime, const tGrowableArray<tLogic*>& list,
                                bool spareFirstTwo, bool waitNow)
{
    fWaitAll();
    const u32 count = list.fCount();
    if (count == 0)
    {
        return;
    }
    const tSelection selection = fSelectWorkers(spareFirstTwo);
    if (selection.mStride == 0)
    {
        fVisitList(kind, frameTime, list.fBegin(), 0, 1, count);
        return;
    }
    mPendingList = &list;
    if (count >= cChunkedListItems)
    {
        fStartChunks(kind, frameTime, list, selection, waitNow);
        if (waitNow)
        {
            fWaitAll();
        }
        return;
    }
    // A worker whose first item lies past the end would visit nothing: it is not woken.
    mJob.mRunning.store(std::min(selection.mStride, count), std::memory_order_relaxed);
    u32 first = 0;
    for (u32 i = mThreadCount; i-- > 0 && first < count;)
    {
        if ((selection.mMask & (u32(1) << i)) != 0)
        {
            mThreads[i]->fStartRunList(kind, frameTime, list.fBegin(), first++, selection.mStride, count,
                                       mJob);
        }
    }
    if (waitNow)
    {
        fWaitAll();
    }
}

void tLogicThreadPool::fStartChunks(s32 kind, f32 frameTime, const tGrowableArray<tLogic*>& list,
                                    const tSelection& selection, bool waitNow)
{
    const u32 count = list.fCount();
    const u32 takers = selection.mStride + (waitNow ? 1 : 0);
    const u32 chunkItems = std::max(cMinChunkItems, count / (takers * cChunksPerThread));
    const u32 chunks = (count + chunkItems - 1) / chunkItems;
    mChunks.mListKind = kind;
    mChunks.mFrameTime = frameTime;
    mChunks.mListItems = list.fBegin();
    mChunks.mItemCount = count;
    mChunks.mChunkItems = chunkItems;
    mChunks.mChunkCount = chunks;
    mJob.mRunning.store(chunks, std::memory_order_relaxed);
    mChunks.mUnclaimed.store(static_cast<s32>(chunks), std::memory_order_release);
    mChunked = true;
    // A thread taking chunks itself leaves out the worker pinned to the processor it runs on:
    // the two would only take turns there. Then as many workers are woken as there are chunks
    // the calling thread leaves them, highest first.
    u32 mask = selection.mMask;
    if (waitNow)
    {
        const u32 processor = Platform::fCurrentProcessor();
        if (processor < mThreadCount)
        {
            mask &= ~(u32(1) << processor);
        }
    }
    u32 wake = std::min(selection.mStride, waitNow ? chunks - 1 : chunks);
    for (u32 i = mThreadCount; i-- > 0 && wake > 0;)
    {
        if ((mask & (u32(1) << i)) != 0)
        {
            mThreads[i]->fStartChunks();
            --wake;
        }
    }
}

void tLogicThreadPool::fRunCallback(const tLogicThreadCallback& job, u32 count, bool spareFirstTwo)
{
    fWaitAll();
    if (count == 0)
    {
        return;
    }
    const tSelection selection = fSelectWorkers(spareFirstTwo);
    if (selection.mStride == 0)
    {
        fVisitCallback(job, 0, 1, count);
        return;
    }
    mJob.mRunning.store(std::min(selection.mStride, count), std::memory_order_relaxed);
    u32 first = 0;
    for (u32 i = 0; i < mThreadCount && first < count; ++i)
    {
        if ((selection.mMask & (u32(1) << i)) != 0)
        {
            mThreads[i]->fStartCallback(&job, first++, selection.mStride, count, mJob);
        }
    }
    fWaitForWorkers();
}

void tLogicThreadPool::fWaitAll()
{
    if (mPendingList != nullptr)
    {
        fWaitForWorkers();
        mPendingList = nullptr;
    }
}

u32 tLogicThreadPool::fEnableWorkers(u32 mask) noexcept
{
    const u32 applied = mask & mUsableMask;
    mActiveMask |= applied;
    return applied;
}

void tLogicThreadPool::fWaitForWorkers()
{
    std::atomic<u32>& running = mJob.mRunning;
    if (mChunked)
    {
        fRunChunks(mChunks);
        mChunked = false;
    }
    if (mWaiterSpinMicroseconds != 0 &&
        (running.load(std::memory_order_acquire) & ~tLogicJobCount::cWaiting) != 0)
    {
        tSpinWait spin(mWaiterSpinMicroseconds);
        while ((running.load(std::memory_order_acquire) & ~tLogicJobCount::cWaiting) != 0 && spin.fSpin())
        {
        }
    }
    for (u32 seen = running.load(std::memory_order_acquire); (seen & ~tLogicJobCount::cWaiting) != 0;
         seen = running.load(std::memory_order_acquire))
    {
        // Marked as sleeping first, so that the share which ends the job knows to wake it.
        if ((seen & tLogicJobCount::cWaiting) == 0 &&
            !running.compare_exchange_weak(seen, seen | tLogicJobCount::cWaiting, std::memory_order_acq_rel))
        {
            continue;
        }
        if (Platform::fWaitOnWord(running, seen | tLogicJobCount::cWaiting, cWaitSliceMs))
        {
            continue;
        }
        for (u32 i = 0; i < mThreadCount; ++i)
        {
            if ((mUsableMask & (u32(1) << i)) != 0 && !mThreads[i]->fIsRunning())
            {
                // Its thread is gone and will never take the job: the share is run here.
                mThreads[i]->fRunPending();
            }
        }
    }
    running.store(0, std::memory_order_relaxed);
}
} // namespace Ekr
