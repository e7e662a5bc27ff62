/*
 * Runs the wait list with library results that the tests finish by hand, one frame at a time. Each
 * result carries a number as its value, so completions and pending entries can be compared as
 * plain lists. The list keeps its own copy of a result, and finishing the test's copy finishes
 * that one too, which is how a test decides what the next frame's poll finds.
 */
#include "game/online/tAsyncWaitList.hpp"

#include "avuservices/testSupport/libraryScope.hpp"
#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace Gav::Online
{
namespace
{
using tResult = avuservices::AsyncResult<int32_t>;

// Gives a result that counts as processing, so the list accepts it. The value is set before it
// finishes, because fPendingValues reads it while the entry still waits.
tResult fPending(int32_t value)
{
    tResult result("wait list test");
    result.registerCallContext();
    result.getResult() = value;
    return result;
}

void fFinish(tResult& result)
{
    result.setToComplete(avuservices::ErrorDetails(0, "OK"));
}

class AsyncWaitList : public ::testing::Test
{
protected:
    // Records each completion's value; runs the action, when set, from inside it.
    static void fDone(void* self, tResult& result)
    {
        auto& test = *static_cast<AsyncWaitList*>(self);
        // Recorded before the action runs, since the action may destroy the list.
        test.mCompleted.push_back(result.getResult());
        if (test.mAction)
        {
            test.mAction();
        }
    }

    std::vector<int32_t> fPendingValues() const
    {
        std::vector<int32_t> values;
        for (Ekr::u32 i = 0; i < mList->fCount(); ++i)
        {
            values.push_back(mList->fResultAt(i).getResult());
        }
        return values;
    }

    // Declared first and so destroyed last, after the list and the results it still holds.
    avuservices::testing::LibraryScope mLibrary;
    tFrames mFrames;
    std::unique_ptr<tAsyncWaitList<int32_t>> mList = std::make_unique<tAsyncWaitList<int32_t>>();
    std::vector<int32_t> mCompleted;
    std::function<void()> mAction;
};

TEST_F(AsyncWaitList, AFinishedResultIsRefused)
{
    tResult finished = fPending(1);
    fFinish(finished);
    EXPECT_EQ(mList->fAdd(finished, this, &fDone), 0);
    // The result is still processing here, so only the null completion can be the reason for the
    // refusal.
    EXPECT_EQ(mList->fAdd(fPending(2), this, nullptr), 0) << "no completion";
    EXPECT_FALSE(mList->fIsPolled());
    mFrames.fFrame();
    EXPECT_TRUE(mCompleted.empty());
}

TEST_F(AsyncWaitList, FinishedEntriesCompleteInTheirOrderAndTheLastFillsTheirPlaces)
{
    std::vector<tResult> results;
    for (int32_t value = 0; value < 5; ++value)
    {
        results.push_back(fPending(value));
        ASSERT_EQ(mList->fAdd(results.back(), this, &fDone), 1);
    }
    EXPECT_TRUE(mList->fIsPolled());
    mFrames.fFrame();
    EXPECT_TRUE(mCompleted.empty()) << "nothing has finished";
    fFinish(results[1]);
    fFinish(results[3]);
    mFrames.fFrame();
    // The poll scans from the last place down. It takes 3, and 4 moves into its place (0, 1, 2,
    // 4); then it takes 1, and 4 moves again (0, 4, 2). The taken entries are run in reverse, so 1
    // completes before 3.
    EXPECT_EQ(mCompleted, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(fPendingValues(), (std::vector<int32_t>{0, 4, 2}));
    for (tResult& result : results)
    {
        if (result.isProcessing())
        {
            fFinish(result);
        }
    }
    mFrames.fFrame();
    EXPECT_EQ(mCompleted.size(), 5u);
    EXPECT_FALSE(mList->fIsPolled()) << "an empty list is not polled";
}

TEST_F(AsyncWaitList, ARequestStartedByACompletionIsExaminedNextFrame)
{
    tResult first = fPending(1);
    tResult second = fPending(2);
    mList->fAdd(first, this, &fDone);
    mAction = [&]
    {
        mAction = nullptr;
        fFinish(second);
        EXPECT_EQ(mList->fAdd(second, this, &fDone), 0) << "finished before it was added";
        second = fPending(2);
        EXPECT_EQ(mList->fAdd(second, this, &fDone), 1);
        // Finished while the poll is still running, but that poll has already collected its
        // entries, so this one waits for the next frame.
        fFinish(second);
    };
    fFinish(first);
    mFrames.fFrame();
    EXPECT_EQ(mCompleted, std::vector<int32_t>{1});
    EXPECT_TRUE(mList->fIsPolled());
    mFrames.fFrame();
    EXPECT_EQ(mCompleted, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(mList->fIsPolled());
}

TEST_F(AsyncWaitList, DestroyingTheListDropsWhatIsPending)
{
    std::vector<tResult> results = {fPending(0), fPending(1), fPending(2)};
    for (const tResult& result : results)
    {
        mList->fAdd(result, this, &fDone);
    }
    // The first completion destroys the list: the other finished one never runs.
    mAction = [&] { mList.reset(); };
    // Both are taken by the same poll, so the second is already out of the list when the first
    // completion destroys it.
    fFinish(results[0]);
    fFinish(results[2]);
    mFrames.fFrame();
    EXPECT_EQ(mCompleted, std::vector<int32_t>{0});
    fFinish(results[1]);
    mFrames.fFrame();
    EXPECT_EQ(mCompleted, std::vector<int32_t>{0});
}
} // namespace
} // namespace Gav::Online
