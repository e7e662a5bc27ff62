#include "engine/base/workers/tLogicThreadPool.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tThread.hpp"
#include "platform/thread/Thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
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
