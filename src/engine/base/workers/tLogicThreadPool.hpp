#pragma once

// The run-list workers. Every frame the scene graph calls one run-list operation of every
// logic object on each of its run lists; the lists whose names end in MT are split over a
// fixed set of "LogicThread" workers, one per processor, worker i pinned to processor i. With
// P workers taking part, the k-th of them takes the items k, k + P, k + 2P ... of the list:
// the split needs no lock, and each item is visited by exactly one worker; a worker that would
// get no item is not woken. The driving thread
// (the main thread) waits on one count of the shares still running, which the worker that ends
// the last share wakes, so a job costs it one sleep at most. The pool also runs a plain
// callback over an index range the same way.
//
// Every wait is bounded: a worker whose thread did not start never takes part in a job, and a
// worker found without a running thread while its job is outstanding has its share run by the
// waiting thread. With no worker able to take part, the driving thread runs the whole job.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tEvent.hpp"
#include "engine/base/workers/tEventThread.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <atomic>

namespace Ekr
{
class tLogic;

// The scene graph's run lists, in the order it runs them each frame.
enum eRunList : s32
{
    cRunListActST = 0,
    cRunListAnimateMT = 1,
    cRunListCollideMT = 2,
    cRunListPhysicsMT = 3,
    cRunListMoveST = 4,
    cRunListEffectsMT = 5,
    cRunListThinkST = 6,
    cRunListCameraST = 7,
    cRunListPreRenderST = 8,
    cRunListPreRenderMT = 9,
    cRunListCoRenderMT = 10,
    cRunListCount = 11, // as a pending kind: no run-list job
};

// Calls the run-list operation of a kind on one logic object. The scene graph, which knows
// the logic class, installs it; a run list is never started before that.
using tRunListCall = void (*)(tLogic* logic, s32 kind, f32 frameTime);
void fSetRunListCall(tRunListCall call) noexcept;

// A callback job: the function is called with the user data and each index of the worker's
// share; it returns nonzero to go on, 0 to stop that worker's share.
struct tLogicThreadCallback
{
    void* mUserData;
    u32 (*mCallbackFunction)(void* userData, u32 index);
};

// The shares of one job still running; the top bit is set while the driving thread sleeps on
// the count, and the share that ends the job then wakes it.
struct tLogicJobCount
{
    static constexpr u32 cWaiting = 0x80000000u;
    std::atomic<u32> mRunning{0};
};

class tLogicThread : public tEventThread
{
public:
    // Named "LogicThread" and pinned to processor `index`.
    explicit tLogicThread(u32 index);
    ~tLogicThread() override;

    // Stores the job and wakes the worker. The worker visits the indices first, first + stride
    // ... below count, then counts its share off `done`.
    void fStartRunList(s32 kind, f32 frameTime, tLogic* const* items, u32 first, u32 stride, u32 count,
                       tLogicJobCount& done);
    void fStartCallback(const tLogicThreadCallback* job, u32 first, u32 stride, u32 count,
                        tLogicJobCount& done);
    // Runs the stored job on the calling thread unless the worker has taken it already; true
    // when it ran here.
    bool fRunPending();

protected:
    void fProcess() override;

private:
    void fStart(tLogicJobCount& done);

    s32 mListKind = cRunListCount;
    f32 mFrameTime = 0.0f;
    tLogic* const* mListItems = nullptr;
    u32 mFirst = 0;
    u32 mStride = 0;
    u32 mItemCount = 0;
    const tLogicThreadCallback* mCallbackJob = nullptr;
    tLogicJobCount* mDone = nullptr;
    // 1 from the start of a job until the worker (or the waiting thread) takes it.
    std::atomic<u32> mPending{0};
};

class tLogicThreadPool : public tRefCounter
{
public:
    // The waits of the original held at most 16 events; the pool never has more workers.
    static constexpr u32 cMaxThreads = 16;

    // -1 means one worker per processor of the process; `Debug_Threads_MaxRunListThreads`
    // above 0 can only lower the count.
    explicit tLogicThreadPool(s32 requestedCount = -1);
    ~tLogicThreadPool() override;

    // Waits for an outstanding list, then starts this one on the active workers; the highest
    // of them takes item 0. With `spareFirstTwo` workers 0 and 1 stay out while another one
    // is active. Without `waitNow` the list stays outstanding (it must not change) until the
    // next start, `fWaitAll` or the pool's end. An empty list starts nothing.
    void fRunList(s32 kind, f32 frameTime, const tGrowableArray<tLogic*>& list, bool spareFirstTwo,
                  bool waitNow);
    // Runs the callback over 0 ... count - 1 on the active workers (the lowest takes index 0)
    // and waits for all of them.
    void fRunCallback(const tLogicThreadCallback& job, u32 count, bool spareFirstTwo);
    // Waits for the outstanding list; nothing when none is outstanding.
    void fWaitAll();

    // Adds workers to the jobs (bits of workers that do not exist or never started are
    // ignored); returns the bits applied.
    u32 fEnableWorkers(u32 mask) noexcept;
    // Takes workers out of later jobs.
    void fDisableWorkers(u32 mask) noexcept { mActiveMask &= ~mask; }
    u32 fActiveMask() const noexcept { return mActiveMask; }

    u32 fThreadCount() const noexcept { return mThreadCount; }
    tLogicThread& fThread(u32 index) noexcept { return *mThreads[index]; }
    bool fHasPendingList() const noexcept { return mPendingList != nullptr; }

private:
    struct tSelection
    {
        u32 mMask;
        u32 mStride;
    };
    tSelection fSelectWorkers(bool spareFirstTwo) const noexcept;
    void fWaitForWorkers();

    tLogicThread** mThreads = nullptr;
    u32 mThreadCount = 0;
    tLogicJobCount mJob;
    const tGrowableArray<tLogic*>* mPendingList = nullptr;
    u32 mActiveMask = 0;
    // The workers whose thread started: the only ones that take part in jobs.
    u32 mUsableMask = 0;
};
} // namespace Ekr
