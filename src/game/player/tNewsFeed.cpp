/*
 * Turns the news of the online cache into localized strings and offers them to the front-end
 * movie. A cache change arrives through the listener, rebuilds the item list and then calls the
 * movie, which reads the items back one by one through the registered data store functions. The
 * item pointers handed out lead into the feed's own vector, so a rebuild invalidates them.
 */
#include "game/player/tNewsFeed.hpp"

#include "game/uidata/tLobbyServices.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tLocalizedString fWide(std::string_view utf8)
{
    // The length passed on counts UTF-16 units, not bytes: "Caf\xc3\xa9" is 5 bytes but 4 units.
    const std::u16string wide = StringUtil::fUtf8ToWide(utf8);
    tLocalizedString text;
    text.fSet(wide.c_str(), static_cast<s32>(wide.size()));
    return text;
}

const char* fText(const avuservices::String& text)
{
    const char* utf8 = text.getUtf8();
    // The result becomes a std::string_view in fWide, which must not be built from a null pointer.
    return utf8 != nullptr ? utf8 : "";
}
} // namespace

tNewsFeedPtr tNewsFeed::fCreate(Online::tOnlineServices* services)
{
    // Without services the feed gets a null cache, so the constructor connects nothing.
    return tNewsFeedPtr(new tNewsFeed(services != nullptr ? Online::tNewsCache::fFindOrCreate(services)
                                                          : Online::tNewsCachePtr()));
}

tNewsFeed::tNewsFeed(Online::tNewsCachePtr news) : mNews(std::move(news))
{
    // Bound before it is connected, so that a change reported by the cache finds its handler.
    mListener.fBind<&tNewsFeed::fOnCacheChanged>(this);
    if (mNews)
    {
        mNews->mOnChanged->fConnect(&mListener);
    }
}

void tNewsFeed::fOnCacheChanged(Online::tNewsCache* cache)
{
    if (cache != nullptr)
    {
        fOnNewsChanged(cache->mNews);
    }
}

void tNewsFeed::fOnNewsChanged(const avuservices::List<avuservices::NewsInfo>& news)
{
    mItems.clear();
    for (const avuservices::NewsInfo& entry : news)
    {
        mItems.push_back({fWide(fText(entry.title)), fWide(fText(entry.body))});
    }
    // The items are complete before the movie is called, so a movie that asks for "NewsAt" from
    // within the call already reads the new list.
    tLobbyServices& services = tLobbyServices::fGet();
    if (services.fFrontEndLoaded())
    {
        services.fCallFrontEnd("OnNewsChanged");
    }
}

tNewsFeed::tNewsInfo* tNewsFeed::fNewsAt(s32 index) noexcept
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge index. With two
    // items 0 and 1 give an item; -1 and 2 give null.
    return index >= 0 && static_cast<std::size_t>(index) < mItems.size() ? &mItems[static_cast<std::size_t>(index)]
                                                                          : nullptr;
}

namespace
{
// A text member: read without a value, set with one.
tDataStoreFunction fTextMember(const char* name, tLocalizedString tNewsFeed::tNewsInfo::* member)
{
    // One function serves as getter and setter: an argument overwrites the member first, and the
    // return value is the text as it then stands. A text set this way lasts until the next rebuild
    // of the items.
    return {name, tDataStoreFunction::tTextFunction(
                      [member](void* instance, tFuiFunctionArgs& args)
                      {
                          tNewsFeed::tNewsInfo& info = *static_cast<tNewsFeed::tNewsInfo*>(instance);
                          if (args.fHasNext())
                          {
                              info.*member = fWide(args.fNextString());
                          }
                          return info.*member;
                      })};
}
} // namespace

void tNewsFeed::fExportFuiInterface()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cInfoDataStoreName)
        .fAddFunction(fTextMember("Title", &tNewsInfo::Title))
        .fAddFunction(fTextMember("Description", &tNewsInfo::Description));
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"NewsAt", tDataStoreFunction::tObjectFunction(
                                     [](void* instance, tFuiFunctionArgs& args)
                                     {
                                         tNewsInfo* item = static_cast<tNewsFeed*>(instance)->fNewsAt(args.fNextInt());
                                         return tFuiDataStore::fInstance().fObject(item, cInfoDataStoreName);
                                     })});
}
} // namespace Gav
