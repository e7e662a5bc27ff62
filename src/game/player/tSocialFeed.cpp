/*
 * Turns the wall posts of a user's feed cache into display rows and sends the user's own posts.
 * Two cache signals drive it: a new feed rebuilds the rows and asks for the profiles of authors
 * not yet known, and arriving profiles fill in the names still open. A count of resolved rows
 * links the two, and the accessors for the front end give nothing until it equals the number of
 * rows. The functions registered at the end let the UI reach those accessors by name.
 */
#include "game/player/tSocialFeed.hpp"

#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"
#include "avuservices/json/jsonWriter.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <string>

namespace Gav
{
namespace
{
Ekr::tLocalizedString fLoc(const std::string& key)
{
    return Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr(key.c_str()));
}

// The match is exact, including case: "hero" is not shown.
bool fShownSubtype(const avuservices::String& subtype)
{
    return subtype == "Hero" || subtype == "Store";
}
} // namespace

tSocialFeedPtr tSocialFeed::fCreate(Ekr::tUser& user)
{
    return tSocialFeedPtr(new tSocialFeed(user));
}

tSocialFeed::tSocialFeed(Ekr::tUser& user) : mUser(&user)
{
    const Online::tOnlineServicesPtr services = Online::tOnlineServices::fFindOrCreate(&user);
    mFeedCache = Online::tFeedCache::fFindOrCreate(services.fGetRawPtr());
    mProfileCache = Online::tProfileCache::fFindOrCreate(services.fGetRawPtr());
    // Each delegate gets its method before it is connected, so a signal finds something to call.
    // Rows are built only when the feed signal arrives, not here.
    mFeedDelegate.fBind<&tSocialFeed::fOnFeedReceived>(this);
    mProfileDelegate.fBind<&tSocialFeed::fOnProfilesReceived>(this);
    mFeedCache->mOnChanged->fConnect(&mFeedDelegate);
    mProfileCache->mOnChanged->fConnect(&mProfileDelegate);
}

tSocialFeed::~tSocialFeed()
{
    // The delegates carry a pointer to this feed, and the caches are shared and may outlive it, so
    // both are disconnected before the members go.
    mFeedDelegate.fDisconnectAll();
    mProfileDelegate.fDisconnectAll();
}

Ekr::u32 tSocialFeed::fDataCount() const noexcept
{
    // All or nothing: three rows with two names known count as 0, and as 3 once the last name is
    // in.
    return mResolvedCount == mRows.fCount() ? mRows.fCount() : 0;
}

const tSocialFeed::tWallPostUIData* tSocialFeed::fWallPostAt(Ekr::u32 index) const noexcept
{
    // The index is unsigned, so a -1 from the UI arrives as 0xFFFFFFFF and fails the bound check.
    if (mResolvedCount != mRows.fCount() || index >= mRows.fCount())
    {
        return nullptr;
    }
    // The pointer leads into the row array, which the next feed empties and refills, so it must
    // not be kept beyond that.
    return &mRows[index];
}

int tSocialFeed::fRequestFeed()
{
    return mFeedCache->fRequestFeed();
}

void tSocialFeed::fShowGamerCard(Ekr::u32 index) const
{
    // The author's card is not shown: the look-up is all there is.
    if (index < mRows.fCount())
    {
        static_cast<void>(mProfileCache->mProfiles.find(avuservices::ProfileId{mRows[index].mAuthorId}));
    }
}

int tSocialFeed::fPostToWall(const Ekr::tStringPtr& messageKey, const Ekr::tStringPtr& subtype,
                             const char* data)
{
    if (messageKey.fEmpty() || subtype.fEmpty())
    {
        return 0;
    }
    const avuservices::JsonReader object(avuservices::String(data != nullptr ? data : "{}"));
    const avuservices::WallPost post(avuservices::String(messageKey.fCStr()), avuservices::String(), object,
                                     avuservices::String("status"), avuservices::String(subtype.fCStr()));
    return mFeedCache->fSendPost(post);
}

int tSocialFeed::fPostToWall(const Ekr::tStringPtr& messageKey, const Ekr::tStringPtr& subtype,
                             const std::vector<tProfileEventLog::tFeedValue>& values)
{
    avuservices::JsonWriter data;
    for (const tProfileEventLog::tFeedValue& value : values)
    {
        const avuservices::String name(value.mName.c_str());
        if (value.mNumber)
        {
            // The number arrives as text: "7" becomes 7, so that the post carries a JSON number.
            // Text that does not start with a number gives 0.
            data.addItemToObject(name, std::strtod(value.mValue.c_str(), nullptr));
        }
        else
        {
            data.addItemToObject(name, value.mValue.c_str());
        }
    }
    // Held in a local because only a pointer to its characters is passed on; the other overload
    // parses it into an object again.
    const avuservices::String text = data.renderContent(0);
    return fPostToWall(messageKey, subtype, text.getUtf8());
}

bool tSocialFeed::fIsValidProfileId(const avuservices::String& id) noexcept
{
    const char* text = id.getUtf8();
    // A GUID text has 8+4+4+4+12 digits and four dashes, 36 characters in all. The length is
    // checked first, so the positions read below exist.
    if (id.getLength() != 36 || text == nullptr)
    {
        return false;
    }
    // Each dash follows its group: 8, then 8+1+4 = 13, then 18 and 23.
    for (const std::size_t dash : {8u, 13u, 18u, 23u})
    {
        if (text[dash] != '-')
        {
            return false;
        }
    }
    return std::string(text, 36) != "00000000-0000-0000-0000-000000000000";
}

Ekr::tLocalizedString tSocialFeed::fLocalizeMessage(const avuservices::WallPost& post)
{
    Ekr::tLocalizedString message = fLoc(post.message.getUtf8());
    if (!post.obj.isValid())
    {
        // Without a valid object there are no values, so the text keeps its tokens as they are.
        return message;
    }
    // A member's name is the token it fills. With "HeroName":"Hero_Dell" the token {HeroName} gets
    // the localised text of Hero_Dell, and "LevelNumber":7 puts 7 in place of {LevelNumber}.
    // Members of other types, such as true or a nested object, are passed over and their tokens
    // stay.
    for (const avuservices::JsonReader& member : post.obj.getItems())
    {
        const std::string name = member.getName().getUtf8();
        if (member.isTypeString())
        {
            // The string is looked up as a key and not inserted as it came, so each reader sees it
            // in their own language.
            message.fReplace(name.c_str(), fLoc(member.getValueString().getUtf8()));
        }
        else if (member.isTypeNumber())
        {
            // Narrowed to float; a number beyond the float range (which a post may carry) is
            // held at the largest float first, as the narrowing itself would be undefined.
            const double value = std::clamp(member.getValueDouble(), -static_cast<double>(FLT_MAX),
                                            static_cast<double>(FLT_MAX));
            message.fReplace(name.c_str(), Ekr::tLocalizedString::fFromFloat(static_cast<Ekr::f32>(value)));
        }
    }
    return message;
}

void tSocialFeed::fOnFeedReceived(Online::tFeedCache* cache)
{
    // Count and rows are reset together. A count left from the previous list could equal the new
    // number of rows and show them before their names are known.
    mResolvedCount = 0;
    mRows.fSetCount(0);
    // The number of posts is the upper bound, as each post gives at most one row.
    mRows.fReserve(static_cast<Ekr::u32>(cache->mPosts.size()));
    static const Ekr::tStringPtr format(cDateTimeFormat);
    avuservices::List<avuservices::ProfileId> wanted;
    for (const avuservices::WallPost& post : cache->mPosts)
    {
        const bool fromValid = fIsValidProfileId(post.fromId);
        // One valid id is enough: a post whose sender id is no GUID but whose wall owner's is
        // still makes a row, under the owner's name.
        if ((!fromValid && !fIsValidProfileId(post.toId)) || !fShownSubtype(post.subtype))
        {
            continue;
        }
        tWallPostUIData* const added = mRows.fPushBack(tWallPostUIData());
        if (added == nullptr)
        {
            // When a row cannot be added the loop stops, but the rows made so far stay and their
            // authors are still asked for below.
            break;
        }
        tWallPostUIData& row = *added;
        row.mMessage = fLocalizeMessage(post);
        // The post's own fields, as local time without any zone conversion.
        const avuservices::DateTime& created = post.createdTime;
        const Ekr::Time::tDateTime when(created.date.year, created.date.month, created.date.day,
                                        created.time.hour, created.time.minute, created.time.second);
        Ekr::tLocMgr::fInstance().fFormatDate(when, format, row.mTimeStamp);
        row.mAuthorId = fromValid ? post.fromId : post.toId;
        // An author already in the profile cache is resolved here at once and needs no request.
        if (!fResolveAuthor(row))
        {
            // One id per post: an author of several posts is asked for several times.
            wanted.push_back(avuservices::ProfileId{row.mAuthorId});
        }
    }
    // Asked for after the loop, in a single request, so that all rows exist by the time the answer
    // comes.
    if (!wanted.empty())
    {
        const std::vector<avuservices::ProfileId> ids(wanted.begin(), wanted.end());
        mProfileCache->fRequestProfiles(ids.data(), static_cast<Ekr::u32>(ids.size()));
    }
}

void tSocialFeed::fOnProfilesReceived(Online::tProfileCache*)
{
    // The whole cache is searched again for each open row. An author still missing is not asked
    // for again here, so the list stays hidden until a later profile signal or feed brings the
    // name.
    for (tWallPostUIData& row : mRows)
    {
        if (row.mResolved == 0)
        {
            fResolveAuthor(row);
        }
    }
}

bool tSocialFeed::fResolveAuthor(tWallPostUIData& row)
{
    // Keeps a row from being counted twice, which would push the count past the number of rows and
    // hide the list.
    if (row.mResolved != 0)
    {
        return true;
    }
    const auto found = mProfileCache->mProfiles.find(avuservices::ProfileId{row.mAuthorId});
    if (found == mProfileCache->mProfiles.end())
    {
        return false;
    }
    // Count and flag change together, once per row: three posts by one author add three, not one.
    ++mResolvedCount;
    row.mResolved = 1;
    row.mUserName = Ekr::tLocalizedString::fFromCString(found->second.nameOnPlatform.getUtf8());
    return true;
}

void tSocialFeed::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    using tArgs = Ekr::tFuiFunctionArgs;
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const auto row = [](void* instance) -> const tWallPostUIData&
    { return *static_cast<tWallPostUIData*>(instance); };
    // WallPostAt hands out its rows under this same class name, so the two strings have to stay
    // equal.
    store.fRegisterClass("tSocialFeed::tWallPostUIData")
        .fAddFunction(
            {"UserName", tFunction::tTextFunction([=](void* i, tArgs&) { return row(i).mUserName; })})
        .fAddFunction({"Message", tFunction::tTextFunction([=](void* i, tArgs&) { return row(i).mMessage; })})
        .fAddFunction(
            {"TimeStamp", tFunction::tTextFunction([=](void* i, tArgs&) { return row(i).mTimeStamp; })});
    const auto feed = [](void* instance) -> tSocialFeed& { return *static_cast<tSocialFeed*>(instance); };
    store.fRegisterClass("tSocialFeed")
        .fAddFunction(
            {"DataCount", tFunction::tIntFunction([=](void* i, tArgs&)
                                                  { return static_cast<Ekr::s32>(feed(i).fDataCount()); })})
        .fAddFunction({"WallPostAt", tFunction::tObjectFunction(
                                         [=](void* i, tArgs& args)
                                         {
                                             Ekr::u32 index = 0;
                                             // A missing argument, an index out of range or a list
                                             // not yet resolved all end as a null row.
                                             const tWallPostUIData* found =
                                                 args.fNextInt(index) ? feed(i).fWallPostAt(index) : nullptr;
                                             // The cast only satisfies the untyped object pointer;
                                             // the functions registered for a row just read it.
                                             return Ekr::tFuiDataStore::fInstance().fObject(
                                                 const_cast<tWallPostUIData*>(found),
                                                 "tSocialFeed::tWallPostUIData");
                                         })})
        .fAddFunction(
            {"RequestFeed", tFunction::tIntFunction([=](void* i, tArgs&) { return feed(i).fRequestFeed(); })})
        .fAddFunction({"ShowGamerCard", tFunction::tVoidFunction(
                                            [=](void* i, tArgs& args)
                                            {
                                                Ekr::u32 index = 0;
                                                if (args.fNextInt(index))
                                                {
                                                    feed(i).fShowGamerCard(index);
                                                }
                                            })});
}
} // namespace Gav
