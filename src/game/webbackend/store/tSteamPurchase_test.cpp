/*
 * Runs both purchase jobs frame by frame against a scripted backend and posted Steam callbacks,
 * and compares the completion status each job reports with the expected one. SetUp has offer 11
 * priced first, because a backend offer without a price gets no job. fBuy scripts the reply, posts
 * the job and runs the one frame that sends it; fDeliver then hands over Steam's answer at a
 * moment the test chooses. The transaction tests turn on whether the reply or the authorisation
 * comes first, the store page tests on the order of install and overlay notices. Time limits are
 * passed by moving the test clock.
 */
#include "game/webbackend/store/tSteamPurchase.hpp"

#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Client
{
namespace
{
namespace StandIn = Platform::Steam::Test;
using Platform::Steam::tDlcInstalled;
using Platform::Steam::tGameOverlayActivated;
using Platform::Steam::tMicroTxnAuthorizationResponse;

// The application id is the same in every response, so the tests tell responses apart by order id
// and answer alone.
tMicroTxnAuthorizationResponse fAuthorization(Ekr::u64 order, bool authorized)
{
    tMicroTxnAuthorizationResponse response;
    response.mAppId = 480;
    response.mOrderId = order;
    response.mAuthorized = authorized ? 1 : 0;
    return response;
}

class tPurchases : public tWebBackendTest
{
protected:
    void SetUp() override
    {
        tWebBackendTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        ASSERT_TRUE(sServer->fScript(
            "GET", "/v2/game/steamoffers",
            R"([{"status": 200, "body": "[{\"offerId\": \"11\", \"costInCents\": \"499\", \"currency\": \"EUR\"}]"}])"));
        mOffer = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
        // The price comes from the scripted reply, so the frames must run before the flag can be
        // checked.
        ASSERT_TRUE(fFramesUntilIdle());
        ASSERT_NE(mOffer->fFlags() & tOfferPrice::cFlagPriced, 0u);
    }

    void TearDown() override
    {
        // The offer was made for the fixture's client, so it is let go before the base fixture is
        // torn down.
        mOffer.fRelease();
        tWebBackendTest::TearDown();
    }

    // A micro-transaction whose backend reply is scripted; sent by the first frame.
    Ekr::tRefCounterPtr<tSteamTransaction> fBuy(const std::string& reply)
    {
        // Scripted before the frame below sends the request, which would otherwise find no reply
        // waiting.
        EXPECT_TRUE(sServer->fScript("POST", "/v1/game/steamtransaction", reply));
        const tRequestPtr job = fPostSteamTransaction(mOffer);
        EXPECT_TRUE(job);
        mCompletions.fListen(*job);
        fFrame();
        // A failed EXPECT does not leave the function, so a null job has to be handled here as
        // well.
        return Ekr::tRefCounterPtr<tSteamTransaction>(job ? job->fCast<tSteamTransaction>() : nullptr);
    }

    static void fDeliver(const tMicroTxnAuthorizationResponse& response)
    {
        StandIn::fPostCallback(response);
        // Pumped directly and not through a frame, so the job gets the response while the
        // backend's reply is still outstanding.
        Platform::Steam::fRunCallbacks();
    }

    // The order id is 900. Both ids are decimal strings, the only form
    // tSteamTransactionState::fRead accepts.
    static constexpr const char* cCreated =
        R"([{"status": 200, "body": "{\"id\": \"900\", \"offerId\": \"11\", \"state\": \"Created\", \"flags\": 0}"}])";

    tOfferPricePtr mOffer;
    tCompletionLog mCompletions;
};

TEST_F(tPurchases, AuthorizationBeforeTheReplyIsMatchedLater)
{
    const Ekr::tRefCounterPtr<tSteamTransaction> job = fBuy(cCreated);
    ASSERT_TRUE(job);
    // Neither response can be judged yet, as the order id is unknown. Both are kept until the
    // reply names order 900, which then picks the second and leaves 999 aside.
    fDeliver(fAuthorization(999, true));
    fDeliver(fAuthorization(900, true));
    EXPECT_FALSE(job->fStateKnown());
    EXPECT_FALSE(job->fMatched());
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_TRUE(job->fMatched());
    EXPECT_EQ(job->fState().mId, 900);
    EXPECT_EQ(job->fState().mState.fView(), "Created");
    EXPECT_EQ(mCompletions.mStatuses, std::vector<Ekr::s32>{200});
    EXPECT_TRUE(mFailures.mCodes.empty());
    const Ekr::tJsonArray records = fRecords();
    // Record 0 is the price request from SetUp, so the purchase is record 1.
    ASSERT_GE(records.fCount(), 2u);
    EXPECT_EQ(fText(fRecord(records, 1), "path"), "/v1/game/steamtransaction");
    EXPECT_EQ(fText(fRecord(records, 1), "body"), R"({"offerId":"11","currency":"EUR","language":"en"})");
    EXPECT_EQ(fRequestLines().back(), "GET /v2/game/steamoffers?offerids=11") << "the price is asked again";

    // A second response for the order changes nothing.
    fDeliver(fAuthorization(900, false));
    EXPECT_EQ(job->fHttpStatus(), 200);
}

TEST_F(tPurchases, OtherOrdersAreDroppedAtTheMatch)
{
    const Ekr::tRefCounterPtr<tSteamTransaction> job = fBuy(cCreated);
    fDeliver(fAuthorization(999, true));
    ASSERT_TRUE(fFramesUntil([&] { return job->fStateKnown(); }));
    // The response for 999 was held when the reply named 900. Extra frames show that the job
    // neither takes it as its answer nor gives up.
    fFrames(10);
    EXPECT_FALSE(job->fMatched());
    EXPECT_EQ(mClient->fActiveSlot().fCount(), 1u) << "still waiting for the order's answer";
    fDeliver(fAuthorization(900, false));
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, std::vector<Ekr::s32>{402});
    // A refusal in the overlay completes the job with 402 but is not reported as a failure, unlike
    // the 500 of the time limit.
    EXPECT_TRUE(mFailures.mCodes.empty());
}

TEST_F(tPurchases, UnreadableReplyWaitsUntilTheLimit)
{
    const Ekr::tRefCounterPtr<tSteamTransaction> job =
        fBuy(R"([{"status": 200, "body": "not a transaction"}])");
    // The state counts as known once the request has finished, even though nothing could be read
    // from it and the id is still 0.
    ASSERT_TRUE(fFramesUntil([&] { return job->fStateKnown(); }));
    EXPECT_EQ(job->fState().mId, 0);
    // Order 0 equals the id of a state that was never read. It must not match, or an unreadable
    // reply would pass for a paid purchase.
    fDeliver(fAuthorization(0, true));
    // 599 s is just under the limit of 600 s, so the job still holds the slot; the 1.5 s added
    // further down make 600.5 s and end it with 500.
    fAdvanceTestClock(599.0f);
    fFrames(10);
    EXPECT_EQ(mClient->fActiveSlot().fCount(), 1u);
    EXPECT_TRUE(mCompletions.mStatuses.empty());
    fAdvanceTestClock(1.5f);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, std::vector<Ekr::s32>{500});
    EXPECT_EQ(mFailures.mCodes, std::vector<Ekr::s32>{500});
}

TEST_F(tPurchases, RefusedTransactionIsNotPostedAgain)
{
    // The second reply is bait: a repeated post would receive it and complete with 200 instead of
    // 503.
    fBuy(R"([{"status": 503, "body": "{}"}, {"status": 200}])");
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, std::vector<Ekr::s32>{503});
    EXPECT_EQ(mFailures.mCodes, std::vector<Ekr::s32>{503});
    const std::vector<std::string> lines = fRequestLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST /v1/game/steamtransaction"), 1);
}

TEST_F(tPurchases, NothingToBuyWithoutPriceOrConnection)
{
    // The scripted price reply names only offer 11, so offer 12 stays without a price.
    const tOfferPricePtr unpriced = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 12);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_FALSE(fPostSteamTransaction(unpriced));
    EXPECT_FALSE(fPostSteamTransaction(tOfferPricePtr()));
    mClient->fSetServer(Ekr::tStringPtr(""), fTestKey());
    // This offer was priced in SetUp, so the null job can only come from the lost connection.
    EXPECT_FALSE(fPostSteamTransaction(mOffer));
    EXPECT_EQ(mClient->fQueue(0).fCount(), 0u);
}

TEST_F(tPurchases, StorePageOfDownloadableContent)
{
    // Each notice is a callback id with its value: 1005 carries the application installed, 331
    // whether the overlay opened (1) or closed (0). The closing ends the job, and the status
    // depends on whether application 7 had installed by then. In the third case the installation
    // comes after the job has already ended with 402. In the last one it did install, but without
    // a closing notice the 601 s run past the limit and give 500.
    const struct
    {
        const char* mName;
        std::vector<std::pair<Ekr::s32, Ekr::u32>> mNotices;
        Ekr::f32 mWait;
        Ekr::s32 mStatus;
    } cases[] = {
        {"installed, then closed", {{1005, 7}, {331, 0}}, 0.0f, 200},
        {"opened again, installed, closed", {{331, 1}, {1005, 7}, {331, 0}}, 0.0f, 200},
        {"closed before it installed", {{331, 0}, {1005, 7}}, 0.0f, 402},
        {"other content installed", {{1005, 8}, {331, 0}}, 0.0f, 402},
        {"the overlay stays open", {{1005, 7}}, 601.0f, 500},
    };
    // Offer id -7 stands for application 7, the negated low 32 bits.
    const tOfferPricePtr content = tOfferPrice::fForOffer(mClient.fGetRawPtr(), -7);
    ASSERT_TRUE(fFramesUntilIdle());
    for (const auto& test : cases)
    {
        const tRequestPtr job = fPostSteamTransaction(content);
        ASSERT_TRUE(job) << test.mName;
        ASSERT_NE(job->fCast<tSteamStorePurchase>(), nullptr);
        // Code that only knows the shared purchase class must be able to recognise this job too.
        ASSERT_NE(job->fQueryDerived(&tSteamPurchaseClass::cClass), nullptr);
        tCompletionLog completions;
        completions.fListen(*job);
        // Calls pile up over the cases, so each case checks that exactly one was added.
        const std::size_t shown = StandIn::fStoreOverlayCalls().size();
        fFrame();
        ASSERT_EQ(StandIn::fStoreOverlayCalls().size(), shown + 1) << test.mName;
        EXPECT_EQ(StandIn::fStoreOverlayCalls().back().mAppId, 7u) << test.mName;
        EXPECT_EQ(StandIn::fStoreOverlayCalls().back().mFlag, 2) << test.mName;
        for (const auto& [id, value] : test.mNotices)
        {
            if (id == 331)
            {
                StandIn::fPostCallback(tGameOverlayActivated{static_cast<Ekr::u8>(value)});
            }
            else
            {
                StandIn::fPostCallback(tDlcInstalled{value});
            }
            // Frames between the notices let the job act on one before the next arrives; the order
            // in the table would not matter otherwise.
            fFrames(3);
        }
        fAdvanceTestClock(test.mWait);
        ASSERT_TRUE(fFramesUntilIdle()) << test.mName;
        EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{test.mStatus}) << test.mName;
    }
}

TEST_F(tPurchases, StorePageNeedsTheOverlay)
{
    const tOfferPricePtr content = tOfferPrice::fForOffer(mClient.fGetRawPtr(), -7);
    ASSERT_TRUE(fFramesUntilIdle());
    StandIn::fSetOverlayEnabled(false);
    const tRequestPtr job = fPostSteamTransaction(content);
    ASSERT_TRUE(job);
    tCompletionLog completions;
    completions.fListen(*job);
    ASSERT_TRUE(fFramesUntilIdle());
    // The send fails before there is any HTTP answer, so the status is 0, and it is reported as a
    // failure too.
    EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{0});
    EXPECT_EQ(mFailures.mCodes, std::vector<Ekr::s32>{0});
    EXPECT_TRUE(StandIn::fStoreOverlayCalls().empty());
}
} // namespace
} // namespace Gav::Client
