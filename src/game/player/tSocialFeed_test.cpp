#include "game/player/tSocialFeed.hpp"

#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace SocialFeedTest
{
using avuservices::testing::ServicesFake;

constexpr const char* cAuthor = "8c8c8c8c-1111-2222-3333-444444444444";
constexpr const char* cOther = "7d7d7d7d-1111-2222-3333-444444444444";

avuservices::WallPost fPost(const char* from, const char* to, const char* subtype,
                            const char* message = "Key", const char* obj = "{}")
{
    avuservices::WallPost post;
    post.fromId = from;
    post.toId = to;
    post.subtype = subtype;
    post.message = message;
    post.obj = avuservices::JsonReader(avuservices::String(obj));
    post.createdTime = avuservices::DateTime(2026, 3, 4, 15, 6, 7);
    return post;
}

std::string fNarrow(const Ekr::tLocalizedString& text)
{
    const std::u16string_view view = text.fView();
    return std::string(view.begin(), view.end());
}

class SocialFeed : public Online::tOnlineFixture
{
protected:
    void SetUp() override
    {
        tOnlineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
        {
            return;
        }
        mSources.mTexts = {{"SocialFeed_DateTimeFormat", u"{DD}.{MM}.{YYYY} {hh}:{mm} {AMPM}"},
                           {"SocialFeed_LevelUp", u"{HeroName} reached level {LevelNumber} {Flag} {Absent}"},
                           {"Hero_Dell", u"Dell"},
                           {"Key", u"text"}};
        Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
        loc.fUnload();
        loc.fSetSources(&mSources);
        loc.fLoadStringTables();
        mFeed = tSocialFeed::fCreate(*mUser);
    }
    void fReleaseOnline() override
    {
        mFeed = nullptr;
        Ekr::tLocMgr::fInstance().fUnload();
        Ekr::tLocMgr::fInstance().fSetSources(nullptr);
    }
    // The feed cache receives the posts, as a successful feed answer gives them.
    void fReceive(std::initializer_list<avuservices::WallPost> posts)
    {
        Online::tFeedCache& cache = *mFeed->fFeedCache();
        cache.mPosts.assign(posts.begin(), posts.end());
        cache.mChangedSignal.fFire(&cache);
    }
    // The profile look-ups that ask for the test's authors.
    static std::size_t fProfileRequests()
    {
        std::size_t count = 0;
        for (const avuservices::testing::FakeRequest& request : ServicesFake::get().records())
        {
            count += request.path.rfind("/v2/profiles", 0) == 0 && request.path.find(cAuthor) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    void fFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            mFrames.fFrame();
        }
    }

    Ekr::Testing::tEnglishSources mSources;
    tSocialFeedPtr mFeed;
};

// Only "Hero" and "Store" posts with a valid poster or wall owner make rows; an author of three
// posts is asked for three times in one request, and nothing shows until the answer is in.
TEST_F(SocialFeed, RowsShowOnceEveryAuthorIsKnown)
{
    ASSERT_TRUE(fLogIn());
    fReceive({fPost(cAuthor, cAuthor, "Level"), fPost(cAuthor, "", "hero")});
    fFrames(20);
    EXPECT_EQ(mFeed->fRows().fCount(), 0u);
    EXPECT_EQ(mFeed->fDataCount(), 0u);
    EXPECT_EQ(fProfileRequests(), 0u) << "no row, no profile request";

    const std::string path = std::string("/v2/profiles?profileId=") + cAuthor + "," + cAuthor + "," + cAuthor;
    ServicesFake::get().setReply(
        "GET", path,
        {200, std::string(R"({"profiles":[{"profileId":")") + cAuthor +
                  R"(","userId":"9c9c9c9c-1111-2222-3333-444444444444","platformType":"orvia",)"
                  R"("idOnPlatform":"id-1","nameOnPlatform":"Quist"}]})"});
    tSocialFeed& feed = *mFeed;
    fReceive({fPost("not-a-guid", cAuthor, "Hero"), fPost(cAuthor, "", "Store"),
              fPost("00000000-0000-0000-0000-000000000000", "", "Hero"), fPost(cAuthor, cOther, "Hero")});
    ASSERT_EQ(feed.fRows().fCount(), 3u);
    EXPECT_EQ(feed.fDataCount(), 0u);
    EXPECT_EQ(feed.fWallPostAt(0), nullptr);
    ASSERT_TRUE(mFrames.fUntil([&] { return feed.fDataCount() == 3u; }));
    EXPECT_EQ(ServicesFake::get().records("GET", path).size(), 1u);
    for (Ekr::u32 i = 0; i < 3; ++i)
    {
        ASSERT_NE(feed.fWallPostAt(i), nullptr);
        EXPECT_EQ(fNarrow(feed.fWallPostAt(i)->mUserName), "Quist");
    }
    EXPECT_EQ(feed.fWallPostAt(3), nullptr);
    EXPECT_EQ(feed.fWallPostAt(0xFFFFFFFFu), nullptr) << "-1 as the movie passes it";
    EXPECT_EQ(fNarrow(feed.fWallPostAt(0)->mTimeStamp), "04.03.2026 03:06 PM");
}

// Message tokens take the localised text of a string member and the number of a number member;
// other members and tokens without a member stay. One author missing hides every row.
TEST_F(SocialFeed, MessagesFillTheirTokensAndOneMissingAuthorHidesAll)
{
    avuservices::ProfileInfo known;
    known.nameOnPlatform = "Dell";
    mFeed->fProfileCache()->mProfiles[avuservices::ProfileId{cOther}] = known;
    fReceive({fPost(cOther, "", "Hero", "SocialFeed_LevelUp",
                    R"({"HeroName":"Hero_Dell","LevelNumber":7,"Flag":true,"Nested":{"a":1}})"),
              fPost(cAuthor, "", "Hero")});
    ASSERT_EQ(mFeed->fRows().fCount(), 2u);
    EXPECT_EQ(fNarrow(mFeed->fRows()[0].mMessage), "Dell reached level 7 {Flag} {Absent}");
    EXPECT_EQ(mFeed->fRows()[0].mResolved, 1u);
    EXPECT_EQ(mFeed->fDataCount(), 0u);
    EXPECT_EQ(mFeed->fWallPostAt(0), nullptr);

    mFeed->fProfileCache()->mProfiles[avuservices::ProfileId{cAuthor}] = known;
    mFeed->fOnProfilesReceived(mFeed->fProfileCache());
    EXPECT_EQ(mFeed->fDataCount(), 2u);
    mFeed->fShowGamerCard(7);

    // Another player's post may carry a number beyond the float range and member names longer
    // than any token: the number is held at the largest float, the long name replaces nothing.
    const std::string longName(300, 'N');
    const avuservices::WallPost hostile =
        fPost(cOther, "", "Hero", "SocialFeed_LevelUp",
              (R"({"LevelNumber":1e300,")" + longName + R"(":"Hero_Dell"})").c_str());
    const std::string text = fNarrow(tSocialFeed::fLocalizeMessage(hostile));
    EXPECT_EQ(text.find("{LevelNumber}"), std::string::npos) << text;
    EXPECT_NE(text.find("{HeroName} reached level "), std::string::npos) << text;
}

// A post needs both keys; one without data carries the empty object.
TEST_F(SocialFeed, PostsNeedBothKeysAndDefaultToTheEmptyObject)
{
    EXPECT_EQ(mFeed->fPostToWall(Ekr::tStringPtr(""), Ekr::tStringPtr("Hero"), nullptr), 0);
    EXPECT_EQ(mFeed->fPostToWall(Ekr::tStringPtr("SocialFeed_LevelUp"), Ekr::tStringPtr(), nullptr), 0);
    ASSERT_TRUE(fLogIn());
    ASSERT_EQ(
        mFeed->fPostToWall(Ekr::tStringPtr("SocialFeed_CampaignComplete"), Ekr::tStringPtr("Hero"), nullptr),
        1);
    std::string body;
    ASSERT_TRUE(mFrames.fUntil(
        [&]
        {
            for (const avuservices::testing::FakeRequest& request : ServicesFake::get().records())
            {
                if (request.method == "POST" &&
                    request.body.find("SocialFeed_CampaignComplete") != std::string::npos)
                {
                    body = request.body;
                    return true;
                }
            }
            return false;
        }));
    EXPECT_NE(body.find(R"("obj":{})"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("subtype":"Hero")"), std::string::npos) << body;
}

// The player's own achievement goes to its wall with its values as the post's object: a text as
// a string, a number as a number.
TEST_F(SocialFeed, AnAchievementsValuesBecomeThePostsObject)
{
    ASSERT_TRUE(fLogIn());
    ASSERT_EQ(mFeed->fPostToWall(Ekr::tStringPtr("SocialFeed_LevelUp"), Ekr::tStringPtr("Hero"),
                                 {{"HeroName", "Hero_Dell"}, {"LevelNumber", "7", true}}),
              1);
    std::string body;
    ASSERT_TRUE(mFrames.fUntil(
        [&]
        {
            for (const avuservices::testing::FakeRequest& request : ServicesFake::get().records())
            {
                if (request.method == "POST" && request.body.find("SocialFeed_LevelUp") != std::string::npos)
                {
                    body = request.body;
                    return true;
                }
            }
            return false;
        }));
    EXPECT_NE(body.find(R"("obj":{"HeroName":"Hero_Dell","LevelNumber":7})"), std::string::npos) << body;
}
} // namespace SocialFeedTest
} // namespace Gav
