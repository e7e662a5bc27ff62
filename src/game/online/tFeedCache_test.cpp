#include "game/online/tFeedCache.hpp"

#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// The posts a player makes while the login is still on its way to the services: the sessions
// answer is held back by the fake, and each post is made at once after the login was asked for.
class FeedDuringLogin : public tOnlineFixture
{
protected:
    void SetUp() override
    {
        tOnlineFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        mFeed = tFeedCache::fFindOrCreate(mServices.fGetRawPtr());
        mFailed.mAction = [this](const tFeedCache::tPostFailure* failure)
        {
            mFailedMessages.push_back(failure->mPost->message.getUtf8());
            mFailedReasons.push_back(failure->mReason);
        };
        mFeed->mOnPostFailed->fConnect(&mFailed.mListener);
        mServices->mOnLogin->fConnect(&mLoginEnded.mListener);
    }
    void fReleaseOnline() override { mFeed.fRelease(); }

    static std::string fOwnWall() { return std::string("/v1/profiles/") + kProfileId + "/wall"; }
    static std::string fSession() { return sessionAnswer(secret("session-ticket")); }

    // The login answered by the sessions reply, its posts answered as stored.
    static void fAnswer(const FakeReply& session)
    {
        answerLogin(fSession(), fConfiguration());
        ServicesFake::get().setReply("POST", kSessionsPath, session);
        const std::string stored = std::string(R"({"id":"p1","from":{"id":")") + kProfileId +
                                   R"("},"to":{"id":")" + kProfileId +
                                   R"("},"type":"status","subtype":"Hero","message":"SocialFeed_LevelUp"})";
        ServicesFake::get().setReply("POST", fOwnWall(), {200, R"({"post":)" + stored + "}"});
    }

    // The level-up post of the level given, and the body the services must receive for it.
    static avuservices::WallPost fLevelUp(int level)
    {
        return avuservices::WallPost(
            avuservices::String("SocialFeed_LevelUp"), avuservices::String(),
            avuservices::JsonReader(avuservices::String(
                (R"({"HeroName":"H","LevelNumber":)" + std::to_string(level) + "}").c_str())),
            avuservices::String("status"), avuservices::String("Hero"));
    }
    static std::string fLevelUpBody(int level)
    {
        return R"({"message":"SocialFeed_LevelUp","subtype":"Hero","obj":{"HeroName":"H","LevelNumber":)" +
               std::to_string(level) + "}}";
    }

    static std::vector<std::string> fBodiesSent()
    {
        std::vector<std::string> bodies;
        for (const FakeRequest& post : ServicesFake::get().records("POST", fOwnWall()))
        {
            bodies.push_back(post.body);
        }
        std::sort(bodies.begin(), bodies.end());
        return bodies;
    }

    tFeedCachePtr mFeed;
    tCounted<const tFeedCache::tPostFailure*> mFailed;
    std::vector<std::string> mFailedMessages;
    std::vector<std::string> mFailedReasons;
    tCounted<tOnlineServices*> mLoginEnded;
};

// 1.5 s for the sessions answer: the posts are made long before it can come.
constexpr int cLoginMs = 1500;

// Posts made before the session are sent once it exists, each exactly once with its content, after
// the session's answer; a login that ends without a session fails each (reported, not sent). At
// most `cMaxHeldPosts` wait: one more is refused at once. The old code sent nothing in every case
// (the library refused each post for want of a session) and reported nothing.
TEST_F(FeedDuringLogin, PostsMadeBeforeTheSessionAreSentOnceItComesOrFailAsTheLoginDoes)
{
    const Ekr::u32 bound = tFeedCache::cMaxHeldPosts;
    const struct
    {
        const char* mWhat;
        FakeReply mSession;
        Ekr::u32 mPosts;
        bool mLoggedIn;
    } cases[] = {
        {"one post, the session comes", FakeReply(200, fSession(), "", cLoginMs), 1, true},
        {"one more than the hold, the session comes", FakeReply(200, fSession(), "", cLoginMs), bound + 1,
         true},
        {"two posts, the login is refused", FakeReply(401, errorAnswer(1, 401), "", cLoginMs), 2, false},
        {"one post, the login's answer is cut", FakeReply(200, fSession(), "cut", cLoginMs), 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ServicesFake::get().reset();
        fAnswer(c.mSession);
        mFailed.mCalls = 0;
        mFailedMessages.clear();
        mFailedReasons.clear();
        mLoginEnded.mCalls = 0;

        ASSERT_EQ(mServices->fLogin(1.0f), 1);
        std::vector<int> answers;
        for (Ekr::u32 i = 0; i < c.mPosts; ++i)
        {
            answers.push_back(mFeed->fSendPost(fLevelUp(static_cast<int>(i) + 1)));
        }
        ASSERT_TRUE(mServices->fLoginUnderWay()) << "the posts were made before the session";
        const Ekr::u32 held = std::min(c.mPosts, bound);
        EXPECT_EQ(mFeed->fHeldPostCount(), held);
        std::vector<int> expectedAnswers(held, 1);
        expectedAnswers.resize(c.mPosts, 0);
        EXPECT_EQ(answers, expectedAnswers);
        // The one refused says so at once.
        EXPECT_EQ(mFailedReasons, std::vector<std::string>(c.mPosts - held, tFeedCache::cHoldFull));
        mFailedMessages.clear();
        mFailedReasons.clear();

        ASSERT_TRUE(mFrames.fUntil([&] { return mLoginEnded.mCalls != 0; }));
        EXPECT_EQ(mServices->fHasValidSession(), c.mLoggedIn);
        // The feed client takes a few at a time: the frames send the rest as answers come.
        ASSERT_TRUE(mFrames.fUntil([&] { return mFeed->fHeldPostCount() == 0; }));
        // Every post started has its answer: none is sent twice, none later.
        ASSERT_TRUE(mFeed->fWaitForPosts(20000));
        for (int frame = 0; frame < 10; ++frame)
        {
            mFrames.fFrame();
        }

        std::vector<std::string> expectedBodies;
        if (c.mLoggedIn)
        {
            for (Ekr::u32 i = 0; i < held; ++i)
            {
                expectedBodies.push_back(fLevelUpBody(static_cast<int>(i) + 1));
            }
            std::sort(expectedBodies.begin(), expectedBodies.end());
        }
        EXPECT_EQ(fBodiesSent(), expectedBodies);
        EXPECT_EQ(mFailedMessages, std::vector<std::string>(c.mLoggedIn ? 0 : held, "SocialFeed_LevelUp"));
        EXPECT_EQ(mFailedReasons, std::vector<std::string>(c.mLoggedIn ? 0 : held, tFeedCache::cNoSession));
        const std::vector<FakeRequest> sessions = ServicesFake::get().records("POST", kSessionsPath);
        ASSERT_EQ(sessions.size(), 1u);
        for (const FakeRequest& post : ServicesFake::get().records("POST", fOwnWall()))
        {
            EXPECT_GT(post.arrived, sessions[0].answered) << "a post sent before the session's answer";
        }
        if (mServices->fHasValidSession())
        {
            ASSERT_EQ(mServices->fLogout(), 1);
            ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
        }
    }
}

// The login's session is valid before the login ends: the configuration, which names the wall's
// address, comes after it (here 1.5 s after). A post made in between waits for the login's end
// and is sent once, as made, after the configuration's answer. The old code held nothing once the
// session was valid: the library sent the post to no address and it was lost without a word (a
// fast match's medal post, made as the login fetched its configuration).
TEST_F(FeedDuringLogin, APostMadeWhileTheSessionWaitsForItsConfigurationIsSentAfterIt)
{
    fAnswer(FakeReply(200, fSession()));
    ServicesFake::get().setReply("GET", configurationPath(), FakeReply(200, fConfiguration(), "", cLoginMs));
    ASSERT_EQ(mServices->fLogin(1.0f), 1);
    // No frame runs: nothing but the library's own threads moves the login on.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mServices->fHasValidSession() && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(mServices->fHasValidSession());
    ASSERT_TRUE(mServices->fLoginUnderWay()) << "the configuration came before the post";
    EXPECT_EQ(mFeed->fSendPost(fLevelUp(1)), 1);
    EXPECT_EQ(mFeed->fHeldPostCount(), 1u);

    ASSERT_TRUE(mFrames.fUntil([&] { return mLoginEnded.mCalls != 0; }));
    ASSERT_TRUE(mFeed->fWaitForPosts(20000));
    EXPECT_EQ(fBodiesSent(), std::vector<std::string>{fLevelUpBody(1)});
    const std::vector<FakeRequest> configurations = ServicesFake::get().records("GET", configurationPath());
    ASSERT_EQ(configurations.size(), 1u);
    for (const FakeRequest& post : ServicesFake::get().records("POST", fOwnWall()))
    {
        EXPECT_GT(post.arrived, configurations[0].answered);
    }
    EXPECT_EQ(mFailed.mCalls, 0u);
    ASSERT_EQ(mServices->fLogout(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
}

// A post made with no session and no login under way or expected fails at once and says so
// (before, it went to the library, which refused it for want of a session, and nothing was said);
// nothing reaches the services. With a login expected (the platform client runs and the login
// waits for the player's profile) it is held: sent with the login's session, failed when the
// login gives none or never starts before the program's end.
TEST_F(FeedDuringLogin, APostWithNoLoginComingFailsAtOnceAndOneExpectedIsHeldForIt)
{
    const struct
    {
        const char* mWhat;
        bool mExpected;
        // 1: the login is asked for and answers with a session; 0: refused; -1: never asked
        // for before the program's end.
        int mLogin;
        std::vector<std::string> mReasons;
    } cases[] = {
        {"no login coming", false, -1, {tFeedCache::cNotLoggedIn}},
        {"expected, the session comes", true, 1, {}},
        {"expected, the login is refused", true, 0, {tFeedCache::cNoSession}},
        {"expected, never asked for", true, -1, {tFeedCache::cLoginNotStarted}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ServicesFake::get().reset();
        fAnswer(c.mLogin == 0 ? FakeReply(401, errorAnswer(1, 401)) : FakeReply(200, fSession()));
        mFailedReasons.clear();
        mLoginEnded.mCalls = 0;
        if (c.mExpected)
        {
            mServices->fExpectLogin();
        }
        EXPECT_EQ(mFeed->fSendPost(fLevelUp(1)), c.mExpected ? 1 : 0);
        EXPECT_EQ(mFeed->fHeldPostCount(), c.mExpected ? 1u : 0u);
        EXPECT_EQ(mFailedReasons.size(), c.mExpected ? 0u : 1u);
        if (c.mLogin >= 0)
        {
            ASSERT_EQ(mServices->fLogin(1.0f), 1);
            EXPECT_FALSE(mServices->fLoginExpected());
            ASSERT_TRUE(mFrames.fUntil([&] { return mLoginEnded.mCalls != 0; }));
        }
        // The program's end.
        ASSERT_TRUE(mFeed->fWaitForPosts(20000));
        EXPECT_EQ(mFeed->fHeldPostCount(), 0u);
        EXPECT_EQ(mFailedReasons, c.mReasons);
        EXPECT_EQ(fBodiesSent(),
                  c.mLogin == 1 ? std::vector<std::string>{fLevelUpBody(1)} : std::vector<std::string>());
        mServices->fCancelExpectedLogin();
        if (mServices->fHasValidSession())
        {
            ASSERT_EQ(mServices->fLogout(), 1);
            ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
        }
    }
}

// A post sent with the session whose request fails (an error status, an answer cut short) says
// so with the library's error, once, as its answer is polled or waited for at the program's end;
// one the services store says nothing. Before, a failed post passed without a word.
TEST_F(FeedDuringLogin, APostWhoseRequestFailsSaysSo)
{
    const std::string stored = std::string(R"({"post":{"id":"p1","from":{"id":")") + kProfileId +
                               R"("},"to":{"id":")" + kProfileId +
                               R"("},"type":"status","subtype":"Hero","message":"SocialFeed_LevelUp"}})";
    const struct
    {
        const char* mWhat;
        FakeReply mAnswer;
        bool mFails;
        bool mAtTheEnd;
    } cases[] = {
        {"stored", FakeReply(200, stored), false, false},
        {"refused by the services", FakeReply(500, errorAnswer(3, 500)), true, false},
        {"answer cut short", FakeReply(200, stored, "cut"), true, false},
        {"answer that is no post", FakeReply(200, "{}"), true, false},
        {"refused, waited for at the end", FakeReply(500, errorAnswer(3, 500)), true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ServicesFake::get().reset();
        ASSERT_TRUE(fLogIn());
        ServicesFake::get().setReply("POST", fOwnWall(), c.mAnswer);
        mFailedReasons.clear();
        ASSERT_EQ(mFeed->fSendPost(fLevelUp(1)), 1);
        if (c.mAtTheEnd)
        {
            ASSERT_TRUE(mFeed->fWaitForPosts(20000));
        }
        else
        {
            ASSERT_TRUE(mFrames.fUntil(
                [&]
                {
                    return !ServicesFake::get().records("POST", fOwnWall()).empty() &&
                           ServicesFake::get().records("POST", fOwnWall()).back().answered != 0;
                }));
            ASSERT_TRUE(mFeed->fWaitForPosts(20000));
            for (int frame = 0; frame < 10; ++frame)
            {
                mFrames.fFrame();
            }
        }
        ASSERT_EQ(mFailedReasons.size(), c.mFails ? 1u : 0u);
        if (c.mFails)
        {
            EXPECT_TRUE(mFailedReasons[0].starts_with(std::string(tFeedCache::cAnswerFailed) + " "))
                << mFailedReasons[0];
            EXPECT_EQ(mFailedMessages.back(), "SocialFeed_LevelUp");
        }
        ASSERT_EQ(mServices->fLogout(), 1);
        ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
    }
}

// The program ends while held posts wait for the login (no frame runs any more): the end waits
// for the login within its bound, sends the posts with the session, more than the feed client
// takes at once, and waits for their answers. A login refused late fails the posts; one that
// does not end within the bound gives up (false) and the posts still wait, failing once that
// login does. The old wait found no post under way and returned at once with nothing sent.
TEST_F(FeedDuringLogin, TheProgramsEndWaitsForTheLoginThenSendsTheHeldPosts)
{
    constexpr Ekr::u32 cPosts = 5;
    const struct
    {
        const char* mWhat;
        FakeReply mSession;
        Ekr::u32 mBoundMs;
        bool mEnded;
        bool mSent;
    } cases[] = {
        {"late session", FakeReply(200, fSession(), "", cLoginMs), 20000, true, true},
        {"late refusal", FakeReply(401, errorAnswer(1, 401), "", cLoginMs), 20000, true, false},
        // The answer stalls for 3 s from its request's arrival, itself after the wait began.
        {"no answer within the bound", FakeReply(200, fSession(), "stall", 0, 3), 300, false, false},
    };
    std::vector<std::string> bodies;
    for (Ekr::u32 i = 0; i < cPosts; ++i)
    {
        bodies.push_back(fLevelUpBody(static_cast<int>(i) + 1));
    }
    std::sort(bodies.begin(), bodies.end());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ServicesFake::get().reset();
        fAnswer(c.mSession);
        mFailedMessages.clear();
        ASSERT_EQ(mServices->fLogin(1.0f), 1);
        for (Ekr::u32 i = 0; i < cPosts; ++i)
        {
            ASSERT_EQ(mFeed->fSendPost(fLevelUp(static_cast<int>(i) + 1)), 1);
        }
        ASSERT_TRUE(mServices->fLoginUnderWay()) << "the posts were made before the session";
        ASSERT_EQ(mFeed->fHeldPostCount(), cPosts);

        EXPECT_EQ(mFeed->fWaitForPosts(c.mBoundMs), c.mEnded);
        EXPECT_EQ(fBodiesSent(), c.mSent ? bodies : std::vector<std::string>());
        for (const FakeRequest& post : ServicesFake::get().records("POST", fOwnWall()))
        {
            EXPECT_NE(post.answered, 0) << "the wait ends with the posts' answers";
        }
        EXPECT_EQ(mFeed->fHeldPostCount(), c.mEnded ? 0u : cPosts);
        EXPECT_EQ(mFailedMessages.size(), c.mEnded && !c.mSent ? cPosts : 0u);

        // The login ends (the stalled one fails once its answer is cut) before the next case.
        ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
        EXPECT_EQ(mFeed->fHeldPostCount(), 0u);
        EXPECT_EQ(mFailedMessages.size(), c.mSent ? 0u : cPosts);
        if (mServices->fHasValidSession())
        {
            ASSERT_EQ(mServices->fLogout(), 1);
            ASSERT_TRUE(mFrames.fUntil([&] { return !mServices->fIsLoginPending(); }));
        }
    }
}
} // namespace
} // namespace Gav::Online
