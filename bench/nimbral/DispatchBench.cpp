// Cross-thread event delivery: the time from posting an event on one thread to its handler having
// run on a thread that waits like the network thread (5 ms per wait), with and without the wake-up
// event, against a mutex and condition-variable queue whose consumer waits the same way. The
// ratios are the figures that matter.
#include "nimbral/events/EventDispatcher.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/net/SocketScheduler.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
using namespace nimbral;

// One throughput iteration posts this many events back to back and then waits for the last of
// them.
constexpr U32 kBurst = 10000;

// A thread index and nothing else: no logger, so no line is ever built.
class BenchContext : public LogContext
{
public:
    explicit BenchContext(U32 thread) : mThread(thread) {}
    Logger* GetLogger() noexcept override { return nullptr; }
    LogOutput* GetLogOutput() noexcept override { return nullptr; }
    PoolHolder* GetLinePool() noexcept override { return nullptr; }
    U32 GetThreadIndex() noexcept override { return mThread; }
    U32 GetUpdateCount() noexcept override { return 0; }
    U32 GetClockMilliseconds() noexcept override { return 0; }

private:
    U32 mThread;
};

// Counts deliveries and does no other work. The consumer thread raises the counter while the
// benchmark thread polls it; the release increment pairs with the acquire loads in WaitFor and
// Handled.
class CountingHandler : public Handler
{
public:
    EResult OnEvent(Event&) noexcept override
    {
        handled.fetch_add(1, std::memory_order_release);
        return EResult::Ok;
    }
    std::atomic<U32> handled{0};
};

// The dispatcher with a consumer thread that delivers, then waits on the scheduler for 5 ms.
class DispatcherRig
{
public:
    // mNetwork reports thread index 1, the index the consumer passes to GetDispatcher and
    // SetWakeUp registers under; these must stay equal.
    explicit DispatcherRig(bool wakeUp) : mMain(0), mNetwork(1), mScheduler(nullptr)
    {
        EventDispatcherInitParams params;
        mDispatcher.Init(nullptr, &params, nullptr);
        mDispatcher.AddHandler(&mId, &mHandler, 1, 0, nullptr);
        mWake.Open();
        mScheduler.SetWakeUp(&mWake);
        mScheduler.SetWaitTime(5);
        // The scheduler holds the wake-up event in both modes, and this call alone ties the
        // dispatcher to it. Without it, an event posted while the consumer waits is delivered only
        // after that wait ends, up to 5 ms later.
        if (wakeUp)
            mDispatcher.SetWakeUp(1, &mWake);
        mThread = std::thread(
            [this]
            {
                while (!mStop.load(std::memory_order_acquire))
                {
                    mDispatcher.GetDispatcher(1)->Dispatch(&mNetwork);
                    mScheduler.Update(3);
                }
            });
    }
    ~DispatcherRig()
    {
        // Nothing here signals the wake-up event, so the join can last as long as the wait in
        // progress. After the join no other thread uses the members, and the wake-up event is
        // detached from dispatcher and scheduler before it is closed.
        mStop.store(true, std::memory_order_release);
        mThread.join();
        mDispatcher.SetWakeUp(1, nullptr);
        mScheduler.SetWakeUp(nullptr);
        mWake.Close();
        mDispatcher.RemoveHandler(mId, nullptr);
        mDispatcher.Teardown();
    }
    void Post()
    {
        Event event;
        mDispatcher.Invoke(&mMain, &event, mId, 1);
    }
    void WaitFor(U32 count)
    {
        while (mHandler.handled.load(std::memory_order_acquire) < count)
            std::this_thread::yield();
    }
    U32 Handled() const { return mHandler.handled.load(std::memory_order_acquire); }

private:
    BenchContext mMain;
    BenchContext mNetwork;
    EventDispatcher mDispatcher;
    CountingHandler mHandler;
    S32 mId = -1;
    SocketScheduler mScheduler;
    WakeUpEvent mWake;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The reference: a locked queue whose consumer waits on a condition variable for at most 5 ms.
class MutexRig
{
public:
    MutexRig()
    {
        mThread = std::thread(
            [this]
            {
                std::unique_lock<std::mutex> lock(mMutex);
                while (!mStop)
                {
                    // The lock is released during the sleep and held again on return, whether by
                    // signal or time-out. The predicate is tested before sleeping, so an event
                    // pushed earlier is not slept on.
                    mSignal.wait_for(lock, std::chrono::milliseconds(5),
                                     [this] { return mStop || !mQueue.empty(); });
                    while (!mQueue.empty())
                    {
                        // Once popped under the lock, the event belongs to this thread alone. The
                        // lock is dropped for the handler so that Post can push meanwhile, and
                        // taken again before the queue is tested.
                        Event* event = mQueue.front();
                        mQueue.pop_front();
                        lock.unlock();
                        mHandler.OnEvent(*event);
                        Event::Destroy(event);
                        lock.lock();
                    }
                }
            });
    }
    ~MutexRig()
    {
        {
            // Set under the mutex so that the change cannot fall between the consumer's predicate
            // test and its sleep, where the notification would be lost and the join would last
            // until the time-out.
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mSignal.notify_one();
        mThread.join();
    }
    void Post()
    {
        // The consumer destroys this clone after handling it. Cloning comes before locking, so the
        // lock covers the push alone.
        Event* event = Event().Clone();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(event);
        }
        mSignal.notify_one();
    }
    void WaitFor(U32 count)
    {
        while (mHandler.handled.load(std::memory_order_acquire) < count)
            std::this_thread::yield();
    }
    U32 Handled() const { return mHandler.handled.load(std::memory_order_acquire); }

private:
    CountingHandler mHandler;
    std::mutex mMutex;
    std::condition_variable mSignal;
    std::deque<Event*> mQueue;
    bool mStop = false;
    std::thread mThread;
};

template <class Rig>
void Latency(benchmark::State& state, Rig& rig)
{
    for (auto _ : state)
    {
        // The target is read before posting: read afterwards, it could already include the new
        // event, and WaitFor would wait for one that never comes.
        const U32 target = rig.Handled() + 1;
        rig.Post();
        rig.WaitFor(target);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Rig>
void Throughput(benchmark::State& state, Rig& rig)
{
    for (auto _ : state)
    {
        // The previous round waited for all its events, so the count is at rest here: 20000
        // handled gives a target of 30000.
        const U32 target = rig.Handled() + kBurst;
        for (U32 i = 0; i < kBurst; ++i)
            rig.Post();
        rig.WaitFor(target);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void BM_LatencyDispatcherWakeUp(benchmark::State& state)
{
    DispatcherRig rig(true);
    Latency(state, rig);
}
void BM_LatencyDispatcherTimeOutOnly(benchmark::State& state)
{
    DispatcherRig rig(false);
    Latency(state, rig);
}
void BM_LatencyMutexCondition(benchmark::State& state)
{
    MutexRig rig;
    Latency(state, rig);
}
void BM_ThroughputDispatcherWakeUp(benchmark::State& state)
{
    DispatcherRig rig(true);
    Throughput(state, rig);
}
void BM_ThroughputDispatcherTimeOutOnly(benchmark::State& state)
{
    DispatcherRig rig(false);
    Throughput(state, rig);
}
void BM_ThroughputMutexCondition(benchmark::State& state)
{
    MutexRig rig;
    Throughput(state, rig);
}

// Wall-clock time is used because delivery happens on the rig's own thread, which the benchmark
// thread's CPU time does not cover.
BENCHMARK(BM_LatencyDispatcherWakeUp)->UseRealTime();
// The fixed count bounds the run: at up to about 5 ms an event, 200 events take about a second.
BENCHMARK(BM_LatencyDispatcherTimeOutOnly)->UseRealTime()->Iterations(200);
BENCHMARK(BM_LatencyMutexCondition)->UseRealTime();
BENCHMARK(BM_ThroughputDispatcherWakeUp)->UseRealTime();
BENCHMARK(BM_ThroughputDispatcherTimeOutOnly)->UseRealTime();
BENCHMARK(BM_ThroughputMutexCondition)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
