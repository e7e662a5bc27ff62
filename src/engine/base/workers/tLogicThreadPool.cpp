#include "engine/base/workers/tLogicThreadPool.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tThread.hpp"
#include "platform/thread/Event.hpp"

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
} // namespace

void fSetRunListCall(tRunListCall call) noexcept
{
    gRunListCall.store(call, std::memory_order_release);
}

// ---- tLogicThread ----

tLogicThread::tLogicThread(u32 index) : tEventThread("LogicThread", static_cast<s32>(u32(1) << index))
{
    fStartThread();
}

tLogicThread::~tLogicThread()
{
    fStopThread();
}

void tLogicThread::fStart(tLogicJobCount& done)
{
    mDone = &done;
    mPending.store(1, std::memory_order_release);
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
    if (mPending.exchange(0, std::memory_order_acq_rel) == 0)
    {
        return false;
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
    std::atomic<u32>& running = mDone->mRunning;
    if (running.fetch_sub(1, std::memory_order_acq_rel) == (tLogicJobCount::cWaiting | 1))
    {
        Platform::fWakeWord(running, false);
    }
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
    mThreads = new tLogicThread*[mThreadCount];
    for (u32 i = 0; i < mThreadCount; ++i)
    {
        mThreads[i] = new tLogicThread(i);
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
