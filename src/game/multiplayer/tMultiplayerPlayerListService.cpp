/*
 * Builds a snapshot of the lobby's occupied slots and publishes it to the UI data store together
 * with the service and its actions. fList builds the snapshot on first use and keeps it until
 * fRefresh or fReset drops it. The actions on a player look the guid up in that same snapshot, so
 * they do nothing before a list exists. What a player may do is worked out from the network
 * manager and the game lobby's level at the moment of the call, while names, teams and hero cells
 * stay as they were copied.
 */
#include "game/multiplayer/tMultiplayerPlayerListService.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
using namespace Ekr;

// The first match in slot order wins, and null means no match. The list owns the entry, so the
// pointer is good only until the list is rebuilt.
const tMultiplayerPlayerListData_Player* tMultiplayerPlayerListData::fPlayerByGuid(const tStringPtr& guid) const noexcept
{
    for (const auto& player : mPlayers)
    {
        if (player->mGuid == guid)
        {
            return player.get();
        }
    }
    return nullptr;
}

const tMultiplayerPlayerListData_Player* tMultiplayerPlayerListData::fPlayerAtIndex(s32 index) const noexcept
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge number. With
    // three players, 0 to 2 give an entry, and -1 or 3 give null.
    return index >= 0 && static_cast<std::size_t>(index) < mPlayers.size() ? mPlayers[index].get() : nullptr;
}

const tMultiplayerPlayerListData_Player* tMultiplayerPlayerListData::fPlayerByGamePadIndex(s32 index) const noexcept
{
    for (const auto& player : mPlayers)
    {
        // The local index alone doesn't name one player: messages to other machines pair it with
        // the machine id. Remote entries are therefore passed over even when their index matches.
        if (player->fIsLocal() && static_cast<s32>(player->mLocalIndex) == index)
        {
            return player.get();
        }
    }
    return nullptr;
}

tMultiplayerPlayerListService::tMultiplayerPlayerListService(tOZMNetwork& network) : mNetwork(network)
{
    // The store is handed this object's address, so the destructor has to take it out again.
    tFuiDataStore::fInstance().fRegisterInstance(cInstanceName, cDataStoreName, this);
}

tMultiplayerPlayerListService::~tMultiplayerPlayerListService()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    // The name is withdrawn only while it still leads to this object; the end of an older service
    // must not remove a newer one registered under the same name.
    if (store.fFindInstance(cInstanceName).mInstance == this)
    {
        store.fUnregisterInstance(cInstanceName);
    }
}

// Works from the record alone, so mNetwork stays null in the list and its entries until fList
// fills it in. Until then fCanLeave, fCanDisband and fCanKick answer false.
std::unique_ptr<tMultiplayerPlayerListData> tMultiplayerPlayerListService::fBuildList(const tLobbyInfo& lobby)
{
    auto list = std::make_unique<tMultiplayerPlayerListData>();
    tHeroTable& heroes = tHeroTable::fInstance();
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        if (!slot.fIsOccupied())
        {
            // Empty slots leave no gap, so an index in the list isn't a slot number: with slots 0
            // and 2 occupied, the player of slot 2 is entry 1.
            continue;
        }
        auto player = std::make_shared<tMultiplayerPlayerListData_Player>();
        player->mIdentity.mPlatformUserId = slot.mPlatformUserId;
        player->mIdentity.mSecondUserId = slot.mSecondUserId;
        player->mIdentity.mLocalFlag = slot.mUserValues[tLobbySlot::cLocalFlagValue];
        player->mIdentity.mName = slot.mUserName;
        player->mMachineId = slot.mMachineId;
        player->mLocalIndex = slot.mLocalIndex;
        player->mTeam = slot.mTeam;
        player->mName.fSet(slot.mDisplayName.c_str(), static_cast<s32>(slot.mDisplayName.size()));
        player->mAccountStatus = slot.mAccountStatus;
        player->mReserved = slot.mReserved;
        // A sample taken now; the entry keeps this number until the next rebuild.
        player->mReservedSeconds = slot.fReservedTimeInSec();
        const tStringPtr key = slot.fCurrentHeroKey();
        // An empty hero key isn't looked up but counts as row -1. The entry then keeps its default
        // hero name and empty picture paths, while the level below is still copied.
        const s32 row = key.fEmpty() ? -1 : heroes.fRowIndex(key);
        if (row >= 0)
        {
            player->mHeroName = heroes.fText(tHeroTable::cName, row);
            player->mHeroIconPath = heroes.fPathCell(tHeroTable::cMPLobbyPreviewIcon, row);
            player->mHeroBackgroundPath = heroes.fPathCell(tHeroTable::cPreviewBackground, row);
        }
        player->mHeroLevel = slot.fHeroLevel();
        player->mChatterId = slot.mChatterId;
        // The guid is text because it goes out to the movies through fPlayerGuid and comes back as
        // the argument of calls such as fKickPlayer. A platform id of 0 with a second id of 42
        // gives "42".
        player->mGuid = tStringPtr(std::to_string(slot.mPlatformUserId != 0 ? slot.mPlatformUserId : slot.mSecondUserId));
        list->mPlayers.push_back(std::move(player));
    }
    return list;
}

// Hands back the kept snapshot without checking whether the lobby has changed since. The reference
// is valid until fRefresh or fReset.
tMultiplayerPlayerListData& tMultiplayerPlayerListService::fList()
{
    if (!mList)
    {
        // Every state other than the party lobby's falls to the game lobby's record, so mList is
        // set after this whatever the state, though it may have no entries.
        mList = fBuildList(mNetwork.fState() == static_cast<u32>(tOZMNetwork::cStatePartyLobby) ? mNetwork.fPartyLobby()
                                                                                                : mNetwork.fGameLobby());
        // The list and each entry carry the manager themselves, because the store hands them out
        // as separate objects whose functions receive no service to ask.
        mList->mNetwork = &mNetwork;
        for (const auto& player : mList->mPlayers)
        {
            player->mNetwork = &mNetwork;
        }
    }
    return *mList;
}

namespace
{
// May be null, so each caller tests it first. Without a level a kick isn't held back, while
// switching teams, searching and inviting from the game lobby are answered with false.
const tLevelData* fGameLobbyLevel()
{
    return tLobbyServices::fGet().fGameLevelData();
}
} // namespace

// For a local entry with a manager exactly one of fCanLeave and fCanDisband is true; for a remote
// entry both are false.
bool tMultiplayerPlayerListData_Player::fCanLeave() const noexcept
{
    return fIsLocal() && mNetwork != nullptr && !mNetwork->fIsPartySessionHost();
}

bool tMultiplayerPlayerListData_Player::fCanDisband() const noexcept
{
    return fIsLocal() && mNetwork != nullptr && mNetwork->fIsPartySessionHost();
}

bool tMultiplayerPlayerListData_Player::fCanKick() const noexcept
{
    const tLevelData* const level = fGameLobbyLevel();
    return !fIsLocal() && mNetwork != nullptr && mNetwork->fIsPartySessionHost() &&
           !(level != nullptr && level->fIsOnlineRankedMode());
}

bool tMultiplayerPlayerListData_Player::fCanSwitchTeam() const noexcept
{
    const tLevelData* const level = fGameLobbyLevel();
    // The local test comes before the manager's, so a local player gets true in a customised game
    // even when the entry has no manager.
    return level != nullptr && level->fIsCustomizeMode() &&
           (fIsLocal() || (mNetwork != nullptr && mNetwork->fIsPartySessionHost()));
}

bool tMultiplayerPlayerListData::fIsSearchingForPlayers() const noexcept
{
    const tLevelData* const level = fGameLobbyLevel();
    // The state is compared as an ordered number: 5 is still false, 6 can be true. Renumbering the
    // manager's states would shift this answer.
    return mNetwork != nullptr && mNetwork->fState() > 5u && level != nullptr && level->fIsOnlineRankedMode();
}

bool tMultiplayerPlayerListData::fCanInvitePlayers() const noexcept
{
    if (mNetwork == nullptr)
    {
        return false;
    }
    const u32 state = mNetwork->fState();
    // The party lobby is answered before the level is fetched, so inviting there doesn't depend on
    // one.
    if (state == static_cast<u32>(tOZMNetwork::cStatePartyLobby))
    {
        return true;
    }
    const tLevelData* const level = fGameLobbyLevel();
    return state == static_cast<u32>(tOZMNetwork::cStateGameLobby) && level != nullptr && level->fIsCustomizeMode();
}

// Forgets the refresh paths along with the list, so a movie has to register again before fRefresh
// reaches it.
void tMultiplayerPlayerListService::fReset()
{
    mCallbacks.clear();
    mList.reset();
}

s32 tMultiplayerPlayerListService::fRefresh()
{
    tLobbyServices& services = tLobbyServices::fGet();
    if (!services.fFrontEndLoaded())
    {
        return 0;
    }
    // fList builds only when there is no list, so without this reset it would return the old
    // snapshot. The rebuild also comes before the calls, so that a movie asking for the list in
    // answer to one gets the new entries.
    mList.reset();
    fList();
    for (const tStringPtr& path : mCallbacks)
    {
        services.fCallFrontEnd(path.fCStr());
    }
    return 1;
}

void tMultiplayerPlayerListService::fAddRefreshCallback(const tStringPtr& path)
{
    // Each path is kept once: a movie that registers twice is still called once per refresh, and a
    // single removal is enough.
    if (std::find(mCallbacks.begin(), mCallbacks.end(), path) == mCallbacks.end())
    {
        mCallbacks.push_back(path);
    }
}

void tMultiplayerPlayerListService::fRemoveRefreshCallback(const tStringPtr& path)
{
    const auto at = std::find(mCallbacks.begin(), mCallbacks.end(), path);
    // The last path takes the removed one's place, which saves shifting the rest but changes the
    // order of calls: removing A from A, B, C leaves C, B. An unknown path changes nothing.
    if (at != mCallbacks.end())
    {
        *at = mCallbacks.back();
        mCallbacks.pop_back();
    }
}

void tMultiplayerPlayerListService::fSwitchTeam(const tStringPtr& guid)
{
    const tMultiplayerPlayerListData_Player* player = mList ? mList->fPlayerByGuid(guid) : nullptr;
    if (player != nullptr)
    {
        // The present team is the snapshot's, not the live lobby's. For a player listed in team 0,
        // two calls without a rebuild between them both ask for team 1.
        mNetwork.fRequestTeamChange(player->mMachineId, player->mLocalIndex, player->mTeam == 0 ? 1 : 0);
    }
}

void tMultiplayerPlayerListService::fKickPlayer(const tStringPtr& guid)
{
    const tMultiplayerPlayerListData_Player* player = mList ? mList->fPlayerByGuid(guid) : nullptr;
    if (player == nullptr)
    {
        return;
    }
    // The record carries the local index only; the machine id given to the send calls below
    // supplies the other half of the player's identity.
    tRemoveLocalUsersMessage record;
    record.fAddLocalIndex(player->mLocalIndex);
    // A reference id that reads as -1 is skipped. The game and party sessions are tested
    // separately, so a machine hosting both sends two messages, and one hosting neither sends
    // none.
    const s32 game = static_cast<s32>(mNetwork.fGameSession().sessionRefId);
    if (game != -1 && mNetwork.fHostsGameLobby())
    {
        mNetwork.fSendPlayerMaskMessage(record, player->mMachineId, game);
    }
    const s32 party = static_cast<s32>(mNetwork.fPartySession().sessionRefId);
    if (party != -1 && mNetwork.fIsPartySessionHost())
    {
        mNetwork.fSendPlayerMaskMessage(record, player->mMachineId, party);
    }
}

void tMultiplayerPlayerListService::fViewPlayerProfile(const tStringPtr& guid)
{
    const tMultiplayerPlayerListData_Player* player = mList ? mList->fPlayerByGuid(guid) : nullptr;
    const tOZMNetwork::tLocalPlayer* const first = mNetwork.fLocalUser(0);
    // Both are needed: the entry says whose page to show, and the call is made on the first local
    // user. If either is missing, nothing happens.
    if (player != nullptr && first != nullptr)
    {
        first->mUser->fShowPlayerProfile(nullptr, player->mIdentity.mPlatformUserId);
    }
}

namespace
{
using tEntryRecord = tMultiplayerPlayerListData_Player;

// The store passes instances as void*, so this cast holds only in functions registered under the
// entry's own class name.
const tEntryRecord& fEntry(void* entry)
{
    return *static_cast<const tEntryRecord*>(entry);
}

// The const is cast away only to hand the pointer to the store; the functions registered for the
// class read it through fEntry, which makes it const again. A null player, from a lookup that
// found nothing, is passed on as null.
tDataStoreObject fObjectOf(const tEntryRecord* player)
{
    return tFuiDataStore::fInstance().fObject(const_cast<tEntryRecord*>(player), tEntryRecord::cDataStoreName);
}

// Takes a plain function pointer, so the lambdas given to it must not capture anything. The
// wrapper copies that pointer, as it is still called after this function has returned.
tDataStoreFunction fEntryInt(const char* name, s32 (*get)(const tEntryRecord&))
{
    return {name, tDataStoreFunction::tIntFunction([get](void* e, tFuiFunctionArgs&) { return get(fEntry(e)); })};
}

// The member pointer lets one wrapper serve both the icon and the background path. The text is
// copied into a std::string, so the result doesn't depend on the entry's lifetime.
tDataStoreFunction fEntryPath(const char* name, tFilePathPtr tEntryRecord::*path)
{
    return {name, tDataStoreFunction::tStringFunction([path](void* e, tFuiFunctionArgs&)
                                                      { return std::string((fEntry(e).*path).fCStr()); })};
}
} // namespace

// Registers the classes, not an instance, so no service is needed. The cDataStoreName strings join
// the two sides: an object handed out under one of them is read by the functions registered here
// under the same name, which cast it to that type.
void tMultiplayerPlayerListService::fExportFuiInterface()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    // The quoted names are what the UI sees and may differ from the C++ ones:
    // fReservedForIncomingPlayer reads mReserved. Yes or no answers travel as 1 and 0. The fCan
    // functions and fCurrentChatState are worked out on each call; the others return what the
    // snapshot copied.
    store.fRegisterClass(tEntryRecord::cDataStoreName)
        .fAddFunction({"fPlayerGuid", tDataStoreFunction::tStringFunction([](void* e, tFuiFunctionArgs&)
                                                                          { return std::string(fEntry(e).mGuid.fView()); })})
        .fAddFunction(fEntryInt("fTeam", [](const tEntryRecord& p) { return p.mTeam; }))
        .fAddFunction({"fPlayerName", tDataStoreFunction::tTextFunction([](void* e, tFuiFunctionArgs&)
                                                                        { return fEntry(e).mName; })})
        .fAddFunction({"fHeroName", tDataStoreFunction::tStringFunction(
                                        [](void* e, tFuiFunctionArgs&) { return std::string(fEntry(e).mHeroName.fView()); })})
        .fAddFunction(fEntryPath("fHeroIconPath", &tEntryRecord::mHeroIconPath))
        .fAddFunction(fEntryPath("fHeroBackgroundPath", &tEntryRecord::mHeroBackgroundPath))
        .fAddFunction(fEntryInt("fHeroLevel", [](const tEntryRecord& p) { return p.mHeroLevel; }))
        .fAddFunction(fEntryInt("fOrviaAccountStatus", [](const tEntryRecord& p) { return p.mAccountStatus; }))
        .fAddFunction(fEntryInt("fReservedForIncomingPlayer", [](const tEntryRecord& p) { return p.mReserved; }))
        .fAddFunction(fEntryInt("fReservedForIncomingPlayerSeconds", [](const tEntryRecord& p) { return p.mReservedSeconds; }))
        .fAddFunction(fEntryInt("fCanLeave", [](const tEntryRecord& p) { return p.fCanLeave() ? 1 : 0; }))
        .fAddFunction(fEntryInt("fCanDisband", [](const tEntryRecord& p) { return p.fCanDisband() ? 1 : 0; }))
        .fAddFunction(fEntryInt("fCanKick", [](const tEntryRecord& p) { return p.fCanKick() ? 1 : 0; }))
        .fAddFunction(fEntryInt("fCanSwitchTeam", [](const tEntryRecord& p) { return p.fCanSwitchTeam() ? 1 : 0; }))
        .fAddFunction(fEntryInt("fCurrentChatState", [](const tEntryRecord& p)
                                { return tLobbyServices::fGet().fVoiceChatState(p.mChatterId); }));

    store.fRegisterClass(tMultiplayerPlayerListData::cDataStoreName)
        .fAddFunction({"fPlayerByGuid", tDataStoreFunction::tObjectFunction(
                                            [](void* l, tFuiFunctionArgs& args)
                                            {
                                                // The argument arrives as text and is made a
                                                // tStringPtr, the type of mGuid, for the comparison.
                                                return fObjectOf(static_cast<tMultiplayerPlayerListData*>(l)->fPlayerByGuid(
                                                    tStringPtr(args.fNextString())));
                                            })})
        .fAddFunction({"fPlayerCount", tDataStoreFunction::tIntFunction(
                                           [](void* l, tFuiFunctionArgs&)
                                           { return static_cast<s32>(static_cast<tMultiplayerPlayerListData*>(l)->mPlayers.size()); })})
        .fAddFunction({"fPlayerAtIndex", tDataStoreFunction::tObjectFunction(
                                             [](void* l, tFuiFunctionArgs& args)
                                             {
                                                 // Entries run from 0 to fPlayerCount minus 1; any
                                                 // other index reaches the store as a null object.
                                                 return fObjectOf(
                                                     static_cast<tMultiplayerPlayerListData*>(l)->fPlayerAtIndex(args.fNextInt()));
                                             })})
        .fAddFunction({"fIsSearchingForPlayers",
                       tDataStoreFunction::tIntFunction(
                           [](void* l, tFuiFunctionArgs&)
                           { return static_cast<tMultiplayerPlayerListData*>(l)->fIsSearchingForPlayers() ? 1 : 0; })})
        .fAddFunction({"fCanInvitePlayers",
                       tDataStoreFunction::tIntFunction(
                           [](void* l, tFuiFunctionArgs&)
                           { return static_cast<tMultiplayerPlayerListData*>(l)->fCanInvitePlayers() ? 1 : 0; })})
        .fAddFunction({"fPlayerByGamePadIndex", tDataStoreFunction::tObjectFunction(
                                                    [](void* l, tFuiFunctionArgs& args)
                                                    {
                                                        return fObjectOf(static_cast<tMultiplayerPlayerListData*>(l)
                                                                             ->fPlayerByGamePadIndex(args.fNextInt()));
                                                    })});

    using tService = tMultiplayerPlayerListService;
    // The refresh and the reset aren't offered to the movies, which only add or remove their own
    // paths. fInvite needs no player and goes straight to the manager; its lambda may use the
    // private mNetwork because it is written inside a member function.
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"fMultiplayerMenuData", tDataStoreFunction::tObjectFunction(
                                                   [](void* s, tFuiFunctionArgs&)
                                                   {
                                                       // The first request may build the list right here.
                                                       // The object points at the service's own list and
                                                       // takes no share in it, so it must be fetched again
                                                       // after a refresh.
                                                       return tFuiDataStore::fInstance().fObject(
                                                           &static_cast<tService*>(s)->fList(),
                                                           tMultiplayerPlayerListData::cDataStoreName);
                                                   })})
        .fAddFunction({"fSwitchTeam", tDataStoreFunction::tVoidFunction(
                                          [](void* s, tFuiFunctionArgs& args)
                                          { static_cast<tService*>(s)->fSwitchTeam(tStringPtr(args.fNextString())); })})
        .fAddFunction({"fKickPlayer", tDataStoreFunction::tVoidFunction(
                                          [](void* s, tFuiFunctionArgs& args)
                                          { static_cast<tService*>(s)->fKickPlayer(tStringPtr(args.fNextString())); })})
        .fAddFunction({"fViewPlayerProfile",
                       tDataStoreFunction::tVoidFunction(
                           [](void* s, tFuiFunctionArgs& args)
                           { static_cast<tService*>(s)->fViewPlayerProfile(tStringPtr(args.fNextString())); })})
        .fAddFunction({"fInvite", tDataStoreFunction::tVoidFunction([](void* s, tFuiFunctionArgs&)
                                                                    { static_cast<tService*>(s)->mNetwork.fInviteFriends(); })})
        .fAddFunction({"fAddRefreshCallback",
                       tDataStoreFunction::tVoidFunction(
                           [](void* s, tFuiFunctionArgs& args)
                           { static_cast<tService*>(s)->fAddRefreshCallback(tStringPtr(args.fNextString())); })})
        .fAddFunction({"fRemoveRefreshCallback",
                       tDataStoreFunction::tVoidFunction(
                           [](void* s, tFuiFunctionArgs& args)
                           { static_cast<tService*>(s)->fRemoveRefreshCallback(tStringPtr(args.fNextString())); })});
}
} // namespace Gav
