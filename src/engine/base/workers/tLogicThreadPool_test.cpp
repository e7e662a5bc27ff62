#include "engine/base/workers/tLogicThreadPool.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/base/threads/tThread.hpp"
#include "platform/thread/Thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
constexpr u32 cNone = 0xFFFFFFFF;

// What a job saw: for each index, the thread that visited it and how often.
struct tVisits
{
    explicit tVisits(u32 count) : mThreads(count), mCalls(count) {}
    std::vector<std::atomic<u32>> mThreads;
    std::vector<std::atomic<u32>> mCalls;
    u32 mStopAt = cNone;

    void fVisit(u32 index)
    {
        mThreads[index] = fCurrentThreadId();
        mCalls[index].fetch_add(1);
    }

    // The worker that visited each index (cNone: not a worker of the pool).
    std::vector<u32> fWorkers(tLogicThreadPool& pool) const
    {
        std::map<u32, u32> workerOf;
        for (u32 i = 0; i < pool.fThreadCount(); ++i)
        {
            workerOf[pool.fThread(i).fThread().fId()] = i;
        }
        std::vector<u32> workers;
        for (const std::atomic<u32>& thread : mThreads)
        {
            const auto found = workerOf.find(thread.load());
            workers.push_back(found != workerOf.end() ? found->second : cNone);
        }
        return workers;
    }

    u32 fVisited() const
    {
        u32 visited = 0;
        for (const std::atomic<u32>& calls : mCalls)
        {
            visited += calls.load() != 0 ? 1 : 0;
        }
        return visited;
    }

    // Whether every index of each run [k * length, (k + 1) * length) was visited by one thread.
    bool fRunsOfOneThread(u32 length) const
    {
        for (u32 i = 1; i < mThreads.size(); ++i)
        {
            if (i % length != 0 && mThreads[i].load() != mThreads[i - 1].load())
            {
                return false;
            }
        }
        return true;
    }

    bool fEachOnce() const
    {
        for (const std::atomic<u32>& calls : mCalls)
        {
            if (calls.load() != 1)
            {
                return false;
            }
        }
        return true;
    }
};

u32 fCallback(void* userData, u32 index)
{
    auto& visits = *static_cast<tVisits*>(userData);
    visits.fVisit(index);
    return index == visits.mStopAt ? 0 : 1;
}

// Stand-ins for logic objects: the run-list call finds the visits and the index through the
// item's address.
struct tItem
{
    tVisits* mVisits;
    u32 mIndex;
    s32 mKind = -1;
    f32 mFrameTime = 0.0f;
};

void fRunListCall(tLogic* logic, s32 kind, f32 frameTime)
{
    auto& item = *reinterpret_cast<tItem*>(logic);
    item.mKind = kind;
    item.mFrameTime = frameTime;
    item.mVisits->fVisit(item.mIndex);
}

class LogicThreadPool : public ::testing::Test
{
protected:
    LogicThreadPool() { fSetRunListCall(&fRunListCall); }
    ~LogicThreadPool() override { fSetMaxThreads(0); }

    static void fSetMaxThreads(s32 count)
    {
        static_cast<tDevVarS32*>(tDevMenu::fInstance().fFindVariable("Debug_Threads_MaxRunListThreads"))
            ->mValue = count;
    }

    // A run list of `count` items over `visits`.
    void fMakeList(tVisits& visits, u32 count)
    {
        mItems.clear();
        mItems.reserve(count);
        mList.fSetCount(0);
        for (u32 i = 0; i < count; ++i)
        {
            mItems.push_back({&visits, i});
            mList.fPushBack(reinterpret_cast<tLogic*>(&mItems.back()));
        }
    }

    std::vector<tItem> mItems;
    tGrowableArray<tLogic*> mList;
};
} // namespace

TEST_F(LogicThreadPool, AListIsSplitByStrideFromTheHighestWorkerDown)
{
    tLogicThreadPool pool(4);
    ASSERT_EQ(pool.fActiveMask(), 0xFu);
    tVisits visits(10);
    fMakeList(visits, 10);
    pool.fRunList(cRunListAnimateMT, 0.25f, mList, false, true);
    EXPECT_EQ(visits.fWorkers(pool), (std::vector<u32>{3, 2, 1, 0, 3, 2, 1, 0, 3, 2}));
    EXPECT_TRUE(visits.fEachOnce());
    EXPECT_EQ(mItems[7].mKind, cRunListAnimateMT);
    EXPECT_EQ(mItems[7].mFrameTime, 0.25f);

    tVisits spared(10);
    fMakeList(spared, 10);
    pool.fRunList(cRunListCoRenderMT, 0.5f, mList, true, false);
    EXPECT_TRUE(pool.fHasPendingList());
    pool.fWaitAll();
    EXPECT_FALSE(pool.fHasPendingList());
    EXPECT_EQ(spared.fWorkers(pool), (std::vector<u32>{3, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
    EXPECT_TRUE(spared.fEachOnce());
}

TEST_F(LogicThreadPool, ACallbackIsSplitFromTheLowestWorkerUpAndCanStopEarly)
{
    tLogicThreadPool pool(4);
    tVisits visits(10);
    pool.fRunCallback({&visits, &fCallback}, 10, false);
    EXPECT_EQ(visits.fWorkers(pool), (std::vector<u32>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));

    // Worker 1 visits 1, 5, 9: stopping at 5 leaves out only 9.
    tVisits stopped(10);
    stopped.mStopAt = 5;
    pool.fRunCallback({&stopped, &fCallback}, 10, false);
    for (u32 i = 0; i < 10; ++i)
    {
        EXPECT_EQ(stopped.mCalls[i].load(), i == 9 ? 0u : 1u) << i;
    }
}

// Jobs that end as fast as they start, one after the other: each ends once all its shares have,
// and every item is visited by its worker of the split.
TEST_F(LogicThreadPool, ManyShortJobsEachWaitForAllTheirShares)
{
    tLogicThreadPool pool(3);
    for (u32 round = 0; round < 400; ++round)
    {
        tVisits visits(7);
        fMakeList(visits, 7);
        pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, round % 2 == 0);
        pool.fWaitAll();
        ASSERT_TRUE(visits.fEachOnce()) << round;
        ASSERT_EQ(visits.fWorkers(pool), (std::vector<u32>{2, 1, 0, 2, 1, 0, 2})) << round;
        tVisits called(5);
        pool.fRunCallback({&called, &fCallback}, 5, false);
        ASSERT_EQ(called.fWorkers(pool), (std::vector<u32>{0, 1, 2, 0, 1})) << round;
        // Fewer items than workers: the job ends with the shares that have items.
        tVisits few(2);
        fMakeList(few, 2);
        pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, true);
        ASSERT_EQ(few.fWorkers(pool), (std::vector<u32>{2, 1})) << round;
        tVisits one(1);
        pool.fRunCallback({&one, &fCallback}, 1, false);
        ASSERT_EQ(one.fWorkers(pool), (std::vector<u32>{0})) << round;
        // A long list between them: workers woken for chunks that others took first wake to
        // nothing, and the next short list still goes by stride.
        tVisits chunked(300);
        fMakeList(chunked, 300);
        pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, round % 3 != 0);
        pool.fWaitAll();
        ASSERT_TRUE(chunked.fEachOnce()) << round;
    }
}

// From 64 items a list goes in chunks of neighbours, taken by the workers and the waiting
// thread: 4 workers and the caller make 5 takers of 8 chunks each, so 10,000 items go in
// chunks of 10,000 / 40 = 250; 64 items in two chunks of the shortest length, 32; 63 items
// are still split by stride.
TEST_F(LogicThreadPool, LongListsGoInChunksOfNeighboursToTheWorkersAndTheCaller)
{
    tLogicThreadPool pool(4);
    struct tCase
    {
        u32 mCount;
        u32 mChunkItems;
    };
    for (const tCase& test : {tCase{10000, 250}, tCase{64, 32}, tCase{2000, 50}})
    {
        tVisits visits(test.mCount);
        fMakeList(visits, test.mCount);
        pool.fRunList(cRunListPhysicsMT, 0.125f, mList, false, true);
        EXPECT_FALSE(pool.fHasPendingList());
        EXPECT_TRUE(visits.fEachOnce()) << test.mCount;
        EXPECT_TRUE(visits.fRunsOfOneThread(test.mChunkItems)) << test.mCount;
        // Each item ran on a worker or on the calling thread.
        const std::vector<u32> workers = visits.fWorkers(pool);
        for (u32 i = 0; i < test.mCount; ++i)
        {
            ASSERT_TRUE(workers[i] != cNone || visits.mThreads[i].load() == fCurrentThreadId()) << i;
        }
        EXPECT_EQ(mItems[test.mCount - 1].mKind, cRunListPhysicsMT);
        EXPECT_EQ(mItems[test.mCount - 1].mFrameTime, 0.125f);
    }

    tVisits strided(63);
    fMakeList(strided, 63);
    pool.fRunList(cRunListPhysicsMT, 0.125f, mList, false, true);
    const std::vector<u32> workers = strided.fWorkers(pool);
    for (u32 i = 0; i < 63; ++i)
    {
        ASSERT_EQ(workers[i], 3 - i % 4) << i;
    }
}

// A long list started without waiting (the co-render list) runs on the spared workers alone
// until it is awaited; the waiting thread then only takes what is left.
TEST_F(LogicThreadPool, ALongListNotAwaitedRunsOnTheWorkersWhileTheCallerGoesOn)
{
    tLogicThreadPool pool(4);
    tVisits visits(1000);
    fMakeList(visits, 1000);
    pool.fRunList(cRunListCoRenderMT, 0.5f, mList, true, false);
    EXPECT_TRUE(pool.fHasPendingList());
    EXPECT_TRUE(fEventually([&] { return visits.fVisited() == 1000; }));
    pool.fWaitAll();
    EXPECT_FALSE(pool.fHasPendingList());
    EXPECT_TRUE(visits.fEachOnce());
    for (const u32 worker : visits.fWorkers(pool))
    {
        ASSERT_TRUE(worker == 2 || worker == 3) << worker;
    }
}

// A caller taking chunks on processor 1 leaves worker 1 out: the two would take turns there.
TEST_F(LogicThreadPool, TheCallerLeavesOutTheWorkerOfItsProcessor)
{
    tLogicThreadPool pool(2);
    tVisits visits(4000);
    fMakeList(visits, 4000);
    bool pinned = false;
    std::vector<u32> workers;
    std::thread caller(
        [&]
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(1, &one);
            pinned = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
            if (pinned)
            {
                for (u32 round = 0; round < 20; ++round)
                {
                    pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, true);
                    for (std::atomic<u32>& calls : visits.mCalls)
                    {
                        calls.store(0);
                    }
                }
                pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, true);
            }
        });
    caller.join();
    if (!pinned)
    {
        GTEST_SKIP() << "processor 1 is not available";
    }
    EXPECT_TRUE(visits.fEachOnce());
    for (const u32 worker : visits.fWorkers(pool))
    {
        ASSERT_NE(worker, 1u);
    }
}

TEST_F(LogicThreadPool, SparingTheFirstTwoWorkersKeepsOneWorkerAtLeast)
{
    tLogicThreadPool pool(3);
    tVisits three(6);
    pool.fRunCallback({&three, &fCallback}, 6, true);
    EXPECT_EQ(three.fWorkers(pool), std::vector<u32>(6, 2));

    pool.fDisableWorkers(4);
    tVisits two(4);
    pool.fRunCallback({&two, &fCallback}, 4, true);
    EXPECT_EQ(two.fWorkers(pool), std::vector<u32>(4, 1));

    EXPECT_EQ(pool.fEnableWorkers(0xFF), 7u);
    EXPECT_EQ(pool.fActiveMask(), 7u);
}

TEST_F(LogicThreadPool, AnEmptyListStartsNothing)
{
    tLogicThreadPool pool(2);
    tVisits visits(0);
    fMakeList(visits, 0);
    pool.fRunList(cRunListPhysicsMT, 0.1f, mList, false, false);
    EXPECT_FALSE(pool.fHasPendingList());
    pool.fWaitAll();
    pool.fRunCallback({&visits, &fCallback}, 0, false);
}

TEST_F(LogicThreadPool, TheSettingOnlyLowersTheCountAndWorkersArePinnedInOrder)
{
    fSetMaxThreads(2);
    {
        tLogicThreadPool pool(8);
        ASSERT_EQ(pool.fThreadCount(), 2u);
        EXPECT_EQ(pool.fThread(0).fThread().fAffinityMask(), 1);
        EXPECT_EQ(pool.fThread(1).fThread().fAffinityMask(), 2);
    }
    for (const s32 setting : {16, 0})
    {
        fSetMaxThreads(setting);
        EXPECT_EQ(tLogicThreadPool(8).fThreadCount(), 8u) << setting;
    }
    fSetMaxThreads(0);
    EXPECT_EQ(tLogicThreadPool(40).fThreadCount(), tLogicThreadPool::cMaxThreads);
    EXPECT_EQ(tLogicThreadPool(-1).fThreadCount(),
              std::min(fProcessorCount(), tLogicThreadPool::cMaxThreads));
}

TEST_F(LogicThreadPool, WorkersWhoseThreadsDidNotStartAreLeftOut)
{
    Platform::fInjectThreadStartFailures(1);
    tLogicThreadPool pool(3);
    EXPECT_EQ(pool.fActiveMask(), 6u);
    EXPECT_EQ(pool.fEnableWorkers(1), 0u);
    tVisits visits(9);
    pool.fRunCallback({&visits, &fCallback}, 9, false);
    EXPECT_TRUE(visits.fEachOnce());
    EXPECT_EQ(visits.fWorkers(pool), (std::vector<u32>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
    tVisits chunked(500);
    fMakeList(chunked, 500);
    pool.fRunList(cRunListAnimateMT, 0.1f, mList, false, true);
    EXPECT_TRUE(chunked.fEachOnce());
    for (const u32 worker : chunked.fWorkers(pool))
    {
        ASSERT_NE(worker, 0u);
    }

    // With no worker at all, the driving thread runs the whole job.
    Platform::fInjectThreadStartFailures(2);
    tLogicThreadPool none(2);
    EXPECT_EQ(none.fActiveMask(), 0u);
    tVisits here(5);
    fMakeList(here, 5);
    none.fRunList(cRunListEffectsMT, 0.1f, mList, false, false);
    EXPECT_FALSE(none.fHasPendingList());
    EXPECT_TRUE(here.fEachOnce());
    EXPECT_EQ(here.mThreads[4].load(), fCurrentThreadId());
}
} // namespace Ekr
