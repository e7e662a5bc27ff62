// The slot players of a match and their command streams: seating the lobby's players, each
// machine's streams, the level-ready reports and the sends and receives between the machines.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/debug/Log.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tOZMNetworkLobbyRules.hpp"
#include "game/player/tPlayer.hpp"
#include "nimbral/controllers/OperationTracker.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
namespace
{
// The request tracker's names of a match's sends.
constexpr const char* cUnicastRequest = "Unicast";
constexpr const char* cBroadcastRequest = "Broadcast";

// This machine's copy of another machine's player starts the level as the player's own machine
// starts him (reset, with the level's money), so that replaying his purchases keeps his money
// here as it is there. He is no player of this application, whose players the level starts.
void fStartSeatCopyForLevel(tPlayer& copy)
{
    if (const tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        copy.fResetForLevel();
        copy.fSetMoney(level->fStartingMoney(false));
    }
}
} // namespace

// Slot players and streams ----------------------------------------------------------------

tPlayer* tNetworkAppSide::fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 /*team*/)
{
    mSeatedRemoteUsers.push_back(user.fSteamId());
    return nullptr;
}

void tOZMNetwork::fAttachSlotPlayers(const tLobbyInfo& lobby)
{
    Ekr::s32 counters[3] = {0, 0, 0};
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        if (slot.mMachineId == -1)
        {
            continue;
        }
        const Ekr::s32 team = fTeamIndex(slot.mTeam);
        fAttachSlotPlayer(slot, counters[team]++ + team * 2);
    }
}

void tOZMNetwork::fAttachSlotPlayer(const tLobbySlot& slot, Ekr::s32 playerId)
{
    // A seat's user that already has a record (its seat moved) keeps it.
    const std::vector<tSessionPlayerPtr>& records = mSessionPlayers.mRecords;
    if (std::any_of(records.begin(), records.end(),
                    [&](const tSessionPlayerPtr& record)
                    { return record->mPlatformUserId == slot.mPlatformUserId; }))
    {
        return;
    }
    const Ekr::s32 team = fTeamIndex(slot.mTeam);
    const tSessionPlayerPtr record(new tSessionPlayer);
    record->mMachineId = slot.mMachineId;
    record->mPlatformUserId = slot.mPlatformUserId;
    record->mTeam = team;
    record->mPlayerId = playerId;
    if (slot.mMachineId == mGameMachineId)
    {
        if (tPlayer* const player = fPlayerOfSeat(slot.mPlatformUserId))
        {
            record->mPlayer = player;
            record->mUser = player->fUserPtr();
            // This machine's person plays for the slot's team, as a remote seat's copy does (a
            // networked level gives its local players no team of its own).
            player->fSetTeam(team);
        }
    }
    else
    {
        Ekr::tUserInfo identity;
        identity.mUserId = slot.mPlatformUserId;
        record->mUser = Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(identity));
        record->mPlayer = fAppSide().fSeatRemotePlayer(*record->mUser, team);
    }
    mSessionPlayers.mRecords.push_back(record);
}

tPlayer* tOZMNetwork::fPlayerOfSeat(Ekr::u64 platformId)
{
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (platformId != 0 && fLocalUser(i) != nullptr && mUsers[i].mPlatformId == platformId)
        {
            if (tPlayer* const player = fAppSide().fPlayerOfUser(mUsers[i].mUser))
            {
                return player;
            }
        }
    }
    return fAppSide().fPlayerOfPlatformId(platformId);
}

void tOZMNetwork::fRemoveSlotPlayers(Ekr::s32 machine)
{
    std::vector<tSessionPlayerPtr>& records = mSessionPlayers.mRecords;
    const auto gone =
        std::stable_partition(records.begin(), records.end(),
                              [&](const tSessionPlayerPtr& record) { return record->mMachineId != machine; });
    for (auto record = gone; record != records.end(); ++record)
    {
        (*record)->fReset();
    }
    records.erase(gone, records.end());
}

void tOZMNetwork::fResetInGame()
{
    mLevelStarted = false;
    mLevelReadyReported = false;
    mMatchSetUp = false;
    mMatchStartSent = false;
    mSendAccumulatorMs = 0;
    fClearSlotPlayers();
    fClearStreamLists();
    mAwaitedMachines.clear();
}

void tOZMNetwork::fClearSlotPlayers()
{
    // Remote players lose their users, local players keep theirs.
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        record->fReset();
    }
    mSessionPlayers.mRecords.clear();
}

void tOZMNetwork::fClearStreamLists()
{
    mHostList = tStreamList();
    mPeerLists.clear();
}

tOZMNetwork::tStreamList* tOZMNetwork::fPeerList(Ekr::s32 machine) noexcept
{
    for (tStreamList& list : mPeerLists)
    {
        if (list.mMachineId == machine)
        {
            return &list;
        }
    }
    return nullptr;
}

tOZMNetwork::tStreamList& tOZMNetwork::fMadePeerList(Ekr::s32 machine)
{
    if (tStreamList* const list = fPeerList(machine))
    {
        return *list;
    }
    mPeerLists.emplace_back();
    mPeerLists.back().mMachineId = machine;
    return mPeerLists.back();
}

void tOZMNetwork::fAddHostStream(const tNetSyncComponentPtr& stream)
{
    mHostList.mRoots.push_back(stream);
}

void tOZMNetwork::fAddPeerStream(const tNetSyncComponentPtr& stream, Ekr::s32 machine)
{
    fMadePeerList(machine).mRoots.push_back(stream);
}

void tOZMNetwork::fCreateCommandStreams(Ekr::u32 base)
{
    tNetObjectRegistry::fInstance().fReset();
    mHostList.mMachineId = mGameMachineId;
    for (const tSessionPlayerPtr& player : mSessionPlayers.mRecords)
    {
        const bool local = player->mMachineId == mGameMachineId;
        const Ekr::u32 seed = base + static_cast<Ekr::u32>(player->mMachineId);
        const tNetPlayerSyncPtr root(new tNetPlayerSync(player->mPlayerId, local, seed));
        const tNetSyncComponentPtr stream(root.fGetRawPtr());
        if (local)
        {
            fAddHostStream(stream);
        }
        else
        {
            fAddPeerStream(stream, player->mMachineId);
        }
    }
    fAssignSlotPlayers();
}

void tOZMNetwork::fAssignSlotPlayers()
{
    for (const tSessionPlayerPtr& player : mSessionPlayers.mRecords)
    {
        const tStreamList* const list =
            player->mMachineId == mGameMachineId ? &mHostList : fPeerList(player->mMachineId);
        tPlayerActionNode* const root = list != nullptr && player->mPlayerId >= 0
                                            ? fPlayerRoot(*list, static_cast<Ekr::u16>(player->mPlayerId))
                                            : nullptr;
        // The record's player, else one the application took since the seat was seated.
        tPlayer* const owner = player->mPlayer ? player->mPlayer.fGetRawPtr()
                               : player->mMachineId == mGameMachineId
                                   ? fPlayerOfSeat(player->mPlatformUserId)
                                   : fAppSide().fPlayerOfPlatformId(player->mPlatformUserId);
        if (owner != nullptr && root != nullptr)
        {
            fGiveRoot(*owner, *root);
        }
    }
}

void tOZMNetwork::fGiveRoot(tPlayer& owner, tPlayerActionNode& root)
{
    owner.fSetNetSlotIndex(root.fOwner());
    owner.fSetActionNode(tPlayerActionNodePtr(&root));
    // The player's place among the session's players by their player numbers, which every
    // machine gives alike: the seats take their players at different times on different
    // machines (a bot seat only once its level spawns), so the order of the calls is not.
    const Ekr::s32 number = root.fOwner();
    const Ekr::s32 place = static_cast<Ekr::s32>(
        std::count_if(mSessionPlayers.mRecords.begin(), mSessionPlayers.mRecords.end(),
                      [number](const tSessionPlayerPtr& record)
                      { return record->mPlayerId >= 0 && record->mPlayerId < number; }));
    tNetObjectRegistry::fInstance().fRegisterPlayer(place, &owner);
    fAppSide().fOnSeatRootGiven(owner, root);
}

Ekr::u32 tOZMNetwork::fSeatPlayersWithoutUser()
{
    Ekr::u32 seated = 0;
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        if (record->mPlayer || record->mPlayerId < 0)
        {
            continue;
        }
        const bool local = record->mMachineId == mGameMachineId;
        const tStreamList* const list = local ? &mHostList : fPeerList(record->mMachineId);
        tPlayerActionNode* const root =
            list != nullptr ? fPlayerRoot(*list, static_cast<Ekr::u16>(record->mPlayerId)) : nullptr;
        // A root a player took at the match's start keeps it.
        if (root == nullptr || root->fPlayerLink() != nullptr)
        {
            continue;
        }
        tPlayer* const player = fAppSide().fSeatPlayerWithoutUser(record->mPlayerId, record->mTeam, local);
        if (player == nullptr)
        {
            continue;
        }
        record->mPlayer = Ekr::tRefCounterPtr<tPlayer>(player);
        if (!local && mLevelReadyReported)
        {
            fStartSeatCopyForLevel(*player);
        }
        fGiveRoot(*player, *root);
        ++seated;
    }
    return seated;
}

tNetSyncComponent& tOZMNetwork::fCreateStreamFor(Ekr::s32 machine)
{
    const bool own = machine == mGameMachineId;
    tStreamList* const list = own ? &mHostList : &fMadePeerList(machine);
    const Ekr::u16 id = list->mRoots.empty() ? 0 : static_cast<Ekr::u16>(list->mRoots.back()->fSyncId() + 1);
    const tNetSyncComponentPtr stream = fAppSide().fCreateLevelRoot(own, id);
    if (own)
    {
        fAddHostStream(stream);
    }
    else
    {
        fAddPeerStream(stream, machine);
    }
    tNetSyncComponent& root = *stream;
    if (tNetLevelRoot* const level = dynamic_cast<tNetLevelRoot*>(&root))
    {
        level->fSetMachine(mGameMachineId);
    }
    // What the machine sent for the root before it was made here.
    std::vector<tStreamList::tUnsent> early;
    early.swap(list->mEarly);
    for (tStreamList::tUnsent& packet : early)
    {
        if (packet.mSyncId == id)
        {
            Ekr::tBinaryStream stream(packet.mBytes.data(), static_cast<Ekr::u32>(packet.mBytes.size()));
            root.fReadEntryTree(stream);
        }
        else
        {
            list->mEarly.push_back(std::move(packet));
        }
    }
    return root;
}

tPlayerActionNode* tOZMNetwork::fPlayerRoot(const tStreamList& list, Ekr::u16 syncId) noexcept
{
    for (const tNetSyncComponentPtr& root : list.mRoots)
    {
        if (root->fSyncId() == syncId)
        {
            return dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr());
        }
    }
    return nullptr;
}

tPlayerActionNode* tOZMNetwork::fSessionHostRoot() const noexcept
{
    const tStreamList* list = fHostsLobby(mGameLobby) ? &mHostList : nullptr;
    for (const tStreamList& peer : mPeerLists)
    {
        list = list == nullptr && peer.mMachineId == mGameLobby.mHostMachineId ? &peer : list;
    }
    tPlayerActionNode* first = nullptr;
    if (list == nullptr)
    {
        return nullptr;
    }
    for (const tNetSyncComponentPtr& root : list->mRoots)
    {
        tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr());
        first = player != nullptr && (first == nullptr || player->fSyncId() < first->fSyncId()) ? player : first;
    }
    return first;
}

void tOZMNetwork::fReportLevelReady()
{
    mLevelReadyReported = true;
    // The copies of other machines' players seated since the match's start; those seated at its
    // set-up start then.
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        if (record->mPlayer && record->mMachineId != mGameMachineId)
        {
            fStartSeatCopyForLevel(*record->mPlayer);
        }
    }
    fAppSide().fOnLevelReady();
    tLevelReadyMessage ready;
    fSendMessageToSession(ready, cGameSession);
}

bool tOZMNetwork::fAllPeersReady() const noexcept
{
    return mLevelReadyReported &&
           std::all_of(mPeerLists.begin(), mPeerLists.end(), [](const tStreamList& list) { return list.mReady; });
}

void tOZMNetwork::fSendStreamList(tStreamList& list, bool host)
{
    const auto send = [&](const std::vector<Ekr::u8>& bytes)
    {
        const tNimbralMessage message(bytes);
        return host ? fBroadcast(message) : fUnicast(message, list.mMachineId);
    };
    for (const tNetSyncComponentPtr& root : list.mRoots)
    {
        const Ekr::u16 syncId = root->fSyncId();
        // Writing a tree empties the root's queues: what a refused packet took goes out before
        // anything newer, and until it has gone the root keeps its records queued.
        const auto unsent =
            std::find_if(list.mUnsent.begin(), list.mUnsent.end(),
                         [&](const tStreamList::tUnsent& kept) { return kept.mSyncId == syncId; });
        if (unsent != list.mUnsent.end())
        {
            if (!send(unsent->mBytes))
            {
                continue;
            }
            list.mUnsent.erase(unsent);
        }
        tCommandStreamMessage packet;
        packet.mStreamId = syncId;
        packet.mListFlag = host ? 1 : 0;
        if (!root->fSerializeForSend(packet.mCommands))
        {
            continue;
        }
        std::vector<Ekr::u8> bytes = fWriteMessage(packet);
        if (!send(bytes))
        {
            list.mUnsent.push_back({syncId, std::move(bytes)});
        }
    }
}

void tOZMNetwork::fSendTick()
{
    mSendAccumulatorMs = 0;
    ++mSendTicks;
    fSendStreamList(mHostList, true);
    for (tStreamList& list : mPeerLists)
    {
        fSendStreamList(list, false);
    }
}

void tOZMNetwork::fTickStreams(const tStreamList& list)
{
    // A copy: carrying out an action may reach the script, which may change the lists.
    const std::vector<tNetSyncComponentPtr> roots = list.mRoots;
    for (const tNetSyncComponentPtr& root : roots)
    {
        root->fApplyPending();
        if (tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr()))
        {
            player->fCarryOutReceived();
        }
    }
}

void tOZMNetwork::fSettleLeavingMachine(Ekr::s32 machine)
{
    if ((mState != cStateInGame && !mTakesRecordsAfterTheEnd) || !mMatchSetUp)
    {
        return;
    }
    if (const tStreamList* const list = fPeerList(machine))
    {
        // A copy: applying may reach the script, which may change the lists.
        const std::vector<tNetSyncComponentPtr> roots = list->mRoots;
        for (const tNetSyncComponentPtr& root : roots)
        {
            root->fApplyPending();
            if (tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr()))
            {
                player->fSettleAsOwnerLeaves();
            }
        }
    }
    if (mMachineLeaving)
    {
        mMachineLeaving(machine);
    }
}

bool tOZMNetwork::fOwnRecordsAnswered() const noexcept
{
    // Only the match's host answers, and only to a machine in its match.
    if (mState != cStateInGame || !mMatchSetUp || fHostsLobby(mGameLobby))
    {
        return true;
    }
    return std::all_of(mHostList.mRoots.begin(), mHostList.mRoots.end(),
                       [](const tNetSyncComponentPtr& root)
                       {
                           const auto* const player =
                               dynamic_cast<const tPlayerActionNode*>(root.fGetRawPtr());
                           return player == nullptr || player->fBuildActions().fAllAnswered();
                       });
}

bool tOZMNetwork::fFoundByMachine(Ekr::s32 machine)
{
    const bool found = mNetObject->fFoundBy(machine);
    const auto awaited = std::find(mAwaitedMachines.begin(), mAwaitedMachines.end(), machine);
    if (!found && awaited == mAwaitedMachines.end())
    {
        mAwaitedMachines.push_back(machine);
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "The replicated state waits for machine %d to find this machine's object\n", machine);
    }
    else if (found && awaited != mAwaitedMachines.end())
    {
        mAwaitedMachines.erase(awaited);
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "Machine %d found this machine's object; what waited goes\n",
                     machine);
    }
    return found;
}

bool tOZMNetwork::fBroadcast(const tNimbralMessage& packet)
{
    if (mMasterObjectId == -1 || !mNetObject)
    {
        return false;
    }
    // A machine of the game that has not found the object yet would never see the packet: it
    // waits, with everything after it, until every one has.
    bool found = true;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId != mGameMachineId && slot.mMachineId != -1)
        {
            found = fFoundByMachine(slot.mMachineId) && found;
        }
    }
    if (!found)
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest(cBroadcastRequest, fShortTimeoutMs());
    if (relayer == nullptr || mNetObject->fSendMasterBroadcast(packet, *relayer).GetCode() < 0)
    {
        return false;
    }
    mSentBytes += packet.fSize();
    return true;
}

Ekr::u32 tOZMNetwork::fNextSendSerial() const noexcept
{
    return mTracker ? mTracker->GetNextSerial() : 0;
}

bool tOZMNetwork::fSendsUnconfirmedBefore(Ekr::u32 serial) const noexcept
{
    return mTracker && (mTracker->IsPendingBefore(cUnicastRequest, serial) ||
                        mTracker->IsPendingBefore(cBroadcastRequest, serial));
}

bool tOZMNetwork::fUnicast(const tNimbralMessage& packet, Ekr::s32 machine)
{
    if (mMasterObjectId == -1 || !mNetObject || !fFoundByMachine(machine))
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest(cUnicastRequest, fShortTimeoutMs());
    if (relayer == nullptr || mNetObject->fSendMasterUnicast(packet, *relayer, machine).GetCode() < 0)
    {
        return false;
    }
    mSentBytes += packet.fSize();
    return true;
}

void tOZMNetwork::fReceive(tLevelReadyMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    // Only a machine holding a slot of the game lobby has a level to be ready with.
    bool holds = false;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        holds = holds || (slot.fIsOccupied() && slot.mMachineId == sender);
    }
    if (sender == mGameMachineId && sender != -1)
    {
        // This machine's own mark, sent to every member with the others.
        return;
    }
    if (fLobbyOfSession(session) != &mGameLobby || sender == -1 || !holds)
    {
        return fRefuse("a level ready mark", sender);
    }
    if (mMatchSetUp && fHostsLobby(mGameLobby) && mNetworked != 0)
    {
        // The member marks its level until it has the set-up: it missed it.
        tMatchSetUpMessage setUp = fMatchSetUpMessage();
        fResend(setUp, sender, session, "a match set-up");
    }
    fMadePeerList(sender).mReady = true;
}

void tOZMNetwork::fReceive(tCommandStreamMessage& message, Ekr::s32, Ekr::s32 sender)
{
    tStreamList* list = message.mListFlag == 1 ? fPeerList(sender) : message.mListFlag == 0 ? &mHostList : nullptr;
    if (list == nullptr)
    {
        // (A machine that left the match has no list any more: what it sends after is no part
        // of the match here.)
        if (message.mListFlag == 1 && mMatchSetUp)
        {
            fDrop("a replicated-state packet", sender, "its machine is not in the match");
        }
        return;
    }
    for (const tNetSyncComponentPtr& root : list->mRoots)
    {
        if (root->fSyncId() == message.mStreamId)
        {
            Ekr::tBinaryStream stream(message.mCommands.data(), static_cast<Ekr::u32>(message.mCommands.size()));
            root->fReadEntryTree(stream);
            return;
        }
    }
    // The other machine's own root that is not made here yet: its level root, made here by the
    // set-up, which may come after its first packets. Kept until then.
    if (message.mListFlag == 1 && !mMatchSetUp)
    {
        if (list->mEarly.size() >= tStreamList::cMaxEarlyPackets)
        {
            return fDrop("a replicated-state packet", sender, "too many came before the match was set up");
        }
        list->mEarly.push_back({message.mStreamId, std::move(message.mCommands)});
    }
}
} // namespace Gav
