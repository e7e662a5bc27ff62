#pragma once

// The clan record of a user on the game's web backend: the name of the user's current clan
// (none: empty), its members, and the requests about it: the user's clan ("GET"
// "/v1/game/clans/me?includemembers=true", queue 1), joining one by name ("POST"
// "/v1/game/clans/members/me?includeallmembers=true", queue 0) and leaving it ("DELETE"
// "/v1/game/clans/members/me", queue 0). One record per web-backend client, found through a
// process-wide list (newest first); a new record asks for the user's clan at once. After every
// finished request the change event fires with the record; a reply of 200 is read (a body that
// is no object changes nothing) and marks the record initialised.
//
// Every request the record makes is also noted in order (`fQueuedRequests`); a record without
// a client sends nothing. Shown to the Flash UI as "Client::tClan" ("Initialized", "Name",
// "MemberCount", "IndexMember") and "Client::tClanMember". Main thread only.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tLockedList.hpp"
#include "engine/base/containers/tLockedWeakPtr.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequest.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tJsonObject;
class tLocalizedString;
} // namespace Ekr

namespace Gav::Client
{
class tClan;
using tClanWeakPtr = Ekr::tLockedWeakPtr<tClan>;

// A finished clan request: its HTTP status, whether the backend flagged an error, and the clan
// name its reply carries.
struct tClanReply
{
    Ekr::s32 mHttpStatus = 0;
    bool mError = false;
    std::string mClanName;
};

class tClanMember : public Ekr::tRefCounter
{
public:
    // "UserId" (a string holding a decimal number; anything else leaves 0) and "ExternalUId".
    void fReadJson(const Ekr::tJsonObject& object);

    Ekr::s64 mUserId = 0;
    Ekr::tStringPtr mExternalUId;
    tClanWeakPtr mClan;
};
using tClanMemberPtr = Ekr::tRefCounterPtr<tClanMember>;

class tClan : public Ekr::tRefCounter
{
public:
    struct tRequest
    {
        std::string mMethod;
        std::string mPath;
        bool operator==(const tRequest&) const = default;
    };
    using tChangedEvent = Ekr::tCallbackEvent<tClan*>;
    using tChangedSlot = Ekr::tCallbackListener<tClan*>;

    // The record of the client (null included), made when there is none.
    static Ekr::tRefCounterPtr<tClan> fFindForPlayer(tClient* client);
    // The records, newest first.
    static tClan* fFirst() noexcept;
    tClan* fNext() const noexcept { return mNext; }

    // A record without a client asks nothing; one with a client asks for the user's clan.
    explicit tClan(tClient* client = nullptr);
    ~tClan() override;
    tClan(const tClan&) = delete;
    tClan& operator=(const tClan&) = delete;

    const std::string& fName() const noexcept { return mName; }
    // A name known from a reply: the record counts as initialised.
    void fSetName(std::string name);
    // Whether the user is in a clan.
    bool fHasCurrentClan() const noexcept { return !mName.empty(); }
    bool fInitialized() const noexcept { return mInitialized != 0; }
    const Ekr::tGrowableArray<tClanMemberPtr>& fMembers() const noexcept { return mMembers; }
    tClient* fClient() const noexcept { return mClient.fGet(); }

    // The queued request, or null when nothing was sent (no client or connection, or a
    // precondition failed: a join needs a name other than the current one, byte for byte; a
    // leave needs an initialised record with a clan).
    tHttpRequestPtr fRequestMyClan();
    tHttpRequestPtr fRequestJoin(const char* name);
    tHttpRequestPtr fRequestLeave();
    const std::vector<tRequest>& fQueuedRequests() const noexcept { return mQueued; }

    // {"clanname":"<name>"} by the engine's JSON writer.
    static std::string fBuildJoinBody(const char* name);
    // Reads a reply body; false (nothing changes) for one that is not an object.
    bool fParseResponse(std::string_view body);
    void fReadJson(const Ekr::tJsonObject& object);

    // The localised "Clans_AttachName" with "{PlatformName}" the given name and "{ClanName}"
    // the clan's; unchanged without a clan or without that text.
    void fDecorateName(Ekr::tLocalizedString& name) const;
    // The pattern with every "{PlatformName}" the name and every "{ClanName}" the clan name
    // (widened byte by byte), given back in the name.
    static void fApplyAttachPattern(Ekr::tLocalizedString pattern, const std::string& clanName,
                                    Ekr::tLocalizedString& name);

    tChangedEvent& fChangedEvent() noexcept { return mChanged; }
    Ekr::tLockedList& fWeakList() noexcept { return mWeakList; }

    // Registers "Client::tClanMember" and "Client::tClan" with the UI data store.
    static void fExportFuiInterface();

private:
    tHttpRequestPtr fQueue(const char* method, const char* path, const char* body, Ekr::u32 queue,
                           tRequestSlot& slot);
    void fOnMyClanComplete(tRequestBase* request);
    void fOnJoinComplete(tRequestBase* request);
    void fOnLeaveComplete(tRequestBase* request);
    void fRelinkMembers();

    tClan* mPrevious = nullptr;
    tClan* mNext = nullptr;
    Ekr::tLockedList mWeakList;
    Ekr::s32 mInitialized = 0;
    tClientWeakPtr mClient;
    tChangedEvent mChanged;
    std::string mName;
    Ekr::tGrowableArray<tClanMemberPtr> mMembers;
    tRequestSlot mOnMyClan;
    tRequestSlot mOnJoin;
    tRequestSlot mOnLeave;
    std::vector<tRequest> mQueued;
};
using tClanPtr = Ekr::tRefCounterPtr<tClan>;
} // namespace Gav::Client
