/*
 * Tests the news, profile and feed caches together on one user's services object, with the web
 * service faked. They differ in how they take a result: news and feed replace their list, while
 * profiles are merged by id and keep their place in memory. Each test sets the replies, starts
 * requests and runs frames until the cache's change signal has been counted. Requests that should
 * not signal are followed through the fake's records by `fSettle`.
 */
#include "game/online/tProfileCache.hpp"

#include "game/online/tFeedCache.hpp"
#include "game/online/tNewsCache.hpp"
#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Online
{
namespace
{
using avuservices::testing::ServicesFake;
using avuservices::testing::text;

constexpr const char* cOtherProfile = "8c8c8c8c-1111-2222-3333-444444444444";

// The id appears in the title as well, so that a test can tell the items apart: n1 has "Title n1".
std::string fNewsItem(const std::string& id)
{
    return R"({"profileId":null,"spaceId":"5a5a5a5a-1111-2222-3333-444444444444","newsId":")" + id +
           R"(","type":"t","placement":"p","priority":1,"displayTime":5,"publicationDate":"2026-03-04T05:06:07",)"
           R"("locale":"en-US","title":"Title )" +
           id + R"(","body":"b"})";
}

// The name feeds two fields, so a new name changes both: "Quist" gives the platform id "id-Quist"
// and the platform name "Quist".
std::string fProfile(const std::string& profileId, const std::string& name)
{
    return R"({"profileId":")" + profileId + R"(","userId":"9c9c9c9c-1111-2222-3333-444444444444",)" +
           R"("platformType":"orvia","idOnPlatform":"id-)" + name + R"(","nameOnPlatform":")" + name +
           R"("})";
}

// The news, profile and feed caches of a logged-in user.
class OnlineCaches : public tOnlineFixture
{
protected:
    void SetUp() override
    {
        tOnlineFixture::SetUp();
        // Without this check a skipped base `SetUp` would be followed by lookups on a services
        // object that may not be there.
        if (IsSkipped())
        {
            return;
        }
        mNews = tNewsCache::fFindOrCreate(mServices.fGetRawPtr());
        mProfiles = tProfileCache::fFindOrCreate(mServices.fGetRawPtr());
        mFeed = tFeedCache::fFindOrCreate(mServices.fGetRawPtr());
        mNews->mOnChanged->fConnect(&mNewsChanged.mListener);
        mProfiles->mOnChanged->fConnect(&mProfilesChanged.mListener);
        mFeed->mOnChanged->fConnect(&mFeedChanged.mListener);
    }
    void fReleaseOnline() override
    {
        mNews.fRelease();
        mProfiles.fRelease();
        mFeed.fRelease();
    }
    // Frames enough for a request the test does not expect to signal to have ended.
    void fSettle(const std::string& method, const std::string& path, size_t requests)
    {
        ASSERT_TRUE(mFrames.fUntil(
            [&]
            {
                const auto sent = ServicesFake::get().records(method, path);
                return sent.size() == requests && sent.back().answered != 0;
            }));
        for (int frame = 0; frame < 20; ++frame)
        {
            mFrames.fFrame();
        }
    }
    static std::string fNewsPath() { return std::string("/v1/news?spaceId=") + kSpaceId; }
    static std::string fProfilesPath(const std::string& ids) { return "/v2/profiles?profileId=" + ids; }

    tNewsCachePtr mNews;
    tProfileCachePtr mProfiles;
    tFeedCachePtr mFeed;
    tCounted<tNewsCache*> mNewsChanged;
    tCounted<tProfileCache*> mProfilesChanged;
    tCounted<tFeedCache*> mFeedChanged;
};

TEST_F(OnlineCaches, WithoutASessionNothingIsAsked)
{
    // These two are refused before anything is sent. The own profile cannot even be named, because
    // its id comes from the session.
    EXPECT_EQ(mNews->fRequestNews(), 0);
    EXPECT_EQ(mProfiles->fRequestOwnProfile(), 0);
    EXPECT_EQ(mProfiles->fOwnProfile(), nullptr);
    // The profile and feed services fail a request without a session in their jobs: nothing is
    // stored and nothing signals.
    mProfiles->fRequestProfile(avuservices::ProfileId{kProfileId});
    mFeed->fRequestFeed();
    // The failure of the jobs arrives later, so frames are run before the caches are checked to be
    // untouched.
    for (int frame = 0; frame < 30; ++frame)
    {
        mFrames.fFrame();
    }
    EXPECT_EQ(mNewsChanged.mCalls + mProfilesChanged.mCalls + mFeedChanged.mCalls, 0u);
    EXPECT_TRUE(mProfiles->mProfiles.empty());
    EXPECT_TRUE(mFeed->mPosts.empty());
}

TEST_F(OnlineCaches, EachNewsResultReplacesTheListAndSignals)
{
    ASSERT_TRUE(fLogIn());
    // The first answer is delayed by 200 ms, which keeps that request open while the second call
    // is made and refused.
    ServicesFake::get().setReplies(
        "GET", fNewsPath(),
        {{200, R"({"news":[)" + fNewsItem("n1") + "," + fNewsItem("n2") + "]}", "", 200},
         {200, R"({"news":[]})"}});
    ASSERT_EQ(mNews->fRequestNews(), 1);
    EXPECT_EQ(mNews->fRequestNews(), 0) << "the news service takes one request at a time";
    ASSERT_TRUE(mFrames.fUntil([&] { return mNewsChanged.mCalls == 1; }));
    EXPECT_EQ(mNewsChanged.mLast, mNews.fGetRawPtr());
    ASSERT_EQ(mNews->mNews.size(), 2u);
    EXPECT_EQ(text(mNews->mNews.front().title), "Title n1");

    // A logout forgets the news the library keeps, so that the next request asks again; its
    // empty answer empties the list and still signals.
    tCounted<tOnlineServices*> logout;
    // The logout reports its end through the login signal, so the listener goes there.
    mServices->mOnLogin->fConnect(&logout.mListener);
    ASSERT_EQ(mServices->fLogout(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return logout.mCalls == 1; }));
    // The logout has ended the session, and a news request without one returns 0, so a new login
    // comes first.
    ASSERT_TRUE(fLogIn());
    ASSERT_EQ(mNews->fRequestNews(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mNewsChanged.mCalls == 2; }));
    EXPECT_TRUE(mNews->mNews.empty());
}

TEST_F(OnlineCaches, ProfilesAreOverwrittenWholeAndTheOwnOneIsFound)
{
    ASSERT_TRUE(fLogIn());
    // Having a session is not enough: the lookup reads the cache and starts no request of its own.
    EXPECT_EQ(mProfiles->fOwnProfile(), nullptr) << "not fetched yet";
    ServicesFake::get().setReply("GET", fProfilesPath(kProfileId),
                                 {200, R"({"profiles":[)" + fProfile(kProfileId, "Dell") + "]}"});
    ASSERT_EQ(mProfiles->fRequestOwnProfile(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mProfilesChanged.mCalls == 1; }));
    // Kept until the end of the test, to show that neither a new entry nor an overwrite moves this
    // one.
    const avuservices::ProfileInfo* own = mProfiles->fOwnProfile();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(text(own->nameOnPlatform), "Dell");

    ServicesFake::get().setReply("GET", fProfilesPath(cOtherProfile),
                                 {200, R"({"profiles":[)" + fProfile(cOtherProfile, "Other") + "]}"});
    ASSERT_EQ(mProfiles->fRequestProfile(avuservices::ProfileId{cOtherProfile}), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mProfilesChanged.mCalls == 2; }));
    // The second result is added to the first instead of replacing it.
    EXPECT_EQ(mProfiles->mProfiles.size(), 2u);

    // The own profile again, every text changed: the entry stays where it was, overwritten.
    std::string changed = fProfile(kProfileId, "Quist");
    // The 5 is the length of "orvia", so the whole platform name is exchanged and the JSON around
    // it stays intact.
    changed.replace(changed.find("orvia"), 5, "steam");
    ServicesFake::get().setReply("GET", fProfilesPath(kProfileId),
                                 {200, R"({"profiles":[)" + changed + "]}"});
    ASSERT_EQ(mProfiles->fRequestOwnProfile(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mProfilesChanged.mCalls == 3; }));
    // The same address as before the overwrite; the checks after it read the new texts through the
    // old pointer.
    EXPECT_EQ(mProfiles->fOwnProfile(), own);
    EXPECT_EQ(text(own->nameOnPlatform), "Quist");
    EXPECT_EQ(text(own->idOnPlatform), "id-Quist");
    EXPECT_EQ(text(own->platformType), "steam");
    // Overwriting one entry leaves the others as they were.
    EXPECT_EQ(text(mProfiles->mProfiles.at(avuservices::ProfileId{cOtherProfile}).nameOnPlatform), "Other");
}

TEST_F(OnlineCaches, ASentPostWaitsForTheNextFeed)
{
    ASSERT_TRUE(fLogIn());
    const std::string ownWall = std::string("/v1/profiles/") + kProfileId + "/wall";
    // The same post serves as the answer to the sending and later as the content of the feed.
    const std::string post =
        std::string(R"({"id":"p1","from":{"id":")") + kProfileId + R"("},"to":{"id":")" + kProfileId +
        R"("},"type":"status","subtype":"Hero","message":"SocialFeed_LevelUp","obj":{}})";
    ServicesFake::get().setReply("POST", ownWall, {200, R"({"post":)" + post + "}"});
    const avuservices::WallPost levelUp(
        avuservices::String("SocialFeed_LevelUp"), avuservices::String(),
        avuservices::JsonReader(avuservices::String(R"({"HeroName":"H","LevelNumber":3})")),
        avuservices::String("status"), avuservices::String("Hero"));
    ASSERT_EQ(mFeed->fSendPost(levelUp), 1);
    // Sending fires no change signal, so the test waits for the answered request. The answer
    // already contains the post, yet the cache does not take it from there.
    fSettle("POST", ownWall, 1);
    EXPECT_EQ(mFeedChanged.mCalls, 0u);
    EXPECT_TRUE(mFeed->mPosts.empty());

    // With no friends in the answer, the feed is asked for the own profile id alone, which is what
    // the feed path below expects.
    ServicesFake::get().setReply("GET", std::string("/v2/profiles/") + kProfileId + "/friends",
                                 {200, R"({"friends":[]})"});
    const std::string feedPath = std::string("/v1/wall?offset=0&limit=100&profileIds=") + kProfileId;
    // The first feed holds the post and the second is empty, so the second result has to clear
    // what the first one stored.
    ServicesFake::get().setReplies("GET", feedPath,
                                   {{200, R"({"posts":[)" + post + "]}"}, {200, R"({"posts":[]})"}});
    ASSERT_EQ(mFeed->fRequestFeed(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mFeedChanged.mCalls == 1; }));
    ASSERT_EQ(mFeed->mPosts.size(), 1u);
    EXPECT_EQ(text(mFeed->mPosts.front().message), "SocialFeed_LevelUp");
    ASSERT_EQ(mFeed->fRequestFeed(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mFeedChanged.mCalls == 2; }));
    EXPECT_TRUE(mFeed->mPosts.empty()) << "an empty feed empties the cache";
}

TEST_F(OnlineCaches, ReleasingACacheWithARequestPendingRunsNoHandler)
{
    ASSERT_TRUE(fLogIn());
    // Both answers are delayed by 300 ms, so both requests are still open when the caches are
    // released.
    ServicesFake::get().setReply("GET", fNewsPath(), {200, R"({"news":[)" + fNewsItem("n1") + "]}", "", 300});
    ServicesFake::get().setReply("GET", fProfilesPath(kProfileId),
                                 {200, R"({"profiles":[)" + fProfile(kProfileId, "D") + "]}", "", 300});
    ASSERT_EQ(mNews->fRequestNews(), 1);
    ASSERT_EQ(mProfiles->fRequestOwnProfile(), 1);
    // These are the last handles, so the caches and their wait lists are destroyed here while the
    // services object lives on.
    mNews.fRelease();
    mProfiles.fRelease();
    // Waits until both answers have gone out and frames have run, so that a handler left behind
    // would have shown itself in the counts.
    fSettle("GET", fNewsPath(), 1);
    fSettle("GET", fProfilesPath(kProfileId), 1);
    EXPECT_EQ(mNewsChanged.mCalls + mProfilesChanged.mCalls, 0u);
    const tNewsCachePtr fresh = tNewsCache::fFindOrCreate(mServices.fGetRawPtr());
    EXPECT_TRUE(fresh->mNews.empty()) << "a new, empty cache";
}
} // namespace
} // namespace Gav::Online
