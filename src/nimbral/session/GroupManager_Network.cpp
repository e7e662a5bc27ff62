/*
 * Runs peer-to-peer groups: it turns requests from the core into groups, peer links and join
 * requests, and turns transport reports into state changes. Requests enter through OnEvent and are
 * handled at once. Reports and packets from the peer manager are only queued by the listener
 * methods and OnPacket, and Update works them off later. An outgoing link starts in mReaching,
 * with its callers parked in mPending, and moves to mPeerConnections once reached; an incoming one
 * goes straight there. Group connections and join requests refer to those links, so they must be
 * deleted before them.
 */
#include "nimbral/session/GroupManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/services/PeerConnection.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
namespace events = group::ConnectionEvents;

namespace
{
// Appends the bytes as hex with two digits each. The padding keeps the text unambiguous: bytes 1
// and 35 give 0123, where unpadded digits would give 123.
void AppendGuid(Vorn::String& line, const U8* bytes, U32 count) noexcept
{
    for (U32 i = 0; i < count; ++i)
        line << (bytes[i] < 16 ? "0" : "") << Hex{bytes[i]};
}

// Builds the key under which mLocalPlayers files a player. Adding and updating both go through
// here, so the same descriptor guid leads to the same entry.
Vorn::Vector<U8> GuidOf(const PlayerDescriptor& player) noexcept
{
    Vorn::Vector<U8> guid;
    for (U32 i = 0; i < player.guid.GetCount(); ++i)
        guid.PushBack(player.guid.GetData()[i]);
    return guid;
}

// Returns null when the event carries no data or data of another type, which the callers answer
// with Failed. The result points into the event's own data, so whoever wants to keep the player
// has to copy it.
const PlayerDescriptor* PlayerOf(const player::inEvent::PlayerDataRequest& event) noexcept
{
    const DataContainer* data = event.data.Get();
    return data && IsA<PlayerDescriptor>(*data) ? static_cast<const PlayerDescriptor*>(data) : nullptr;
}
} // namespace

GroupManager_Network::GroupManager_Network(CoreImpl* core) noexcept : mCore(core)
{
    // Takes 0 out of the id pool before OnCreate can draw from it, so that no group is numbered 0.
    mRefIds.Remove(0);
}

GroupManager_Network::~GroupManager_Network()
{
    Clear();
}

// Takes a function that writes the line instead of a finished string; each caller passes a lambda
// that appends its text to the line it is given.
template <class Build>
void GroupManager_Network::Trace(Build build) const noexcept
{
    WriteLogLine(mCore, LogChannel(LOG_GROUP), LOG_INFO, build);
}

void GroupManager_Network::TraceGuid(const char* handler, const Vorn::Vector<U8>& guid) const noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "GroupManager_Network::" << handler << " GUID:";
            AppendGuid(line, guid.Data(), guid.Count());
        });
}

LogContext* GroupManager_Network::GetLog() const noexcept
{
    return mCore;
}

// Deletes everything the manager owns and leaves its containers empty, so a second call, such as
// the destructor's after OnShutdown, finds nothing to delete. The order matters: groups and join
// requests hold connections that refer to a PeerConnection, so both go before mReaching and
// mPeerConnections.
void GroupManager_Network::Clear() noexcept
{
    for (auto walk = mGroups.Begin(); walk != mGroups.End(); ++walk)
        DeleteObject(walk->second);
    mGroups.Clear();
    for (auto walk = mJoinRequests.Begin(); walk != mJoinRequests.End(); ++walk)
        DeleteObject(walk->second);
    mJoinRequests.Clear();
    for (PeerConnection* peer : mReaching)
        DeleteObject(peer);
    mReaching.Clear();
    for (auto walk = mPeerConnections.Begin(); walk != mPeerConnections.End(); ++walk)
        DeleteObject(walk->second);
    mPeerConnections.Clear();
    for (Event* event : mConnectionEvents)
        Event::Destroy(event);
    mConnectionEvents.Clear();
    // Messages were built by the factory and go back to it, not to DeleteObject. OnPacket queues
    // one only while mFactory is set, so without a factory there is nothing here to destroy.
    for (auto& received : mReceivedMessages)
        if (mFactory)
            mFactory->Destroy(received.second);
    mReceivedMessages.Clear();
    for (PendingAddPeer* pending : mPending)
        DeleteObject(pending);
    mPending.Clear();
    mLocalPlayers.Clear();
}

EResult GroupManager_Network::OnInit(ActorParam*, ActorResult*) noexcept
{
    // A class another module registered keeps its entry; failures leave the manager usable.
    if (mFactory)
        group::RegisterGroupClasses(*mFactory);
    return EResult::Ok;
}

// Fails before anything is changed when the parameters are missing or of another type. The peer
// manager may be null: packets and peer reports then have no source, while groups can still be
// created. The handler ids kept here are passed to each group in OnCreate and told of its end in
// OnDelete.
EResult GroupManager_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<group::GroupManagerStartUpParam>(*params))
        return EResult::Failed;
    const auto& startup = static_cast<const group::GroupManagerStartUpParam&>(*params);
    mPeerManager = startup.peerManager;
    mSessionTimes = startup.sessionTime;
    if (mPeerManager)
    {
        mPeerManager->AddPacketHandler(EPacketType_SessionMessage, this);
        mPeerManager->SetListener(this);
    }
    mStreamPackerHandler = startup.streamPackerMainHandler;
    mLanHandler = startup.lanNetworkHandler;
    mChatterHandler = startup.chatterHandler;
    mLocalGuid = startup.localGuid;
    return EResult::Ok;
}

// Clears while the peer manager is still known, then detaches from it. With mPeerManager null,
// OnPacket answers Failed and queues nothing.
EResult GroupManager_Network::OnShutdown() noexcept
{
    Clear();
    // Reports that would still arrive would only queue work that no update handles.
    if (mPeerManager)
    {
        mPeerManager->RemovePacketHandler(EPacketType_SessionMessage);
        mPeerManager->SetListener(nullptr);
    }
    mPeerManager = nullptr;
    return EResult::Ok;
}

Group* GroupManager_Network::FindGroup(U32 sessionRefId) const noexcept
{
    auto found = mGroups.Find(sessionRefId);
    return found == mGroups.End() ? nullptr : found->second;
}

// Gives the local member's id within the group, which is 0 in every group; remote members are
// searched from 1 in OnRequestAddPeer. When the group is unknown, localSessionPeerId is left as it
// was.
bool GroupManager_Network::FindGroupMember(U32 sessionRefId, U32& localSessionPeerId) const noexcept
{
    if (!FindGroup(sessionRefId))
        return false;
    localSessionPeerId = 0;
    return true;
}

// Takes over the event in every case: it is either handed to the core or destroyed here, so
// callers must not touch it afterwards. A null event is accepted, and a handler of -1 means that
// nobody listens.
void GroupManager_Network::Post(S32 handler, Event* event) noexcept
{
    if (!event)
        return;
    if (handler == -1 || !mCore)
    {
        Event::Destroy(event);
        return;
    }
    // Gives up ownership before the event is handed over, since nothing here destroys it after
    // TrySync.
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    mCore->TrySync(mCore, event, handler);
}

// Brings one member up to date on the local players. The cast holds because OnAddPlayer and
// OnUpdatePlayer store nothing but copies of a PlayerDescriptor.
void GroupManager_Network::SendLocalPlayersTo(GroupConnection& member) noexcept
{
    for (auto walk = mLocalPlayers.Begin(); walk != mLocalPlayers.End(); ++walk)
        member.SendPlayerJoined(static_cast<const PlayerDescriptor&>(*walk->second.Get()));
}

// Sorts requests by type and returns the handler's result. Before the manager is started, and for
// types it doesn't handle, the answer is Ok and nothing happens, so Ok alone does not prove that a
// request was carried out.
EResult GroupManager_Network::OnEvent(Event& event) noexcept
{
    if (GetInitState() != STARTED)
        return EResult::Ok;
    using namespace group::inEvent;
    // Create has to be tested before the check for the shared request type below, because it does
    // not derive from that type and would otherwise end in the branch for player and discovery
    // events.
    if (IsA<Create>(event))
        return OnCreate(static_cast<const Create&>(event));
    // Every group request but Create carries the shared request fields.
    if (!IsA<group::inEvent::Event>(event))
    {
        if (IsA<player::inEvent::RequestAddPlayer>(event))
            return OnAddPlayer(static_cast<const player::inEvent::PlayerDataRequest&>(event));
        if (IsA<player::inEvent::RemovePlayer>(event))
            return OnRemovePlayer(static_cast<const player::inEvent::RemovePlayer&>(event));
        if (IsA<player::inEvent::UpdatePlayer>(event))
            return OnUpdatePlayer(static_cast<const player::inEvent::PlayerDataRequest&>(event));
        if (IsA<session::inEvent::PeerDiscoveredReply>(event))
        {
            const auto& reply = static_cast<const session::inEvent::PeerDiscoveredReply&>(event);
            Group* found = FindGroup(U32(reply.sessionRefId));
            if (!found)
                return EResult::InvalidSessionReferenceId;
            found->OnPeerDiscoveredReply(U32(reply.peerId));
        }
        return EResult::Ok;
    }
    // From here on the event is one of the group requests, so a single cast gives access to the
    // fields they share; the tests below only choose the action.
    const auto& request = static_cast<const GroupRequest&>(event);
    if (IsA<RequestAddPeer>(event))
        return OnRequestAddPeer(request);
    if (IsA<SetAddPeerRequestHandler>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupManager_Network::OnSetJoinRequestHandler Handler:" << request.handlerRefId; });
        mJoinRequestHandler = request.handlerRefId;
        return EResult::Ok;
    }
    if (IsA<AcceptAddPeerRequest>(event))
        return OnAcceptAddPeerRequest(request);
    if (IsA<RefuseAddPeerRequest>(event))
        return OnRefuseJoinRequest(request);
    if (IsA<DisconnectPeer>(event))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "GroupManager_Network::OnDisconnectPeer SessionRefId:" << request.sessionRefId
                     << " PeerId:" << request.peer;
            });
        Group* found = FindGroup(U32(request.sessionRefId));
        return found ? found->Disconnect(U32(request.peer), request.reason.CStr(), request.reasonId)
                     : EResult(EResult::Failed);
    }
    if (IsA<Delete>(event))
        return OnDelete(request);
    if (IsA<SetGroupHandler>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupManager_Network::OnSetGroupHandler SessionRefId:" << request.sessionRefId; });
        Group* found = FindGroup(U32(request.sessionRefId));
        if (!found)
            return EResult::Failed;
        found->SetGroupHandler(request.handlerRefId);
        return EResult::Ok;
    }
    return EResult::Ok;
}

// Reserves an id, builds the group and files it under that id, then posts the result to the
// requester. The return value is OkAsync because the outcome travels in that posted event; the
// early failures are reported by the return value alone and post nothing.
EResult GroupManager_Network::OnCreate(const group::inEvent::Create& event) noexcept
{
    Trace([](Vorn::String& line) { line << "GroupManager_Network::OnCreate"; });
    // A group needs a name: a descriptor whose name was never set stands for none.
    if (!event.descriptor.name.IsTouched())
        return EResult::Failed;
    U32 refId = Group::NO_ID;
    if (mRefIds.Take(refId).HasFailed())
        return EResult::Failed;
    Group::Listeners listeners;
    listeners.group = event.groupHandlerRefId;
    listeners.streamPacker = mStreamPackerHandler;
    listeners.lan = mLanHandler;
    listeners.chatter = mChatterHandler;
    // Stays empty without a peer manager; the group and the result event then get a descriptor
    // with no content.
    CopyableContainer<PeerDescriptor> localPeer;
    if (mPeerManager)
        localPeer = mPeerManager->GetLocalPeerDescriptor();
    auto* created = NewObject<Group>(*this, event.descriptor, refId, listeners, localPeer);
    if (!created)
    {
        // The id was taken before the group existed, so a failed allocation has to give it back or
        // it would stay used with no group behind it.
        mRefIds.Return(refId);
        return EResult::Failed;
    }
    mGroups.Insert({refId, created});
    if (mSessionTimes)
        mSessionTimes->AddSessionTime(refId, true);
    if (auto* result = NewObject<group::resultEvent::Create>(EResult(EResult::Ok), event.GetCookie()))
    {
        result->sessionRefId = S32(refId);
        result->localPeerId = 0;
        result->descriptor = event.descriptor;
        result->peer = localPeer;
        result->localGuid = mLocalGuid;
        Post(event.GetReplyTo(), result);
    }
    // Players added before this group existed have not been announced in it. They are reported now
    // as players of peer 0, the local member, after the creation result has been posted.
    for (auto walk = mLocalPlayers.Begin(); walk != mLocalPlayers.End(); ++walk)
        created->NotifyPlayerJoined(0, static_cast<const PlayerDescriptor&>(*walk->second.Get()));
    return EResult::OkAsync;
}

// Looks for a link still being set up. A link is identified by peer and secure key together, so
// the same peer asked for with keys 5 and 6 counts as two separate links.
PeerConnection* GroupManager_Network::FindReaching(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    for (PeerConnection* reaching : mReaching)
        if (reaching->GetPeerDescriptor().IsSamePeer(peer) &&
            reaching->GetSecureKey().value.Get() == secureKey)
            return reaching;
    return nullptr;
}

PeerConnection* GroupManager_Network::FindConnected(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    for (auto walk = mPeerConnections.Begin(); walk != mPeerConnections.End(); ++walk)
        if (walk->second->GetPeerDescriptor().IsSamePeer(peer) &&
            walk->second->GetSecureKey().value.Get() == secureKey)
            return walk->second;
    return nullptr;
}

// Hands the link to the group the request named. The group is looked up afresh because it may have
// been deleted while the peer was being reached; the request then ends without effect.
void GroupManager_Network::Serve(const PendingAddPeer& request, PeerConnection& peer) noexcept
{
    Group* target = FindGroup(request.sessionRefId);
    if (target)
        target->RequestAddPeer(peer, request.joinAttachment.Get(), request.resultHandler);
}

// Asks a peer to join a group in one of three ways. If the peer is already being reached, the
// request just waits in mPending; if it is connected, the group is served at once; otherwise a new
// link is started and the request waits for it. Several requests for one peer and key thus share a
// single link. OkAsync means the outcome comes later, through the reply handler stored in the
// pending request.
EResult GroupManager_Network::OnRequestAddPeer(const group::inEvent::GroupRequest& event) noexcept
{
    const PeerDescriptor& peer = event.peerDescriptor;
    Trace([&](Vorn::String& line) { line << "GroupManager_Network::OnRequestAddPeer " << peer.ToString(); });
    Group* target = FindGroup(U32(event.sessionRefId));
    if (!target)
        return EResult::InvalidSessionReferenceId;
    if (!peer.address.IsTouched())
        return EResult::Failed;
    auto* pending = NewObject<PendingAddPeer>();
    if (!pending)
        return EResult::Failed;
    pending->peer = peer;
    pending->secureKey = event.secureKey;
    pending->sessionRefId = U32(event.sessionRefId);
    // An attachment of another type is left out without failing the request, so the group then
    // gets a null attachment.
    const DataContainer* attachment = event.joinAttachment.Get();
    if (attachment && IsA<GroupJoinAttachment>(*attachment))
        pending->joinAttachment.SetCopy(*attachment);
    pending->resultHandler = event.GetReplyTo();
    pending->cookie = event.GetCookie();
    if (!FindReaching(peer, event.secureKey))
    {
        PeerConnection* connected = FindConnected(peer, event.secureKey);
        if (connected && connected->IsState("Connected"))
        {
            const bool member = [&]
            {
                // Starts at 1 because id 0 is the local member, which has no link. Links are
                // compared by address: a peer counts as a member only if the group uses this very
                // PeerConnection.
                for (U32 id = 1; id < Group::SESSION_PEER_IDS; ++id)
                    if (GroupConnection* found = target->FindMember(id))
                        if (&found->GetPeerConnection() == connected)
                            return true;
                return false;
            }();
            if (!member)
                Serve(*pending, *connected);
            // A connected peer needs no waiting, so the request never enters mPending and is
            // deleted here on both outcomes. An existing member gets Failed and no second
            // connection in the group.
            DeleteObject(pending);
            return member ? EResult(EResult::Failed) : EResult(EResult::OkAsync);
        }
        auto* reaching = NewObject<PeerConnection>(mCore, mPeerManager);
        if (!reaching)
        {
            DeleteObject(pending);
            return EResult::Failed;
        }
        // Listed before the reach starts, with the pending request still outside mPending, so a
        // refusal below has just this one entry to take back.
        mReaching.PushBack(reaching);
        events::Reach reach;
        reach.peerDescriptor = peer;
        SecureKey key;
        key.value.Set(event.secureKey);
        reach.secureKey = key;
        reaching->ProcessEvent(reach);
        // A reach the peer manager refused at once (no address, a full table) would never end.
        if (mPeerManager && !mPeerManager->FindPeerProxy(peer, event.secureKey))
        {
            // The entry pushed above is still the last one, because the peer manager's reports
            // only queue events and leave mReaching alone until Update.
            mReaching.PopBack();
            DeleteObject(reaching);
            DeleteObject(pending);
            return EResult::Failed;
        }
    }
    // Reached both for a newly started link and for one that an earlier request started;
    // ProcessPeerReached or ProcessPeerUnreached takes the entry out again.
    mPending.PushBack(pending);
    return EResult::OkAsync;
}

// Moves a waiting connection from mJoinRequests into the group. On success the group owns it,
// which is why the entry is erased without deleting the connection.
EResult GroupManager_Network::OnAcceptAddPeerRequest(const group::inEvent::GroupRequest& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupManager_Network::OnAcceptAddPeerRequest ConnectionId:" << event.requestId; });
    Group* target = FindGroup(U32(event.sessionRefId));
    auto found = mJoinRequests.Find(U16(event.requestId));
    // The range test is needed because the lookup above cuts the id to 16 bits: 65537 becomes 1
    // and would find request 1. Ids outside 0 to 65535 are therefore refused even when the lookup
    // has found something.
    if (!target || event.requestId < 0 || event.requestId > 0xFFFF || found == mJoinRequests.End())
        return EResult::Failed;
    GroupConnection* connection = found->second;
    if (!target->AddGroupConnection(connection))
    {
        // A full group: the requester hears why and the request goes with its disconnection.
        events::ResponseRefused refused;
        refused.connectionId = connection->GetPeerConnection().GetConnectionId();
        refused.reason = "Group full";
        refused.reasonId = NameId("REFUSED");
        connection->ProcessEvent(refused);
        return EResult::Failed;
    }
    mJoinRequests.Erase(found);
    return EResult::Ok;
}

// Passes the caller's reason to the waiting connection. The entry stays in mJoinRequests until
// DeleteDisconnected finds it disconnected. An unknown or out-of-range id returns Ok, since there
// is nothing left to refuse.
EResult GroupManager_Network::OnRefuseJoinRequest(const group::inEvent::GroupRequest& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupManager_Network::OnRefuseJoinRequest ConnectionID:" << event.requestId; });
    auto found = mJoinRequests.Find(U16(event.requestId));
    if (event.requestId < 0 || event.requestId > 0xFFFF || found == mJoinRequests.End())
        return EResult::Ok;
    events::ResponseRefused refused;
    refused.connectionId = found->second->GetPeerConnection().GetConnectionId();
    refused.reason = event.reason;
    refused.reasonId = event.reasonId;
    found->second->ProcessEvent(refused);
    return EResult::Ok;
}

// Ends a group: its members are disconnected with the given reason while it still exists, then it
// is deleted and its id released. The id goes back only after the map entry is gone, so a new
// group can't be given a number that is still filed.
EResult GroupManager_Network::OnDelete(const group::inEvent::GroupRequest& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupManager_Network::OnDelete SessionRefId:" << event.sessionRefId; });
    const U32 refId = U32(event.sessionRefId);
    auto found = mGroups.Find(refId);
    if (found == mGroups.End())
        return EResult::Failed;
    found->second->DisconnectAll(event.reason.CStr(), event.reasonId);
    DeleteObject(found->second);
    mGroups.Erase(found);
    // The id and the clock serve the next group (they would otherwise run out for good).
    mRefIds.Return(refId);
    if (mSessionTimes)
        mSessionTimes->RemoveSessionTime(refId);
    // Each handler that is set gets Leave first and SessionDeleted second, as separate events,
    // because Post gives each one away. The reference id in them is plain data and stays usable
    // after the group is deleted.
    for (const S32 handler : {mChatterHandler, mLanHandler, mStreamPackerHandler})
    {
        if (handler == -1)
            continue;
        if (auto* leave = NewObject<session::internal::outEvent::Leave>())
        {
            leave->Init(GetLog(), S32(refId), event.reason.CStr(), event.reasonId);
            Post(handler, leave);
        }
        if (auto* deleted = NewObject<session::internal::inEvent::SessionDeleted>())
        {
            deleted->Init(GetLog(), S32(refId));
            Post(handler, deleted);
        }
    }
    return EResult::Ok;
}

// Registers a local player and announces it in all groups. A guid that is already present fails
// and changes nothing; changes to a known player go through OnUpdatePlayer.
EResult GroupManager_Network::OnAddPlayer(const player::inEvent::PlayerDataRequest& event) noexcept
{
    const PlayerDescriptor* player = PlayerOf(event);
    if (!player)
        return EResult::Failed;
    const Vorn::Vector<U8> guid = GuidOf(*player);
    TraceGuid("OnAddPlayer", guid);
    if (mLocalPlayers.Contains(guid))
        return EResult::Failed;
    // Copied before the map is touched, so a failed copy does not leave an entry without a player,
    // which the loops that dereference the stored descriptors rely on.
    OwnedDataContainer copy;
    if (!copy.SetCopy(*player))
        return EResult::Failed;
    OwnedDataContainer& stored = *mLocalPlayers.FindOrInsert(guid);
    stored = copy;
    for (auto walk = mGroups.Begin(); walk != mGroups.End(); ++walk)
        walk->second->SendPlayerJoinedToAll(static_cast<const PlayerDescriptor&>(*stored.Get()));
    return EResult::Ok;
}

EResult GroupManager_Network::OnRemovePlayer(const player::inEvent::RemovePlayer& event) noexcept
{
    TraceGuid("OnRemovePlayer", event.playerId);
    auto found = mLocalPlayers.Find(event.playerId);
    if (found == mLocalPlayers.End())
        return EResult::Failed;
    // The groups are told first because the descriptor they send lives in the entry that is erased
    // afterwards.
    for (auto walk = mGroups.Begin(); walk != mGroups.End(); ++walk)
        walk->second->SendPlayerLeftToAll(static_cast<const PlayerDescriptor&>(*found->second.Get()));
    mLocalPlayers.Erase(found);
    return EResult::Ok;
}

// Replaces the stored descriptor of a known player. The key needs no change, as the entry was
// found by the new descriptor's own guid; an unknown guid fails and does not add a player.
EResult GroupManager_Network::OnUpdatePlayer(const player::inEvent::PlayerDataRequest& event) noexcept
{
    const PlayerDescriptor* player = PlayerOf(event);
    if (!player)
        return EResult::Failed;
    const Vorn::Vector<U8> guid = GuidOf(*player);
    TraceGuid("OnUpdatePlayer", guid);
    auto found = mLocalPlayers.Find(guid);
    if (found == mLocalPlayers.End())
        return EResult::Failed;
    OwnedDataContainer copy;
    if (!copy.SetCopy(*player))
        return EResult::Failed;
    // Stored before the groups are told, so the descriptor they send is the new one. A failed copy
    // above leaves the old one in place.
    found->second = copy;
    for (auto walk = mGroups.Begin(); walk != mGroups.End(); ++walk)
        walk->second->SendPlayerUpdateToAll(static_cast<const PlayerDescriptor&>(*found->second.Get()));
    return EResult::Ok;
}

// Keeps a report for the next Update and owns it until then. Update casts each queued event to
// PeerEvent to read its connection id, so only events of that family may be queued here.
void GroupManager_Network::Queue(Event* event) noexcept
{
    if (event)
        mConnectionEvents.PushBack(event);
}

void GroupManager_Network::OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept
{
    Trace([](Vorn::String& line) { line << "GroupManager_Network::OnPeerDiscovered"; });
    if (auto* event = NewObject<events::Discovered>())
    {
        event->connectionId = connectionId;
        event->peerDescriptor = peer;
        Queue(event);
    }
}

// Only the connection id is carried on to Update; the reason and text are not kept.
void GroupManager_Network::OnPeerGone(U16 connectionId, const NameId&, const char*) noexcept
{
    Trace([](Vorn::String& line) { line << "GroupManager_Network::OnPeerGone"; });
    if (auto* event = NewObject<events::Gone>())
    {
        event->connectionId = connectionId;
        Queue(event);
    }
}

void GroupManager_Network::OnPeerReached(U16 connectionId, const PeerDescriptor& peer) noexcept
{
    Trace([&](Vorn::String& line) { line << "GroupManager_Network::OnPeerReached " << peer.ToString(); });
    if (auto* event = NewObject<events::Reached>())
    {
        event->connectionId = connectionId;
        event->peerDescriptor = peer;
        Queue(event);
    }
}

void GroupManager_Network::OnPeerUnreachable(U16 connectionId) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupManager_Network::OnPeerUnreachable (" << connectionId << ")"; });
    if (auto* event = NewObject<events::Unreachable>())
    {
        event->connectionId = connectionId;
        Queue(event);
    }
}

void GroupManager_Network::OnPeerInactivityRaised(U16) noexcept
{
    Trace([](Vorn::String& line) { line << "GroupManager_Network::OnPeerInactivityRaised"; });
}

void GroupManager_Network::OnPeerInactivityCleared(U16) noexcept
{
    Trace([](Vorn::String& line) { line << "GroupManager_Network::OnPeerInactivityCleared"; });
}

// Turns a packet into a queued message tagged with its connection id; handling waits for Update.
// Ok means the message was queued. Except for a null packet, the packet is released to the peer
// manager on success and failure alike, if there is one.
EResult GroupManager_Network::OnPacket(BasePacket* packet) noexcept
{
    if (!packet)
        return EResult::Failed;
    EResult result(EResult::Failed);
    if (mPeerManager && mFactory && IsA<PeerPacket>(*packet))
    {
        auto* received = static_cast<PeerPacket*>(packet);
        const U16 connectionId =
            mPeerManager->GetConnectionId(received->sourceDescriptor, received->secureKey);
        DataContainer* message = nullptr;
        // The order of the tests matters: a packet from a sender without a connection is not
        // deserialized at all, and a message is queued only if it was built successfully.
        if (connectionId != PeerManager_Network::NO_CONNECTION &&
            DeserializeObject(message, received->stream, *mFactory).HasSucceeded() && message &&
            mReceivedMessages.PushBack({connectionId, message}))
        {
            // The queue owns the message now. Clearing the pointer keeps the cleanup below for
            // those that were built but not queued.
            message = nullptr;
            result = EResult(EResult::Ok);
        }
        if (message)
            mFactory->Destroy(message);
    }
    if (mPeerManager)
        mPeerManager->ReleasePacket(packet);
    return result;
}

// Sets up the link for a peer that contacted this side. Unlike a reached peer, it has no entry in
// mReaching, so the PeerConnection is created here.
void GroupManager_Network::ProcessPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept
{
    auto* connection = NewObject<PeerConnection>(mCore, mPeerManager);
    if (!connection)
        return;
    auto slot = mPeerConnections.Insert({connectionId, connection});
    if (!slot.second)
    {
        // The peer manager reuses ids only after a Gone, which the update has handled first.
        DeleteObject(connection);
        return;
    }
    events::Discovered discovered;
    discovered.connectionId = connectionId;
    discovered.peerDescriptor = peer;
    connection->ProcessEvent(discovered);
}

// Completes an outgoing link: it is matched by peer and secure key, since it had no connection id
// when it was filed, then moved from mReaching to mPeerConnections, and the requests waiting for
// it are served. If the peer manager no longer has the connection, nothing is done.
void GroupManager_Network::ProcessPeerReached(U16 connectionId) noexcept
{
    const Connection* record = mPeerManager ? mPeerManager->FindConnection(connectionId) : nullptr;
    if (!record || !record->proxy)
        return;
    const PeerDescriptor& peer = record->proxy->descriptor;
    const U64 secureKey = record->secureKey;
    PeerConnection* reached = nullptr;
    for (U32 i = 0; i < mReaching.Count() && !reached; ++i)
        if (mReaching[i]->GetPeerDescriptor().IsSamePeer(peer) &&
            mReaching[i]->GetSecureKey().value.Get() == secureKey)
        {
            reached = mReaching[i];
            // Leaves mReaching before it is filed under its id, so that one list at a time owns
            // the link. The loop ends here because reached is now set.
            mReaching.EraseAt(i);
        }
    if (!reached)
        return;
    events::Reached event;
    event.connectionId = connectionId;
    event.peerDescriptor = peer;
    reached->ProcessEvent(event);
    if (!mPeerConnections.Insert({connectionId, reached}).second)
    {
        DeleteObject(reached);
        return;
    }
    for (U32 i = 0; i < mPending.Count();)
    {
        PendingAddPeer* pending = mPending[i];
        if (!pending->peer.IsSamePeer(peer) || pending->secureKey != secureKey)
        {
            ++i;
            continue;
        }
        // The index stays put after an erase, as another entry now fills that slot. With A, B and
        // C waiting and A and B matching, index 0 is served twice before C is skipped.
        mPending.EraseAt(i);
        Serve(*pending, *reached);
        DeleteObject(pending);
    }
}

// Gives up links that could not be reached and sends each request waiting for them a failed result
// with its own cookie, so callers can tell their requests apart.
void GroupManager_Network::ProcessPeerUnreached(U16 connectionId) noexcept
{
    // The record of a peer that was never reached is gone by now: the one asked for is matched by
    // its connection id when the proxy had one, else every peer still being reached that the peer
    // manager no longer knows is given up.
    const Connection* record = mPeerManager ? mPeerManager->FindConnection(connectionId) : nullptr;
    for (U32 i = 0; i < mReaching.Count();)
    {
        PeerConnection* reaching = mReaching[i];
        const PeerDescriptor& peer = reaching->GetPeerDescriptor();
        const U64 secureKey = reaching->GetSecureKey().value.Get();
        // With a record, exactly the recorded peer and key must match. Without one, a link matches
        // when the peer manager has no proxy for it: of X and Y, with only Y still known, X is
        // given up and Y goes on. Without a peer manager nothing matches.
        const bool matches =
            record && record->proxy
                ? record->proxy->descriptor.IsSamePeer(peer) && record->secureKey == secureKey
                : mPeerManager && !mPeerManager->FindPeerProxy(peer, secureKey);
        if (!matches)
        {
            ++i;
            continue;
        }
        events::Unreachable unreachable;
        unreachable.connectionId = connectionId;
        reaching->ProcessEvent(unreachable);
        for (U32 j = 0; j < mPending.Count();)
        {
            PendingAddPeer* pending = mPending[j];
            if (!pending->peer.IsSamePeer(peer) || pending->secureKey != secureKey)
            {
                ++j;
                continue;
            }
            Trace(
                [&](Vorn::String& line) {
                    line << "GroupManager_Network::ProcessPeerUnreached ConnectionId(" << connectionId << ")";
                });
            if (auto* failed =
                    NewObject<group::resultEvent::RequestAddPeer>(EResult(EResult::Failed), pending->cookie))
            {
                failed->sessionRefId = S32(pending->sessionRefId);
                failed->reason = "Peer Unreachable";
                failed->reasonId = NameId("CONNECTION_TIMED_OUT");
                Post(pending->resultHandler, failed);
            }
            mPending.EraseAt(j);
            DeleteObject(pending);
        }
        // The link is deleted only after its waiting requests are handled, because peer refers to
        // the descriptor inside it and the inner loop compares against that.
        mReaching.EraseAt(i);
        DeleteObject(reaching);
    }
}

// Routes one message to its group. Messages from a connection that is no longer listed are
// dropped, and so are those naming a group that does not exist. The caller keeps the message and
// destroys it after this returns.
void GroupManager_Network::DispatchReceivedMessage(U16 connectionId, DataContainer& message) noexcept
{
    auto found = mPeerConnections.Find(connectionId);
    if (found == mPeerConnections.End())
        return;
    // A join request is kept apart from the group messages: it becomes an entry in mJoinRequests
    // and reaches a group only when OnAcceptAddPeerRequest is told which one.
    if (IsA<group::RequestMessage>(message))
    {
        ProcessRequestMessage(*found->second, message);
        return;
    }
    // The id is looked up among this side's own groups, so a sender has to name the receiver's
    // reference id, not its own. A message of a type not listed below keeps NO_ID.
    U32 destination = Group::NO_ID;
    if (IsA<group::ResponseMessage>(message))
        destination = static_cast<const group::ResponseMessage&>(message).destSessionRefId.Get();
    else if (IsA<group::PeerConnectedMessage>(message))
        destination = static_cast<const group::PeerConnectedMessage&>(message).destSessionRefId.Get();
    else if (IsA<group::DropMessage>(message))
        destination = static_cast<const group::DropMessage&>(message).destSessionRefId.Get();
    else if (IsA<group::PlayerJoinedMessage>(message))
        destination = static_cast<const group::PlayerJoinedMessage&>(message).destSessionRefId.Get();
    else if (IsA<group::PlayerUpdateMessage>(message))
        destination = static_cast<const group::PlayerUpdateMessage&>(message).destSessionRefId.Get();
    else if (IsA<group::PlayerLeftMessage>(message))
        destination = static_cast<const group::PlayerLeftMessage&>(message).destSessionRefId.Get();
    if (Group* target = FindGroup(destination))
        target->OnMessage(connectionId, message);
}

// Turns a peer's wish to join into a waiting GroupConnection under a new request id. That id is
// what accepting and refusing refer to later.
void GroupManager_Network::ProcessRequestMessage(PeerConnection& peer, const DataContainer& message) noexcept
{
    Trace(
        [&](Vorn::String& line) {
            line << "GroupManager_Network::ProcessRequestMessage  ConnectionId(" << peer.GetConnectionId()
                 << ")";
        });
    const auto& request = static_cast<const group::RequestMessage&>(message);
    const U16 joinRequestId = ++mLastJoinRequestId;
    // An id that is still waiting (65536 requests ago) keeps its request; this one is dropped.
    if (mJoinRequests.Contains(joinRequestId))
        return;
    auto* connection = NewObject<GroupConnection>(*this, peer);
    if (!connection)
        return;
    // Filed before the connection processes the request, so an answer carrying this id can be
    // matched as soon as the id is known elsewhere.
    mJoinRequests.Insert({joinRequestId, connection});
    events::ReceivedRequest received;
    received.connectionId = peer.GetConnectionId();
    for (U32 i = 0; i < request.guid.GetCount(); ++i)
        received.guid.PushBack(request.guid.GetData()[i]);
    // The sender's own group id goes along, because its groups are numbered independently of the
    // ones here.
    received.senderSessionRefId = request.senderSessionRefId.Get();
    received.SetJoinAttachment(request.joinAttachment.Get());
    received.joinRequestId = joinRequestId;
    connection->ProcessEvent(received);
}

// Removes what has reached the Disconnected state, in three passes: join requests, established
// links, then links still being reached. A refused request goes in the first pass while its link
// may stay up for other uses.
void GroupManager_Network::DeleteDisconnected() noexcept
{
    for (auto walk = mJoinRequests.Begin(); walk != mJoinRequests.End();)
    {
        if (!walk->second->IsState("Disconnected"))
        {
            ++walk;
            continue;
        }
        DeleteObject(walk->second);
        walk = mJoinRequests.Erase(walk);
    }
    for (auto walk = mPeerConnections.Begin(); walk != mPeerConnections.End();)
    {
        if (!walk->second->IsState("Disconnected"))
        {
            ++walk;
            continue;
        }
        Trace([&](Vorn::String& line)
              { line << "GroupManager_Network::DeleteDisconnected ConnectionId:" << walk->first; });
        // Each group drops its connections on this link before the link is deleted, since they
        // refer to it. The call is repeated until it returns false, so a group holding more than
        // one such connection lets go of them all.
        for (auto group = mGroups.Begin(); group != mGroups.End(); ++group)
            while (group->second->RemoveConnection(*walk->second))
            {
            }
        // Join requests still waiting on the link go with it.
        for (auto request = mJoinRequests.Begin(); request != mJoinRequests.End();)
        {
            if (&request->second->GetPeerConnection() != walk->second)
            {
                ++request;
                continue;
            }
            DeleteObject(request->second);
            request = mJoinRequests.Erase(request);
        }
        DeleteObject(walk->second);
        walk = mPeerConnections.Erase(walk);
    }
    for (U32 i = 0; i < mReaching.Count();)
    {
        if (!mReaching[i]->IsState("Disconnected"))
        {
            ++i;
            continue;
        }
        DeleteObject(mReaching[i]);
        mReaching.EraseAt(i);
    }
}

// Does the queued work of one round: connection events, then messages, then the groups, then
// cleanup. Connection events go first so that a link is listed before its messages are looked up:
// if Reached for connection 7 and a message from 7 arrive before the same call, the message finds
// its link.
void GroupManager_Network::Update() noexcept
{
    Vorn::Vector<Event*> connectionEvents;
    // Swapping empties the member queue first, so reports raised while these are handled wait for
    // the next call and do not alter the list being walked.
    connectionEvents.Swap(mConnectionEvents);
    for (Event* event : connectionEvents)
    {
        const U16 connectionId = static_cast<const events::PeerEvent&>(*event).connectionId;
        if (IsA<events::Discovered>(*event))
            ProcessPeerDiscovered(connectionId,
                                  static_cast<const events::Discovered&>(*event).peerDescriptor);
        else if (IsA<events::Reached>(*event))
            ProcessPeerReached(connectionId);
        else if (IsA<events::Unreachable>(*event))
            ProcessPeerUnreached(connectionId);
        else
        {
            // Gone ends up here. It only changes the state of the link, which stays listed until
            // the cleanup at the end of this call.
            auto found = mPeerConnections.Find(connectionId);
            if (found != mPeerConnections.End())
                found->second->ProcessEvent(*event);
        }
        Event::Destroy(event);
    }
    Vorn::Vector<std::pair<U16, DataContainer*>> received;
    received.Swap(mReceivedMessages);
    for (auto& entry : received)
    {
        DispatchReceivedMessage(entry.first, *entry.second);
        // Needs no null check because OnPacket queues a message only when mFactory is set.
        // Dispatching does not take ownership, so every message is destroyed here, delivered or
        // not.
        mFactory->Destroy(entry.second);
    }
    for (auto walk = mGroups.Begin(); walk != mGroups.End(); ++walk)
        walk->second->Update();
    // Comes last because the steps above still work with the links by reference.
    DeleteDisconnected();
}
} // namespace nimbral::sonvel
