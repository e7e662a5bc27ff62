/*
 * Keeps the members of one group and turns calls, group messages and connection states into
 * notices for the listeners. A member enters through AddGroupConnection or RequestAddPeer, which
 * take a session peer id and feed the first event to its GroupConnection; later messages reach it
 * through OnMessage by connection id. Disconnecting only feeds an event to the connection: the
 * member stays in the map until Update or RemoveConnection releases it. Release has a fixed order:
 * notices first, then the connection is deleted, then the map entry erased, since the notices read
 * the connection.
 */
#include "nimbral/session/Group.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/services/PeerConnection.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"

namespace nimbral::sonvel
{
namespace events = group::ConnectionEvents;

// Builds a session descriptor out of the group descriptor, so that listeners which know only
// sessions can handle the group. The members set in the body must be complete before the closing
// notice, which carries them.
Group::Group(GroupOwner& owner, const GroupDescriptor& descriptor, U32 refId, const Listeners& listeners,
             const PeerDescriptor& localPeer) noexcept
    : mOwner(owner), mRefId(refId), mListeners(listeners), mDescriptor(descriptor)
{
    // Id 0 stands for the local peer in each summary sent out, so no member may ever draw it from
    // the pool.
    mSessionPeerIds.Remove(0);
    mLocalPeer = localPeer;
    mSessionDescriptor.name.Set(descriptor.name.Get().CStr());
    // Without the base library's random service (never started, or torn down) the id is 0.
    Vorn::Random* random = Vorn::CoreSystem::GetRandom();
    const U32 id = Vorn::CoreSystem::IsLive(random) ? random->Next() : 0;
    // Highest byte first, whatever the machine's byte order: 0x01020304 becomes 01 02 03 04.
    const U8 bytes[4] = {U8(id >> 24), U8(id >> 16), U8(id >> 8), U8(id)};
    mSessionDescriptor.sessionId.Set(bytes, 4);
    mSessionDescriptor.meshFlag.Set(0);
    mSessionDescriptor.secureKey.Set(descriptor.secureKey.Get());
    mSessionDescriptor.lanDiscoverable.Set(true);
    mSessionDescriptor.hostMigrationEnabled.Set(descriptor.secondFlag.Get());
    NotifyCreateSuccessfull();
}

Group::~Group()
{
    // The map holds plain pointers, so the connections are deleted by hand before the entries go.
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        DeleteObject(walk->second.connection);
    mMembers.Clear();
}

// Passes the callable on, so the text is put together only when WriteLogLine runs it. The callers'
// lambdas capture locals by reference and must not be kept beyond the call.
template <class Build>
void Group::Trace(Build build) const noexcept
{
    WriteLogLine(mOwner.GetLog(), LogChannel(LOG_GROUP), LOG_INFO, build);
}

// Takes the event over in both cases: without a handler (-1) it is destroyed here, otherwise it
// goes to the owner. Callers must not touch it afterwards, and need a new event for each handler.
void Group::Post(S32 handler, Event* event) noexcept
{
    if (handler == -1)
    {
        Event::Destroy(event);
        return;
    }
    mOwner.Post(handler, event);
}

// Null when the allocation fails; callers test for it and then drop the notice, while the group's
// own state still moves on.
template <class T>
T* Group::MakeGroupEvent() const noexcept
{
    T* event = NewObject<T>();
    if (event)
        event->InitHeader(mOwner.GetLog(), S32(mRefId));
    return event;
}

GroupConnection* Group::FindMember(U32 sessionPeerId) const noexcept
{
    auto found = mMembers.Find(sessionPeerId);
    return found == mMembers.End() ? nullptr : found->second.connection;
}

// The map is keyed by session peer id, so a connection id needs a walk over the members. The first
// match wins. The pointer leads into the map and is meant for use before the entry is erased.
Group::Member* Group::FindByConnectionId(U16 connectionId) noexcept
{
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        if (walk->second.connection->GetPeerConnection().GetConnectionId() == connectionId)
            return &walk->second;
    return nullptr;
}

bool Group::AddGroupConnection(GroupConnection* connection) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "Group::AddGroupConnection " << connection->GetPeerConnection().GetConnectionId(); });
    U32 sessionPeerId = NO_ID;
    // Taken before anything else changes, so on failure the connection is untouched and still the
    // caller's.
    if (mSessionPeerIds.Take(sessionPeerId).HasFailed())
        return false;
    Member& member = *mMembers.FindOrInsert(sessionPeerId);
    member.connection = connection;
    events::ResponseAccepted accepted;
    accepted.connectionId = connection->GetPeerConnection().GetConnectionId();
    accepted.sessionRefId = mRefId;
    accepted.sessionPeerId = sessionPeerId;
    // The connection handles its acceptance before the member is announced, because the notice
    // reads the remote guid and ref id back from the connection.
    connection->ProcessEvent(accepted);
    NotifyPeerDiscovered(sessionPeerId, member);
    return true;
}

// True means only that the request was handed to the connection, not that the peer agreed. The
// member occupies its id from now on but stays unannounced until an accepting response arrives in
// OnMessage.
bool Group::RequestAddPeer(PeerConnection& peer, const DataContainer* joinAttachment,
                           S32 resultHandler) noexcept
{
    Trace([](Vorn::String& line) { line << "Group::RequestAddPeer"; });
    U32 sessionPeerId = NO_ID;
    if (mSessionPeerIds.Take(sessionPeerId).HasFailed())
        return false;
    auto* connection = NewObject<GroupConnection>(mOwner, peer);
    if (!connection)
    {
        // Without this the id would be lost to the pool for as long as the group lives.
        mSessionPeerIds.Return(sessionPeerId);
        return false;
    }
    mMembers.FindOrInsert(sessionPeerId)->connection = connection;
    events::SendRequest request;
    request.connectionId = peer.GetConnectionId();
    request.guid = mOwner.GetLocalGuid();
    request.senderSessionRefId = mRefId;
    request.sessionPeerId = sessionPeerId;
    request.SetJoinAttachment(joinAttachment);
    request.resultHandler = resultHandler;
    connection->ProcessEvent(request);
    return true;
}

bool Group::RemoveConnection(const PeerConnection& peer) noexcept
{
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        if (walk->second.connection->GetPeerConnection().GetConnectionId() == peer.GetConnectionId())
        {
            // Members are matched by connection id, not by the address of the peer connection; the
            // key found here is the id that goes back to the pool.
            const U32 sessionPeerId = walk->first;
            Trace([&](Vorn::String& line) { line << "Group::RemoveConnection " << sessionPeerId; });
            ReleaseMember(sessionPeerId, walk->second);
            DeleteObject(walk->second.connection);
            mMembers.Erase(walk);
            // Leaves at once, as the erased position must not be advanced.
            return true;
        }
    Trace([](Vorn::String& line) { line << "Group::RemoveConnection Connection not found"; });
    return false;
}

EResult Group::Disconnect(U32 sessionPeerId, const char* reason, const NameId& reasonId) noexcept
{
    Trace([&](Vorn::String& line) { line << "Group::Disconnect SessionPeerId:" << sessionPeerId; });
    GroupConnection* member = FindMember(sessionPeerId);
    if (!member)
    {
        Trace([](Vorn::String& line) { line << "Group::Disconnect Connection not found"; });
        return EResult::Failed;
    }
    events::DisconnectPeer disconnect;
    disconnect.connectionId = member->GetPeerConnection().GetConnectionId();
    disconnect.reason = reason ? reason : "";
    disconnect.reasonId = reasonId;
    // The member is not removed here. It keeps its id and still counts as a member until Update
    // sees its connection in the state "Disconnected".
    member->ProcessEvent(disconnect);
    return EResult::Ok;
}

EResult Group::DisconnectAll(const char* reason, const NameId& reasonId) noexcept
{
    Trace([](Vorn::String& line) { line << "Group::DisconnectAll"; });
    // Nothing is erased during this walk, so the iterator stays good; Update collects the members
    // later. An empty group also gives Ok.
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
    {
        events::DisconnectPeer disconnect;
        disconnect.connectionId = walk->second.connection->GetPeerConnection().GetConnectionId();
        disconnect.reason = reason ? reason : "";
        disconnect.reasonId = reasonId;
        walk->second.connection->ProcessEvent(disconnect);
    }
    return EResult::Ok;
}

// The reply names the member by the peer id that PeerDiscovered carried. The member may have been
// released in the meantime, so an unknown id is traced and otherwise ignored.
void Group::OnPeerDiscoveredReply(U32 sessionPeerId) noexcept
{
    GroupConnection* member = FindMember(sessionPeerId);
    if (!member)
    {
        Trace([](Vorn::String& line) { line << "Group::OnPeerDiscoveredReply Connection not found"; });
        return;
    }
    Trace([&](Vorn::String& line)
          { line << "Group::OnPeerDiscoveredReply " << member->GetPeerConnection().GetConnectionId(); });
    events::PeerConnected connected;
    connected.connectionId = member->GetPeerConnection().GetConnectionId();
    member->ProcessEvent(connected);
}

void Group::Update() noexcept
{
    // The loop head has no increment: a kept member advances the iterator, a removed one takes the
    // position Erase returns. With members 1, 2, 3 and only 2 disconnected, 1 is passed, 2 is
    // erased and the walk goes on at 3 without skipping it.
    for (auto walk = mMembers.Begin(); walk != mMembers.End();)
    {
        if (!walk->second.connection->IsState("Disconnected"))
        {
            ++walk;
            continue;
        }
        ReleaseMember(walk->first, walk->second);
        DeleteObject(walk->second.connection);
        walk = mMembers.Erase(walk);
    }
}

// Picks the action by message type. Responses, connects, drops and joins are ignored when no
// member has the connection id, whereas a player leaving or changing is still reported to the
// group's handler. Types not listed have no effect.
void Group::OnMessage(U16 connectionId, const DataContainer& message) noexcept
{
    Member* member = FindByConnectionId(connectionId);
    const U32 sessionPeerId = member ? member->connection->GetSessionPeerId() : NO_ID;
    if (IsA<group::ResponseMessage>(message))
    {
        if (!member)
            return;
        const auto& response = static_cast<const group::ResponseMessage&>(message);
        if (response.accepted.Get())
        {
            events::RequestAccepted accepted;
            accepted.connectionId = connectionId;
            for (U32 i = 0; i < response.guid.GetCount(); ++i)
                accepted.guid.PushBack(response.guid.GetData()[i]);
            accepted.senderSessionRefId = response.senderSessionRefId.Get();
            // The event brings the remote guid and ref id to the connection, and the notice after
            // it reads both from there; swapping the two would announce the member without them.
            member->connection->ProcessEvent(accepted);
            NotifyPeerDiscovered(sessionPeerId, *member);
        }
        else
        {
            events::RequestRefused refused;
            refused.connectionId = connectionId;
            refused.reason = response.reason.Get();
            refused.reasonId = response.reasonId.Get();
            // A refusal posts no notice here, and the member stays in the map. Its PeerGone
            // follows when it is released.
            member->connection->ProcessEvent(refused);
        }
    }
    else if (IsA<group::PeerConnectedMessage>(message))
    {
        if (!member)
            return;
        // Listeners are told of the peer before the local players are sent to it.
        NotifyPeerConnected(sessionPeerId, *member);
        mOwner.SendLocalPlayersTo(*member->connection);
    }
    else if (IsA<group::DropMessage>(message))
    {
        if (!member)
            return;
        const auto& drop = static_cast<const group::DropMessage&>(message);
        events::Dropped dropped;
        dropped.connectionId = connectionId;
        dropped.reason = drop.reason.Get();
        dropped.reasonId = drop.reasonId.Get();
        member->connection->ProcessEvent(dropped);
    }
    else if (IsA<group::PlayerJoinedMessage>(message))
    {
        const PlayerDescriptor* player = static_cast<const group::PlayerJoinedMessage&>(message).GetPlayer();
        // A join needs both a member to hold the player and a player in the message; lacking
        // either, nothing is stored or reported.
        if (!member || !player)
            return;
        member->connection->AddPlayer(*player);
        NotifyPlayerJoined(sessionPeerId, *player);
    }
    else if (IsA<group::PlayerLeftMessage>(message))
    {
        const auto& left = static_cast<const group::PlayerLeftMessage&>(message);
        if (member)
            member->connection->RemovePlayer(left.playerGuid.GetData(), left.playerGuid.GetCount());
        Trace([](Vorn::String& line) { line << "Group::NotifyPlayerLeft"; });
        // The guid comes from the message, not from the connection's record, so removing the
        // player first does no harm. NO_ID reaches the event as peer id -1.
        NotifyPlayer(MakeGroupEvent<group::outEvent::PlayerLeft>(), NO_ID, nullptr, left.playerGuid.GetData(),
                     left.playerGuid.GetCount());
    }
    else if (IsA<group::PlayerUpdateMessage>(message))
    {
        const PlayerDescriptor* player = static_cast<const group::PlayerUpdateMessage&>(message).GetPlayer();
        if (!player)
            return;
        if (member)
            member->connection->UpdatePlayer(*player);
        Trace([](Vorn::String& line) { line << "Group::NotifyPlayerUpdate"; });
        NotifyPlayer(MakeGroupEvent<group::outEvent::PlayerUpdate>(), NO_ID, player, nullptr, 0);
    }
}

void Group::NotifyPlayerJoined(U32 sessionPeerId, const PlayerDescriptor& player) noexcept
{
    Trace([](Vorn::String& line) { line << "Group::NotifyPlayerJoined"; });
    NotifyPlayer(MakeGroupEvent<group::outEvent::PlayerJoined>(), sessionPeerId, &player, nullptr, 0);
}

// Each member's connection gets the call whatever its state, and the group's own handler is not
// told. The two methods below work alike.
void Group::SendPlayerJoinedToAll(const PlayerDescriptor& player) noexcept
{
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        walk->second.connection->SendPlayerJoined(player);
}

void Group::SendPlayerLeftToAll(const PlayerDescriptor& player) noexcept
{
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        walk->second.connection->SendPlayerLeave(player);
}

void Group::SendPlayerUpdateToAll(const PlayerDescriptor& player) noexcept
{
    for (auto walk = mMembers.Begin(); walk != mMembers.End(); ++walk)
        walk->second.connection->SendPlayerUpdate(player);
}

// Order seen by the group's handler: PeerGone, then one PlayerLeft for each player the connection
// still holds. The caller must delete the connection and erase the entry straight after, since the
// id is already back in the pool and a new member given it would land on the old entry.
void Group::ReleaseMember(U32 sessionPeerId, Member& member) noexcept
{
    mSessionPeerIds.Return(sessionPeerId);
    NotifyPeerGone(sessionPeerId, member);
    for (const PlayerDescriptor* player : member.connection->GetPlayers())
    {
        Trace([](Vorn::String& line) { line << "Group::NotifyPlayerLeft"; });
        NotifyPlayer(MakeGroupEvent<group::outEvent::PlayerLeft>(), NO_ID, nullptr, player->guid.GetData(),
                     player->guid.GetCount());
    }
}

void Group::NotifyCreateSuccessfull() noexcept
{
    Trace([](Vorn::String& line) { line << "Group::NotifyCreateSuccessfull"; });
    // The group handler is not among these. Each listener gets an event of its own because Post
    // gives it away, and a failed allocation skips just that listener.
    for (const S32 handler : {mListeners.streamPacker, mListeners.lan, mListeners.chatter})
    {
        if (handler == -1)
            continue;
        auto* created = NewObject<session::internal::inEvent::SessionCreated>();
        if (!created)
            continue;
        // The group's own peer is both the local peer and the host, PeerId 0; the group has no
        // second id for the summary.
        session::SessionInfo summary;
        summary.SetSessionRefId(S32(mRefId));
        summary.SetHostPeerId(0);
        summary.SetLocalPeerId(0);
        summary.SetDescriptorFlag(S32(mSessionDescriptor.meshFlag.Get()));
        summary.sessionId = session::KeyOf(mSessionDescriptor.sessionId);
        created->Init(mOwner.GetLog(), S32(mRefId), mSessionDescriptor, mLocalPeer, mLocalPeer, summary);
        Post(handler, created);
    }
}

void Group::NotifyPeerDiscovered(U32 sessionPeerId, Member& member) noexcept
{
    const GroupConnection& connection = *member.connection;
    Trace(
        [&](Vorn::String& line)
        {
            line << "Group::NotifyPeerDiscovered SessionPeerID(" << sessionPeerId << ") UniquePeerID(";
            // Bytes below 16 get a leading zero so that each fills two digits: 5 is written as 05.
            for (U32 i = 0; i < connection.GetRemoteGuid().Count(); ++i)
                line << (connection.GetRemoteGuid()[i] < 16 ? "0" : "") << Hex{connection.GetRemoteGuid()[i]};
            line << ") ";
        });
    // No test for a handler is needed, as Post destroys the event when there is none. The stream
    // packer's notice below is tested first, which spares building it for nobody.
    if (auto* discovered = MakeGroupEvent<group::outEvent::PeerDiscovered>())
    {
        discovered->peerKey = connection.GetRemoteGuid();
        discovered->peerId = S32(sessionPeerId);
        discovered->peer = connection.GetPeerConnection().GetPeerDescriptor();
        Post(mListeners.group, discovered);
    }
    if (mListeners.streamPacker != -1)
        if (auto* discovered = NewObject<session::internal::inEvent::PeerDiscovered>())
        {
            // The group's summary names only its local peer (PeerId 0); nothing for the vector.
            session::SessionInfo summary;
            summary.SetLocalPeerId(0);
            discovered->Init(mOwner.GetLog(), S32(mRefId), S32(sessionPeerId),
                             S32(connection.GetDestSessionRefId()), connection.GetPeerConnection().GetPeerDescriptor(),
                             connection.GetPeerConnection().GetSecureKey(), summary, Vorn::Vector<U8>());
            Post(mListeners.streamPacker, discovered);
        }
    // Set even if no notice could be posted. NotifyPeerGone reads it, so the stream packer is not
    // told of the going of a peer that never reached this point.
    member.announced = true;
}

// The payload goes between the peer descriptor and the summary, so its types and order must fit
// the Init of the chosen notice: PeerConnected gets a flag and a number, PeerGone a flag, the
// reason, its id and the peer's key. Null when the allocation fails.
template <class Notice, class... Payload>
Notice* Group::MakePeerNotice(U32 sessionPeerId, const GroupConnection& connection,
                              const Payload&... payload) const noexcept
{
    Notice* notice = NewObject<Notice>();
    if (!notice)
        return nullptr;
    // The stream packer reads the group's peers as a session's: the local peer is always 0.
    session::SessionInfo summary;
    summary.SetSessionRefId(S32(mRefId));
    summary.SetLocalPeerId(0);
    notice->Init(mOwner.GetLog(), S32(mRefId), S32(sessionPeerId),
                 connection.GetPeerConnection().GetPeerDescriptor(), payload..., summary);
    return notice;
}

void Group::NotifyPeerConnected(U32 sessionPeerId, Member& member) noexcept
{
    const GroupConnection& connection = *member.connection;
    Trace([&](Vorn::String& line)
          { line << "Group::NotifyPeerConnected SessionPeerID(" << sessionPeerId << ") UniquePeerID() "; });
    if (mListeners.streamPacker != -1)
        if (auto* connected =
                MakePeerNotice<session::outEvent::PeerConnected>(sessionPeerId, connection, false, S32(0)))
            Post(mListeners.streamPacker, connected);
    // The stream packer got the session form of this notice; these two get the group form, one
    // event each.
    for (const S32 handler : {mListeners.group, mListeners.chatter})
        if (handler != -1)
            if (auto* connected = MakeGroupEvent<group::outEvent::PeerConnected>())
            {
                connected->peerKey = connection.GetRemoteGuid();
                connected->peerId = S32(sessionPeerId);
                connected->peer = connection.GetPeerConnection().GetPeerDescriptor();
                Post(handler, connected);
            }
}

void Group::NotifyPeerGone(U32 sessionPeerId, const Member& member) noexcept
{
    const GroupConnection& connection = *member.connection;
    Trace([](Vorn::String& line) { line << "Group::NotifyPeerGone"; });
    // Only announced members are reported to the stream packer, while the group handler below
    // hears of each release. A request that was refused thus ends in a PeerGone for the group
    // handler alone.
    if (member.announced && mListeners.streamPacker != -1)
        if (auto* gone = MakePeerNotice<session::outEvent::PeerGone>(
                sessionPeerId, connection, true, connection.GetReason().CStr(), connection.GetReasonId(),
                session::KeyOf(connection.GetPeerConnection().GetPeerDescriptor().peerGuid)))
            Post(mListeners.streamPacker, gone);
    if (auto* gone = MakeGroupEvent<group::outEvent::PeerGone>())
    {
        gone->peerId = S32(sessionPeerId);
        gone->peerKey = connection.GetRemoteGuid();
        gone->reason = connection.GetReason();
        gone->reasonId = connection.GetReasonId();
        gone->peer = connection.GetPeerConnection().GetPeerDescriptor();
        Post(mListeners.group, gone);
    }
}

// Takes the event over and accepts null, so callers can pass the result of MakeGroupEvent
// unchecked. A join or update brings the player and no guid; a leave brings only the guid, with
// player null. With guidCount 0 the guid pointer is never read and may be null.
void Group::NotifyPlayer(group::outEvent::Notification* event, U32 sessionPeerId,
                         const PlayerDescriptor* player, const U8* guid, U32 guidCount) noexcept
{
    if (!event)
        return;
    event->peerId = S32(sessionPeerId);
    if (player)
        event->player.SetCopy(*player);
    for (U32 i = 0; i < guidCount; ++i)
        event->playerGuid.PushBack(guid[i]);
    Post(mListeners.group, event);
}
} // namespace nimbral::sonvel
