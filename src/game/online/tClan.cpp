/*
 * Keeps the clan records and carries their requests to the web backend and back. A request passes
 * its precondition, is noted and queued by fQueue, and returns through the slot of its kind, whose
 * handler updates the record and then fires the change event. The records form a doubly linked
 * list without owning one another: the constructor puts a record in front and the destructor takes
 * it out. Members refer back to their record through weak pointers, renewed after each read of a
 * reply.
 */
#include "game/online/tClan.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/json/tJsonWriter.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"
#include "game/webbackend/request/WebJson.hpp"

#include <sstream>

namespace Gav::Client
{
namespace
{
// The records, newest first.
tClan* gFirst = nullptr;

constexpr const char* cClanClassName = "Client::tClan";
// Used both to register the class and to hand out its instances in "IndexMember", so the two
// cannot drift apart.
constexpr const char* cMemberClassName = "Client::tClanMember";

const Ekr::tStringPtr& fAttachNameId()
{
    // Built on the first call and not at program start, so it does not depend on the order in
    // which static objects are constructed.
    static const Ekr::tStringPtr id("Clans_AttachName");
    return id;
}

// The newest record whose client is still there.
tClan* fNewestWithClient()
{
    for (tClan* clan = tClan::fFirst(); clan != nullptr; clan = clan->fNext())
    {
        // The record refers to its client weakly and can outlive it while someone still holds the
        // record, so such records are passed over.
        if (clan->fClient() != nullptr)
        {
            return clan;
        }
    }
    return nullptr;
}

void fJoinCommand(void* tag, Ekr::tDevVarCallbackArgs&)
{
    if (tClan* const clan = fNewestWithClient())
    {
        // The tag is the clan name given at registration. The returned request is dropped, as the
        // outcome arrives through the record's own slot.
        clan->fRequestJoin(static_cast<const char*>(tag));
    }
}

void fLeaveCommand(void*, Ekr::tDevVarCallbackArgs&)
{
    tClan* const clan = fNewestWithClient();
    if (clan != nullptr && clan->fHasCurrentClan())
    {
        clan->fRequestLeave();
    }
}

// Writable arrays because the callback takes its tag as a plain void pointer, to which a string
// literal does not convert. Being static, they stay valid as long as the commands that point to
// them.
char gTagClan[] = "CLAN";
char gTagKwtz[] = "KWTZ";
char gTagPlmr[] = "PLMR";
Ekr::tDevVarCallback gJoinClan("Player_Clans_JoinCLAN", "Join CLAN", {gTagClan, &fJoinCommand});
Ekr::tDevVarCallback gJoinKwtz("Player_Clans_JoinKWTZ", "Join KWTZ", {gTagKwtz, &fJoinCommand});
Ekr::tDevVarCallback gJoinPlmr("Player_Clans_JoinPLMR", "Join PLMR", {gTagPlmr, &fJoinCommand});
Ekr::tDevVarCallback gLeave("Player_Clans_LeaveTest", "Leave", {nullptr, &fLeaveCommand});
} // namespace

void tClanMember::fReadJson(const Ekr::tJsonObject& object)
{
    if (const std::string* const id = fJsonString(object, "UserId"))
    {
        std::istringstream stream(*id);
        Ekr::s64 value = 0;
        // Reading skips leading white space and stops at the first character that is no digit:
        // "42" and "42x" both give 42. Text without a leading number, or a number beyond 64 bits,
        // fails and leaves mUserId as it was.
        if (stream >> value)
        {
            mUserId = value;
        }
    }
    if (const std::string* const external = fJsonString(object, "ExternalUId"))
    {
        mExternalUId = Ekr::tStringPtr(*external);
    }
}

tClan* tClan::fFirst() noexcept
{
    return gFirst;
}

// The list holds plain pointers, so the returned pointer is what keeps a new record alive. Asked
// with null, it also finds a record whose client has gone, since its weak pointer reads as null
// too.
tClanPtr tClan::fFindForPlayer(tClient* client)
{
    for (tClan* clan = gFirst; clan != nullptr; clan = clan->mNext)
    {
        if (clan->mClient.fGet() == client)
        {
            return tClanPtr(clan);
        }
    }
    return tClanPtr(new tClan(client));
}

tClan::tClan(tClient* client)
{
    // Bound before the request below, which already connects mOnMyClan to its completion.
    mOnMyClan.fBind<&tClan::fOnMyClanComplete>(this);
    mOnJoin.fBind<&tClan::fOnJoinComplete>(this);
    mOnLeave.fBind<&tClan::fOnLeaveComplete>(this);
    if (client != nullptr)
    {
        mClient.fReset(client);
        fRequestMyClan();
    }
    mNext = gFirst;
    if (gFirst != nullptr)
    {
        gFirst->mPrevious = this;
    }
    gFirst = this;
}

// Cuts the slots first, so that a request finishing later cannot call into a destroyed record,
// then closes the gap in the list. A record without a predecessor was the first one, so gFirst
// moves on to its successor.
tClan::~tClan()
{
    mOnMyClan.fDisconnectAll();
    mOnJoin.fDisconnectAll();
    mOnLeave.fDisconnectAll();
    mChanged.fDisconnectAll();
    mMembers.fSetCount(0);
    mClient.fUnlink();
    (mPrevious != nullptr ? mPrevious->mNext : gFirst) = mNext;
    if (mNext != nullptr)
    {
        mNext->mPrevious = mPrevious;
    }
    mWeakList.fClear();
}

void tClan::fSetName(std::string name)
{
    mName = std::move(name);
    mInitialized = 1;
}

tHttpRequestPtr tClan::fQueue(const char* method, const char* path, const char* body, Ekr::u32 queue,
                              tRequestSlot& slot)
{
    // Noted before any check, so the list shows what was asked for even when nothing could be
    // sent.
    mQueued.push_back({method, path});
    tClient* const client = mClient.fGet();
    if (client == nullptr || !client->fConnection())
    {
        return {};
    }
    tHttpRequestPtr request = Client::tRequest::fCreate(tRequestDesc(client->fConnection(), method, path, body));
    if (!request)
    {
        return {};
    }
    // Connected before queueing, so the completion cannot be missed however early the request
    // finishes.
    request->fCompletion().fConnect(&slot);
    if (!client->fQueueRequest(request.fGetRawPtr(), queue))
    {
        return {};
    }
    return request;
}

tHttpRequestPtr tClan::fRequestMyClan()
{
    return fQueue("GET", "/v1/game/clans/me?includemembers=true", nullptr, 1, mOnMyClan);
}

tHttpRequestPtr tClan::fRequestJoin(const char* name)
{
    // The null check has to come first, as both later tests read the text. With "CLAN" as the
    // current name, "CLAN" sends nothing but "clan" is sent.
    if (name == nullptr || *name == '\0' || mName == name)
    {
        return {};
    }
    const std::string body = fBuildJoinBody(name);
    return fQueue("POST", "/v1/game/clans/members/me?includeallmembers=true", body.c_str(), 0, mOnJoin);
}

tHttpRequestPtr tClan::fRequestLeave()
{
    // Both tests are needed: after a successful leave the record is initialised but has no name,
    // and there is nothing to leave.
    if (mInitialized == 0 || mName.empty())
    {
        return {};
    }
    return fQueue("DELETE", "/v1/game/clans/members/me", nullptr, 0, mOnLeave);
}

std::string tClan::fBuildJoinBody(const char* name)
{
    Ekr::tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("clanname", name != nullptr ? name : "");
    writer.fEndObject();
    return fJsonText(writer);
}

bool tClan::fParseResponse(std::string_view body)
{
    Ekr::tJsonObject object;
    if (!fReadJsonObject(body, object))
    {
        return false;
    }
    fReadJson(object);
    return true;
}

void tClan::fReadJson(const Ekr::tJsonObject& object)
{
    // A member may be held elsewhere and survive its removal from the list, so the old links are
    // cut before the list can change. Those that stay are linked again at the end.
    for (const tClanMemberPtr& member : mMembers)
    {
        member->mClan.fUnlink();
    }
    // A reply without the name keeps the previous one; it does not mean that the user has no clan.
    if (const std::string* const name = fJsonString(object, "ClanName"))
    {
        mName = *name;
    }
    Ekr::tJsonMember* const members = const_cast<Ekr::tJsonObject&>(object).fFind("Members");
    const Ekr::tJsonArray* const list = members != nullptr ? members->mValue.fGet<Ekr::tJsonArray>() : nullptr;
    if (list != nullptr)
    {
        // Read into a separate list, so the members are replaced as a whole or not at all. One
        // element that is no object, as in [{}, 5], keeps the old members, while an empty array
        // removes them all.
        Ekr::tGrowableArray<tClanMemberPtr> read;
        bool allObjects = true;
        for (Ekr::u32 i = 0; i < list->fCount() && allObjects; ++i)
        {
            const Ekr::tJsonObject* const element = (*list)[i].fGet<Ekr::tJsonObject>();
            if (element == nullptr)
            {
                allObjects = false;
                break;
            }
            const tClanMemberPtr member(new tClanMember());
            member->fReadJson(*element);
            read.fPushBack(member);
        }
        if (allObjects)
        {
            mMembers = read;
        }
    }
    // Runs in every case, because the links were cut above even when the old members stay.
    fRelinkMembers();
}

void tClan::fRelinkMembers()
{
    for (const tClanMemberPtr& member : mMembers)
    {
        member->mClan.fReset(this);
    }
}

void tClan::fOnMyClanComplete(tRequestBase* request)
{
    Client::tRequest* const reply = request != nullptr ? request->fCast<Client::tRequest>() : nullptr;
    if (reply != nullptr && reply->fHttpStatus() == 200)
    {
        // The answer is ignored: a status of 200 marks the record initialised even when its body
        // could not be read.
        fParseResponse(reply->fResponseBody().fView());
        mInitialized = 1;
    }
    // Fired last, so listeners see the updated record. It also fires after a failure, with the
    // record unchanged.
    mChanged.fFire(this);
}

void tClan::fOnJoinComplete(tRequestBase* request)
{
    // The join asks for all members in its reply, which can therefore be read like the user's own
    // clan. A failed join keeps the current name.
    fOnMyClanComplete(request);
}

void tClan::fOnLeaveComplete(tRequestBase* request)
{
    // Only the status counts here. The body is not read, so the request needs no cast to the type
    // that carries one.
    if (request != nullptr && request->fHttpStatus() == 200)
    {
        mName.clear();
        mMembers.fSetCount(0);
        mInitialized = 1;
    }
    mChanged.fFire(this);
}

void tClan::fDecorateName(Ekr::tLocalizedString& name) const
{
    if (mName.empty())
    {
        return;
    }
    const Ekr::tLocMgr& strings = Ekr::tLocMgr::fInstance();
    if (!strings.fLocStringExists(fAttachNameId()))
    {
        return;
    }
    fApplyAttachPattern(strings.fLocString(fAttachNameId()), mName, name);
}

void tClan::fApplyAttachPattern(Ekr::tLocalizedString pattern, const std::string& clanName,
                                Ekr::tLocalizedString& name)
{
    // The name is input and output at once, so it is overwritten only after it has been inserted.
    // With the pattern "[{ClanName}] {PlatformName}", the name "Ann" and the clan "CLAN" it
    // becomes "[CLAN] Ann". The pattern is a copy, so the string table keeps its text.
    pattern.fReplace("PlatformName", name);
    pattern.fReplaceCString("ClanName", clanName);
    name = pattern;
}

void tClan::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cMemberClassName);
    store.fRegisterClass(cClanClassName)
        .fAddFunction({"Initialized", tFunction::tIntFunction([](void* clan, Ekr::tFuiFunctionArgs&)
                                                              { return static_cast<tClan*>(clan)->mInitialized; })})
        .fAddFunction({"Name", tFunction::tStringFunction([](void* clan, Ekr::tFuiFunctionArgs&)
                                                          { return static_cast<tClan*>(clan)->mName; })})
        .fAddFunction({"MemberCount",
                       tFunction::tIntFunction([](void* clan, Ekr::tFuiFunctionArgs&)
                                               { return static_cast<Ekr::s32>(static_cast<tClan*>(clan)->mMembers.fCount()); })})
        .fAddFunction({"IndexMember", tFunction::tObjectFunction(
                                          [](void* clan, Ekr::tFuiFunctionArgs& args)
                                          {
                                              const tClan& record = *static_cast<tClan*>(clan);
                                              // The index comes from the UI and may be negative,
                                              // so it is tested before the cast to unsigned. With
                                              // 3 members, 0 to 2 give a member, while -1 and 3
                                              // give null.
                                              const Ekr::s32 index = args.fNextInt();
                                              // Outside the list: the empty instance.
                                              void* const member =
                                                  index >= 0 && static_cast<Ekr::u32>(index) < record.mMembers.fCount()
                                                      ? record.mMembers[static_cast<Ekr::u32>(index)].fGetRawPtr()
                                                      : nullptr;
                                              return Ekr::tFuiDataStore::fInstance().fObject(member, cMemberClassName);
                                          })});
}
} // namespace Gav::Client
