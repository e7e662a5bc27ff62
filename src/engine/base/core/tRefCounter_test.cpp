/*
 * Checks both counters through the counted pointer by tallying destructor runs in an atomic that
 * outlives the objects, so it can still be read after a delete. The first test takes one thread
 * through copy, self-assignment and release; the second lets four threads copy and drop the same
 * pointer at once.
 */
#include "engine/base/core/tRefCounter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
template <typename tBase>
struct tCounted : tBase
{
    explicit tCounted(std::atomic<int>& deaths) : mDeaths(deaths) {}
    ~tCounted() override { ++mDeaths; }
    std::atomic<int>& mDeaths;
};

// The counter as the second base of a class.
struct tFirstBase
{
    virtual ~tFirstBase() = default;
    int mPadding = 0;
};
struct tSecondBased : tFirstBase, tRefCounter
{
    explicit tSecondBased(std::atomic<int>& deaths) : mDeaths(deaths) {}
    ~tSecondBased() override { ++mDeaths; }
    std::atomic<int>& mDeaths;
};
} // namespace

TEST(RefCounterPtr, LastReleaseDeletesOnce)
{
    std::atomic<int> deaths{0};
    auto* object = new tCounted<tRefCounter>(deaths);
    tRefCounterPtr<tCounted<tRefCounter>> first(object);
    tRefCounterPtr<tCounted<tRefCounter>> second = first;
    EXPECT_EQ(object->fRefCount(), 2);
    // Assigning the target already held is skipped inside the pointer, so neither line moves the
    // count from 2.
    first = first;
    second = object;
    EXPECT_EQ(object->fRefCount(), 2);
    first.fRelease();
    EXPECT_EQ(first.fGetRawPtr(), nullptr);
    EXPECT_EQ(deaths, 0);
    second = nullptr;
    EXPECT_EQ(deaths, 1);
    second.fRelease();
    EXPECT_EQ(deaths, 1);

    // The counter is a later base here, so the delete inside it relies on the virtual destructor
    // to reach the whole object.
    tRefCounterPtr<tSecondBased> secondBase(new tSecondBased(deaths));
    secondBase.fRelease();
    EXPECT_EQ(deaths, 2);
}

TEST(RefCounterPtr, ThreadSafeCountsAcrossThreads)
{
    std::atomic<int> deaths{0};
    tRefCounterPtr<tCounted<tThreadSafeRefCounter>> shared(new tCounted<tThreadSafeRefCounter>(deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Captured by value, so each thread owns a reference of its own; after the joins only
        // `shared` holds one.
        threads.emplace_back(
            [shared]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    tRefCounterPtr<tCounted<tThreadSafeRefCounter>> copy = shared;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(shared->fRefCount(), 1);
    shared.fRelease();
    EXPECT_EQ(deaths, 1);
}
} // namespace Ekr
