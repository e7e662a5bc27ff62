#include "engine/scene/world/tSceneGraphListCosts.hpp"

#include <gtest/gtest.h>

namespace
{
using namespace Ekr;

// A list whose costs are known: its first run on the workers, its second in place.
tRunListCosts fMeasured(u32 items, u32 threads, f64 inPlaceNsPerItem, f64 workerRunNs)
{
    tRunListCosts costs;
    EXPECT_FALSE(costs.fChoose(items, threads).mInPlace);
    costs.fRecordWorkers(items, threads, workerRunNs);
    const tRunListCosts::tChoice second = costs.fChoose(items, threads);
    EXPECT_TRUE(second.mInPlace);
    EXPECT_TRUE(second.mTimed);
    costs.fRecordInPlace(items, inPlaceNsPerItem * items);
    return costs;
}

TEST(RunListCosts, TheFirstRunsMeasureBothWaysAndTheOverheadLeavesOutTheShareOfTheItems)
{
    tRunListCosts costs;
    const tRunListCosts::tChoice first = costs.fChoose(1000, 5);
    EXPECT_FALSE(first.mInPlace);
    EXPECT_TRUE(first.mTimed);
    // Nothing known of the items yet: the whole run counts as overhead.
    costs.fRecordWorkers(1000, 5, 60000.0);
    EXPECT_EQ(costs.fOverheadNs(), 60000.0);
    costs.fChoose(1000, 5);
    costs.fRecordInPlace(1000, 100000.0);
    EXPECT_EQ(costs.fInPlaceNsPerItem(), 100.0);
    // 60,000 ns on the workers, of which 1,000 x 100 / 5 the items' share: 40,000 overhead,
    // blended a quarter of the way from 60,000.
    costs.fRecordWorkers(1000, 5, 60000.0);
    EXPECT_EQ(costs.fOverheadNs(), 55000.0);
}

struct tCase
{
    const char* mName;
    u32 mItems;
    f64 mInPlaceNsPerItem;
    f64 mWorkerRunNs;
    bool mInPlace;
    // Runs of the other way, timed, in the next 256 runs.
    u32 mRetries;
};

TEST(RunListCosts, TheCheaperWayIsTakenAndTheOtherRetriedOnlyWithinReach)
{
    const tCase cases[] = {
        // 10 x 3 ns in place against 20 us of hand-over: never worth a try.
        {"short and cheap", 10, 3.0, 20000.0, true, 0},
        // 1,000 x 100 ns in place against 40 us (the first run, all of it counted as
        // overhead) + 100 us / 5 on the workers: the workers, and the 100 us in place is
        // within 4 x 60 us, so it is tried every 64 runs.
        {"long and dear", 1000, 100.0, 40000.0, false, 4},
        // 100 x 100 ns in place against 22 us + 10 us / 5: in place, the workers within reach.
        {"between", 100, 100.0, 22000.0, true, 4},
        // 4,000 x 1 us in place against 10 us + 4 ms / 5: the workers; 4 ms in place is not
        // within 4 x 0.81 ms.
        {"very long and dear", 4000, 1000.0, 10000.0, false, 0},
    };
    for (const tCase& test : cases)
    {
        tRunListCosts costs = fMeasured(test.mItems, 5, test.mInPlaceNsPerItem, test.mWorkerRunNs);
        u32 retries = 0;
        u32 timedInPlace = 0;
        for (u32 run = 0; run < 256; ++run)
        {
            const tRunListCosts::tChoice choice = costs.fChoose(test.mItems, 5);
            if (choice.mInPlace != test.mInPlace)
            {
                EXPECT_TRUE(choice.mTimed) << test.mName;
                ++retries;
            }
            else if (choice.mInPlace && choice.mTimed)
            {
                ++timedInPlace;
            }
            else if (!choice.mInPlace)
            {
                EXPECT_TRUE(choice.mTimed) << test.mName << ": a run on the workers is always timed";
            }
        }
        EXPECT_EQ(retries, test.mRetries) << test.mName;
        if (test.mInPlace)
        {
            // One run in 16 timed, less the retries that fall on the same runs.
            EXPECT_EQ(timedInPlace, 256u / tRunListCosts::cTimeInPlaceRuns - test.mRetries) << test.mName;
        }
    }
}

TEST(RunListCosts, AListThatGrowsMovesToTheWorkersAndOneThatShrinksComesBack)
{
    tRunListCosts costs = fMeasured(10, 5, 100.0, 20000.0);
    EXPECT_TRUE(costs.fChoose(10, 5).mInPlace);
    // 10,000 x 100 ns = 1 ms in place against 20 us + 200 us.
    EXPECT_FALSE(costs.fChoose(10000, 5).mInPlace);
    EXPECT_TRUE(costs.fChoose(10, 5).mInPlace);
}

// A list's first run in place is cold (one item, 400 us: its code and data not yet cached);
// then it holds 16 items of 1.5 us, and a run on 13 workers costs the main thread 400 us (their
// wake and the wait for the last). The cold estimate puts the list at 16 x 400 us = 6.4 ms in
// place against about 0.4 + 6.4 / 13 = 0.89 ms on the workers, out of reach (4 x 0.89 ms), yet
// it was measured on one item: the retry at run 64 measures it again, 16 x 1.5 = 24 us, which
// stands at once. The cold estimate also took the workers' runs for the items' share alone
// (400 us < 16 x 400 / 13), so their overhead fell to nothing: the next run goes to the
// workers once more, measures about 400 us, and from then on the list stays in place (24 us
// against 100 us and more).
TEST(RunListCosts, AColdFirstRunInPlaceIsMeasuredAgainOnTheLongerList)
{
    tRunListCosts costs;
    ASSERT_FALSE(costs.fChoose(1, 13).mInPlace);
    costs.fRecordWorkers(1, 13, 2000.0);
    ASSERT_TRUE(costs.fChoose(1, 13).mInPlace);
    costs.fRecordInPlace(1, 400000.0);
    u32 firstInPlace = 0;
    u32 onWorkersAfter = 0;
    for (u32 run = 3; run <= 200; ++run)
    {
        const tRunListCosts::tChoice choice = costs.fChoose(16, 13);
        if (choice.mInPlace)
        {
            firstInPlace = firstInPlace == 0 ? run : firstInPlace;
            if (choice.mTimed)
            {
                costs.fRecordInPlace(16, 16 * 1500.0);
            }
            continue;
        }
        onWorkersAfter += firstInPlace != 0 ? 1 : 0;
        ASSERT_TRUE(choice.mTimed);
        costs.fRecordWorkers(16, 13, 400000.0);
    }
    EXPECT_EQ(firstInPlace, tRunListCosts::cRetryRuns);
    EXPECT_EQ(onWorkersAfter, 1u) << "the quicker measure stands: one run measures the overhead again";
    EXPECT_EQ(costs.fInPlaceNsPerItem(), 1500.0);
}

TEST(RunListCosts, EmptyRunsRecordNothing)
{
    tRunListCosts costs;
    costs.fRecordInPlace(0, 500.0);
    EXPECT_LT(costs.fInPlaceNsPerItem(), 0.0);
}
} // namespace
