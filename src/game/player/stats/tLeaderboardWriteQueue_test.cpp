/*
 * Runs the queue against the online session class with the batch writer swapped for fRecordBatch,
 * so what would be uploaded lands in gBatches as board names. A test enqueues records, starts an
 * upload and ticks it to rest, then compares the recorded batches, their order and the writes
 * left. The writer has to be set before an upload starts, because fStartUpload hands it to the new
 * session.
 */
#include "game/player/stats/tLeaderboardWriteQueue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// Every batch a session hands to the platform, as the boards of its writes.
std::vector<std::vector<std::string>> gBatches;

// Names are copied into strings so the record outlasts the writes, which the queue and session let
// go of.
bool fRecordBatch(const Ekr::tLeaderboardBatch& batch)
{
    std::vector<std::string> boards;
    for (const Ekr::tLeaderboardWritePtr& write : batch)
    {
        boards.emplace_back(write->mBoardName.fView());
    }
    gBatches.push_back(boards);
    return true;
}

// A name and one value are enough for a usable record; tests that need an unusable one spoil a
// single field of it.
Ekr::tLeaderboardWriteDesc fRecord(const char* board)
{
    Ekr::tLeaderboardWriteDesc record;
    record.mBoardName = tStringPtr(board);
    Ekr::tLeaderboardValue value;
    value.mValue.fSetS32(1);
    record.mValues.push_back(value);
    return record;
}

// A remote identity signed in online (sign-in state 4).
Ekr::tRefCounterPtr<Ekr::tUser> fOnlineUser(Ekr::u64 id)
{
    Ekr::tUserInfo info;
    info.mSignInState = 4;
    info.mUserId = id;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

class LeaderboardWriteQueue : public ::testing::Test
{
protected:
    LeaderboardWriteQueue()
    {
        // The list is global and would otherwise carry batches over from the test before; the
        // fixture is built anew for each test.
        gBatches.clear();
        mQueue.fSetWriter(&fRecordBatch);
    }

    // Ticks until the upload rests; the number of ticks, bounded.
    Ekr::u32 fRunUpload()
    {
        Ekr::u32 ticks = 0;
        // The bound turns an upload that never rests into a failed expectation instead of a hang.
        while (!mQueue.fIsIdle() && ticks < 100)
        {
            mQueue.fTick();
            ++ticks;
        }
        EXPECT_TRUE(mQueue.fIsIdle());
        return ticks;
    }

    tLeaderboardWriteQueue mQueue;
    // The queue compares owners by pointer when it cuts batches, so each user is one object shared
    // by all of its writes.
    Ekr::tRefCounterPtr<Ekr::tUser> mFirst = fOnlineUser(1);
    Ekr::tRefCounterPtr<Ekr::tUser> mSecond = fOnlineUser(2);
};

// The first call needs 3 slots and gets 2 * 3 = 6. The second offers 4 to the 3 queued, and 7
// exceeds 6, so the ring grows to 14 although only one of the four is kept.
TEST_F(LeaderboardWriteQueue, TheRingGrowsToTwiceWhatItMustHoldAndDropsUnusableRecords)
{
    const Ekr::tLeaderboardWriteDesc records[] = {fRecord("a"), fRecord("b"), fRecord("c")};
    mQueue.fEnqueue(mFirst.fGetRawPtr(), records, 3);
    EXPECT_EQ(mQueue.fCapacity(), 6u);
    EXPECT_EQ(mQueue.fCount(), 3u);

    Ekr::tLeaderboardWriteDesc unnamed = fRecord("");
    Ekr::tLeaderboardWriteDesc empty = fRecord("e");
    empty.mValues.clear();
    Ekr::tLeaderboardWriteDesc future = fRecord("f");
    future.mDueTime = Ekr::Time::tDateTime::fLatest();
    // The usable record comes last, which shows that a dropped one does not stop those after it.
    const Ekr::tLeaderboardWriteDesc bad[] = {unnamed, empty, future, fRecord("d")};
    mQueue.fEnqueue(mFirst.fGetRawPtr(), bad, 4);
    EXPECT_EQ(mQueue.fCount(), 4u);
    EXPECT_EQ(mQueue.fCapacity(), 14u);
    mQueue.fEnqueue(nullptr, records, 3);
    EXPECT_EQ(mQueue.fCount(), 4u) << "no user, no writes";
}

// Seven writes go out as 5 and 2: the second batch follows a flush, within the same session.
TEST_F(LeaderboardWriteQueue, OneUsersWritesGoInBatchesOfFive)
{
    std::vector<Ekr::tLeaderboardWriteDesc> records;
    for (const char* board : {"1", "2", "3", "4", "5", "6", "7"})
    {
        records.push_back(fRecord(board));
    }
    mQueue.fEnqueue(mFirst.fGetRawPtr(), records.data(), 7);
    ASSERT_TRUE(mQueue.fStartUpload(mFirst.fGetRawPtr()));
    fRunUpload();
    const std::vector<std::vector<std::string>> expected = {{"1", "2", "3", "4", "5"}, {"6", "7"}};
    EXPECT_EQ(gBatches, expected);
    EXPECT_EQ(mQueue.fCount(), 0u);
    Ekr::u32 uploading = 0;
    // The context is set when the upload starts and still reads 1 after it has finished.
    EXPECT_TRUE(mFirst->fGetContext(2, uploading));
    EXPECT_EQ(uploading, 1u);
}

// The third write belongs to the first user again but is not pulled forward to join the first,
// since batches follow queue order. All three go out in one upload, started for the first user.
TEST_F(LeaderboardWriteQueue, ABatchNeverMixesUsers)
{
    const Ekr::tLeaderboardWriteDesc a = fRecord("A");
    const Ekr::tLeaderboardWriteDesc b = fRecord("B");
    const Ekr::tLeaderboardWriteDesc c = fRecord("C");
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &a, 1);
    mQueue.fEnqueue(mSecond.fGetRawPtr(), &b, 1);
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &c, 1);
    ASSERT_TRUE(mQueue.fStartUpload(mFirst.fGetRawPtr()));
    fRunUpload();
    const std::vector<std::vector<std::string>> expected = {{"A"}, {"B"}, {"C"}};
    EXPECT_EQ(gBatches, expected);
}

TEST_F(LeaderboardWriteQueue, NoUploadWhileEmptyRunningOrWithoutAUser)
{
    EXPECT_FALSE(mQueue.fStartUpload(mFirst.fGetRawPtr())) << "empty";
    const Ekr::tLeaderboardWriteDesc a = fRecord("A");
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &a, 1);
    EXPECT_FALSE(mQueue.fStartUpload(nullptr));
    ASSERT_TRUE(mQueue.fStartUpload(mFirst.fGetRawPtr()));
    // No tick has run since the start, so no batch has been taken yet and this write can still
    // join the first one.
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &a, 1);
    EXPECT_FALSE(mQueue.fIsIdle());
    EXPECT_FALSE(mQueue.fStartUpload(mFirst.fGetRawPtr())) << "running";
    fRunUpload();
    const std::vector<std::vector<std::string>> expected = {{"A", "A"}};
    EXPECT_EQ(gBatches, expected) << "a write queued before the first batch goes out joins it";
    EXPECT_FALSE(mQueue.fStartUpload(mFirst.fGetRawPtr())) << "empty again";
}

// The application's frame asks for the local players' writes only while uploads are allowed
// and none runs, and starts an upload for the primary user once something is queued.
TEST_F(LeaderboardWriteQueue, TheFrameQueuesTheLocalWritesAndUploadsWhenIdleAndAllowed)
{
    Ekr::u32 asked = 0;
    const Ekr::tLeaderboardWriteDesc a = fRecord("A");
    const tLeaderboardWriteQueue::tQueueLocalWrites queueOne = [&](tLeaderboardWriteQueue& queue)
    {
        ++asked;
        queue.fEnqueue(mSecond.fGetRawPtr(), &a, 1);
    };
    const tLeaderboardWriteQueue::tQueueLocalWrites queueNothing = [&](tLeaderboardWriteQueue&) { ++asked; };

    EXPECT_FALSE(mQueue.fOnFrame(false, mFirst.fGetRawPtr(), queueOne));
    EXPECT_EQ(asked, 0u) << "not allowed";
    EXPECT_FALSE(mQueue.fOnFrame(true, mFirst.fGetRawPtr(), queueNothing));
    EXPECT_EQ(asked, 1u);
    // A null callback becomes an empty std::function, which the frame skips, so the count of calls
    // stays at 1.
    EXPECT_FALSE(mQueue.fOnFrame(true, mFirst.fGetRawPtr(), nullptr)) << "nothing queued";
    // The callback runs before the upload is refused, so its write stays queued and the next
    // frame's write joins it.
    EXPECT_FALSE(mQueue.fOnFrame(true, nullptr, queueOne)) << "no primary user";
    EXPECT_EQ(mQueue.fCount(), 1u);

    ASSERT_TRUE(mQueue.fOnFrame(true, mFirst.fGetRawPtr(), queueOne));
    EXPECT_EQ(asked, 3u);
    Ekr::u32 frames = 0;
    while (!mQueue.fIsIdle() && frames < 100)
    {
        EXPECT_EQ(asked, 3u) << "never asked while the upload runs";
        EXPECT_FALSE(mQueue.fOnFrame(true, mFirst.fGetRawPtr(), queueNothing));
        ++frames;
    }
    // The frame whose tick brings the session to rest finds the queue idle and goes on to the
    // callback, which makes the fourth call. It queues nothing, so no new upload starts and the
    // loop ends.
    EXPECT_EQ(asked, 4u) << "asked again in the frame the upload ended";
    const std::vector<std::vector<std::string>> expected = {{"A", "A"}};
    EXPECT_EQ(gBatches, expected) << "one user's two writes in one batch";
}

TEST_F(LeaderboardWriteQueue, AUserWhoGoesOfflineLosesOnlyTheirOwnWrites)
{
    const Ekr::tLeaderboardWriteDesc a = fRecord("A");
    const Ekr::tLeaderboardWriteDesc b = fRecord("B");
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &a, 1);
    mQueue.fEnqueue(mSecond.fGetRawPtr(), &b, 1);
    mQueue.fEnqueue(mFirst.fGetRawPtr(), &a, 1);
    ASSERT_TRUE(mQueue.fStartUpload(mFirst.fGetRawPtr()));
    // The user is still signed in online here, so the call returns early and leaves session and
    // writes alone.
    mQueue.fOnUsersChanged();
    EXPECT_FALSE(mQueue.fIsIdle()) << "still online";

    // One tick moves the session on while the writes are still queued, so the sign-out interrupts
    // an upload before its first batch.
    mQueue.fTick();
    // The uploading user signs out (the user object itself is not const: the platform layer
    // changes sign-in states in place).
    const_cast<Ekr::tUserInfo&>(mFirst->fInfo()).mSignInState = 0;
    // Both writes of the first user go, from either side of the second user's, and the remaining
    // one moves to slot 0.
    mQueue.fOnUsersChanged();
    EXPECT_TRUE(mQueue.fIsIdle());
    EXPECT_EQ(mQueue.fCount(), 1u) << "the second user's write stays";
    // Dropping the session left the queue idle, so another user's upload can start at once.
    ASSERT_TRUE(mQueue.fStartUpload(mSecond.fGetRawPtr()));
    fRunUpload();
    const std::vector<std::vector<std::string>> expected = {{"B"}};
    EXPECT_EQ(gBatches, expected);
}
} // namespace
} // namespace Gav
