#pragma once

// The engine's pool of "WorkerThread" workers for background jobs (asynchronous scene
// queries, screen captures, folder scans, save and resource work). Each worker has its own
// ring of jobs under its own lock. Jobs are handed out in turn and every worker is woken, so
// that an idle worker steals the oldest job of a busy one; a worker, once woken, runs its own
// jobs and then steals until no job is left anywhere. Any thread may post.
//
// `fPostWorkerJob` builds the process-wide pool of four workers on first use; it is destroyed
// at exit, when jobs still queued are deleted without being run.

#include "engine/base/core/Types.hpp"
#include "engine/base/workers/tEventThread.hpp"
#include "engine/base/containers/tRingBuffer.hpp"

#include <atomic>
#include <functional>
#include <mutex>

namespace Ekr
{
class tWorkerJob;
class tWorkerJobPool;

class tWorkerThread : public tEventThread
{
public:
    // Every worker of a pool gets the pool's mask.
    tWorkerThread(tWorkerJobPool& pool, u32 index, s32 affinityMask, bool startThread = true);
    ~tWorkerThread() override;

    // Queues a job (growing a full ring by half as much again) and wakes the worker.
    void fPush(tWorkerJob* job);
    // The oldest queued job, or null.
    tWorkerJob* fPop();
    // Runs and deletes one job of this worker's own ring; false when it had none.
    bool fRunOwn();
    // Runs and deletes the oldest job of the first worker that has one, trying each worker
    // of the pool once, from one past the worker tried last; false when none had a job.
    bool fSteal();
    // Stops the thread after its current job.
    void fStop() noexcept { fStopThread(); }

    u32 fIndex() const noexcept { return mIndex; }
    u32 fQueuedCount();
    u32 fRingCapacity();

    static constexpr u32 cInitialRingSize = 128;

protected:
    void fProcess() override;

private:
    static void fRun(tWorkerJob* job);

    // The lock and the ring sit between two empty blocks, so that workers busy with their own
    // rings do not share cache lines.
    [[maybe_unused]] u8 mPadBefore[64] = {};
    tWorkerJobPool& mPool;
    u32 mIndex;
    u32 mStealCursor;
    std::mutex mJobsLock;
    tRingBuffer<tWorkerJob*> mJobs;
    [[maybe_unused]] u8 mPadAfter[64] = {};
};

class tWorkerJobPool
{
public:
    // Cores 1, 3, 4 and 5 (of those the process may use).
    static constexpr s32 cAffinityMask = 0x3A;

    // -1 workers means one per processor of the process; at least one worker is made. Tests
    // may keep the threads from starting and drive the workers themselves.
    explicit tWorkerJobPool(s32 workerCount, bool startThreads = true);
    ~tWorkerJobPool();
    tWorkerJobPool(const tWorkerJobPool&) = delete;
    tWorkerJobPool& operator=(const tWorkerJobPool&) = delete;

    // Takes the job: queues it on the next worker in turn and wakes every worker. With no
    // worker thread running at all, the job runs here and now.
    void fPost(tWorkerJob* job);

    u32 fWorkerCount() const noexcept { return mWorkerCount; }
    tWorkerThread& fWorker(u32 index) noexcept { return *mWorkers[index]; }

private:
    tWorkerThread** mWorkers = nullptr;
    u32 mWorkerCount = 0;
    bool mAnyRunning = false;
    std::atomic<u32> mPostedCount{0};
};

// The process-wide pool, made with four workers on first use.
tWorkerJobPool& fWorkerJobPool();

// Runs a copy of the callable once on one of the process-wide pool's workers.
void fPostWorkerJob(std::function<void()> function);
} // namespace Ekr
