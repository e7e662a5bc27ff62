// Replies of a hostile backend, made by mutating good ones with fixed seeds: the readers and
// the whole road through the client (prices, purchases, verification) take them without a
// crash, a hang or a leak (the asan build runs this too).

#include "game/webbackend/request/WebJson.hpp"
#include "game/webbackend/store/tOfferPrice.hpp"
#include "game/webbackend/store/tSteamPurchase.hpp"
#include "game/webbackend/store/tSteamTransactionState.hpp"
#include "game/webbackend/store/tSteamTransactionVerify.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"
#include "game/webbackend/tFuzzText_test.hpp"
#include "game/webbackend/content/tContentUpdate.hpp"
#include "game/webbackend/client/tTextInput.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace Gav::Client
{
namespace
{
// One good reply per reader: a price list, a single transaction and a list of transactions.
// ReadersTakeAnyReply picks them by index, so their order is fixed; fMutated draws on all three,
// so a reader also meets replies shaped for another one.
const char* const cGoodReplies[] = {
    R"([{"offerId": "11", "costInCents": "499", "transactionFlags": 0, "hasCompletedTransactions": false,)"
    R"( "currency": "EUR", "displayPrice": "4,99", "displayListPrice": "5,99"}])",
    R"({"id": "900", "offerId": "11", "state": "Created", "flags": 0})",
    R"([{"id": "5", "offerId": "11", "state": "Completed", "flags": 1},)"
    R"( {"id": "6", "offerId": "12", "state": "Verified", "flags": 0}])",
};

std::string fMutated(std::mt19937& random, bool printable)
{
    return fMutatedFrom(cGoodReplies, std::size(cGoodReplies), random, printable);
}

// Index 0 is a manifest, 1 the download addresses, 2 the verify results.
// ContentUpdateTakesAnyReply passes a count of 2 and so mutates just the first two; keep the
// verify results last.
const char* const cGoodContentReplies[] = {
    R"({"contentVersion": "1.2.3", "assets": [{"id": "7", "name": "n", "url": "https://cdn/x/a.sacb",)"
    R"( "dependencies": ["b"], "crc32": "1", "md5": "781e5e245d69b566979b86e28d23f2c7", "sizeInBytes": "10"},)"
    R"( {"id": "8", "url": "https://cdn/b.sacb", "md5": "", "sizeInBytes": "3"}]})",
    R"([{"id": "7", "url": "https://127.0.0.1:1/a.sacb"}, {"id": "8", "url": "x"}])",
    R"([{"isValid": true}, {"isValid": false}])",
};

// The text as a JSON string for the fake's script.
std::string fJsonQuoted(const std::string& text)
{
    std::string quoted = "\"";
    // Read as unsigned: a plain char may be negative for bytes from 0x80 up, which would print as
    // more than four hex digits.
    for (const unsigned char c : text)
    {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
        {
            // An escape takes six characters and the terminator, seven in all.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04X", c);
            quoted += escape;
        }
        else
        {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

TEST(WebBackendFuzz, ReadersTakeAnyReply)
{
    // The seed and the order of the draws fix each text, so a failure at some round comes back on
    // the next run.
    std::mt19937 random(147);
    // The good replies read as what they are.
    Ekr::tJsonArray prices;
    // Checked before any mutation: if a good reply could not be read, the loop would exercise
    // little but the rejecting paths.
    ASSERT_TRUE(fReadJsonObjectArray(cGoodReplies[0], prices));
    EXPECT_EQ(tPriceRecord::fRead(*prices[0].fGet<Ekr::tJsonObject>()).mCostInCents, 499);
    tSteamTransactionState state;
    ASSERT_TRUE(state.fReadReply(cGoodReplies[1]));
    std::vector<tSteamTransactionState> states;
    ASSERT_TRUE(fReadTransactionStates(cGoodReplies[2], states));
    ASSERT_EQ(states.size(), 2u);

    for (int i = 0; i < 4000; ++i)
    {
        // Even rounds ask for printable text, odd rounds do not, 2000 of each.
        const std::string text = fMutated(random, i % 2 == 0);
        Ekr::tJsonArray array;
        if (fReadJsonObjectArray(text, array))
        {
            for (const Ekr::tJsonValuePtr& element : array)
            {
                // The pointer is used unchecked: when fReadJsonObjectArray returns true, each
                // element has to be an object.
                tPriceRecord::fRead(*element.fGet<Ekr::tJsonObject>());
            }
        }
        tSteamTransactionState one;
        one.fReadReply(text);
        // The vector is reused, so the reader also meets one that still holds states from an
        // earlier round. After a true result no state may be without its mState.
        if (fReadTransactionStates(text, states))
        {
            for (const tSteamTransactionState& read : states)
            {
                EXPECT_FALSE(read.mState.fNull()) << text;
            }
        }
    }
}

TEST(WebBackendFuzz, ContentAndTextReadersTakeAnyReply)
{
    std::mt19937 random(46122);
    const tContentManifest good = tContentManifest::fRead(cGoodContentReplies[0]);
    ASSERT_EQ(good.mAssets.size(), 2u);
    EXPECT_EQ(good.mAssets[0].mSize, 10);
    std::vector<tContentDownload> downloads(2);
    downloads[0].mId = 7;
    downloads[1].mId = 8;
    fReadContentUrls(cGoodContentReplies[1], downloads);
    EXPECT_EQ(downloads[1].mUrl.fView(), "x");
    // One number per entry in reply order: true reads as 1, false as 0.
    EXPECT_EQ(fReadVerifyResults(cGoodContentReplies[2]), (std::vector<Ekr::u32>{1, 0}));

    for (int i = 0; i < 4000; ++i)
    {
        const std::string text =
            fMutatedFrom(cGoodContentReplies, std::size(cGoodContentReplies), random, i % 2 == 0);
        for (const tContentAsset& asset : tContentManifest::fRead(text).mAssets)
        {
            const std::string name = fContentPackageName(asset.mUrl.fView());
            // A name is either empty or a single path component. A slash, a backslash, a colon or
            // ".." could lead out of the folder it is joined to.
            EXPECT_TRUE(name.empty() || (name.find_first_of("/\\:") == std::string::npos && name != "..")) << text;
            EXPECT_GE(asset.mSize, 0) << text;
        }
        fReadContentUrls(text, downloads);
        fReadVerifyResults(text);
    }
}

using WebBackendFuzzRoad = tWebBackendTest;

TEST_F(WebBackendFuzzRoad, ContentUpdateTakesAnyReply)
{
    // Without a required session the scripted reply is the first answer a request gets, not a 401
    // and a login.
    ASSERT_TRUE(sServer->fRequireSession(false));
    std::mt19937 random(46123);
    Ekr::tTempFolder folder;
    for (int i = 0; i < 30; ++i)
    {
        // The generator is captured by reference, so both endpoints and all rounds draw on from
        // one sequence.
        const auto reply = [&random]
        {
            // Three entries in five are 200, so most bodies get as far as the readers.
            const char* const statuses[] = {"200", "200", "200", "500", "404"};
            return "[{\"status\": " + std::string(statuses[random() % 5]) + ", \"body\": " +
                   fJsonQuoted(fMutatedFrom(cGoodContentReplies, 2, random, true)) + "}]";
        };
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/content", reply()));
        ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls", reply()));
        const tContentUpdatePtr job = tContentUpdate::fCreate(mClient.fGetRawPtr(), 6, Ekr::tFilePathPtr("content"));
        ASSERT_TRUE(job);
        ASSERT_TRUE(mClient->fQueueRequest(job.fGetRawPtr(), 0));
        // Whatever came back, the client has to empty its slot and queues before the next round.
        ASSERT_TRUE(fFramesUntilIdle());
    }
}


TEST_F(WebBackendFuzzRoad, ClientTakesAnyReply)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    std::mt19937 random(46105);
    tReadySlot ready;
    const tTransactionIdListPtr completed(new tTransactionIdList());
    for (int i = 0; i < 40; ++i)
    {
        const auto reply = [&random]
        {
            // A mutated reply can also come with 401, which sends the client through its login in
            // the middle of a purchase.
            const char* const statuses[] = {"200", "200", "200", "500", "401"};
            return "[{\"status\": " + std::string(statuses[random() % 5]) +
                   ", \"body\": " + fJsonQuoted(fMutated(random, true)) + "}]";
        };
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", reply()));
        ASSERT_TRUE(sServer->fScript("POST", "/v1/game/steamtransaction", reply()));
        ASSERT_TRUE(sServer->fScript("PUT", "/v1/game/steamtransaction", reply()));
        ASSERT_TRUE(sServer->fScript("POST", "/v2/game/steamtransaction/verify", reply()));
        // Offers 11 to 50, a different one each round; the unmutated price reply names just 11.
        const tOfferPricePtr price = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11 + i);
        ASSERT_TRUE(fFramesUntilIdle());
        // A price spoiled by its reply may give no purchase; the round then goes straight to the
        // verification.
        if (const tRequestPtr job = fPostSteamTransaction(price))
        {
            // The second condition ends the wait when the slot empties while the job still has
            // status 0, as after a send that could not start.
            ASSERT_TRUE(fFramesUntil(
                [&] { return job->fHttpStatus() != 0 || mClient->fActiveSlot().fCount() == 0; }));
            // Jumps the test clock ahead so that waits measured by it run out without real time
            // passing.
            fAdvanceTestClock(700.0f);
            ASSERT_TRUE(fFramesUntilIdle());
        }
        // Filled anew each round, so that each verification starts from the same list: 5 and 6 are
        // in the good reply, -1 is not.
        completed->mIds = {5, 6, -1};
        const Ekr::tRefCounterPtr<tSteamTransactionVerify> verify =
            fVerifySteamTransactions(mClient.fGetRawPtr(), completed, &ready);
        ASSERT_TRUE(verify);
        ASSERT_TRUE(fFramesUntilIdle());
    }
}
} // namespace
} // namespace Gav::Client
