/*
 * Checks price objects against a scripted server: how look-ups share a request, how a record's
 * members become flags and values, which replies price nothing, and what remains when the client
 * or its connection is gone. Most tests script a reply for the offers path, make price objects and
 * run frames until the client is idle before they look at the results. The body of a scripted
 * reply is JSON held in a JSON string, hence the escaped quotes.
 */
#include "game/webbackend/store/tOfferPrice.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "game/webbackend/store/tSteamOffersRequest.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav::Client
{
namespace
{
std::u16string fWide(const Ekr::tLocalizedString& text)
{
    return std::u16string(text.fView());
}

class tOfferPrices : public tWebBackendTest
{
protected:
    void SetUp() override
    {
        tWebBackendTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // server that refused the setting.
        ASSERT_TRUE(sServer->fRequireSession(false));
    }
};

TEST_F(tOfferPrices, OffersAskedTogetherShareOneRequest)
{
    ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", R"([{"status": 200, "body": "[]"}])"));
    const tOfferPricePtr eleven = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
    const tOfferPricePtr twelve = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 12);
    const tOfferPricePtr again = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
    // A negative id gets a price object and joins the batch, but is left out of the query, so the
    // path below names only 11 and 12.
    const tOfferPricePtr negative = tOfferPrice::fForOffer(mClient.fGetRawPtr(), -5);
    EXPECT_FALSE(tOfferPrice::fForOffer(mClient.fGetRawPtr(), 0));
    EXPECT_EQ(again, eleven);
    // Three offers and one repeated look-up leave a single request on queue 2.
    EXPECT_EQ(mClient->fQueue(2).fCount(), 1u);
    ASSERT_TRUE(fFramesUntilIdle());
    const Ekr::tJsonArray records = fRecords();
    ASSERT_EQ(records.fCount(), 1u);
    // The recorded path keeps the comma percent-encoded as %2C; the query helper gives it decoded.
    EXPECT_EQ(fText(fRecord(records, 0), "path"), "/v2/game/steamoffers?offerids=11%2C12");
    EXPECT_EQ(fQuery(fRecord(records, 0), "offerids"), "11,12");
    // An empty array is a readable reply that names no offer: the flags stay 0, yet the wait ends
    // for each object that joined.
    for (const tOfferPricePtr& price : {eleven, twelve, negative})
    {
        EXPECT_EQ(price->fFlags(), 0u) << price->fOfferId();
        EXPECT_FALSE(price->fHasPendingRequest()) << price->fOfferId();
    }

    // Not found: the next look-up asks again, in a request of its own.
    EXPECT_EQ(tOfferPrice::fForOffer(mClient.fGetRawPtr(), 12), twelve);
    EXPECT_TRUE(twelve->fHasPendingRequest());
    ASSERT_TRUE(fFramesUntilIdle());
    // Only 12 is asked for: the first request stopped taking ids when it was sent, and its ids are
    // not carried over.
    EXPECT_EQ(fRequestLines().back(), "GET /v2/game/steamoffers?offerids=12");
}

TEST_F(tOfferPrices, RecordsDecideFoundPricedAndRepeatable)
{
    // Offer 13 has no cost, 14 has no transaction flags and a currency of four letters, and 15 is
    // asked for below but has no record here.
    const char* const reply =
        R"([{"status": 200, "body": "[)"
        R"({\"offerId\": \"11\", \"costInCents\": \"499\", \"transactionFlags\": 0, \"hasCompletedTransactions\": true, \"currency\": \"EUR\", \"displayPrice\": \"4,99 \u20ac\", \"displayListPrice\": \"5,99 \u20ac\"},)"
        R"({\"offerId\": \"12\", \"costInCents\": \"999\", \"transactionFlags\": 1, \"hasCompletedTransactions\": true, \"currency\": \"USD\", \"displayPrice\": \"$9.99\"},)"
        R"({\"offerId\": \"13\", \"transactionFlags\": 1, \"hasCompletedTransactions\": false, \"currency\": \"GBP\"},)"
        R"({\"offerId\": \"14\", \"costInCents\": \"100\", \"currency\": \"EURO\"})"
        R"(]"}])";
    ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", reply));
    const tOfferPricePtr prices[] = {
        tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11), tOfferPrice::fForOffer(mClient.fGetRawPtr(), 12),
        tOfferPrice::fForOffer(mClient.fGetRawPtr(), 13), tOfferPrice::fForOffer(mClient.fGetRawPtr(), 14),
        tOfferPrice::fForOffer(mClient.fGetRawPtr(), 15)};
    ASSERT_TRUE(fFramesUntilIdle());
    // Each case is paired by index with `prices`, so both must keep the same order. The flags are
    // sums of found 1, priced 2 and repeatable 4. Absent transaction flags read as 0, which makes
    // offer 14 repeatable; an absent cost shows as -1; and a currency that does not fit still sets
    // the currency mark, with an empty code.
    const struct
    {
        const char* mName;
        Ekr::u32 mFlags;
        Ekr::f64 mPrice;
        std::u16string mDisplay;
        std::u16string mListDisplay;
        const char* mCurrency;
        bool mCurrencySet;
    } cases[] = {
        {"repeatable, bought before", 1 | 2 | 4, 499.0, u"4,99 \u20ac", u"5,99 \u20ac", "EUR", true},
        {"bought once for good", 1, 0.0, u"", u"", "", false},
        {"not bought yet, no cost", 1 | 2, -1.0, u"", u"", "GBP", true},
        {"four-letter currency", 1 | 2 | 4, 100.0, u"", u"", "", true},
        {"not in the reply", 0, 0.0, u"", u"", "", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& test = cases[i];
        const tOfferPrice& price = *prices[i];
        EXPECT_EQ(price.fFlags(), test.mFlags) << test.mName;
        EXPECT_EQ(price.fPrice(), test.mPrice) << test.mName;
        EXPECT_EQ(fWide(price.fDisplayPrice()), test.mDisplay) << test.mName;
        EXPECT_EQ(fWide(price.fDisplayListPrice()), test.mListDisplay) << test.mName;
        EXPECT_STREQ(price.fCurrency().fCStr(), test.mCurrency) << test.mName;
        EXPECT_EQ(price.fCurrencySet(), test.mCurrencySet) << test.mName;
    }
}

TEST_F(tOfferPrices, RepliesThatAreNotRecordsPriceNothing)
{
    // In order: an error status, an object in place of the array, an array with an element that is
    // no object, an id given as a number, an id with a trailing letter, and a reply with the "cut"
    // fault. The third shows that one bad element voids the whole array, although the record of
    // offer 11 comes before it.
    const char* const replies[] = {
        R"([{"status": 500, "body": "[{\"offerId\": \"11\"}]"}])",
        R"([{"status": 200, "body": "{\"offerId\": \"11\"}"}])",
        R"([{"status": 200, "body": "[{\"offerId\": \"11\"}, 5]"}])",
        R"([{"status": 200, "body": "[{\"offerId\": 11}]"}])",
        R"([{"status": 200, "body": "[{\"offerId\": \"11x\"}]"}])",
        R"([{"status": 200, "body": "[{\"offerId\": \"11\"}", "fault": "cut"}])",
    };
    for (const char* reply : replies)
    {
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fRequireSession(false));
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", reply));
        // This pointer ends with each pass and the object with it, so the next reply meets a new
        // object instead of flags left by the last one.
        const tOfferPricePtr price = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
        ASSERT_TRUE(fFramesUntilIdle()) << reply;
        EXPECT_EQ(price->fFlags(), 0u) << reply;
        EXPECT_FALSE(price->fHasPendingRequest()) << reply;
    }
}

TEST_F(tOfferPrices, GoneClientLeavesTheOldValues)
{
    ASSERT_TRUE(
        sServer->fScript("GET", "/v2/game/steamoffers",
                         R"([{"status": 200, "body": "[{\"offerId\": \"11\", \"costInCents\": \"5\"}]"}])"));
    const tOfferPricePtr price = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
    ASSERT_TRUE(fFramesUntilIdle());
    ASSERT_EQ(price->fPrice(), 5.0);
    // The price object holds its client weakly, so dropping the fixture's pointer is enough to end
    // the client. The request then fails before any flag is touched, and the price of 5 stays.
    mClient.fRelease();
    EXPECT_EQ(price->fClient(), nullptr);
    EXPECT_FALSE(price->fRequest());
    EXPECT_EQ(price->fPrice(), 5.0);
}

TEST_F(tOfferPrices, NoConnectionNoRequest)
{
    mClient->fSetServer(Ekr::tStringPtr(""), fTestKey());
    // The object is made even when its request cannot be; a later look-up would find it and ask
    // again.
    const tOfferPricePtr price = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11);
    ASSERT_TRUE(price);
    EXPECT_FALSE(price->fHasPendingRequest());
    EXPECT_FALSE(tSteamOffersRequest::fForOffers(mClient.fGetRawPtr(), {11}));
}
} // namespace
} // namespace Gav::Client
