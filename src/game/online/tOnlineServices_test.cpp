/*
 * Drives one user's online services object against a faked web service: a test sets replies by
 * method and path, starts a request, then runs frames until a counting listener sees the signal. A
 * start returns 1 when the work is under way and 0 when it is refused at once. Login and logout
 * share the `mOnLogin` signal, which says that one has ended but not how, so the tests read the
 * session state next to it. The requests recorded by the fake show what was sent and what was not.
 * Replies have to be in place before the call that needs them.
 */
#include "game/online/tOnlineServices.hpp"

#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/services/eventClient.hpp"
#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace Gav::Online
{
namespace
{
using avuservices::testing::FakeReply;
using avuservices::testing::FakeRequest;
using avuservices::testing::ServicesFake;

TEST(OnlinePlayTime, RoundsHalfUpToWholeSeconds)
{
    // The rows pin the edges of the conversion: a half goes up (12.5 gives 13, 0.5 gives 1),
    // anything below it goes down (12.49 gives 12), NaN counts as 0, and a value outside the range
    // of s32 is clamped to the nearer limit instead of overflowing in the cast.
    const struct
    {
        float mSeconds;
        Ekr::s32 mRounded;
    } cases[] = {{12.5f, 13},
                 {12.49f, 12},
                 {0.4f, 0},
                 {0.5f, 1},
                 {0.0f, 0},
                 {std::nanf(""), 0},
                 {1e12f, std::numeric_limits<Ekr::s32>::max()},
                 {-1e12f, std::numeric_limits<Ekr::s32>::min()}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fRoundedPlayTime(c.mSeconds), c.mRounded) << c.mSeconds;
    }
}

class OnlineServices : public tOnlineFixture
{
};

TEST_F(OnlineServices, EachUserHasOneObject)
{
    const tOnlineServicesPtr again = tOnlineServices::fFindOrCreate(mUser.fGetRawPtr());
    EXPECT_EQ(again.fGetRawPtr(), mServices.fGetRawPtr());
    // Exactly two: the fixture's handle and `again`. The lookup that finds the object therefore
    // holds no counted reference, and the object can die with its last handle.
    EXPECT_EQ(mServices->fRefCount(), 2);
    const Ekr::tRefCounterPtr<Ekr::tUser> other(new Ekr::tUser(true));
    tOnlineServicesPtr second = tOnlineServices::fFindOrCreate(other.fGetRawPtr());
    EXPECT_NE(second.fGetRawPtr(), mServices.fGetRawPtr());
    EXPECT_EQ(second->fUser(), other.fGetRawPtr());
}

TEST_F(OnlineServices, WithoutThePlatformClientThereIsNoLoginButALogout)
{
    // Logs in while the platform client is still there, so that the logout further down has a
    // session to end.
    ASSERT_TRUE(fLogIn());
    fOrviaQuit();
    tCounted<tOnlineServices*> login;
    mServices->mOnLogin->fConnect(&login.mListener);
    // The refusal is complete within the call: nothing becomes pending, and the frame run after it
    // shows that no signal was queued either.
    EXPECT_EQ(mServices->fLogin(10.0f), 0);
    EXPECT_FALSE(mServices->fIsLoginPending());
    mFrames.fFrame();
    EXPECT_EQ(login.mCalls, 0u);
    EXPECT_EQ(ServicesFake::get().records("POST", kSessionsPath).size(), 1u) << "only the first login";
    // The one ticket read belongs to the first login; the refused one stops before it reads a
    // ticket.
    EXPECT_EQ(Platform::Orvia::Test::fCalls().mTicketReads, 1u);

    // A logout is asked all the same.
    EXPECT_EQ(mServices->fLogout(), 1);
    // The pending flag covers a logout as well as a login, and the end of the logout is announced
    // through the same signal.
    EXPECT_TRUE(mServices->fIsLoginPending());
    EXPECT_TRUE(mFrames.fUntil([&] { return login.mCalls == 1; }));
    EXPECT_EQ(login.mLast, mServices.fGetRawPtr());
    EXPECT_FALSE(mServices->fHasValidSession());
    EXPECT_EQ(ServicesFake::get().records("DELETE", kSessionsPath).size(), 1u);
}

TEST_F(OnlineServices, ALoginFinishesOnALaterFrame)
{
    answerLogin(sessionAnswer(secret("session-ticket")), fConfiguration());
    tCounted<tOnlineServices*> login;
    mServices->mOnLogin->fConnect(&login.mListener);
    // The return value 1 means only that the login has started. The session becomes valid by the
    // time the signal fires, which the checks before and after the wait separate.
    ASSERT_EQ(mServices->fLogin(12.5f), 1);
    EXPECT_TRUE(mServices->fIsLoginPending());
    EXPECT_EQ(login.mCalls, 0u) << "never during the call";
    EXPECT_FALSE(mServices->fHasValidSession());
    ASSERT_TRUE(mFrames.fUntil([&] { return login.mCalls != 0; }));
    EXPECT_EQ(login.mCalls, 1u);
    EXPECT_FALSE(mServices->fIsLoginPending());
    EXPECT_TRUE(mServices->fHasValidSession());
    // Compared with a filled optional, so that an empty one, which carries no verdict, fails the
    // check just as false does.
    EXPECT_EQ(mServices->fSessionIdIsValid(), std::optional<bool>(true));
    EXPECT_EQ(ServicesFake::get().records("POST", kSessionsPath).size(), 1u);
    EXPECT_EQ(Platform::Orvia::Test::fCalls().mTicketReads, 1u);

    EXPECT_EQ(mServices->fGetPunchUrl("detectUrl1"), "udp://10.0.0.1:3478");
    EXPECT_EQ(mServices->fGetPunchUrl("traversalUrl"), "udp://10.0.0.2:3478");
    // A name without an address gives an empty text, and so does a null name, so a caller can test
    // the text alone.
    EXPECT_EQ(mServices->fGetPunchUrl("detectUrl2"), "");
    EXPECT_EQ(mServices->fGetPunchUrl(nullptr), "");
}

TEST_F(OnlineServices, ALoginThatFailsStillSignals)
{
    // The refusal comes from the service, after the login has started, so the call still returns
    // 1. A listener waiting for the end has to be signalled here too, and learns of the failure
    // from the session state.
    ServicesFake::get().setReply("POST", kSessionsPath, {401, errorAnswer(1, 401)});
    tCounted<tOnlineServices*> login;
    mServices->mOnLogin->fConnect(&login.mListener);
    ASSERT_EQ(mServices->fLogin(1.0f), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return login.mCalls != 0; }));
    EXPECT_FALSE(mServices->fHasValidSession());
}

// A sessions service that stalls, closes early, floods or sends a lying size: the login ends
// (failed) and signals; nothing waits for ever.
TEST_F(OnlineServices, AHostileSessionsServiceEndsTheLoginUnsuccessful)
{
    const std::string session = sessionAnswer(secret("session-ticket"));
    // Four rows name a fault of the fake. The other three leave it empty: one declares half of its
    // real length, one holds a session text cut in the middle, and one is 100001 opening brackets
    // that are never closed, which tries the JSON parser's nesting.
    const FakeReply cases[] = {
        {200, session, "stall", 0, 2},
        {200, session, "cut"},
        {200, session, "drop"},
        {200, session, "oversized"},
        {200, session, "", 0, 5, static_cast<int64_t>(session.size() / 2)},
        {200, session.substr(0, session.size() / 2)},
        {200, "[" + std::string(100000, '[')},
    };
    for (const FakeReply& reply : cases)
    {
        answerLogin(session, fConfiguration());
        // Set after the good login answers, so that this reply is the one in force for the
        // sessions path while the rest of the login would still succeed.
        ServicesFake::get().setReply("POST", kSessionsPath, reply);
        tCounted<tOnlineServices*> login;
        mServices->mOnLogin->fConnect(&login.mListener);
        ASSERT_EQ(mServices->fLogin(1.0f), 1) << reply.fault;
        // The trace prints the declared length next to the fault because three rows share an empty
        // fault name.
        EXPECT_TRUE(mFrames.fUntil([&] { return login.mCalls == 1; }))
            << reply.fault << " " << reply.declaredLength;
        EXPECT_FALSE(mServices->fHasValidSession()) << reply.fault << " " << reply.declaredLength;
        // The listener lives for one pass of the loop while the services object lives on, so it is
        // disconnected before it goes out of scope.
        mServices->mOnLogin->fDisconnect(&login.mListener);
    }
}

TEST_F(OnlineServices, TheSpaceSearchHandsOverTheEntitiesTexts)
{
    tCounted<const tSearchResult*> search;
    std::vector<std::string> seen;
    // Turns the result into texts while the signal is firing, so that the checks do not depend on
    // how long the result lives. The first text is the success flag and the count, such as "1 1";
    // one text per entry follows.
    search.mAction = [&](const tSearchResult* result)
    {
        seen.push_back(std::to_string(result->mSucceeded) + " " + std::to_string(result->mCount));
        for (Ekr::u32 i = 0; i < result->mCount; ++i)
        {
            seen.push_back(std::string(result->mEntries[i].mSpaceId) + " " + result->mEntries[i].mName + " " +
                           result->mEntries[i].mObject);
        }
    };
    mServices->mOnSearch->fConnect(&search.mListener);
    EXPECT_EQ(mServices->fSearchSpaceEntities(kSpaceId), 0) << "no session: refused at once";
    mFrames.fFrame();
    EXPECT_EQ(search.mCalls, 0u);

    ASSERT_TRUE(fLogIn());
    const std::string path = std::string("/v1/spaces/") + kSpaceId + "/entities?tags=tag1&offset=0&limit=10";
    const std::string entity =
        std::string(R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","profileId":")") + kProfileId +
        R"(","spaceId":")" + kSpaceId +
        R"(","type":"config","name":"loadbalancerUrl","tags":["tag1"],)"
        R"("obj":{"appServUrl":"https://backend.example"},"revision":1})";
    // A service that answers more than it was asked for has the entries beyond 64 left out.
    std::string flood;
    // Builds 70 copies of the entity, separated by commas, which is 6 more than a result hands
    // over.
    for (int i = 0; i < 70; ++i)
    {
        flood += (flood.empty() ? "" : ",") + entity;
    }
    // One reply for each of the three searches below, used in this order: a single entity, a
    // server error, and the flood.
    ServicesFake::get().setReplies("GET", path,
                                   {{200, R"({"entities":[)" + entity + R"(],"total":1})"},
                                    {500, errorAnswer(1, 500)},
                                    {200, R"({"entities":[)" + flood + R"(],"total":70})"}});
    ASSERT_EQ(mServices->fSearchSpaceEntities(kSpaceId), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return search.mCalls == 1; }));
    // The entity's object arrives as its JSON text, with its braces, and is not taken apart.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1 1", std::string(kSpaceId) +
                                   R"( loadbalancerUrl {"appServUrl":"https://backend.example"})"}));
    EXPECT_EQ(ServicesFake::get().records("GET", path).size(), 1u);

    // The listener appends, so the texts of the previous search are removed before the next one.
    seen.clear();
    ASSERT_EQ(mServices->fSearchSpaceEntities(kSpaceId), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return search.mCalls == 2; }));
    EXPECT_EQ(seen, std::vector<std::string>{"0 0"}) << "a failed search";

    seen.clear();
    ASSERT_EQ(mServices->fSearchSpaceEntities(kSpaceId), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return search.mCalls == 3; }));
    ASSERT_FALSE(seen.empty());
    // Too many entries do not make the search fail: the flag stays 1 and the count stops at 64,
    // although the answer holds 70 and says so in its total.
    EXPECT_EQ(seen.front(), "1 64");
}

TEST_F(OnlineServices, ReleasingTheObjectDropsAPendingLogin)
{
    answerLogin(sessionAnswer(secret("session-ticket")), fConfiguration());
    // The delay of 300 ms keeps the login pending when the handle is released.
    ServicesFake::get().setReply("POST", kSessionsPath,
                                 {200, sessionAnswer(secret("session-ticket")), "", 300});
    tCounted<tOnlineServices*> login;
    mServices->mOnLogin->fConnect(&login.mListener);
    ASSERT_EQ(mServices->fLogin(1.0f), 1);
    mServices.fRelease();
    // Frames for longer than the answer takes: none signals anything.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end)
    {
        // The 800 ms of frames outlast the 300 ms answer, so a handler that had survived the
        // release would have had its chance to run.
        mFrames.fFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(login.mCalls, 0u);
    // Looking the user up again must not bring back the released object with its pending login.
    const tOnlineServicesPtr fresh = tOnlineServices::fFindOrCreate(mUser.fGetRawPtr());
    EXPECT_FALSE(fresh->fIsLoginPending()) << "a new object";
}
// The program ends while the login is still under way (a match that ends soon after it): the end
// waits for the login, within its bound, and then logs out as after any login, so that the events
// pushed meanwhile reach the services before the one DELETE. A login refused late leaves nothing
// to log out; one whose answer never comes within the bound gives up (false) and sends nothing,
// where a wait without a bound would have ended only with the failed login, true.
TEST_F(OnlineServices, TheProgramsEndWaitsForALoginUnderWayThenLogsOutWithItsEvents)
{
    const std::string session = sessionAnswer(secret("session-ticket"));
    const struct
    {
        const char* mWhat;
        FakeReply mSession;
        // The bound given to the wait. 20000 ms leaves ample room for an answer delayed by 300 ms,
        // while 300 ms runs out long before a stall of 3 s ends.
        Ekr::u32 mBoundMs;
        bool mEnded;
        // Whether the session came, so that the events and the logout were sent.
        bool mLoggedIn;
    } cases[] = {
        {"late answer", FakeReply(200, session, "", 300), 20000, true, true},
        {"late refusal", FakeReply(401, errorAnswer(1, 401), "", 300), 20000, true, false},
        // The answer stalls for 3 s from its request's arrival, itself after the wait began.
        {"no answer within the bound", FakeReply(200, session, "stall", 0, 3), 300, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Clears what the previous case left in the fake, so that the event batches and the DELETE
        // counted below belong to this case alone.
        ServicesFake::get().reset();
        answerLogin(session, configurationAnswer(allSwitches({}, true)));
        ServicesFake::get().setReply("POST", kSessionsPath, c.mSession);
        ServicesFake::get().setReply("GET", std::string("/v1/populations?spaceIds=") + kSpaceId,
                                     {200, R"({"populations":[]})"});
        ServicesFake::get().setReply(
            "GET", std::string("/v2/spaces/") + kSpaceId + "/configs/events",
            {200, R"({"config":{"sendPeriodSeconds":1,"tags":["custom.gameresult"]}})"});
        ServicesFake::get().setReply("POST", "/v2/events", {200, ""});

        ASSERT_EQ(mServices->fLogin(1.0f), 1);
        // The match's result, pushed before the session exists.
        EXPECT_EQ(mServices->mFacade.getEventClient()->pushEvent(avuservices::EventInfoCustom("gameresult")),
                  0);
        // Blocks until the login and the logout after it have ended or the bound has passed; no
        // frames are run by the test in between.
        EXPECT_EQ(mServices->fLogoutAndWait(c.mBoundMs), c.mEnded);
        // Giving up does not cancel the login: after a false result it is still under way, which
        // is why the case ends by running frames until it is over.
        EXPECT_EQ(mServices->fLoginUnderWay(), !c.mEnded);
        // Holds in all three cases for different reasons: logged out again, refused, or not
        // answered yet.
        EXPECT_FALSE(mServices->fHasValidSession());

        std::string sent;
        for (const FakeRequest& batch : ServicesFake::get().records("POST", "/v2/events"))
        {
            // The bodies are joined because the events may be spread over more than one batch.
            sent += batch.body;
        }
        EXPECT_EQ(sent.find("custom.gameresult") != std::string::npos, c.mLoggedIn) << sent;
        EXPECT_EQ(ServicesFake::get().records("DELETE", kSessionsPath).size(), c.mLoggedIn ? 1u : 0u);
        if (c.mLoggedIn)
        {
            // The DELETE has to be the very last request, which proves that the events went out
            // while the session still existed. The test for an empty list keeps `back()` from
            // being called on one.
            const std::vector<FakeRequest> all = ServicesFake::get().records();
            EXPECT_EQ(all.empty() ? std::string() : all.back().method + " " + all.back().path,
                      std::string("DELETE ") + kSessionsPath);
        }
        // The login ends (the stalled one fails once its answer is cut) before the next case.
        ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
    }
}
} // namespace
} // namespace Gav::Online
