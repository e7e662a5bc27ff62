#pragma once

// The run-list workers. Every frame the scene graph calls one run-list operation of every
// logic object on each of its run lists; the lists whose names end in MT are split over a
// fixed set of "LogicThread" workers, one per processor, worker i pinned to processor i.
//
// A short list is split by stride: with P workers taking part, the k-th of them takes the
// items k, k + P, k + 2P ... of the list; the split needs no lock, each item is visited by
// exactly one worker, and a worker that would get no item is not woken. A long list (from
// `cChunkedListItems` items) is cut into runs of neighbouring items, the chunks, which the
// workers and, when the list is awaited at once, the driving thread itself take one at a time
// from a shared count: neighbouring logic objects, which often share cache lines, stay on one
// thread, a worker slowed by other work on its processor takes fewer chunks, and only as many
// workers are woken as there are chunks for them.
//
// The driving thread (the main thread) waits on one count of the shares or chunks still
// running, which the thread that ends the last one wakes, so a job costs it one sleep at most;
// it spins a few microseconds first, and so do the workers between two jobs, so that the lists
// of one frame usually pass without a system call; a pool with more workers than the process has
// processors does not spin. The pool also runs a plain callback over an index range by stride.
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

// A long run list handed out in chunks. The driving thread writes the description, then
// publishes the chunk count; a thread reads the description only once it has claimed a chunk,
// and the job cannot end (and the description change) before that chunk is done.
struct tLogicChunkJob
{
    s32 mListKind = cRunListCount;
    f32 mFrameTime = 0.0f;
    tLogic* const* mListItems = nullptr;
    u32 mItemCount = 0;
    u32 mChunkItems = 0;
    u32 mChunkCount = 0;
    // Chunks not claimed yet: a thread claims one by counting down and owns the chunk
    // `mChunkCount` - (the value it counted down from); a value of 0 or below claims nothing.
    std::atomic<s32> mUnclaimed{0};
    // Counted down once per chunk done.
    tLogicJobCount* mDone = nullptr;
};

class tLogicThread : public tEventThread
{
public:
    // Named "LogicThread" and pinned to processor `index`; the pool's chunk job, when given,
    // is where the worker takes chunks from. Without `spin` the worker sleeps at once between
    // two jobs.
    explicit tLogicThread(u32 index, tLogicChunkJob* chunks = nullptr, bool spin = true);
    ~tLogicThread() override;

    // Stores the job and wakes the worker. The worker visits the indices first, first + stride
    // ... below count, then counts its share off `done`.
    void fStartRunList(s32 kind, f32 frameTime, tLogic* const* items, u32 first, u32 stride, u32 count,
                       tLogicJobCount& done);
    void fStartCallback(const tLogicThreadCallback* job, u32 first, u32 stride, u32 count,
                        tLogicJobCount& done);
    // Wakes the worker to take chunks of the pool's chunk job until none is left.
    void fStartChunks();
    // Runs the stored job on the calling thread unless the worker has taken it already; true
    // when it ran here.
    bool fRunPending();

protected:
    void fProcess() override;

private:
    void fStart(tLogicJobCount& done);

    static constexpr u32 cPendingShare = 1;
    static constexpr u32 cPendingChunks = 2;

    s32 mListKind = cRunListCount;
    f32 mFrameTime = 0.0f;
    tLogic* const* mListItems = nullptr;
    u32 mFirst = 0;
    u32 mStride = 0;
    u32 mItemCount = 0;
    const tLogicThreadCallback* mCallbackJob = nullptr;
    tLogicJobCount* mDone = nullptr;
    tLogicChunkJob* const mChunks;
    // cPendingShare or cPendingChunks from the start of a job until the worker (or the
    // waiting thread) takes it; 0 otherwise. A chunk wake that finds no chunk left does
    // nothing, so one left over from a finished job is harmless.
    std::atomic<u32> mPending{0};
};

class tLogicThreadPool : public tRefCounter
{
public:
    // The waits of the original held at most 16 events; the pool never has more workers.
    static constexpr u32 cMaxThreads = 16;
    // The shortest chunk, and the shortest list cut into chunks.
    static constexpr u32 cMinChunkItems = 32;
    static constexpr u32 cChunkedListItems = 2 * cMinChunkItems;
    // Chunks per thread taking part in a long list, for balance.
    static constexpr u32 cChunksPerThread = 8;

    // -1 means one worker per processor of the process; `Debug_Threads_MaxRunListThreads`
    // above 0 can only lower the count.
    explicit tLogicThreadPool(s32 requestedCount = -1);
    ~tLogicThreadPool() override;

    // Waits for an outstanding list, then starts this one on the active workers; in a short
    // list the highest of them takes item 0. With `spareFirstTwo` workers 0 and 1 stay out
    // while another one is active. Without `waitNow` the list stays outstanding (it must not
    // change) until the next start, `fWaitAll` or the pool's end; with it, the calling thread
    // takes chunks of a long list too. An empty list starts nothing.
    void fRunList(s32 kind, f32 frameTime, const tGrowableArray<tLogic*>& list, bool spareFirstTwo,
                  bool waitNow);
    // Runs the callback over 0 ... count - 1 on the active workers (the lowest takes index 0)
    // and waits for all of them.
    void fRunCallback(const tLogicThreadCallback& job, u32 count, bool spareFirstTwo);
    // Waits for the outstanding list, taking what is left of its chunks; nothing when none is
    // outstanding.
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
    void fStartChunks(s32 kind, f32 frameTime, const tGrowableArray<tLogic*>& list,
                      const tSelection& selection, bool waitNow);
    void fWaitForWorkers();

    tLogicThread** mThreads = nullptr;
    u32 mThreadCount = 0;
    tLogicJobCount mJob;
    tLogicChunkJob mChunks;
    // The outstanding job is a chunk job: the waiting thread takes chunks too.
    bool mChunked = false;
    const tGrowableArray<tLogic*>* mPendingList = nullptr;
    u32 mActiveMask = 0;
    // How long a wait looks for the end of a job before it sleeps (0: it sleeps at once).
    u32 mWaiterSpinMicroseconds = 0;
    // The workers whose thread started: the only ones that take part in jobs.
    u32 mUsableMask = 0;
};
} // namespace Ekr
