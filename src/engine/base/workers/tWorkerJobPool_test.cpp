/*
 * Checks how the pool hands out, steals, keeps and deletes jobs. The tests of order and ring size
 * keep the threads from starting and call fRunOwn and fSteal themselves, so that everything
 * happens on the test's own thread in a fixed order. The tests with live workers wait through
 * fEventually instead, and whatever their jobs capture has to outlive that wait.
 */
#include "engine/base/workers/tWorkerJobPool.hpp"

#include "engine/base/threads/tEventually_test.hpp"
#include "engine/base/threads/tThread.hpp"
#include "engine/base/workers/tWorkerJob.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// Appends its name to a log when run; counts its destruction.
class tNamedJob : public tWorkerJob
{
public:
    tNamedJob(std::string& log, std::string name, u32* destroyed = nullptr)
        : mLog(log), mName(std::move(name)), mDestroyed(destroyed)
    {
    }
    ~tNamedJob() override
    {
        if (mDestroyed != nullptr)
        {
            ++*mDestroyed;
        }
    }
    void fRun() override { mLog += mName + " "; }

    // A plain string without a lock: these jobs are used only in pools whose threads are not
    // started, so one thread does all the appending.
    std::string& mLog;
    std::string mName;
    u32* mDestroyed;
};
} // namespace

TEST(WorkerJobPool, PostsGoToTheWorkersInTurn)
{
    std::string log;
    tWorkerJobPool pool(4, false);
    // Posts 0 to 3 go to workers 0 to 3, and post 4 wraps round to worker 0, whose ring then holds
    // two.
    for (u32 i = 0; i < 5; ++i)
    {
        pool.fPost(new tNamedJob(log, std::to_string(i)));
    }
    EXPECT_EQ(pool.fWorker(0).fQueuedCount(), 2u);
    for (u32 i = 1; i < 4; ++i)
    {
        EXPECT_EQ(pool.fWorker(i).fQueuedCount(), 1u);
    }
    EXPECT_TRUE(pool.fWorker(0).fRunOwn());
    EXPECT_TRUE(pool.fWorker(0).fRunOwn());
    // Workers 1 to 3 still hold a job each, but fRunOwn looks at its own ring alone.
    EXPECT_FALSE(pool.fWorker(0).fRunOwn());
    EXPECT_EQ(log, "0 4 ");
}

TEST(WorkerJobPool, AnIdleWorkerStealsTheOldestJobFromItsCursorOn)
{
    std::string log;
    tWorkerJobPool pool(4, false);
    pool.fWorker(0).fPush(new tNamedJob(log, "b"));
    pool.fWorker(0).fPush(new tNamedJob(log, "c"));
    pool.fWorker(3).fPush(new tNamedJob(log, "a"));
    pool.fWorker(1).fPush(new tNamedJob(log, "d"));
    // Worker 2's cursor starts at its own index: it tries 2, 3, 0, 1 and then goes on from
    // one past the worker it took a job from.
    tWorkerThread& thief = pool.fWorker(2);
    std::vector<u32> left;
    while (thief.fSteal())
    {
        left.push_back(pool.fWorker(0).fQueuedCount());
    }
    // The first steal finds 2 empty and takes "a" from 3; the next ones take "b" from 0 and "d"
    // from 1. The last passes the empty 2 and 3 and takes "c" from 0, so worker 0's count goes 2,
    // 1, 1, 0.
    EXPECT_EQ(log, "a b d c ");
    EXPECT_EQ(left, (std::vector<u32>{2, 1, 1, 0}));
}

TEST(WorkerJobPool, AFullRingGrowsAndKeepsItsOrder)
{
    std::string log, expected;
    tWorkerJobPool pool(1, false);
    tWorkerThread& worker = pool.fWorker(0);
    EXPECT_EQ(worker.fRingCapacity(), 128u);
    for (u32 i = 0; i < 129; ++i)
    {
        worker.fPush(new tNamedJob(log, std::to_string(i)));
        expected += std::to_string(i) + " ";
    }
    // The 129th push found all 128 places taken and asked for 3 * 128 / 2 = 192. The capacity
    // expected here is larger, so fReserve may give more than it is asked for.
    EXPECT_EQ(worker.fRingCapacity(), 640u);
    while (worker.fRunOwn())
    {
    }
    EXPECT_EQ(log, expected);
}

TEST(WorkerJobPool, QueuedJobsAreDeletedUnrunWithThePool)
{
    std::string log;
    // Declared outside the block, because the jobs still count here while the pool is being
    // destroyed.
    u32 destroyed = 0;
    {
        tWorkerJobPool pool(2, false);
        pool.fPost(new tNamedJob(log, "x", &destroyed));
        pool.fPost(new tNamedJob(log, "y", &destroyed));
    }
    EXPECT_EQ(destroyed, 2u);
    EXPECT_EQ(log, "");
}

// Jobs posted from several threads at once, stolen back and forth by four running workers,
// each run exactly once.
TEST(WorkerJobPool, EveryJobRunsExactlyOnce)
{
    constexpr u32 cPosters = 4;
    constexpr u32 cJobsEach = 3000;
    std::unique_ptr<std::atomic<u32>[]> runs(new std::atomic<u32>[cPosters * cJobsEach]);
    for (u32 i = 0; i < cPosters * cJobsEach; ++i)
    {
        runs[i] = 0;
    }
    std::atomic<u32> done{0};
    {
        tWorkerJobPool pool(4);
        std::vector<std::thread> posters;
        for (u32 p = 0; p < cPosters; ++p)
        {
            posters.emplace_back(
                [&, p]
                {
                    for (u32 i = 0; i < cJobsEach; ++i)
                    {
                        const u32 id = p * cJobsEach + i;
                        // Bursts onto one worker's ring make it grow and make the others steal.
                        pool.fWorker(id % 7 == 0 ? 0 : id % 4)
                            .fPush(new tWorkerFunctionJob(
                                [&, id]
                                {
                                    // Counted before `done`, so that once `done` reaches the total
                                    // each job's own count is in place.
                                    runs[id].fetch_add(1);
                                    done.fetch_add(1);
                                }));
                        if (i % 16 == 0)
                        {
                            pool.fPost(new tWorkerFunctionJob([&] { done.fetch_add(1); }));
                        }
                    }
                });
        }
        for (std::thread& poster : posters)
        {
            poster.join();
        }
        // The extra posts happen at i = 0, 16, ..., 2992, which is 3000 / 16 rounded up, or 188
        // for each poster: 12,000 + 4 * 188 = 12,752 jobs in all.
        const u32 total = cPosters * cJobsEach + cPosters * ((cJobsEach + 15) / 16);
        // The wait has to come before the pool's end, which would delete queued jobs unrun. The
        // counts are read after the block, when the workers have stopped and can add nothing more.
        ASSERT_TRUE(fEventually([&] { return done.load() == total; }));
    }
    for (u32 i = 0; i < cPosters * cJobsEach; ++i)
    {
        ASSERT_EQ(runs[i].load(), 1u) << "job " << i;
    }
}

TEST(WorkerJobPool, TheProcessPoolRunsAndDeletesEachJobOnAWorker)
{
    struct tSeen
    {
        std::atomic<u32> mRunThread{0};
        std::atomic<u32> mDeleteThread{0};
    } seen;
    class tRecordingJob : public tWorkerJob
    {
    public:
        explicit tRecordingJob(tSeen& seen) : mSeen(seen) {}
        ~tRecordingJob() override { mSeen.mDeleteThread = fCurrentThreadId(); }
        void fRun() override { mSeen.mRunThread = fCurrentThreadId(); }
        tSeen& mSeen;
    };
    fWorkerJobPool().fPost(new tRecordingJob(seen));
    // Deletion comes after the run, so both thread ids are set once this one is. It also keeps
    // `seen` alive until the job has finished with it.
    ASSERT_TRUE(fEventually([&] { return seen.mDeleteThread.load() != 0; }));
    EXPECT_EQ(seen.mRunThread.load(), seen.mDeleteThread.load());
    EXPECT_NE(seen.mRunThread.load(), fCurrentThreadId());
    EXPECT_EQ(fWorkerJobPool().fWorkerCount(), 4u);

    std::atomic<u32> calls{0};
    auto function = [&] { calls.fetch_add(1); };
    fPostWorkerJob(function);
    fPostWorkerJob(function);
    // Each post wraps its own copy of the lambda, but both copies refer to the one `calls`, which
    // therefore reaches 2.
    EXPECT_TRUE(fEventually([&] { return calls.load() == 2; }));
}
} // namespace Ekr
