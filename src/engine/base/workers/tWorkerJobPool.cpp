/*
 * Runs background jobs on a set of workers, each with its own ring of jobs under its own lock.
 * fPost picks a ring by a shared counter, fPush queues the job there, and a woken worker goes
 * through fProcess, which empties its own ring and then takes from the others through fSteal. A
 * job belongs to the worker that popped it, which runs and deletes it with no ring locked. On
 * shutdown the threads stop first, and whatever is still queued is deleted unrun.
 */
#include "engine/base/workers/tWorkerJobPool.hpp"

#include "engine/base/threads/tThread.hpp"
#include "engine/base/workers/tWorkerJob.hpp"
#include "platform/thread/Thread.hpp"

namespace Ekr
{
tWorkerThread::tWorkerThread(tWorkerJobPool& pool, u32 index, s32 affinityMask, bool startThread)
    : tEventThread("WorkerThread", affinityMask), mPool(pool), mIndex(index), mStealCursor(index),
      mJobs(cInitialRingSize)
{
    if (startThread)
    {
        fStartThread();
    }
}

tWorkerThread::~tWorkerThread()
{
    // The thread has to end before mJobs does, since fProcess pops from it; only then are the
    // leftover jobs deleted.
    fStopThread();
    tWorkerJob* job = nullptr;
    while (mJobs.fPopFront(job))
    {
        delete job;
    }
}

void tWorkerThread::fPush(tWorkerJob* job)
{
    {
        std::lock_guard lock(mJobsLock);
        if (mJobs.fCount() >= mJobs.fCapacity())
        {
            mJobs.fReserve(3 * mJobs.fCapacity() / 2);
        }
        mJobs.fPushBack(job);
    }
    fWake();
}

tWorkerJob* tWorkerThread::fPop()
{
    std::lock_guard lock(mJobsLock);
    tWorkerJob* job = nullptr;
    return mJobs.fPopFront(job) ? job : nullptr;
}

void tWorkerThread::fRun(tWorkerJob* job)
{
    job->fRun();
    delete job;
}

bool tWorkerThread::fRunOwn()
{
    tWorkerJob* job = fPop();
    if (job == nullptr)
    {
        return false;
    }
    fRun(job);
    return true;
}

bool tWorkerThread::fSteal()
{
    const u32 count = mPool.fWorkerCount();
    // The cursor is kept between calls, so the next steal goes on past the last victim. With 4
    // workers and the cursor at 6, the order is 2, 3, 0, 1; the thief's own ring is among them.
    const u32 start = mStealCursor % count;
    do
    {
        tWorkerThread& victim = mPool.fWorker(mStealCursor % count);
        ++mStealCursor;
        if (tWorkerJob* job = victim.fPop())
        {
            fRun(job);
            return true;
        }
    } while (mStealCursor % count != start);
    return false;
}

u32 tWorkerThread::fQueuedCount()
{
    std::lock_guard lock(mJobsLock);
    return mJobs.fCount();
}

u32 tWorkerThread::fRingCapacity()
{
    std::lock_guard lock(mJobsLock);
    return mJobs.fCapacity();
}

void tWorkerThread::fProcess()
{
    while (fIsRunning())
    {
        if (!fRunOwn() && !fSteal())
        {
            // Nothing left anywhere: give the processor up once and sleep until the next wake.
            Platform::fYield();
            return;
        }
    }
}

tWorkerJobPool::tWorkerJobPool(s32 workerCount, bool startThreads)
{
    mWorkerCount = workerCount < 0 ? fProcessorCount() : static_cast<u32>(workerCount);
    // fPost and fSteal take a remainder by this count, so it must not be zero.
    if (mWorkerCount == 0)
    {
        mWorkerCount = 1;
    }
    mWorkers = new tWorkerThread*[mWorkerCount];
    for (u32 i = 0; i < mWorkerCount; ++i)
    {
        mWorkers[i] = new tWorkerThread(*this, i, cAffinityMask, startThreads);
        // One running thread is enough for queueing: a job on the ring of a worker whose thread
        // did not start is stolen by the others.
        mAnyRunning = mAnyRunning || mWorkers[i]->fIsRunning();
    }
    // Tests that drive the workers themselves queue their jobs.
    mAnyRunning = mAnyRunning || !startThreads;
}

tWorkerJobPool::~tWorkerJobPool()
{
    // Every thread stops before any ring goes: a worker may be stealing from another's ring.
    for (u32 i = 0; i < mWorkerCount; ++i)
    {
        mWorkers[i]->fStop();
    }
    for (u32 i = 0; i < mWorkerCount; ++i)
    {
        delete mWorkers[i];
    }
    delete[] mWorkers;
}

void tWorkerJobPool::fPost(tWorkerJob* job)
{
    if (!mAnyRunning)
    {
        job->fRun();
        delete job;
        return;
    }
    // Relaxed order is enough, as the counter only picks a ring and the ring's lock hands the job
    // over.
    const u32 target = mPostedCount.fetch_add(1, std::memory_order_relaxed) % mWorkerCount;
    mWorkers[target]->fPush(job);
    for (u32 i = 0; i < mWorkerCount; ++i)
    {
        if (i != target)
        {
            mWorkers[i]->fWake();
        }
    }
}

tWorkerJobPool& fWorkerJobPool()
{
    static tWorkerJobPool pool(4);
    return pool;
}

void fPostWorkerJob(std::function<void()> function)
{
    fWorkerJobPool().fPost(new tWorkerFunctionJob(std::move(function)));
}
} // namespace Ekr
