#pragma once

// The social feed of a player with a local user, for the front end ("socialFeed" of the
// player's UI data): the recent "Hero" and "Store" posts of the user's feed cache as display
// rows with their localised texts, shown only once every author's name has come from the
// profile cache; and the player's own posts to the wall. The texts of other players' posts are
// only ever localisation keys and replacement values, never formats. Main thread only.

#include "avuservices/services/wall.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/online/tFeedCache.hpp"
#include "game/online/tProfileCache.hpp"
#include "game/profile/tProfileEventLog.hpp"

namespace Ekr
{
class tUser;
} // namespace Ekr

namespace Gav
{
class tSocialFeed;
using tSocialFeedPtr = Ekr::tRefCounterPtr<tSocialFeed>;

class tSocialFeed : public Ekr::tRefCounter
{
public:
    // One row of the list the front end shows.
    struct tWallPostUIData
    {
        Ekr::tLocalizedString mUserName;
        Ekr::tLocalizedString mTimeStamp;
        Ekr::tLocalizedString mMessage;
        avuservices::String mAuthorId;
        Ekr::u32 mResolved = 0;
    };

    static constexpr const char* cDateTimeFormat = "SocialFeed_DateTimeFormat";

    // A new feed with one reference.
    static tSocialFeedPtr fCreate(Ekr::tUser& user);
    explicit tSocialFeed(Ekr::tUser& user);
    ~tSocialFeed() override;
    tSocialFeed(const tSocialFeed&) = delete;
    tSocialFeed& operator=(const tSocialFeed&) = delete;

    // The row count once every row has its author's name, else 0.
    Ekr::u32 fDataCount() const noexcept;
    // The row while every row is resolved and the index is below the count, else null.
    const tWallPostUIData* fWallPostAt(Ekr::u32 index) const noexcept;
    // 1 when the feed request was started, 0 when it could not be.
    int fRequestFeed();
    // Looks the row's author up; nothing is shown.
    void fShowGamerCard(Ekr::u32 index) const;
    // Posts the message key with the subtype and the values of its tokens (a JSON object text;
    // none: "{}"); 0 and nothing sent when a key is empty, else what the send answers.
    int fPostToWall(const Ekr::tStringPtr& messageKey, const Ekr::tStringPtr& subtype, const char* data);
    // The same with the values as the object's members: a text as a string (the reader takes
    // it as a localisation key), a number as a number.
    int fPostToWall(const Ekr::tStringPtr& messageKey, const Ekr::tStringPtr& subtype,
                    const std::vector<tProfileEventLog::tFeedValue>& values);

    // The received list's posts as rows, asking for the profiles of authors not known yet.
    void fOnFeedReceived(Online::tFeedCache* cache);
    // Newly received profiles: every unresolved row is resolved again.
    void fOnProfilesReceived(Online::tProfileCache* cache);

    // Whether the text is a profile id: a GUID text other than the all-zero one.
    static bool fIsValidProfileId(const avuservices::String& id) noexcept;
    // The message key localised with the post's "obj" members as the values of its tokens.
    static Ekr::tLocalizedString fLocalizeMessage(const avuservices::WallPost& post);

    const Ekr::tGrowableArray<tWallPostUIData>& fRows() const noexcept { return mRows; }
    Online::tFeedCache* fFeedCache() const noexcept { return mFeedCache.fGetRawPtr(); }
    Online::tProfileCache* fProfileCache() const noexcept { return mProfileCache.fGetRawPtr(); }

    // "tSocialFeed" ("DataCount", "WallPostAt", "RequestFeed", "ShowGamerCard") and
    // "tSocialFeed::tWallPostUIData" ("UserName", "Message", "TimeStamp").
    static void fExportFuiInterface();

private:
    // Whether the row has its author's name now.
    bool fResolveAuthor(tWallPostUIData& row);

    Ekr::tCallbackListener<Online::tFeedCache*> mFeedDelegate;
    Ekr::tCallbackListener<Online::tProfileCache*> mProfileDelegate;
    Online::tFeedCachePtr mFeedCache;
    Online::tProfileCachePtr mProfileCache;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::u32 mResolvedCount = 0;
    Ekr::tGrowableArray<tWallPostUIData> mRows;
};
} // namespace Gav
