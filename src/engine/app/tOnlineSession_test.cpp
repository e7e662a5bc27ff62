#include "engine/app/tOnlineSession.hpp"

#include "engine/app/steam/tLeaderboardUploadWatcher.hpp"
#include "engine/app/steam/tSteamServices.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/user/tUser.hpp"
#include "platform/steam/SteamClient.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
namespace Steam = Platform::Steam;
using S = tOnlineSession;

tRefCounterPtr<tUser> fSessionUser()
{
    return tRefCounterPtr<tUser>(new tUser(tUserInfo{}));
}

// Builds a row that passes the due-time check: it is due at second 100 and made as if the time
// were 1000. A type other than the two integer codes gives a float, and `values` repeats the same
// value, so 2 makes a row with two values.
tLeaderboardWritePtr fSessionRow(tUser* owner, const char* board, s64 value = 1,
                                 s32 type = tDataValue::cInt32, u32 values = 1)
{
    tLeaderboardWriteDesc desc;
    desc.mDueTime = Time::tDateTime::fFromSeconds(100, true);
    desc.mBoardName = tStringPtr(board);
    for (u32 i = 0; i < values; ++i)
    {
        tLeaderboardValue v;
        if (type == tDataValue::cInt64)
        {
            v.mValue.fSetS64(value);
        }
        else if (type == tDataValue::cInt32)
        {
            v.mValue.fSetS32(static_cast<s32>(value));
        }
        else
        {
            v.mValue.fSetF32(static_cast<f32>(value));
        }
        desc.mValues.push_back(v);
    }
    return fMakeLeaderboardWrite(owner, desc, Time::tDateTime::fFromSeconds(1000, true));
}

// The batches a session wrote, by board names.
std::vector<std::vector<std::string>> gBatches;
bool gWriterAccepts = true;
// Records the batch before answering, so a refused batch shows up in gBatches as well.
bool fRecordingWriter(const tLeaderboardBatch& batch)
{
    std::vector<std::string> boards;
    for (const tLeaderboardWritePtr& write : batch)
    {
        boards.emplace_back(write->mBoardName.fCStr());
    }
    gBatches.push_back(boards);
    return gWriterAccepts;
}

struct tSessionChange
{
    u32 mLeft;
    u32 mNow;
};
std::vector<tSessionChange> gChanges;
s32 fRecordingCallback(void*, tOnlineSession& session, u32 stateLeft, u32 success)
{
    EXPECT_EQ(success, 1u);
    gChanges.push_back({stateLeft, session.fState()});
    return 0;
}

// The members are initialised before the constructor body runs, so mSession exists when the
// recording writer is set.
class OnlineSession : public ::testing::Test
{
protected:
    OnlineSession()
    {
        gBatches.clear();
        gChanges.clear();
        gWriterAccepts = true;
        mSession->fSetWriter(&fRecordingWriter);
    }
    // Created, the user added, started.
    void fStartSession()
    {
        mSession->fCreate(mA.fGetRawPtr());
        mSession->fTick(0.0f);
        mSession->fAddLocalUser(mA.fGetRawPtr(), 0);
        mSession->fTick(0.0f);
        mSession->fStart();
        mSession->fTick(0.0f);
        ASSERT_EQ(mSession->fState(), S::cSessionStateInProgress);
        // Drops the six changes made so far, so that a test counts from the running session.
        gChanges.clear();
    }

    tRefCounterPtr<tUser> mA = fSessionUser();
    tRefCounterPtr<tUser> mB = fSessionUser();
    tOnlineSessionPtr mSession{new tOnlineSession(2, 1, 0, nullptr, &fRecordingCallback)};
};

TEST_F(OnlineSession, OperationsCompleteAtTheNextTick)
{
    EXPECT_FALSE(mSession->fEnd()) << "not in progress";
    EXPECT_EQ(mSession->fState(), S::cSessionStateNone);
    EXPECT_TRUE(gChanges.empty());

    mSession->fCreate(mA.fGetRawPtr());
    EXPECT_TRUE(mSession->fIsBusy());
    mSession->fTick(0.25f);
    EXPECT_EQ(mSession->fState(), S::cSessionStateIdle);
    EXPECT_FALSE(mSession->fIsBusy());
    EXPECT_FALSE(mSession->fEnd()) << "idle is not in progress";
    EXPECT_EQ(mSession->fState(), S::cSessionStateIdle);

    mSession->fAddLocalUser(mA.fGetRawPtr(), 0);
    EXPECT_EQ(mSession->fPreviousState(), S::cSessionStateIdle);
    mSession->fTick(0.0f);
    EXPECT_EQ(mSession->fState(), S::cSessionStateIdle) << "back where it came from";
    mSession->fStart();
    mSession->fTick(0.0f);
    mSession->fModify(0);
    mSession->fTick(0.0f);
    EXPECT_EQ(mSession->fState(), S::cSessionStateInProgress);
    EXPECT_TRUE(mSession->fEnd());
    mSession->fTick(0.0f);
    mSession->fDelete();
    mSession->fTick(0.5f);
    EXPECT_EQ(mSession->fState(), S::cSessionStateNone);
    // The tick was given 0.5 seconds, yet the time reads 0: time spent in the state left isn't
    // carried into the new one.
    EXPECT_EQ(mSession->fStateTime(), 0.0f);

    // Six operations with two changes each, as state codes: create 0-1-2, add a user 2-3-2, start
    // 2-8-9, modify 9-12-9, end 9-13-2 and delete 2-14-0. The two refused fEnd calls add nothing.
    const std::vector<std::pair<u32, u32>> expected = {{0, 1},  {1, 2},  {2, 3},  {3, 2},  {2, 8},  {8, 9},
                                                       {9, 12}, {12, 9}, {9, 13}, {13, 2}, {2, 14}, {14, 0}};
    ASSERT_EQ(gChanges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(gChanges[i].mLeft, expected[i].first) << i;
        EXPECT_EQ(gChanges[i].mNow, expected[i].second) << i;
    }
}

TEST_F(OnlineSession, BatchesHoldOneOwnerAndAtMostFiveBoards)
{
    fStartSession();
    // Six distinct boards are one more than a batch may hold, so b6 stays queued while b1 to b5 go
    // out.
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "b1"), fSessionRow(mA.fGetRawPtr(), "b2"),
                            fSessionRow(mA.fGetRawPtr(), "b3"), fSessionRow(mA.fGetRawPtr(), "b4"),
                            fSessionRow(mA.fGetRawPtr(), "b5"), fSessionRow(mA.fGetRawPtr(), "b6")});
    mSession->fTick(0.0f);
    ASSERT_EQ(gBatches.size(), 1u);
    EXPECT_EQ(gBatches[0].size(), 5u);
    EXPECT_EQ(gChanges.size(), 2u) << "writing entered and completed";
    // The five boards still count against the limit, so b6 doesn't fit yet; once the set is
    // cleared it can go out on the next tick.
    mSession->fTick(0.0f);
    EXPECT_EQ(gBatches.size(), 1u) << "the second tick only clears the boards";
    mSession->fTick(0.0f);
    ASSERT_EQ(gBatches.size(), 2u);
    EXPECT_EQ(gBatches[1], std::vector<std::string>{"b6"});

    gBatches.clear();
    // Two rows for one board take a single place in the board set and go out together; the third
    // row has the same board but another owner, so it needs a batch of its own.
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "b1"), fSessionRow(mA.fGetRawPtr(), "b1"),
                            fSessionRow(mB.fGetRawPtr(), "b1")});
    mSession->fTick(0.0f);
    mSession->fTick(0.0f);
    ASSERT_EQ(gBatches.size(), 2u);
    EXPECT_EQ(gBatches[0].size(), 2u);
    EXPECT_EQ(gBatches[1].size(), 1u);

    // A flush marker met first clears the boards; met later, it ends the batch.
    gBatches.clear();
    // Takes three ticks: the first writes c1 and stops at the marker, the second finds the marker
    // at the head and clears the boards, the third writes c2.
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "c1")});
    mSession->fFlushWrites();
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "c2")});
    EXPECT_EQ(mSession->fState(), S::cSessionStateFlushing);
    mSession->fTick(0.0f);
    // Flushing ends with this first tick even though the marker and c2 are still queued, unlike
    // ending, which waits for an empty queue.
    EXPECT_EQ(mSession->fState(), S::cSessionStateInProgress);
    mSession->fTick(0.0f);
    EXPECT_EQ(mSession->fWrites().fBatchBoardCount(), 0u);
    mSession->fTick(0.0f);
    ASSERT_EQ(gBatches.size(), 2u);
    EXPECT_EQ(gBatches[0], std::vector<std::string>{"c1"});
    EXPECT_EQ(gBatches[1], std::vector<std::string>{"c2"});
    EXPECT_TRUE(mSession->fWrites().fEmpty());
}

TEST_F(OnlineSession, RefusedAndCancelledRows)
{
    fStartSession();
    gWriterAccepts = false;
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "b1"), fSessionRow(nullptr, "skipped")});
    EXPECT_EQ(mSession->fWrites().fCount(), 1u) << "rows without an owner are skipped";
    mSession->fTick(0.0f);
    EXPECT_EQ(mSession->fWrites().fCount(), 1u) << "a refused batch is queued again";
    // A refusal doesn't hold the session in its writing state: it is back in progress, with the
    // row queued for a later tick.
    EXPECT_EQ(mSession->fState(), S::cSessionStateInProgress);

    gWriterAccepts = true;
    mSession->fQueueWrites({fSessionRow(mB.fGetRawPtr(), "b2")});
    mSession->fCancelWrites(mA.fGetRawPtr());
    gBatches.clear();
    mSession->fTick(0.0f);
    ASSERT_EQ(gBatches.size(), 1u);
    EXPECT_EQ(gBatches[0], std::vector<std::string>{"b2"});
}

TEST_F(OnlineSession, EndingWaitsForTheQueueToEmpty)
{
    fStartSession();
    // Different owners force two batches although the board is the same, so the queue needs two
    // ticks to empty.
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "b1"), fSessionRow(mB.fGetRawPtr(), "b1")});
    ASSERT_TRUE(mSession->fEnd());
    mSession->fTick(0.0f);
    EXPECT_EQ(mSession->fState(), S::cSessionStateEnding);
    EXPECT_EQ(gBatches.size(), 1u);
    mSession->fTick(0.0f);
    EXPECT_EQ(gBatches.size(), 2u);
    EXPECT_EQ(mSession->fState(), S::cSessionStateIdle) << "the queue emptied in this tick";
}

TEST(LeaderboardWrites, RowsNeedABoardAPastDueTimeAndValues)
{
    const tRefCounterPtr<tUser> owner = fSessionUser();
    tLeaderboardWriteDesc desc;
    desc.mDueTime = Time::tDateTime::fFromSeconds(1000, true);
    // A row due exactly at `now` is accepted; only a later due time is refused, which `before`
    // tests by moving the clock back one second.
    const Time::tDateTime now = desc.mDueTime;
    Time::tDateTime before = now;
    before.fAddSeconds(-1);
    desc.mBoardName = tStringPtr("Waves");
    desc.mValues.resize(1);
    EXPECT_TRUE(fMakeLeaderboardWrite(owner.fGetRawPtr(), desc, now));
    EXPECT_EQ(fMakeLeaderboardWrite(owner.fGetRawPtr(), desc, now)->mOwner.fGetRawPtr(), owner.fGetRawPtr());
    EXPECT_FALSE(fMakeLeaderboardWrite(owner.fGetRawPtr(), desc, before)) << "due in the future";
    // Each copy spoils one condition and leaves the rest valid, so a null result can have only
    // that cause.
    tLeaderboardWriteDesc noBoard = desc;
    noBoard.mBoardName = tStringPtr("");
    EXPECT_FALSE(fMakeLeaderboardWrite(owner.fGetRawPtr(), noBoard, now));
    tLeaderboardWriteDesc noValues = desc;
    noValues.mValues.clear();
    EXPECT_FALSE(fMakeLeaderboardWrite(owner.fGetRawPtr(), noValues, now));
}

// Uploads through the Steam stand-in ----------------------------------------------------------------

tSteamServices* gUploadServices = nullptr;
// The writer type has no parameter for the services, so they come through the global, which must
// be set before a tick hands over rows.
bool fUploadWriter(const tLeaderboardBatch& batch)
{
    return fWriteLeaderboardBatch(batch, *gUploadServices);
}

struct tHeard
{
    tUser* mOwner;
    Time::tDateTime mDueTime;
};
std::vector<tHeard> gHeard;
void fHearUpload(tUser* owner, const Time::tDateTime& dueTime)
{
    gHeard.push_back({owner, dueTime});
}

// Scores read back from the stand-in's boards after the uploads ran.
s32 fBoardScore(tSteamServices& services, const char* board)
{
    const s32 id = services.fQueueDownloadEntries(tStringPtr(board), 10, 0, Steam::cRequestGlobal);
    while (!services.fIsRequestComplete(id))
    {
        services.fTick();
        std::this_thread::yield();
    }
    const std::unique_ptr<tSteamRequest> request = services.fTakeCompletedRequest(id);
    const auto* download = dynamic_cast<const tSteamDownloadEntriesRequest*>(request.get());
    // The cast gives null for a missing request or one of another kind. A read counts only with
    // exactly one entry, the current user's; -12345 equals none of the scores expected below, so a
    // failed read shows as a mismatch.
    if (download == nullptr || download->fEntries().size() != 1 ||
        download->fEntries()[0].mUserId != Steam::fCurrentUser())
    {
        return -12345;
    }
    return download->fEntries()[0].mScore;
}

TEST_F(OnlineSession, IntegerRowsBecomeSteamScoresAndTheCallbackHearsThem)
{
    ::unsetenv(Steam::cUnavailableVariable);
    Steam::Test::fReset();
    tSteamServices services;
    ASSERT_TRUE(services.fInit());
    gUploadServices = &services;
    gHeard.clear();
    fSetLeaderboardWriteCallback(&fHearUpload);
    mSession->fSetWriter(&fUploadWriter);
    fStartSession();

    tLogCapture log;
    // One owner and four distinct boards, so a single tick hands all rows over. 'Big' carries 2 to
    // the power 40 as a 64-bit value and is clamped; 'Pair' has two values and 'Float' isn't an
    // integer, so neither becomes a score.
    mSession->fQueueWrites({fSessionRow(mA.fGetRawPtr(), "Waves", 77),
                            fSessionRow(mA.fGetRawPtr(), "Big", s64(1) << 40, 1),
                            fSessionRow(mA.fGetRawPtr(), "Pair", 5, tDataValue::cInt32, 2),
                            fSessionRow(mA.fGetRawPtr(), "Float", 5, tDataValue::cFloat32)});
    mSession->fTick(0.0f);
    // Empty although two rows were dropped: the writer still accepts the batch, so dropped rows
    // aren't queued again.
    EXPECT_TRUE(mSession->fWrites().fEmpty());
    const std::string text = log.fText();
    EXPECT_NE(text.find("WARNING: leaderboard row for 'Pair' dropped"), std::string::npos) << text;
    EXPECT_NE(text.find("WARNING: leaderboard row for 'Float' dropped"), std::string::npos) << text;
    EXPECT_EQ(tLeaderboardUploadWatcher::fWatchedCount(), 2u);

    // The services carry the requests forward and the watcher deals with the finished uploads, so
    // both are ticked until none is left.
    while (tLeaderboardUploadWatcher::fWatchedCount() != 0)
    {
        services.fTick();
        tLeaderboardUploadWatcher::fTickAll(services);
        std::this_thread::yield();
    }
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].mOwner, mA.fGetRawPtr());
    EXPECT_EQ(gHeard[0].mDueTime.fSeconds(), 100);

    const struct
    {
        const char* mBoard;
        s32 mScore;
    } cases[] = {{"Waves", 77}, {"Big", 2147483647}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fBoardScore(services, c.mBoard), c.mScore) << c.mBoard;
    }
    // There is one callback for the whole program, so it is cleared before another test's uploads
    // can reach it.
    fSetLeaderboardWriteCallback(nullptr);
}

TEST(LeaderboardUploads, ClampsWideScoresSkipsNullRowsAndHearsOnlySuccesses)
{
    ::unsetenv(Steam::cUnavailableVariable);
    Steam::Test::fReset();
    Steam::Test::fRefuseLeaderboard("Refused");
    tSteamServices services;
    ASSERT_TRUE(services.fInit());
    gHeard.clear();
    fSetLeaderboardWriteCallback(&fHearUpload);
    tRefCounterPtr<tUser> owner = fSessionUser();

    // These rows go straight to the writer, past the queue, so the null row reaches it. 'Above' is
    // one more than the largest 32-bit score and 'Below' one less than the smallest, so both
    // clamp; 'Top' sits exactly on the limit and stays.
    const tLeaderboardBatch batch = {
        fSessionRow(owner.fGetRawPtr(), "Above", s64(2147483648), tDataValue::cInt64),
        nullptr,
        fSessionRow(owner.fGetRawPtr(), "Below", -s64(2147483649), tDataValue::cInt64),
        fSessionRow(owner.fGetRawPtr(), "Top", s64(2147483647), tDataValue::cInt64),
        fSessionRow(owner.fGetRawPtr(), "Negative", -7, tDataValue::cInt32),
        fSessionRow(owner.fGetRawPtr(), "Refused", 3, tDataValue::cInt32),
    };
    tLogCapture log;
    EXPECT_TRUE(fWriteLeaderboardBatch(batch, services));
    EXPECT_TRUE(fWriteLeaderboardBatch({}, services));
    // Six entries less the null one; the refused board is watched too, as its failure comes only
    // while ticking.
    EXPECT_EQ(tLeaderboardUploadWatcher::fWatchedCount(), 5u);
    while (tLeaderboardUploadWatcher::fWatchedCount() != 0)
    {
        services.fTick();
        tLeaderboardUploadWatcher::fTickAll(services);
        std::this_thread::yield();
    }
    // Four boards took their scores; the refused one failed and is not heard.
    EXPECT_EQ(gHeard.size(), 4u);
    EXPECT_NE(log.fText().find("no longer watched"), std::string::npos) << log.fText();
    fSetLeaderboardWriteCallback(nullptr);

    const struct
    {
        const char* mBoard;
        s32 mScore;
    } cases[] = {{"Above", 2147483647}, {"Below", -2147483647 - 1}, {"Top", 2147483647}, {"Negative", -7}};
    // The score for 'Below' is written as -2147483647 - 1 because 2147483648 by itself doesn't fit
    // an int.
    for (const auto& c : cases)
    {
        EXPECT_EQ(fBoardScore(services, c.mBoard), c.mScore) << c.mBoard;
    }
}
} // namespace
} // namespace Ekr
