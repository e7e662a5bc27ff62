// Replies of a hostile backend, made by mutating good ones with fixed seeds: the readers and
// the whole road through the client (prices, purchases, verification) take them without a
// crash, a hang or a leak (the asan build runs this too).

#include "game/webbackend/WebJson.hpp"
#include "game/webbackend/tOfferPrice.hpp"
#include "game/webbackend/tSteamPurchase.hpp"
#include "game/webbackend/tSteamTransactionState.hpp"
#include "game/webbackend/tSteamTransactionVerify.hpp"
#include "game/webbackend/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace Gav::Client
{
namespace
{
const char* const cGoodReplies[] = {
    R"([{"offerId": "11", "costInCents": "499", "transactionFlags": 0, "hasCompletedTransactions": false,)"
    R"( "currency": "EUR", "displayPrice": "4,99", "displayListPrice": "5,99"}])",
    R"({"id": "900", "offerId": "11", "state": "Created", "flags": 0})",
    R"([{"id": "5", "offerId": "11", "state": "Completed", "flags": 1},)"
    R"( {"id": "6", "offerId": "12", "state": "Verified", "flags": 0}])",
};

// One mutation of the text: a byte changed, a run removed, doubled or cut off, a byte added, a
// number made huge, or brackets piled up.
std::string fMutate(std::string text, std::mt19937& random, bool printable)
{
    const auto pick = [&random](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
    const auto byte = [&random, printable]
    {
        static const char cTokens[] = "{}[]\":,-0123456789.eE \\tfnu";
        return printable ? cTokens[random() % (sizeof(cTokens) - 1)] : static_cast<char>(random() % 256);
    };
    switch (random() % 7)
    {
        case 0:
            if (!text.empty())
            {
                text[pick(text.size())] = byte();
            }
            break;
        case 1:
        {
            const std::size_t at = pick(text.size());
            text.erase(at, pick(text.size() - at + 1));
            break;
        }
        case 2:
        {
            const std::size_t at = pick(text.size());
            text.insert(at, text.substr(at, pick(16)));
            break;
        }
        case 3:
            text.resize(pick(text.size() + 1));
            break;
        case 4:
            text.insert(pick(text.size() + 1), 1, byte());
            break;
        case 5:
        {
            const std::size_t digit = text.find_first_of("0123456789", pick(text.size()));
            if (digit != std::string::npos)
            {
                text.insert(digit, "99999999999999999999");
            }
            break;
        }
        default:
            text.insert(pick(text.size() + 1), std::string(pick(600), random() % 2 == 0 ? '[' : '{'));
            break;
    }
    return text;
}

std::string fMutated(std::mt19937& random, bool printable)
{
    std::string text = cGoodReplies[random() % std::size(cGoodReplies)];
    const unsigned rounds = 1 + random() % 4;
    for (unsigned i = 0; i < rounds; ++i)
    {
        text = fMutate(text, random, printable);
    }
    return text;
}

// The text as a JSON string for the fake's script.
std::string fJsonQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const unsigned char c : text)
    {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
        {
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
    std::mt19937 random(147);
    // The good replies read as what they are.
    Ekr::tJsonArray prices;
    ASSERT_TRUE(fReadJsonObjectArray(cGoodReplies[0], prices));
    EXPECT_EQ(tPriceRecord::fRead(*prices[0].fGet<Ekr::tJsonObject>()).mCostInCents, 499);
    tSteamTransactionState state;
    ASSERT_TRUE(state.fReadReply(cGoodReplies[1]));
    std::vector<tSteamTransactionState> states;
    ASSERT_TRUE(fReadTransactionStates(cGoodReplies[2], states));
    ASSERT_EQ(states.size(), 2u);

    for (int i = 0; i < 4000; ++i)
    {
        const std::string text = fMutated(random, i % 2 == 0);
        Ekr::tJsonArray array;
        if (fReadJsonObjectArray(text, array))
        {
            for (const Ekr::tJsonValuePtr& element : array)
            {
                tPriceRecord::fRead(*element.fGet<Ekr::tJsonObject>());
            }
        }
        tSteamTransactionState one;
        one.fReadReply(text);
        if (fReadTransactionStates(text, states))
        {
            for (const tSteamTransactionState& read : states)
            {
                EXPECT_FALSE(read.mState.fNull()) << text;
            }
        }
    }
}

using WebBackendFuzzRoad = tWebBackendTest;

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
            const char* const statuses[] = {"200", "200", "200", "500", "401"};
            return "[{\"status\": " + std::string(statuses[random() % 5]) +
                   ", \"body\": " + fJsonQuoted(fMutated(random, true)) + "}]";
        };
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", reply()));
        ASSERT_TRUE(sServer->fScript("POST", "/v1/game/steamtransaction", reply()));
        ASSERT_TRUE(sServer->fScript("PUT", "/v1/game/steamtransaction", reply()));
        ASSERT_TRUE(sServer->fScript("POST", "/v2/game/steamtransaction/verify", reply()));
        const tOfferPricePtr price = tOfferPrice::fForOffer(mClient.fGetRawPtr(), 11 + i);
        ASSERT_TRUE(fFramesUntilIdle());
        if (const tRequestPtr job = fPostSteamTransaction(price))
        {
            ASSERT_TRUE(fFramesUntil(
                [&] { return job->fHttpStatus() != 0 || mClient->fActiveSlot().fCount() == 0; }));
            fAdvanceTestClock(700.0f);
            ASSERT_TRUE(fFramesUntilIdle());
        }
        completed->mIds = {5, 6, -1};
        const Ekr::tRefCounterPtr<tSteamTransactionVerify> verify =
            fVerifySteamTransactions(mClient.fGetRawPtr(), completed, &ready);
        ASSERT_TRUE(verify);
        ASSERT_TRUE(fFramesUntilIdle());
    }
}
} // namespace
} // namespace Gav::Client
