#include "game/webbackend/client/tClient.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "game/webbackend/client/tSteamAuth.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Client
{
namespace
{
using tLines = std::vector<std::string>;

// Adds two things to the fixture: a client that is already logged in, and a listener that queues a
// request from within a completion.
class tClientQueue : public tWebBackendTest
{
protected:
    // The client logged in once, with a ticket and a session.
    void fLogIn()
    {
        // The ping is just a means: with no session yet it is refused, and the login that follows
        // leaves the ticket and the session id in the context.
        ASSERT_TRUE(sServer->fScript("GET", "/v1/game/ping", R"([{"status": 200, "body": "{}"}])"));
        const tHttpRequestPtr request = fMakeRequest("GET", "/v1/game/ping");
        mClient->fQueueRequest(request.fGetRawPtr(), 0);
        ASSERT_TRUE(fFramesUntilIdle());
        ASSERT_TRUE(mClient->fContext().mTicket.fHeld());
        ASSERT_FALSE(mClient->fContext().mSessionId.empty());
        // Drops the ping and login records, so a test that calls this sees its own requests alone.
        // The client keeps its ticket and session.
        ASSERT_TRUE(sServer->fReset());
    }

public:
    // Public because the test bodies are derived classes, and C++ does not let them form a pointer
    // to a protected member through the base class name.
    void fQueueLater(tRequestBase*) { mClient->fQueueRequest(mLater, 0); }

protected:
    // Not owned; the test that sets it keeps the request alive.
    tRequestBase* mLater = nullptr;
};

TEST_F(tClientQueue, RequestsAreSignedAndCarryTheSession)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    ASSERT_TRUE(sServer->fScript("GET", "/p", R"([{"status": 200, "body": "{\"ok\": 1}"}])"));
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    tRequestDesc described(mClient->fConnection(), "GET", "/p");
    // Parameters are added to the path as a query, in the order they are set here.
    described.mParameters.fSet(Ekr::tStringPtr("a"), "1");
    described.mParameters.fSet(Ekr::tStringPtr("b"), "2");
    const tHttpRequestPtr withQuery = tRequest::fCreate(described);
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    mClient->fQueueRequest(withQuery.fGetRawPtr(), 0);
    EXPECT_EQ(request->fResponseBody().mData, nullptr) << "no body before the transfer finished";
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(withQuery->fRequestLine(), "/p?a=1&b=2");
    // A fixed value, so a change in the signing shows up even if the fake's own check were changed
    // along with it.
    EXPECT_EQ(withQuery->fHeaders().fValue("Checksum"), "3275143C7745532A");
    EXPECT_EQ(request->fResponseBody().fView(), "{\"ok\": 1}");

    mClient->fContext().mSessionId = "session-77";
    // A finished request keeps its transfer and its reply; releasing them lets the same object be
    // queued and sent again.
    request->fReleaseTransfer();
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    // The line break would end the Session-Id header and start one of the sender's choosing. The
    // request is expected to go out all the same, with neither header.
    mClient->fContext().mSessionId = "bad\r\nX-Evil: 1";
    request->fReleaseTransfer();
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());

    const Ekr::tJsonArray records = fRecords();
    // Records 0 and 1 are the two plain sends, 2 the one with session-77 and 3 the one with the
    // broken id. The checksum has to hold for each, with or without a session.
    ASSERT_EQ(records.fCount(), 4u);
    for (Ekr::u32 i = 0; i < records.fCount(); ++i)
    {
        EXPECT_TRUE(fFlag(fRecord(records, i), "checksumOk")) << i;
        EXPECT_EQ(fHeader(fRecord(records, i), "Signing-Key"), "4242") << i;
    }
    EXPECT_EQ(fText(fRecord(records, 1), "path"), "/p?a=1&b=2");
    EXPECT_EQ(fHeader(fRecord(records, 0), "Session-Id"), "<none>");
    EXPECT_EQ(fHeader(fRecord(records, 2), "Session-Id"), "session-77");
    EXPECT_EQ(fHeader(fRecord(records, 3), "Session-Id"), "<none>")
        << "a session id that would break the header";
    EXPECT_EQ(fHeader(fRecord(records, 3), "X-Evil"), "<none>");
}

TEST_F(tClientQueue, UnkeyedRequestsCarryZeros)
{
    // The fake and the client have to agree on the key, so both are changed.
    ASSERT_TRUE(sServer->fSetKey(0, ""));
    ASSERT_TRUE(sServer->fRequireSession(false));
    ASSERT_TRUE(sServer->fScript("GET", "/p", R"([{"status": 200, "body": "{}"}])"));
    mClient->fSetServer(fServerUrl(), tSigningKey());
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    const Ekr::tJsonArray records = fRecords();
    ASSERT_EQ(records.fCount(), 1u);
    // Both headers are still sent, filled with zeros, and not left out.
    EXPECT_EQ(fHeader(fRecord(records, 0), "Signing-Key"), "0");
    EXPECT_EQ(fHeader(fRecord(records, 0), "Checksum"), "0000000000000000");
    EXPECT_EQ(request->fHttpStatus(), 200);
}

TEST_F(tClientQueue, QueueZeroIsServedFirst)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    for (const char* path : {"/zero/a", "/zero/b", "/one/a", "/two/a"})
    {
        ASSERT_TRUE(sServer->fScript("GET", path, R"([{"status": 200, "body": "{}"}])"));
    }
    const tHttpRequestPtr one = fMakeRequest("GET", "/one/a");
    const tHttpRequestPtr two = fMakeRequest("GET", "/two/a");
    const tHttpRequestPtr zero = fMakeRequest("GET", "/zero/a");
    const tHttpRequestPtr later = fMakeRequest("GET", "/zero/b");
    // Queued in the reverse of the expected order, so that plain arrival order could not pass the
    // test.
    mClient->fQueueRequest(two.fGetRawPtr(), 2);
    mClient->fQueueRequest(one.fGetRawPtr(), 1);
    mClient->fQueueRequest(zero.fGetRawPtr(), 0);
    // Queue 0 keeps receiving while queue 1 waits.
    tRequestSlot queueAnother;
    // The cast gives the listener the class that declares fQueueLater; this points to the class
    // generated for the test.
    queueAnother.fBind<&tClientQueue::fQueueLater>(static_cast<tClientQueue*>(this));
    mLater = later.fGetRawPtr();
    // The completion of /zero/a fires during a tick, before the client looks for its next request.
    // /zero/b is then already in queue 0 and goes ahead of queue 1, which has been waiting longer.
    zero->fCompletion().fConnect(&queueAnother);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(fRequestLines(), (tLines{"GET /zero/a", "GET /zero/b", "GET /one/a", "GET /two/a"}));
}

TEST_F(tClientQueue, LoginOnRefusalThenTheRequestAgain)
{
    // Scripted without the query that the request carries: the fake matches on the path alone.
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/clans/me", R"([{"status": 200, "body": "{}"}])"));
    const tHttpRequestPtr request = fMakeRequest("GET", "/v1/game/clans/me?includemembers=true");
    tCompletionLog completions;
    completions.fListen(*request);
    mClient->fQueueRequest(request.fGetRawPtr(), 1);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(fRequestLines(),
              (tLines{"GET /v1/game/clans/me?includemembers=true", "POST /v1/game/auth/steam",
                      "GET /v1/game/clans/me?includemembers=true"}));
    // A completion listener hears the refusal too, not just the final reply, so it has to cope
    // with being called twice for one request.
    EXPECT_EQ(completions.mStatuses, (std::vector<Ekr::s32>{401, 200}));
    // A refusal that a login puts right is no failure.
    EXPECT_TRUE(mFailures.mCodes.empty());
    EXPECT_EQ(Platform::Steam::Test::fIssuedAuthTickets().size(), 1u);
    EXPECT_EQ(mClient->fContext().mSessionId, "session-1");
    const Ekr::tJsonArray records = fRecords();
    ASSERT_EQ(records.fCount(), 3u);
    EXPECT_EQ(fText(fRecord(records, 1), "body"), R"({"token":"14000000C35A01107E22"})")
        << "the stand-in's ticket in hex";
    // The login goes out without a session id, and the repeated request carries the one it brought
    // back.
    EXPECT_EQ(fHeader(fRecord(records, 1), "Session-Id"), "<none>");
    EXPECT_EQ(fHeader(fRecord(records, 2), "Session-Id"), "session-1");
}

TEST_F(tClientQueue, KeptTicketLogsInWithoutSteam)
{
    fLogIn();
    // The client does not notice this and sends its old session id, which the first GET /p gets
    // refused for.
    ASSERT_TRUE(sServer->fExpireSessions());
    ASSERT_TRUE(sServer->fScript("GET", "/p", R"([{"status": 200, "body": "{}"}])"));
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(fRequestLines(), (tLines{"GET /p", "POST /v1/game/auth/steam", "GET /p"}));
    EXPECT_EQ(Platform::Steam::Test::fIssuedAuthTickets().size(), 1u) << "no second ticket";
    EXPECT_EQ(request->fHttpStatus(), 200);
}

TEST_F(tClientQueue, RefusedAfterKeptTicketAndAfterNewTicket)
{
    fLogIn();
    // Refuses /p however good the session is, so both logins succeed and neither helps.
    ASSERT_TRUE(sServer->fScript("GET", "/p", R"([{"status": 401, "body": "{}"}])"));
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    tCompletionLog completions;
    completions.fListen(*request);
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    // The first login uses the kept ticket. The second 401 drops it, and the second login asks
    // Steam for a new one; the third 401 ends it.
    EXPECT_EQ(fRequestLines(),
              (tLines{"GET /p", "POST /v1/game/auth/steam", "GET /p", "POST /v1/game/auth/steam", "GET /p"}));
    EXPECT_EQ(completions.mStatuses, (std::vector<Ekr::s32>{401, 401, 401}));
    // Three refusals are heard by the completion listener, but the failure event fires once, for
    // the last.
    EXPECT_EQ(mFailures.mCodes, std::vector<Ekr::s32>{401});
    // One ticket from fLogIn and one new one.
    EXPECT_EQ(Platform::Steam::Test::fIssuedAuthTickets().size(), 2u) << "the kept ticket was dropped";
}

TEST_F(tClientQueue, FailedLoginFailsTheRequest)
{
    // Each row breaks the login one step later than the row before: no ticket can be asked for
    // (status 0, a send that could not start), Steam refuses it (500), the backend refuses the
    // session (403), or the login succeeds but brings no session id. In the last row /p is sent
    // again and its second 401 is final, since a new ticket was already used.
    const struct
    {
        const char* mName;
        bool mIssue;
        std::int32_t mResult;
        const char* mAuthReplies;
        tLines mLines;
        Ekr::s32 mFailure;
    } cases[] = {
        {"no ticket", false, 1, nullptr, {"GET /p"}, 0},
        {"ticket refused", true, 2, nullptr, {"GET /p"}, 500},
        {"session refused", true, 1, R"([{"status": 403}])", {"GET /p", "POST /v1/game/auth/steam"}, 403},
        {"no session id",
         true,
         1,
         R"([{"status": 200, "body": "{}"}])",
         {"GET /p", "POST /v1/game/auth/steam", "GET /p"},
         401},
    };
    for (const auto& test : cases)
    {
        ASSERT_TRUE(sServer->fReset());
        mFailures.mCodes.clear();
        // Without this a ticket obtained in one row would be kept for the next, and the Steam
        // script would not be used.
        mClient->fContext().mTicket.fClear();
        Platform::Steam::Test::tAuthTicketScript script;
        script.mIssue = test.mIssue;
        script.mResult = test.mResult;
        Platform::Steam::Test::fSetAuthTicketScript(script);
        // A null entry leaves the fake's own login reply in place; those rows never get as far as
        // the login.
        if (test.mAuthReplies != nullptr)
        {
            ASSERT_TRUE(sServer->fScript("POST", "/v1/game/auth/steam", test.mAuthReplies));
        }
        const tHttpRequestPtr request = fMakeRequest("GET", "/p");
        mClient->fQueueRequest(request.fGetRawPtr(), 0);
        ASSERT_TRUE(fFramesUntilIdle()) << test.mName;
        EXPECT_EQ(fRequestLines(), test.mLines) << test.mName;
        EXPECT_EQ(mFailures.mCodes, std::vector<Ekr::s32>{test.mFailure}) << test.mName;
        // The 401 clears the session id before the login starts, so no way of failing may leave
        // one behind.
        EXPECT_TRUE(mClient->fContext().mSessionId.empty()) << test.mName;
    }
}

TEST_F(tClientQueue, FailuresOfQueuesThreeToFiveAreQuiet)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    ASSERT_TRUE(sServer->fScript("GET", "/broken", R"([{"status": 500, "body": "{\"why\": \"broken\"}"}])"));
    // Six rounds, one for each queue. Every round reports 500 to its completion listener, but the
    // failure event fires for queues 0, 1 and 2 alone, hence three codes at the end.
    for (Ekr::u32 queue = 0; queue < tClient::cQueueCount; ++queue)
    {
        const tHttpRequestPtr request = fMakeRequest("GET", "/broken");
        tCompletionLog completions;
        completions.fListen(*request);
        mClient->fQueueRequest(request.fGetRawPtr(), queue);
        ASSERT_TRUE(fFramesUntilIdle());
        EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{500}) << queue;
        EXPECT_EQ(request->fResponseBody().fView(), "{\"why\": \"broken\"}") << "the error reply's body";
    }
    EXPECT_EQ(mFailures.mCodes, (std::vector<Ekr::s32>{500, 500, 500}));
}

TEST_F(tClientQueue, UnavailableServerIsRetriedAfterItsDelay)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    // mWaits holds the delay before each further send, so its length plus one is the number of
    // sends: {2, 4} means three. A dropped connection is treated like a 502, 503 or 504.
    const struct
    {
        const char* mName;
        const char* mReplies;
        std::vector<Ekr::f32> mWaits;
        Ekr::s32 mStatus;
        std::vector<Ekr::s32> mFailures;
    } cases[] = {
        {"503 then 200", R"([{"status": 503}, {"status": 200, "body": "{}"}])", {2.0f}, 200, {}},
        {"502, 504, 200",
         R"([{"status": 502}, {"status": 504}, {"status": 200, "body": "{}"}])",
         {2.0f, 4.0f},
         200,
         {}},
        {"no reply, then 200", R"([{"fault": "drop"}, {"status": 200, "body": "{}"}])", {2.0f}, 200, {}},
        {"three sends at most", R"([{"status": 503}])", {2.0f, 4.0f}, 503, {503}},
    };
    for (const auto& test : cases)
    {
        ASSERT_TRUE(sServer->fReset());
        // Set again after each reset: a refused session would add a 401 and a login to the records
        // counted below.
        ASSERT_TRUE(sServer->fRequireSession(false));
        ASSERT_TRUE(sServer->fScript("GET", "/busy", test.mReplies));
        mFailures.mCodes.clear();
        const tHttpRequestPtr request = fMakeRequest("GET", "/busy");
        tCompletionLog completions;
        completions.fListen(*request);
        mClient->fQueueRequest(request.fGetRawPtr(), 0);
        // How many requests the fake should have recorded so far.
        std::size_t sends = 1;
        for (const Ekr::f32 wait : test.mWaits)
        {
            // The clock may move only once the reply has been taken in and the request is armed
            // for its next send; moved earlier, it would not count towards the delay.
            ASSERT_TRUE(fFramesUntil([&] { return fRecords().fCount() == sends && request->fIsRearmed(); }))
                << test.mName;
            // Frames alone must not bring on the resend, nor must a clock just short of the delay.
            // For a wait of 2 the clock goes to 1.9, where nothing may be sent, and then to 2.1,
            // where the next send is due.
            fFrames(20);
            fAdvanceTestClock(wait - 0.1f);
            fFrames(20);
            EXPECT_EQ(fRecords().fCount(), sends) << test.mName << ": sent before the delay was over";
            // A reply that leads to a resend is not reported, unlike a 401, which completes the
            // request before the login.
            EXPECT_TRUE(completions.mStatuses.empty()) << test.mName;
            EXPECT_EQ(mClient->fActiveSlot().fCount(), 1u) << test.mName << ": the request waits in the slot";
            fAdvanceTestClock(0.2f);
            ++sends;
        }
        ASSERT_TRUE(fFramesUntilIdle()) << test.mName;
        EXPECT_EQ(fRecords().fCount(), sends) << test.mName;
        // Listeners hear one status, that of the last send.
        EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{test.mStatus}) << test.mName;
        EXPECT_EQ(mFailures.mCodes, test.mFailures) << test.mName;
    }
}

TEST_F(tClientQueue, TouchTestReadsTheMessage)
{
    ASSERT_TRUE(sServer->fRequireSession(false));
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/touchtest",
                                 R"([{"status": 200, "body": "{\"message\": \"pong\"}"}])"));
    // The space, the ampersand and the equals sign would each change the query if they were sent
    // as they are.
    const tHttpRequestPtr request = mClient->fTouchTest("hi there&x=1");
    ASSERT_TRUE(request);
    mClient->fQueueRequest(request.fGetRawPtr(), 3);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mClient->fTouchTestMessage(), "pong");
    const Ekr::tJsonArray records = fRecords();
    ASSERT_EQ(records.fCount(), 1u);
    // The raw path shows the encoding, and the decoded query shows that the message arrives whole
    // as one parameter.
    EXPECT_EQ(fText(fRecord(records, 0), "path"), "/v1/game/touchtest?message=hi%20there%26x%3D1");
    EXPECT_EQ(fQuery(fRecord(records, 0), "message"), "hi there&x=1");
    // This request is just built and never queued, so it needs no script.
    EXPECT_EQ(mClient->fTouchTest(nullptr)->fPath().fView(), "/v1/game/touchtest?message=TestMessage");
}

TEST_F(tClientQueue, SessionAndTicketStayOutOfTheLog)
{
    // The application registers the group; this program has no application.
    if (Ekr::fLogGroup(cLogGroupClient).mMask == 0)
    {
        // Done only when the group has no mask yet, so a group that is already registered is left
        // alone.
        Ekr::fRegisterLogGroup(cLogGroupClient, "Client", "Log:Client", nullptr);
    }
    Ekr::fEnableLogGroup(cLogGroupClient, true);
    const Ekr::tLogCapture capture;
    // The fake still requires a session here, so the request goes through a full login and the
    // ticket, the session id and the key are all in use while the log is captured.
    ASSERT_TRUE(sServer->fScript("GET", "/p", R"([{"status": 200, "body": "{}"}])"));
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    ASSERT_EQ(request->fHttpStatus(), 200);
    const std::string log = capture.fText();
    // Shows that the group was really logging; with an empty log the three checks below would pass
    // without proving anything.
    EXPECT_NE(log.find("web request POST /v1/game/auth/steam"), std::string::npos) << log;
    // The id the fake hands out at the first login, followed by a piece of the ticket's hex text
    // and the signing key.
    EXPECT_EQ(log.find("session-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("C35A0110"), std::string::npos) << log;
    EXPECT_EQ(log.find(cTestKeyText), std::string::npos) << log;
}
} // namespace
} // namespace Gav::Client
