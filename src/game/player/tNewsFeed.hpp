#pragma once

// The news the online services deliver for a player, as the front-end movie reads it: a list of
// items with a title and a description, rebuilt whenever the user's news cache reports new
// news, after which the front-end movie hears "OnNewsChanged" (nothing is sent while no
// front-end movie is loaded). The movie reads "NewsAt" 0, 1, 2 ... until a null instance.
// Main thread only.

#include "avuservices/services/newsClient.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "game/online/tNewsCache.hpp"

#include <vector>

namespace Gav
{
class tNewsFeed;
using tNewsFeedPtr = Ekr::tRefCounterPtr<tNewsFeed>;

class tNewsFeed : public Ekr::tRefCounter
{
public:
    static constexpr const char* cDataStoreName = "tNewsFeed";
    static constexpr const char* cInfoDataStoreName = "tNewsFeed::tNewsInfo";

    struct tNewsInfo
    {
        Ekr::tLocalizedString Title;
        Ekr::tLocalizedString Description;
    };

    // A feed listening to the news cache of the user's online services (made on first use).
    static tNewsFeedPtr fCreate(Online::tOnlineServices* services);
    // A feed listening to the cache; with none it only holds what it is given.
    explicit tNewsFeed(Online::tNewsCachePtr news = {});
    tNewsFeed(const tNewsFeed&) = delete;
    tNewsFeed& operator=(const tNewsFeed&) = delete;

    // The news list replaces the items, in its order; the front-end movie is told.
    void fOnNewsChanged(const avuservices::List<avuservices::NewsInfo>& news);
    const std::vector<tNewsInfo>& fItems() const noexcept { return mItems; }
    // Null past the items.
    tNewsInfo* fNewsAt(Ekr::s32 index) noexcept;

    // The UI classes "tNewsFeed::tNewsInfo" ("Title", "Description") and "tNewsFeed" ("NewsAt").
    static void fExportFuiInterface();

private:
    void fOnCacheChanged(Online::tNewsCache* cache);

    std::vector<tNewsInfo> mItems;
    Online::tNewsCachePtr mNews;
    Ekr::tCallbackListener<Online::tNewsCache*> mListener;
};
} // namespace Gav
