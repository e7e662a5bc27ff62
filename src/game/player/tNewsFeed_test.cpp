#include "game/player/tNewsFeed.hpp"

#include "game/uidata/tLobbyServices.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;

// The front end as the feed sees it: loaded or not, and the calls made on its movie.
struct tFakeFrontEnd final : tLobbyServices
{
    bool fFrontEndLoaded() override { return mLoaded; }
    void fCallFrontEnd(const char* path) override { mCalls.emplace_back(path); }

    bool mLoaded = true;
    std::vector<std::string> mCalls;
};

avuservices::NewsInfo fNews(const char* title, const char* body)
{
    avuservices::NewsInfo news;
    news.title = title;
    news.body = body;
    return news;
}

tDataStoreResult fAsk(void* instance, const char* type, const char* name, tDataStoreResult::eKind kind,
                      Ekr::tFuiFunctionArgs args = {})
{
    tDataStoreResult result;
    const Ekr::tDataStoreObject object = Ekr::tFuiDataStore::fInstance().fObject(instance, type);
    EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, args, result)) << name;
    return result;
}

// New news replaces the items in the service's order (texts decoded from UTF-8) and tells the
// front end, also when the list is empty; without a front-end movie the list changes silently.
TEST(tNewsFeed, NewsReplacesTheItemsAndTellsTheFrontEnd)
{
    tNewsFeed::fExportFuiInterface();
    tFakeFrontEnd frontEnd;
    tLobbyServices::tScoped scope(frontEnd);
    const tNewsFeedPtr feed(new tNewsFeed());

    avuservices::List<avuservices::NewsInfo> news;
    news.push_back(fNews("Patch", "Two new maps"));
    news.push_back(fNews("Caf\xc3\xa9", "Open"));
    feed->fOnNewsChanged(news);
    ASSERT_EQ(feed->fItems().size(), 2u);
    EXPECT_EQ(frontEnd.mCalls, std::vector<std::string>{"OnNewsChanged"});

    const Ekr::tDataStoreObject second =
        fAsk(feed.fGetRawPtr(), tNewsFeed::cDataStoreName, "NewsAt", tDataStoreResult::cObject, {1}).mObject;
    ASSERT_EQ(second.mInstance, &feed->fItems()[1]);
    tDataStoreResult title;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(second, "Title", tDataStoreResult::cText, {}, title));
    EXPECT_EQ(title.mText.fView(), std::u16string_view(u"Caf\u00e9"));
    EXPECT_EQ(fAsk(feed.fGetRawPtr(), tNewsFeed::cDataStoreName, "NewsAt", tDataStoreResult::cObject, {2})
                  .mObject.mInstance,
              nullptr);
    tDataStoreResult refused;
    EXPECT_FALSE(Ekr::tFuiDataStore::fRequest(second, "Description", tDataStoreResult::cInt, {}, refused));

    feed->fOnNewsChanged({});
    EXPECT_TRUE(feed->fItems().empty());
    EXPECT_EQ(frontEnd.mCalls, (std::vector<std::string>{"OnNewsChanged", "OnNewsChanged"}));

    frontEnd.mLoaded = false;
    feed->fOnNewsChanged(news);
    EXPECT_EQ(feed->fItems().size(), 2u);
    EXPECT_EQ(frontEnd.mCalls.size(), 2u) << "no front-end movie: nothing sent";
}
} // namespace
} // namespace Gav
