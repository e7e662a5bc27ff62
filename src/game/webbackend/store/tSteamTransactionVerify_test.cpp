/*
 * Runs whole verifications against a scripted backend and checks three results: the requests made,
 * the ids left in the shared list and the ready signals fired. fVerify fills the list, scripts the
 * replies, starts the job and runs frames until the client is idle, while fOnReady collects the
 * signals in firing order. The list object and the collected signals belong to the fixture, so
 * signals from several runs in one test add up unless the test clears them.
 */
#include "game/webbackend/store/tSteamTransactionVerify.hpp"

#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Gav::Client
{
namespace
{
using tLines = std::vector<std::string>;
using tReadyPairs = std::vector<std::pair<Ekr::u64, Ekr::u64>>;

class tVerification : public tWebBackendTest
{
protected:
    void SetUp() override
    {
        tWebBackendTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        mReadySlot.fBind<&tVerification::fOnReady>(this);
    }

public:
    void fOnReady(const tSteamTransactionReady* ready)
    {
        // Copied out, because the job's struct is gone once the signal returns.
        mReady.emplace_back(ready->mOfferId, ready->mTransactionId);
    }

protected:
    // Runs one verification of the list; the job's completion statuses.
    std::vector<Ekr::s32> fVerify(std::vector<Ekr::s64> ids, const char* putReply, const char* verifyReply)
    {
        // Replaces the contents and not the list object, so that the test can read afterwards what
        // the job left in it.
        mCompleted->mIds = std::move(ids);
        // A null reply means that the test expects no such request, so nothing is scripted for it.
        if (putReply != nullptr)
        {
            EXPECT_TRUE(sServer->fScript("PUT", "/v1/game/steamtransaction", putReply));
        }
        if (verifyReply != nullptr)
        {
            EXPECT_TRUE(sServer->fScript("POST", "/v2/game/steamtransaction/verify", verifyReply));
        }
        const Ekr::tRefCounterPtr<tSteamTransactionVerify> job =
            fVerifySteamTransactions(mClient.fGetRawPtr(), mCompleted, &mReadySlot);
        EXPECT_TRUE(job);
        tCompletionLog completions;
        if (job)
        {
            completions.fListen(*job);
        }
        EXPECT_TRUE(fFramesUntilIdle());
        return completions.mStatuses;
    }

    // Wraps a JSON text as the string body of one scripted 200 reply, so [{"id": "5"}] is stored
    // as [{\"id\": \"5\"}]. Only quotes are escaped; the text must not hold backslashes or line
    // breaks.
    static std::string fStates(const char* states)
    {
        std::string body;
        for (const char* c = states; *c != '\0'; ++c)
        {
            if (*c == '"')
            {
                body += '\\';
            }
            body += *c;
        }
        return R"([{"status": 200, "body": ")" + body + R"("}])";
    }

    tTransactionIdListPtr mCompleted{new tTransactionIdList()};
    tReadySlot mReadySlot;
    tReadyPairs mReady;
};

TEST_F(tVerification, NothingToReportGoesStraightToTheFetch)
{
    // An empty list and one holding only ids of 0 or below must behave alike: no report is sent.
    for (const std::vector<Ekr::s64>& ids : {std::vector<Ekr::s64>{}, std::vector<Ekr::s64>{0, -3, 0}})
    {
        // The reset drops the requests recorded in the previous pass, so the single expected line
        // holds for each pass; the session setting has to be made again after it.
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fRequireSession(false));
        EXPECT_EQ(fVerify(ids, nullptr, "[{\"status\": 200, \"body\": \"[]\"}]"), std::vector<Ekr::s32>{200});
        EXPECT_EQ(fRequestLines(), tLines{"POST /v2/game/steamtransaction/verify"});
    }
}

TEST_F(tVerification, ReportThenFetchAndFireForNewTransactions)
{
    const std::string put = fStates(R"([{"id": "5", "offerId": "11", "state": "Completed", "flags": 0}])");
    // One transaction of each kind: 8 is not listed, 7 is listed and unflagged, 9 is listed and
    // flagged.
    const std::string verify = fStates(R"([{"id": "8", "offerId": "12", "state": "Verified", "flags": 0},)"
                                       R"({"id": "7", "offerId": "11", "state": "Verified", "flags": 0},)"
                                       R"({"id": "9", "offerId": "13", "state": "Verified", "flags": 1}])");
    EXPECT_EQ(fVerify({5, -2, 7, 9}, put.c_str(), verify.c_str()), std::vector<Ekr::s32>{200});
    EXPECT_EQ(fRequestLines(),
              (tLines{"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}));
    const Ekr::tJsonArray records = fRecords();
    // Scanning back from the last id, -2 was taken out by moving 9 into its place.
    EXPECT_EQ(fText(fRecord(records, 0), "body"), R"({"state":"Completed","ids":["5","9","7"]})");
    EXPECT_TRUE(fFlag(fRecord(records, 0), "checksumOk"));
    // 5 was reported done and leaves the list; 7 is listed (granted before) and fires nothing;
    // 9 is flagged to be granted every time.
    EXPECT_EQ(mCompleted->mIds, (std::vector<Ekr::s64>{9, -2, 7}));
    // Each pair is offer id, then transaction id, in the order of the reply.
    EXPECT_EQ(mReady, (tReadyPairs{{12, 8}, {13, 9}}));
}

TEST_F(tVerification, FlaggedTransactionFiresEveryTime)
{
    const std::string listed = fStates(R"([{"id": "9", "offerId": "13", "state": "Verified", "flags": 1}])");
    for (int run = 0; run < 2; ++run)
    {
        // The same reply serves both steps: in the report the flag keeps 9 in the list, in the
        // fetch it makes 9 fire although it is listed.
        EXPECT_EQ(fVerify({9}, listed.c_str(), listed.c_str()), std::vector<Ekr::s32>{200});
    }
    EXPECT_EQ(mCompleted->mIds, std::vector<Ekr::s64>{9}) << "a flagged id is never reported done";
    EXPECT_EQ(mReady, (tReadyPairs{{13, 9}, {13, 9}}));
}

TEST_F(tVerification, RepliesThatAreNotTransactionsChangeNothing)
{
    // Id 5 is listed in each case and must still be there afterwards, with no signal fired. In the
    // first case the element without an offerId spoils the whole array, so the well-formed 8 does
    // not fire either. 9223372036854775808 is 2^63, one more than a signed 64-bit id can hold. The
    // status is that of the last request's HTTP reply, which is why unreadable bodies still
    // complete with 200. A failed report stops the job, so its case expects no fetch.
    const struct
    {
        const char* mName;
        std::string mPut;
        std::string mVerify;
        Ekr::s32 mStatus;
        tLines mLines;
    } cases[] = {
        {"one malformed element",
         fStates("[]"),
         fStates(R"([{"id": "8", "offerId": "12", "state": "Verified", "flags": 0}, {"id": "10"}])"),
         200,
         {"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}},
        {"ids as numbers",
         fStates(R"([{"id": 5, "offerId": "11", "state": "Completed", "flags": 0}])"),
         fStates(R"([{"id": 8, "offerId": "12", "state": "Verified", "flags": 0}])"),
         200,
         {"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}},
        {"an id out of range",
         fStates("[]"),
         fStates(R"([{"id": "9223372036854775808", "offerId": "12", "state": "Verified", "flags": 0}])"),
         200,
         {"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}},
        {"an object, not an array",
         fStates(R"({"id": "5", "offerId": "11", "state": "Completed", "flags": 0})"),
         fStates(R"({"id": "8", "offerId": "12", "state": "Verified", "flags": 0})"),
         200,
         {"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}},
        {"the report fails",
         R"([{"status": 500, "body": "[]"}])",
         fStates("[]"),
         500,
         {"PUT /v1/game/steamtransaction"}},
        {"the fetch fails",
         fStates("[]"),
         R"([{"status": 503, "body": "[]"}])",
         503,
         {"PUT /v1/game/steamtransaction", "POST /v2/game/steamtransaction/verify"}},
    };
    for (const auto& test : cases)
    {
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fRequireSession(false));
        // The cases share one fixture, so a signal from an earlier case would otherwise be blamed
        // on this one.
        mReady.clear();
        EXPECT_EQ(fVerify({5}, test.mPut.c_str(), test.mVerify.c_str()), std::vector<Ekr::s32>{test.mStatus})
            << test.mName;
        EXPECT_EQ(fRequestLines(), test.mLines) << test.mName;
        EXPECT_EQ(mCompleted->mIds, std::vector<Ekr::s64>{5}) << test.mName;
        EXPECT_TRUE(mReady.empty()) << test.mName;
    }
}

TEST_F(tVerification, NoConnectionNoJob)
{
    mClient->fSetServer(Ekr::tStringPtr(""), fTestKey());
    // The client exists but has lost its connection; the call after it covers having no client at
    // all. Both are refused before a job is made.
    EXPECT_FALSE(fVerifySteamTransactions(mClient.fGetRawPtr(), mCompleted, &mReadySlot));
    EXPECT_FALSE(fVerifySteamTransactions(nullptr, mCompleted, &mReadySlot));
}
} // namespace
} // namespace Gav::Client
