/*
 * Exercises the request queue end to end against the Steam layer's test controls, which reset its
 * state, add scores, refuse boards, inject failures and record download calls. A test queues work,
 * then calls fTick in a loop, because the answers are delivered by the callbacks that the pump
 * runs while a separate request thread waits for them. The finished request is then taken out by
 * id and inspected. The start-up tests at the end work without the fixture, since they need to set
 * the environment before a service is made or started.
 */
#include "engine/app/steam/tSteamServices.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/steam/SteamClient.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace Ekr
{
namespace
{
namespace Steam = Platform::Steam;

constexpr Steam::tSteamId cOtherUser = 1001;
constexpr Steam::tSteamId cThirdUser = 1002;

// The service is a member, so it is constructed before the constructor body runs. The body then
// resets the shared Steam state left by an earlier test and only afterwards starts the service on
// it.
class SteamServices : public ::testing::Test
{
protected:
    SteamServices()
    {
        ::unsetenv(Steam::cUnavailableVariable);
        Steam::Test::fReset();
        EXPECT_TRUE(mServices.fInit());
    }

    // Frames until the request is filed (the request thread finishes on its own time).
    void fPumpUntilComplete(s32 id)
    {
        // There is no time limit: an id that is never filed, or was already taken, keeps this loop
        // running for good.
        while (!mServices.fIsRequestComplete(id))
        {
            mServices.fTick();
            std::this_thread::yield();
        }
    }
    // Pumps until the request is filed, takes it and hands it back as its concrete type, so the
    // type argument must match the call that queued the id.
    template <typename tRequest>
    std::unique_ptr<tRequest> fRun(s32 id)
    {
        fPumpUntilComplete(id);
        std::unique_ptr<tSteamRequest> request = mServices.fTakeCompletedRequest(id);
        auto* typed = dynamic_cast<tRequest*>(request.get());
        EXPECT_NE(typed, nullptr);
        // Ownership passes to the typed pointer returned below. Without the release both pointers
        // would delete the same request.
        request.release();
        return std::unique_ptr<tRequest>(typed);
    }

    tSteamServices mServices;
};
} // namespace

TEST_F(SteamServices, RequestsRunOneAtATimeAndStartOnDifferentFrames)
{
    const tStringPtr board("Waves");
    // Both requests ask for exactly the same rows, so the differing ids show that equal requests
    // are not merged.
    const s32 first = mServices.fQueueDownloadEntries(board, 5, 0, Steam::cRequestGlobal);
    const s32 second = mServices.fQueueDownloadEntries(board, 5, 0, Steam::cRequestGlobal);
    EXPECT_NE(first, second);
    // One tick starts the first request and leaves the second waiting, so the count goes from 2 to
    // 1.
    mServices.fTick();
    EXPECT_EQ(mServices.fQueuedCount(), 1u);
    // The second starts only once the first's thread has ended, which it does after filing
    // the first.
    while (mServices.fQueuedCount() == 1)
    {
        EXPECT_FALSE(mServices.fIsRequestComplete(second));
        mServices.fTick();
        // The count reaches 0 in the very tick that starts the second request, so by then the
        // first must already be filed.
        if (mServices.fQueuedCount() == 0)
        {
            EXPECT_TRUE(mServices.fIsRequestComplete(first));
        }
        std::this_thread::yield();
    }
    fPumpUntilComplete(second);
    EXPECT_TRUE(mServices.fTakeCompletedRequest(first));
    EXPECT_TRUE(mServices.fTakeCompletedRequest(second));
}

TEST_F(SteamServices, AFullQueueDropsItsOldestRequestAsFailed)
{
    const tStringPtr board("Waves");
    // One id more than the queue holds: 21 uploads for 20 places. No tick runs between them, so
    // nothing leaves the queue by being started, and the last upload pushes out ids[0].
    s32 ids[tSteamServices::cQueueCapacity + 1];
    for (s32& id : ids)
    {
        id = mServices.fQueueUploadScore(board, 10, nullptr, 0);
    }
    EXPECT_EQ(mServices.fQueuedCount(), tSteamServices::cQueueCapacity);
    // The owner of the dropped request learns at once that it failed; it never ran.
    ASSERT_TRUE(mServices.fIsRequestComplete(ids[0]));
    const std::unique_ptr<tSteamRequest> dropped = mServices.fTakeCompletedRequest(ids[0]);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->fFailed());
    // The static_cast relies on the id having come from fQueueUploadScore.
    EXPECT_FALSE(static_cast<tSteamUploadScoreRequest&>(*dropped).fSucceeded());
    // The next oldest request is still waiting: the overflow costs one request, not the whole
    // queue.
    EXPECT_FALSE(mServices.fIsRequestComplete(ids[1]));

    const auto next = fRun<tSteamUploadScoreRequest>(ids[1]);
    EXPECT_TRUE(next->fSucceeded());
    // The remaining 19 requests, ids[2] to ids[20], are run as well, which shows that the queue
    // still drains in full after an overflow.
    for (u32 i = 2; i <= tSteamServices::cQueueCapacity; ++i)
    {
        fPumpUntilComplete(ids[i]);
    }
}

// First rows count from 0 while Steam's ranks count from 1, and both ends of the range are
// included. The start is the first row plus 1 and the end is the first row plus the row count: row
// 10 with 20 rows gives 11 to 30. Around the user the numbers are offsets from the user's own
// place, so row -5 with 10 rows gives -4 to 5.
TEST_F(SteamServices, RangesAreAskedAsOneBasedRanks)
{
    struct tCase
    {
        s32 mRowCount;
        s32 mFirstRow;
        s32 mKind;
        s32 mRangeStart;
        s32 mRangeEnd;
    };
    const tCase cases[] = {
        {20, 0, Steam::cRequestGlobal, 1, 20},
        {20, 10, Steam::cRequestGlobal, 11, 30},
        {10, -5, Steam::cRequestAroundUser, -4, 5},
    };
    for (const tCase& c : cases)
    {
        // Each case starts from a reset, so that the list of recorded calls holds the one made by
        // this case. The service is started again after it.
        Steam::Test::fReset();
        ASSERT_TRUE(mServices.fInit());
        const auto request = fRun<tSteamDownloadEntriesRequest>(
            mServices.fQueueDownloadEntries(tStringPtr("Waves"), c.mRowCount, c.mFirstRow, c.mKind));
        const std::vector<Steam::Test::tDownloadCall> calls = Steam::Test::fDownloadCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mRequest, c.mKind);
        EXPECT_EQ(calls[0].mRangeStart, c.mRangeStart);
        EXPECT_EQ(calls[0].mRangeEnd, c.mRangeEnd);
    }

    // No rows: done with no entries, and nothing is downloaded.
    Steam::Test::fReset();
    ASSERT_TRUE(mServices.fInit());
    Steam::Test::fAddScore("Waves", cOtherUser, 5, {});
    const auto empty = fRun<tSteamDownloadEntriesRequest>(
        mServices.fQueueDownloadEntries(tStringPtr("Waves"), 0, 0, Steam::cRequestGlobal));
    EXPECT_TRUE(Steam::Test::fDownloadCalls().empty());
    EXPECT_TRUE(empty->fEntries().empty());
    EXPECT_FALSE(empty->fFailed());
    // The total is that of the board, not of the rows received: the one score added above is
    // counted although no row was asked for.
    EXPECT_EQ(empty->fTotalEntries(), 1);
}

TEST_F(SteamServices, UploadsKeepTheBestScoreAndDownloadsReadTheBoardBestFirst)
{
    const tStringPtr board("Waves");
    const s32 details[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto upload = fRun<tSteamUploadScoreRequest>(mServices.fQueueUploadScore(board, 50, details, 12));
    EXPECT_TRUE(upload->fSucceeded());
    // The first score of this user on the board counts as a change.
    EXPECT_EQ(upload->fResult().mScoreChanged, 1);
    // A worse score leaves the best in place (the board sorts from high to low).
    upload = fRun<tSteamUploadScoreRequest>(mServices.fQueueUploadScore(board, 40, nullptr, 0));
    // Success means that the upload was answered, not that the score was better. Whether the board
    // changed is told by mScoreChanged alone.
    EXPECT_TRUE(upload->fSucceeded());
    EXPECT_EQ(upload->fResult().mScoreChanged, 0);

    // With the user's own 50 these make a board of 70, 50 and 30, so the expected ranks below
    // differ from the order in which the scores were added.
    Steam::Test::fAddScore("Waves", cOtherUser, 70, {7});
    Steam::Test::fAddScore("Waves", cThirdUser, 30, {});
    // "Zoë" in UTF-8.
    Steam::Test::fSetPersonaName(cOtherUser, "Zo\xC3\xAB");
    const auto download = fRun<tSteamDownloadEntriesRequest>(
        mServices.fQueueDownloadEntries(board, 10, 0, Steam::cRequestGlobal));
    EXPECT_EQ(download->fTotalEntries(), 3);
    EXPECT_EQ(download->fBoardName(), board);
    const std::vector<tSteamLeaderboardEntry> entries = download->fEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mUserId, cOtherUser);
    EXPECT_EQ(entries[0].mScore, 70);
    EXPECT_EQ(entries[0].mGlobalRank, 1);
    // The two UTF-8 bytes C3 AB arrive as the single UTF-16 unit 00EB.
    EXPECT_EQ(entries[0].mDisplayName, u"Zo\u00EB");
    EXPECT_EQ(entries[1].mUserId, Steam::fCurrentUser());
    EXPECT_EQ(entries[1].mScore, 50);
    EXPECT_EQ(entries[1].mGlobalRank, 2);
    // Twelve details uploaded, ten kept.
    EXPECT_EQ(entries[1].mDetails, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(entries[2].mScore, 30);

    const u64 users[] = {cThirdUser};
    const auto byUser =
        fRun<tSteamDownloadEntriesRequest>(mServices.fQueueDownloadEntriesForUsers(board, users, 1));
    ASSERT_EQ(byUser->fEntries().size(), 1u);
    // The rank stays the one on the whole board, 3, although this answer holds a single entry.
    EXPECT_EQ(byUser->fEntries()[0].mGlobalRank, 3);
}

// A board that cannot be found still ends the request, so its owner is not left waiting. The
// request comes back with no entries and a total of 0, and no download is attempted.
TEST_F(SteamServices, AMissingBoardCompletesWithoutResults)
{
    Steam::Test::fRefuseLeaderboard("Missing");
    const tStringPtr board("Missing");
    const auto upload = fRun<tSteamUploadScoreRequest>(mServices.fQueueUploadScore(board, 10, nullptr, 0));
    EXPECT_FALSE(upload->fSucceeded());
    const auto download = fRun<tSteamDownloadEntriesRequest>(
        mServices.fQueueDownloadEntries(board, 10, 0, Steam::cRequestGlobal));
    EXPECT_TRUE(download->fEntries().empty());
    EXPECT_EQ(download->fTotalEntries(), 0);
    EXPECT_TRUE(Steam::Test::fDownloadCalls().empty());
}

TEST_F(SteamServices, AnAnswerWithAnIoFailureFailsItsRequest)
{
    // The unfilled answer would name a board; the request must not read it.
    Steam::Test::fInjectIoFailures(1);
    const auto upload =
        fRun<tSteamUploadScoreRequest>(mServices.fQueueUploadScore(tStringPtr("Waves"), 10, nullptr, 0));
    EXPECT_TRUE(upload->fFailed());
    EXPECT_FALSE(upload->fSucceeded());
    // No answer is outstanding, so the failed request did not go on to a further call.
    EXPECT_EQ(Steam::Test::fPendingAnswerCount(), 0u);

    // One failure is injected per request, as the upload above has used up the first.
    Steam::Test::fInjectIoFailures(1);
    const auto download = fRun<tSteamDownloadEntriesRequest>(
        mServices.fQueueDownloadEntries(tStringPtr("Waves"), 10, 0, Steam::cRequestGlobal));
    EXPECT_TRUE(download->fFailed());
    EXPECT_TRUE(Steam::Test::fDownloadCalls().empty());
}

TEST_F(SteamServices, ARequestIsTakenOnce)
{
    const s32 id = mServices.fQueueUploadScore(tStringPtr("Waves"), 10, nullptr, 0);
    // Nothing has been pumped yet, so the request is still waiting and taking it gives null
    // without disturbing it.
    EXPECT_FALSE(mServices.fTakeCompletedRequest(id));
    fPumpUntilComplete(id);
    EXPECT_TRUE(mServices.fTakeCompletedRequest(id));
    EXPECT_FALSE(mServices.fTakeCompletedRequest(id));
    EXPECT_FALSE(mServices.fTakeCompletedRequest(12345));
}

TEST(SteamServicesStart, BigPictureModeComesFromTheSettingOrTheEnvironment)
{
    struct tCase
    {
        const char* mTenfoot;
        bool mBigPicture;
    };
    // Only the exact text "1" switches the mode on. "10" and "11" guard against a comparison that
    // looks at the first character alone.
    const tCase cases[] = {{"1", true}, {"10", false}, {"11", false}, {"", false}, {nullptr, false}};
    for (const tCase& c : cases)
    {
        if (c.mTenfoot != nullptr)
        {
            ::setenv("SteamTenfoot", c.mTenfoot, 1);
        }
        else
        {
            ::unsetenv("SteamTenfoot");
        }
        // The flag is static but decided in the constructor, so each case needs a new service made
        // after the variable is set.
        const tSteamServices services;
        EXPECT_EQ(tSteamServices::fIsBigPictureMode(), c.mBigPicture) << (c.mTenfoot ? c.mTenfoot : "unset");
    }

    ::unsetenv("SteamTenfoot");
    {
        // The variable was cleared just above, so here the mode can come only from the setting.
        tScopedDevVar bigPicture("Steam_BigPictureMode", "true");
        const tSteamServices services;
        EXPECT_TRUE(tSteamServices::fIsBigPictureMode());
        std::string tenfoot;
        // With the setting on, the variable that was unset before now reads "1".
        EXPECT_TRUE(Platform::fEnvironmentVariable("SteamTenfoot", tenfoot));
        EXPECT_EQ(tenfoot, "1");
    }
    ::unsetenv("SteamTenfoot");
}

TEST(SteamServicesStart, StartUpFailsWithoutAClient)
{
    Steam::Test::fReset();
    ::setenv(Steam::cUnavailableVariable, "1", 1);
    // The same instance is started twice: a failed start is not final, and a later call succeeds
    // once a client is available.
    EXPECT_FALSE(tSteamServices::fInstance().fInit());
    ::unsetenv(Steam::cUnavailableVariable);
    EXPECT_TRUE(tSteamServices::fInstance().fInit());
}
} // namespace Ekr
