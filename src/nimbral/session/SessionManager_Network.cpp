/*
 * Runs the network half of the sessions: it turns requests, packets and connection reports into
 * calls on the Session objects in mSessions. OnEvent dispatches requests by type, OnPacket routes
 * received messages by session id or reference id, and the peer reports update the shared peer
 * records before the sessions hear of them. Records move between mLivePeers and mDeathRow, and
 * UpdateDeathRow frees the expired ones. Update advances the sessions and removes idle ones, and
 * results leave as events through Post. AttachPeerManager must come before packets or new
 * connections can be handled.
 */
#include "nimbral/session/SessionManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/transport/Connection.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel::session
{
// Takes one hold on the record of a connection and answers the record, or null when none can be
// made. The live list is searched first, then the death row, and only then is a record added. A
// second caller asking for a live connection whose count is 1 gets the same record with count 2.
PeerInfo* SessionManager_Network::AddPeer(U16 connectionId, const PeerDescriptor& peer,
                                          const SecureKey& key) noexcept
{
    if (PeerInfo* live = FindPeerInfo(mLivePeers, connectionId))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - Exising Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << connectionId << ")(RefCount " << live->refCount + 1 << ")";
            });
        ++live->refCount;
        return live;
    }
    PeerInfo* record = FindPeerInfo(mDeathRow, connectionId);
    if (record)
    {
        // destroy is false so that the record itself survives the move, along with its key, its
        // descriptor and any pointers to it. The live list was found to lack this connection id
        // above, so the append that follows does take place.
        RemovePeerInfo(mDeathRow, record, false);
        AddPeerInfo(mLivePeers, record);
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - Deathrow Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << record->connectionId << ")";
            });
    }
    else
    {
        record = AddPeerInfo(mLivePeers, connectionId, peer, key);
        if (!record)
            return nullptr;
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - New Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << connectionId << ")";
            });
    }
    // Assigned, not incremented: a record back from the death row starts over with the caller as
    // its single holder.
    record->refCount = 1;
    return record;
}

// Frees the death row records whose expiry has passed, first asking for the drop of a connection
// that may still stand. With now at 5 and an expiry of 0xFFFFFFF0 the difference is 21, so the
// record goes; with now at 0xFFFFFFF0 and an expiry of 16 it is -32, so the record stays. An
// expiry equal to now gives 0 and waits for a later call.
void SessionManager_Network::UpdateDeathRow() noexcept
{
    const U32 now = Now();
    PeerInfo* walk = mDeathRow.head;
    while (walk)
    {
        // Taken at the start of the turn, because the record may be freed at its end.
        PeerInfo* next = walk->next;
        // Expired when the expiry lies behind now, read as a signed distance so that a wrap of the
        // clock between the two neither expires records early nor keeps them for 49 days.
        if (S32(now - walk->deathRowExpiry) > 0)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "SessionManager_Network::UpdateDeathRow - Peer has expired ";
                    AppendPeer(line, walk->peerDescriptor);
                    line << "(ConnectionId " << walk->connectionId << ")"
                         << ((walk->flags & PeerInfo::PEER_GONE) ? "(Peer gone)" : "(Dropping peer)");
                });
            // A drop is asked for only while it can have an effect: not after an earlier drop
            // request, not once the peer was reported gone, and not for the local or the invalid
            // connection id.
            const bool droppable = (walk->flags & (PeerInfo::DROP_REQUESTED | PeerInfo::PEER_GONE)) == 0 &&
                                   walk->connectionId != LocalConnectionId &&
                                   walk->connectionId != InvalidConnectionId;
            if (droppable)
            {
                walk->flags |= PeerInfo::DROP_REQUESTED;
                mLink.DropPeer(walk->connectionId);
            }
            RemovePeerInfo(mDeathRow, walk, true);
        }
        walk = next;
    }
}

void SessionManager_Network::RegisterStartupHandler(S32 handlerId) noexcept
{
    if (handlerId == -1)
        return;
    AddEventHandler(outEvent::HostMigrationEnd::GetStaticType(), handlerId);
    AddEventHandler(outEvent::SessionDescriptorUpdate::GetStaticType(), handlerId);
}

// Registrations are split in two: mTypes holds each type once, and mForwarding pairs an index into
// it with a handler. Registering the two startup events on an empty manager gives them the indices
// 0 and 1. Entries of mTypes must keep their place, since mForwarding refers to them by position.
// The same type and handler registered twice are stored twice, and the handler is then notified
// twice.
void SessionManager_Network::AddEventHandler(const DynamicType& type, S32 handlerId) noexcept
{
    U32 index = 0;
    while (index < mTypes.Count() && mTypes[index] != &type)
        ++index;
    if (index == mTypes.Count())
        mTypes.PushBack(&type);
    mForwarding.PushBack(Forwarding{index, handlerId});
}

// Appends to handlers without clearing it and without dropping repeats, so a handler registered
// under two types that both match is listed twice. Failed means that nobody listens for the event,
// and the vector is then as it was.
EResult SessionManager_Network::CollectEventHandlers(const Event& event,
                                                     Vorn::Vector<S32>& handlers) const noexcept
{
    bool found = false;
    for (U32 index = 0; index < mTypes.Count(); ++index)
    {
        if (!event.GetType().Contains(*mTypes[index]))
            continue;
        for (const Forwarding& entry : mForwarding)
            if (entry.typeIndex == index)
            {
                handlers.PushBack(entry.handler);
                found = true;
            }
    }
    return EResult(found ? EResult::Ok : EResult::Failed);
}

// Keeps pointers to both objects, so they must stay alive until DetachPeerManager has run. The
// pointers are stored before the listener is set, so that a report arriving straight away already
// finds them. The answer is that of the packet handler registration alone.
EResult SessionManager_Network::AttachPeerManager(PeerManager_Network& peers, ObjectFactory& factory) noexcept
{
    mPeers = &peers;
    mFactory = &factory;
    peers.SetListener(this);
    return peers.AddPacketHandler(EPacketType_SessionMessage, this);
}

void SessionManager_Network::DetachPeerManager() noexcept
{
    // Both registrations are withdrawn while the pointer is still there. A second call finds
    // mPeers null and skips this step.
    if (mPeers)
    {
        mPeers->RemovePacketHandler(EPacketType_SessionMessage);
        mPeers->SetListener(nullptr);
    }
    mPeers = nullptr;
    mFactory = nullptr;
}

// Reads the message from the packet's stream, finds the session it names and lets that session
// handle it in place. Message and packet are both given back before this returns, so a session
// must not hold on to references to them. A message for a missing session still counts as handled
// and gives Ok, while Failed is for a packet that does not yield a session message.
EResult SessionManager_Network::OnPacket(BasePacket* packet) noexcept
{
    if (!packet)
        return EResult(EResult::Failed);
    if (!mPeers || !mFactory || !IsA<PeerPacket>(*packet))
    {
        if (mPeers)
            mPeers->ReleasePacket(packet);
        return EResult(EResult::Failed);
    }
    auto* received = static_cast<PeerPacket*>(packet);
    DataContainer* message = nullptr;
    EResult result(EResult::Ok);
    // The read can fail, or succeed without giving an object; both count as unreadable. message
    // starts as null so that the cleanup further down can tell whether there is anything to
    // destroy.
    if (DeserializeObject(message, received->stream, *mFactory).HasFailed() || !message)
        result = EResult(EResult::Failed);
    else if (IsA<SessionIdBaseMessage>(*message))
    {
        const auto& named = static_cast<const SessionIdBaseMessage&>(*message);
        if (Session* session = FindSession(named.sessionId))
            session->OnReceiveMessage(received->sourceDescriptor, received->secureKey, *message);
        else
            AnswerMissingSession(*message, received->sourceDescriptor, received->secureKey, -1);
    }
    else if (IsA<SessionRefIdBaseMessage>(*message))
    {
        // The reference id is kept for the traces of AnswerMissingSession. Messages in the branch
        // above name their session by session id instead, and pass -1 there.
        const S32 sessionRefId =
            S32(static_cast<const SessionRefIdBaseMessage&>(*message).sessionRefId.Get());
        if (Session* session = FindSession(sessionRefId))
            session->OnReceiveMessage(received->sourceDescriptor, received->secureKey, *message);
        else
            AnswerMissingSession(*message, received->sourceDescriptor, received->secureKey, sessionRefId);
    }
    else
        // Not a session message: it is not handed to anyone.
        result = EResult(EResult::Failed);
    if (message)
        mFactory->Destroy(message);
    // Released last, because the source descriptor and the key handed to the session are read from
    // the packet.
    mPeers->ReleasePacket(packet);
    return result;
}

// Deals with a message whose session is not here. Join and rejoin requests get a refusal, ticket
// requests get a refusal followed by a close, and anything else is only traced. The answers are
// sent under the home session's reference id and carry the peerSessionRefId that the request
// brought, which names the asking session on the other side.
void SessionManager_Network::AnswerMissingSession(DataContainer& message, const PeerDescriptor& sender,
                                                  U64 secureKey, S32 sessionRefId) noexcept
{
    static const char* const MISSING = "Session does not exist.";
    const NameId invalid("INVALID_SESSION_ID");
    // Looked up by id each time instead of being kept as a pointer, so a home session that is no
    // longer in the map reads as none.
    auto found = mSessions.Find(mHomeSessionRefId);
    Session* home = found != mSessions.end() ? found->second : nullptr;
    if (IsA<SessionJoinRequestMessage>(message) || IsA<SessionReJoinRequestMessage>(message))
    {
        const bool join = IsA<SessionJoinRequestMessage>(message);
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::OnPacketReceived - ("
                     << (join ? "SessionJoinRequest" : "SessionReJoinRequest") << ") Session does not exist ";
                if (join)
                    AppendSessionId(line, static_cast<const SessionIdBaseMessage&>(message).sessionId);
                else
                    line << "(SessionRefId " << sessionRefId << ")";
            });
        // Without a home session there is no reference id to send under, so the sender gets no
        // answer.
        if (!home)
            return;
        SessionJoinRefuseMessage refuse;
        refuse.sessionRefId.Set(
            join ? static_cast<SessionJoinRequestMessage&>(message).peerSessionRefId.Get()
                 : static_cast<SessionReJoinRequestMessage&>(message).peerSessionRefId.Get());
        refuse.reason.Set(MISSING);
        refuse.reasonId.Set(invalid);
        mLink.SendSessionMessage(sender, secureKey, home->GetSessionRefId(), refuse);
        return;
    }
    if (IsA<SessionTicketRequestMessage>(message))
    {
        auto& request = static_cast<SessionTicketRequestMessage&>(message);
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::OnPacketReceived - (SessionTicketRequest) Session does not "
                        "exist ";
                AppendSessionId(line, request.sessionId);
            });
        if (!home)
            return;
        SessionRefuseTicketRequestMessage refuse;
        refuse.sessionRefId.Set(request.peerSessionRefId.Get());
        refuse.reason.Set(MISSING);
        refuse.reasonId.Set(invalid);
        mLink.SendSessionMessage(sender, secureKey, home->GetSessionRefId(), refuse);
        // The refusal goes first and the close second, the same order in which OnLocalTicketEvent
        // tells a requester on this peer.
        SessionCloseTicketRequestMessage close;
        close.sessionRefId.Set(request.peerSessionRefId.Get());
        close.sessionId.Set(request.sessionId.GetData(), request.sessionId.GetCount());
        mLink.SendSessionMessage(sender, secureKey, home->GetSessionRefId(), close);
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Network::OnPacketReceived - Session does not exist ";
            if (IsA<SessionIdBaseMessage>(message))
                AppendSessionId(line, static_cast<const SessionIdBaseMessage&>(message).sessionId);
            else
                line << "(SessionId )";
            line << "(SessionRefId " << sessionRefId
                 << ")(Message type nimbral::sonvel::session::SessionBaseMessage)";
        });
}

// Brings the record of a reported connection up to date and takes one hold for each session in
// advance. With three sessions and a live record at count 2 it answers the record with count 5,
// and the callers then hand it to their sessions. The answer is null, and the report is dropped,
// when the peer manager does not know the connection or no record can be made.
PeerInfo* SessionManager_Network::TakePeerReport(U16 connectionId, const PeerDescriptor& peer,
                                                 const char* operation) noexcept
{
    const Connection* connection = mPeers ? mPeers->FindConnection(connectionId) : nullptr;
    if (!connection)
        return nullptr;
    PeerInfo* record = FindPeerInfo(mLivePeers, connectionId);
    if (!record)
    {
        record = FindPeerInfo(mDeathRow, connectionId);
        if (record)
        {
            RemovePeerInfo(mDeathRow, record, false);
            AddPeerInfo(mLivePeers, record);
        }
        else
        {
            SecureKey key;
            key.value.Set(connection->secureKey);
            record = AddPeerInfo(mLivePeers, connectionId, peer, key);
            if (!record)
                return nullptr;
        }
        // A record from the death row has no holders, whatever count it was left with, so the
        // holds added below are counted from zero.
        record->refCount = 0;
        if (record->flags & PeerInfo::PEER_GONE)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "SessionManager_Network::" << operation
                         << " - Peer ConnectionId reset. (PeerDescriptorId "
                         << record->peerDescriptor.ToString() << ")(ConnectionId " << record->connectionId
                         << ")";
                });
    }
    record->connectionStatus = EConnectionStatus_Connected;
    // A record that AddPeerInfo found by peer and key may still carry another connection id, so
    // the reported one is written in.
    record->connectionId = connectionId;
    // With either flag left set, UpdateDeathRow would later take the connection for one already
    // dropped and would not ask for its drop. The complement widens the mask to int, and the cast
    // brings it back to eight bits.
    record->flags &= U8(~(PeerInfo::DROP_REQUESTED | PeerInfo::PEER_GONE));
    record->refCount += S32(mSessions.Count());
    return record;
}

void SessionManager_Network::OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept
{
    PeerInfo* record = TakePeerReport(connectionId, peer, "OnPeerDiscovered");
    if (!record)
        return;
    // Sessions are picked by key. One with another key is not told, and the hold that
    // TakePeerReport took for it is given back at once. With sessions keyed 1, 2 and 1 and a
    // record keyed 1, two sessions are told and one hold is returned.
    const U64 key = record->secureKey.value.Get();
    for (const auto& entry : mSessions)
    {
        if (entry.second->GetSessionDescriptor().secureKey.Get().value.Get() == key)
            entry.second->OnPeerDiscovered(connectionId, peer, *record);
        else
            --record->refCount;
    }
}

// Unlike OnPeerDiscovered it tells every session whatever its key, so no advance hold is returned
// here. A session that does not want the record has to give up its hold itself.
void SessionManager_Network::OnPeerReached(U16 connectionId, const PeerDescriptor& peer) noexcept
{
    PeerInfo* record = TakePeerReport(connectionId, peer, "OnPeerReached");
    if (!record)
        return;
    for (const auto& entry : mSessions)
        entry.second->OnPeerReached(connectionId, peer, *record);
}

// Marks the record as gone and tells the sessions that list the connection's key. The record stays
// on its list and its count is not changed here; the PEER_GONE flag is what later makes
// UpdateDeathRow free it without asking for a drop.
void SessionManager_Network::OnPeerGone(U16 connectionId, const NameId& reason, const char* text) noexcept
{
    // The peer manager may have let the connection go by the time it reports; the record still
    // names the peer then.
    const Connection* connection = mPeers ? mPeers->FindConnection(connectionId) : nullptr;
    // The death row is searched as well, because a record that nobody holds must still learn that
    // its connection is gone before it expires.
    PeerInfo* record = FindPeerInfo(mLivePeers, connectionId);
    if (!record)
        record = FindPeerInfo(mDeathRow, connectionId);
    if (!record && !connection)
        return;
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Network::OnPeerGone" << (record ? ". " : " - Unknown Peer. ")
                 << "(PeerDescriptorId " << (record ? record->peerDescriptor.ToString() : Vorn::String())
                 << ")(ConnectionId " << connectionId << ")";
        });
    if (record)
    {
        record->flags |= PeerInfo::PEER_GONE;
        record->connectionStatus = EConnectionStatus_Disconnected;
    }
    // The early return leaves at least one of the two, so the record can be read whenever there is
    // no connection, and the connection whenever there is no record.
    const U64 peerKey = connection ? connection->secureKey : record->secureKey.value.Get();
    // Stays empty when neither a record nor a proxy can name the peer; the sessions are told all
    // the same.
    CopyableContainer<PeerDescriptor> gone;
    if (record)
        gone = record->peerDescriptor;
    else if (connection->proxy)
        gone = connection->proxy->descriptor;
    for (const auto& entry : mSessions)
        for (U64 key : entry.second->keys)
            if (key == peerKey)
            {
                // Leaving the inner loop at the first match tells a session once, even if its keys
                // hold the same value twice.
                entry.second->OnPeerGone(connectionId, gone, reason, text);
                break;
            }
}

// Unlike OnPeerGone it searches the live list alone, leaves the PEER_GONE flag as it is and tells
// every session regardless of key. A connection known neither to the live list nor to the peer
// manager is ignored.
void SessionManager_Network::OnPeerUnreachable(U16 connectionId) noexcept
{
    PeerInfo* record = FindPeerInfo(mLivePeers, connectionId);
    if (!record && !(mPeers && mPeers->FindConnection(connectionId)))
        return;
    if (record)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::OnPeerUnreachable. (PeerDescriptorId "
                     << record->peerDescriptor.ToString() << ")(ConnectionId " << connectionId << ")";
            });
        record->connectionStatus = EConnectionStatus_Disconnected;
    }
    CopyableContainer<PeerDescriptor> lost;
    // mPeers needs no check in the second branch: without a record, only a connection found
    // through mPeers gets past the first test.
    if (record)
        lost = record->peerDescriptor;
    else if (const Connection* connection = mPeers->FindConnection(connectionId);
             connection && connection->proxy)
        lost = connection->proxy->descriptor;
    for (const auto& entry : mSessions)
        entry.second->OnPeerUnreachable(connectionId, lost);
}

// Passes the report to every session, but only for a connection that the peer manager still knows;
// a late report stops here.
void SessionManager_Network::OnPeerInactivityRaised(U16 connectionId) noexcept
{
    if (!mPeers || !mPeers->FindConnection(connectionId))
        return;
    for (const auto& entry : mSessions)
        entry.second->OnPeerInactivityRaised(connectionId);
}

void SessionManager_Network::OnPeerInactivityCleared(U16 connectionId) noexcept
{
    if (!mPeers || !mPeers->FindConnection(connectionId))
        return;
    for (const auto& entry : mSessions)
        entry.second->OnPeerInactivityCleared(connectionId);
}

// Advances every session and then removes those that ended up idle. For each of these a message
// withdrawing the main thread's summary is posted, its session time is removed, and the session
// itself is destroyed last.
void SessionManager_Network::Update() noexcept
{
    // The ids are gathered first, so that no session is destroyed while the map is being walked.
    Vorn::Vector<S32> finished;
    for (const auto& entry : mSessions)
    {
        entry.second->Update(mTimeoutsEnabled);
        if (entry.second->sessionState == SessionState_Idle)
            finished.PushBack(entry.first);
    }
    for (S32 sessionRefId : finished)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "SessionManager_Network::Update - Removing session data (SessionRefId "
                     << sessionRefId << ")";
            });
        if (auto* removed = NewObject<internal::inEvent::RemoveSessionInfo>())
        {
            removed->sessionRefId = sessionRefId;
            Post(mMainHandlerId, removed, 1);
        }
        if (mTimes)
            mTimes->RemoveSessionTime(U32(sessionRefId));
        DestroySession(sessionRefId);
    }
}

// Stores the local descriptor, then creates the home session. No event asked for this session,
// hence the requester -1 and the cookie with all bits set; a failure is therefore traced but
// posted to nobody. In that case the answer is null and mHomeSessionRefId keeps its earlier value.
Session* SessionManager_Network::OnLocalPeerDescriptorUpdate(const PeerDescriptor& local) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Network::OnLocalPeerDescriptorUpdate - (PeerDescriptor "
                 << local.ToString() << ").";
        });
    mLocalPeer = local;
    SessionDescriptor descriptor;
    descriptor.name.Set("HomeSession");
    Session* home = CreateSession(-1, descriptor);
    if (!home)
    {
        Trace([&](Vorn::String& line)
              { line << "SessionManager_Network::OnCreate - Session create failed. (SessionRefId -1)."; });
        NotifyCreateFailed(-1, -1, ~0ull);
        return nullptr;
    }
    // Known as the home session before it reports its creation.
    mHomeSessionRefId = S32(home->GetSessionRefId());
    home->OnCreate(0, -1, ~0ull);
    return home;
}

void SessionManager_Network::PostNetworkEvent(Event* event) noexcept
{
    Post(GetRefId(), event, 0);
}

// Takes over the event: it is destroyed here when there is no core and is otherwise handed to the
// core, so a caller must not touch it afterwards. A null event gives Failed, which lets callers
// pass on an allocation or a clone without checking it.
EResult SessionManager_Network::Post(S32 handlerId, Event* event, S32 mode) noexcept
{
    if (!event)
        return EResult(EResult::Failed);
    if (!mCore)
    {
        Event::Destroy(event);
        return EResult(EResult::Failed);
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->TrySync(mCore, event, handlerId, mode);
}

EResult SessionManager_Network::PostToMain(S32 handlerId, Event* event) noexcept
{
    if (!event)
        return EResult(EResult::Failed);
    if (!mCore)
    {
        Event::Destroy(event);
        return EResult(EResult::Failed);
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->TrySync(mCore, event, handlerId);
}

// Sends one event to the handlers registered for its type and takes the event over. With handlers
// 4, 6 and 9, clones go to 4 and 6 and the event itself to 9. A single handler gets the event
// without any cloning, and with no handler the event is destroyed.
void SessionManager_Network::NotifyObservers(Event* event) noexcept
{
    if (!event)
        return;
    Vorn::Vector<S32> handlers;
    CollectEventHandlers(*event, handlers);
    if (handlers.IsEmpty())
    {
        Event::Destroy(event);
        return;
    }
    // The original has to go last, since it may no longer be cloned once Post has taken it.
    // Writing i + 1 instead of Count() - 1 keeps the unsigned comparison from wrapping if the
    // count were zero.
    for (U32 i = 0; i + 1 < handlers.Count(); ++i)
        Post(handlers[i], event->Clone(), 1);
    Post(handlers[handlers.Count() - 1], event, 1);
}

void SessionManager_Network::SetSessionTime(U32 sessionRefId, U32 sessionMs) noexcept
{
    if (mTimes)
        mTimes->SetSessionTimeInMs(sessionRefId, sessionMs);
}

// Falls back to Now() when there is no time manager or it has no time for this session, so the
// caller gets a clock value in either case.
U32 SessionManager_Network::GetSessionTimeMs(U32 sessionRefId) noexcept
{
    return mTimes && mTimes->GetSessionTime(sessionRefId) ? mTimes->GetSessionTimeInMs(sessionRefId) : Now();
}

void SessionManager_Network::FollowSessionTime(U32 sessionRefId) noexcept
{
    if (mTimes)
        mTimes->AddSessionTime(sessionRefId);
}

// Without a time manager the answer is true. With one, a session that has no requester counts as
// not synchronised.
bool SessionManager_Network::IsSessionTimeSynchronized(U32 sessionRefId) noexcept
{
    const SessionTimeRequester* requester = mTimes ? mTimes->GetRequester(sessionRefId) : nullptr;
    return !mTimes || (requester && requester->IsSynchronised());
}

// The failure is traced in every case, but a result event is posted only when there is a
// requester; -1 stands for none. The cookie goes back unchanged, so the requester can match the
// result to its request.
void SessionManager_Network::NotifyCreateFailed(S32 sessionRefId, S32 requester, U64 cookie) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[E_OUT]] (SRefId " << sessionRefId << ") session::ResultEvent::Create Failed(Cookie "
                 << cookie << ")";
        });
    if (requester == -1)
        return;
    if (auto* result = NewObject<resultEvent::Create>(EResult(EResult::Failed), cookie))
    {
        result->sessionRefId = sessionRefId;
        Post(requester, result, 1);
    }
}

namespace
{
void InvokeLine(LogContext* log, const char* text, const Event& event) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "SessionManager_Network::NetInvoke - " << text << "(Event "
                          << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
}
} // namespace

// The handler name serves the trace alone. A null answer has already been traced, so callers only
// need to turn it into Failed.
Session* SessionManager_Network::FindForHandler(const char* handler, S32 sessionRefId) const noexcept
{
    Session* session = FindSession(sessionRefId);
    if (!session)
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::" << handler << " - Session does not exist. (SessionRefId "
                     << sessionRefId << ").";
            });
    return session;
}

// The cast is unchecked, so the event must be a Create; OnEvent makes sure of that. A failed
// creation still answers OkAsync, because the outcome goes to the requester as a result event
// through NotifyCreateFailed.
EResult SessionManager_Network::OnCreate(Event& event) noexcept
{
    const auto& create = static_cast<const inEvent::Create&>(event);
    Session* session = CreateSession(-1, create.descriptor);
    if (!session)
    {
        // An empty pool or a failed creation: the requester hears Failed.
        Trace([](Vorn::String& line)
              { line << "SessionManager_Network::OnCreate - Session create failed. (SessionRefId -1)."; });
        NotifyCreateFailed(-1, event.GetReplyTo(), event.GetCookie());
        return EResult::OkAsync;
    }
    // The handler and the home id are set before the session's own OnCreate runs, so that both are
    // in place for whatever it reports.
    session->handlerRefId = create.sessionHandlerRefId;
    if (create.homeSession)
        mHomeSessionRefId = S32(session->GetSessionRefId());
    return session->OnCreate(0, event.GetReplyTo(), event.GetCookie());
}

// Builds a new session from the ticket, copying the session id and key into a fresh descriptor,
// and lets that session do the joining. If it cannot be made, a Failed result goes to the
// requester with the target host and session id from the ticket, which tell which join failed, and
// the call itself answers OkAsync.
EResult SessionManager_Network::OnRequestJoin(Event& event) noexcept
{
    const auto& request = static_cast<const inEvent::RequestJoin&>(event);
    const SessionTicket& ticket = request.ticket;
    SessionDescriptor descriptor;
    descriptor.sessionId.Set(ticket.sessionId.GetData(), ticket.sessionId.GetCount());
    descriptor.secureKey.Set(ticket.secureKey.Get());
    // A join always takes a new reference id, whatever the request names.
    Session* session = CreateSession(-1, descriptor);
    // Used in the failure traces and the failed result, where no reference id was ever given out.
    const S32 sessionRefId = -1;
    if (!session)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::OnRequestJoin - Session create failed. (SessionRefId "
                     << sessionRefId << ").";
            });
        Trace(
            [&](Vorn::String& line)
            {
                line << "[[E_OUT]] (SRefId " << sessionRefId
                     << ") session::resultEvent::RequestJoin Failed (Reason "
                        "SessionManager_Network::OnRequestJoin "
                        "failed to create)(ReasonId UNKNOWN)";
            });
        if (event.GetReplyTo() != -1)
            if (auto* result =
                    NewObject<resultEvent::RequestJoin>(EResult(EResult::Failed), event.GetCookie()))
            {
                result->sessionRefId = sessionRefId;
                result->targetHostPeerDescriptor = ticket.peerDescriptor.Get();
                result->targetSessionId = KeyOf(ticket.sessionId);
                Post(event.GetReplyTo(), result, 1);
            }
        return EResult::OkAsync;
    }
    session->handlerRefId = request.sessionHandlerRefId;
    session->joinAttachment = request.attachment;
    return session->OnRequestJoin(ticket, event.GetReplyTo(), event.GetCookie());
}

// The return value says whether the event was one of the five ticket events, and result holds its
// outcome. A recognised event that fails still gives true, which keeps OnEvent from trying further
// types.
bool SessionManager_Network::OnLocalTicketEvent(Event& event, EResult& result) noexcept
{
    // The ticket exchange between two sessions this peer hosts: each event names the receiving
    // session by reference id, a ticket request by the destination's session id.
    if (IsA<internal::inEvent::ReceiveTicketRequest>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::ReceiveTicketRequest> ", event);
        const auto& request = static_cast<const internal::inEvent::ReceiveTicketRequest&>(event);
        ByteVectorMember id{nullptr};
        id.Set(request.sessionId.Data(), request.sessionId.Count());
        Session* session = FindSession(id);
        if (!session)
        {
            // The requesting session hears that the destination is gone, then the close.
            Session* requester = FindSession(request.value);
            // The requesting session may be gone as well, and then nobody is told. Failed is the
            // outcome either way.
            if (requester)
            {
                requester->OnReceiveRefuseTicketRequest(request.peer, "Session does not exist.",
                                                        NameId("INVALID_SESSION_ID"));
                requester->OnReceiveCloseTicketRequest(request.peer);
            }
            result = EResult::Failed;
            return true;
        }
        // No packet brings a key for this request, so the destination session's own key is passed.
        result = session->OnReceiveTicketRequest(
            request.peer, session->GetSessionDescriptor().secureKey.Get().value.Get(), request.value,
            U32(request.secondValue), request.attachment.Get());
        return true;
    }
    Session* session = nullptr;
    // Shared by the four events below: it traces, finds the session and sets result. The OkAsync
    // it leaves is replaced by the session's own answer, while Failed stands when there is no
    // session. The cast is unchecked, so it may run only after the event's type has been tested.
    const auto find = [&](const char* trace, const char* handler)
    {
        InvokeLine(mLog, trace, event);
        session = FindForHandler(handler, static_cast<const inEvent::Event&>(event).sessionRefId);
        result = session ? EResult(EResult::OkAsync) : EResult(EResult::Failed);
        return session != nullptr;
    };
    if (IsA<internal::inEvent::ReceiveAcceptTicketRequest>(event))
    {
        const auto& accepted = static_cast<const internal::inEvent::ReceiveAcceptTicketRequest&>(event);
        if (find("netEvent.IsA<session::internal::inEvent::ReceiveAcceptTicketRequest> ",
                 "OnReceiveAcceptTicketRequest"))
            result = session->OnReceiveAcceptTicketRequest(accepted.peer, accepted.ticket);
        return true;
    }
    if (IsA<internal::inEvent::ReceiveRefuseTicketRequest>(event))
    {
        const auto& refused = static_cast<const internal::inEvent::ReceiveRefuseTicketRequest&>(event);
        if (find("netEvent.IsA<session::internal::inEvent::ReceiveRefuseTicketRequest> ",
                 "OnReceiveRefuseTicketRequest"))
            result = session->OnReceiveRefuseTicketRequest(refused.peer, refused.text.CStr(),
                                                           NameId::FromId(U32(refused.value)));
        return true;
    }
    if (IsA<internal::inEvent::ReceiveCloseTicketRequest>(event))
    {
        const auto& closed = static_cast<const internal::inEvent::ReceiveCloseTicketRequest&>(event);
        if (find("netEvent.IsA<session::internal::inEvent::ReceiveCloseTicketRequest> ",
                 "OnReceiveCloseTicketRequest"))
            result = session->OnReceiveCloseTicketRequest(closed.peer);
        return true;
    }
    if (IsA<internal::inEvent::ReceiveRemoveTicket>(event))
    {
        const auto& removed = static_cast<const internal::inEvent::ReceiveRemoveTicket&>(event);
        if (find("netEvent.IsA<session::internal::inEvent::ReceiveRemoveTicket> ", "OnReceiveRemoveTicket"))
            result = session->OnReceiveRemoveTicket(removed.peer, 0, removed.value);
        return true;
    }
    return false;
}

// Lets the session named in the request ask for the ticket. The target comes either as a reference
// id or as a peer with a session id and key. OnEvent lets only these two types through, which is
// why the second cast needs no test.
EResult SessionManager_Network::OnRequestTicket(Event& event) noexcept
{
    const auto& request = static_cast<const inEvent::Event&>(event);
    if (Session* session = FindSession(request.sessionRefId))
    {
        if (IsA<inEvent::RequestTicketSessionRefId>(event))
        {
            const auto& byRefId = static_cast<const inEvent::RequestTicketSessionRefId&>(event);
            return session->OnRequestTicket(byRefId.targetSessionRefId, event.GetReplyTo(), event.GetCookie(),
                                            byRefId.attachment.Get());
        }
        const auto& byId = static_cast<const inEvent::RequestTicketSessionId&>(event);
        return session->OnRequestTicket(byId.targetPeer, byId.targetSessionId, byId.targetSecureKey,
                                        event.GetReplyTo(), event.GetCookie(), byId.attachment.Get());
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Network::OnRequestTicket - Session does not exist. (SessionRefId "
                 << request.sessionRefId << ").";
        });
    if (event.GetReplyTo() == -1)
        return EResult::OkAsync;
    auto* result =
        NewObject<internal::resultEvent::RequestTicket>(EResult(EResult::Failed), event.GetCookie());
    if (!result)
        return EResult::OkAsync;
    result->sessionRefId = request.sessionRefId;
    // The reason travels as the number of the name UNKNOWN. The target is copied below in the form
    // in which it was asked for, so the requester can see which request failed.
    result->request.value = S32(NameId("UNKNOWN").GetId());
    if (IsA<inEvent::RequestTicketSessionId>(event))
    {
        const auto& byId = static_cast<const inEvent::RequestTicketSessionId&>(event);
        result->request.sessionId = byId.targetSessionId;
        result->request.peer = byId.targetPeer;
    }
    else
        result->request.secondValue =
            static_cast<const inEvent::RequestTicketSessionRefId&>(event).targetSessionRefId;
    Post(event.GetReplyTo(), result, 1);
    return EResult::OkAsync;
}

// Dispatches one event by its type; the first matching branch settles it. Most branches follow one
// pattern: trace the event, find the session by reference id, and call its method with the
// requester and cookie, or answer Failed when there is no such session. The larger groups are
// handed to OnLocalTicketEvent and OnMigrationEvent, and a type that nothing recognises ends as
// NotImplemented.
EResult SessionManager_Network::OnEvent(Event& event) noexcept
{
    // Before the owning engine half has started, every event is dropped and answered Ok, with no
    // exception for any type. With no owner set the check does not apply.
    if (mOwner && !mOwner->IsStarted())
        return EResult::Ok;
    if (IsA<inEvent::Create>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Create> ", event);
        return OnCreate(event);
    }
    if (IsA<inEvent::SetSessionHandler>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::SetSessionHandler> ", event);
        const auto& set = static_cast<const inEvent::SetSessionHandler&>(event);
        Session* session = FindForHandler("OnSetSessionHandler", set.sessionRefId);
        return session ? session->OnSetSessionHandler(set.handlerRefId, event.GetReplyTo(), event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::Leave>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Leave> ", event);
        const auto& leave = static_cast<const inEvent::Leave&>(event);
        Session* session = FindForHandler("OnLeave", leave.sessionRefId);
        return session ? session->OnLeave(leave.reason.CStr(), leave.reasonId, event.GetReplyTo(),
                                          event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::Secede>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Secede> ", event);
        const auto& secede = static_cast<const inEvent::Secede&>(event);
        Session* session = FindForHandler("OnSecede", secede.sessionRefId);
        return session ? session->OnSecede(secede.reason.CStr(), secede.reasonId, event.GetReplyTo(),
                                           event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::Dissolve>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Dissolve> ", event);
        const auto& dissolve = static_cast<const inEvent::Dissolve&>(event);
        Session* session = FindForHandler("OnDissolve", dissolve.sessionRefId);
        return session ? session->OnDissolve(dissolve.reason.CStr(), dissolve.reasonId, event.GetReplyTo(),
                                             event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<internal::inEvent::LeaveReply>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::LeaveReply> ", event);
        const auto& reply = static_cast<const internal::inEvent::LeaveReply&>(event);
        Session* session = FindForHandler("OnLeaveReply", reply.sessionRefId);
        return session ? session->OnLeaveReply(reply.text.CStr(), NameId::FromId(U32(reply.value)))
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::AcceptJoinRequest>(event) || IsA<inEvent::RefuseJoinRequest>(event))
    {
        const bool accept = IsA<inEvent::AcceptJoinRequest>(event);
        InvokeLine(mLog,
                   accept ? "netEvent.IsA<session::inEvent::AcceptJoinRequest> "
                          : "netEvent.IsA<session::inEvent::RefuseJoinRequest> ",
                   event);
        const auto& request = static_cast<const inEvent::Event&>(event);
        Session* session =
            FindForHandler(accept ? "OnAcceptJoinRequest" : "OnRefuseJoinRequest", request.sessionRefId);
        if (!session)
            return EResult::Failed;
        if (accept)
            return session->OnAcceptJoinRequest(static_cast<const inEvent::AcceptJoinRequest&>(event).peerId,
                                                event.GetReplyTo(), event.GetCookie());
        // A refusal whose reason id is NONE is passed on as REFUSED, so the session gets a usable
        // name; an id that was supplied is kept.
        static const NameId refused("REFUSED");
        const auto& refuse = static_cast<const inEvent::RefuseJoinRequest&>(event);
        return session->OnRefuseJoinRequest(refuse.peerId, refuse.reason.CStr(),
                                            refuse.reasonId.GetId() == NameId::NONE ? refused
                                                                                    : refuse.reasonId,
                                            event.GetReplyTo(), event.GetCookie());
    }
    if (IsA<internal::inEvent::SynchronizeSessionTime>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::SynchronizeSessionTime> ", event);
        const auto& synchronize = static_cast<const internal::inEvent::SynchronizeSessionTime&>(event);
        Session* session = FindForHandler("OnSynchronizeSessionTime", synchronize.sessionRefId);
        return session ? session->OnSynchronizeSessionTime() : EResult(EResult::Failed);
    }
    if (IsA<inEvent::AcceptTicketRequest>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::AcceptTicketRequest> ", event);
        const auto& accept = static_cast<const inEvent::AcceptTicketRequest&>(event);
        Session* session = FindForHandler("OnAcceptTicketRequest", accept.sessionRefId);
        return session ? session->OnAcceptTicketRequest(accept.requester, event.GetReplyTo(),
                                                        event.GetCookie(), accept.data.Get())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::RefuseTicketRequest>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::RefuseTicketRequest> ", event);
        const auto& refuse = static_cast<const inEvent::RefuseTicketRequest&>(event);
        Session* session = FindForHandler("OnRefuseTicketRequest", refuse.sessionRefId);
        return session
                   ? session->OnRefuseTicketRequest(refuse.requester, refuse.reason.CStr(), refuse.reasonId,
                                                    refuse.close, event.GetReplyTo(), event.GetCookie())
                   : EResult(EResult::Failed);
    }
    if (IsA<inEvent::DistributeTicket>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::DistributeTicket> ", event);
        const auto& distribute = static_cast<const inEvent::DistributeTicket&>(event);
        Session* session = FindForHandler("OnDistributeTicket", distribute.sessionRefId);
        return session ? session->OnDistributeTicket(distribute.ticket, event.GetReplyTo(), event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::RemoveTicket>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::RemoveTicket> ", event);
        const auto& remove = static_cast<const inEvent::RemoveTicket&>(event);
        Session* session = FindForHandler("OnRemoveTicket", remove.sessionRefId);
        return session ? session->OnRemoveTicket(remove.host, remove.sessionId, event.GetReplyTo(),
                                                 event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::Kick>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Kick> ", event);
        const auto& kick = static_cast<const inEvent::Kick&>(event);
        Session* session = FindForHandler("OnKick", kick.sessionRefId);
        return session ? session->OnKick(kick.peerId, kick.reason.CStr(), kick.reasonId, event.GetReplyTo(),
                                         event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<inEvent::PeerDiscoveredReply>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::PeerDiscoveredReply> ", event);
        const auto& reply = static_cast<const inEvent::PeerDiscoveredReply&>(event);
        Session* session = FindForHandler("OnPeerDiscoveredReply", reply.sessionRefId);
        return session ? session->OnPeerDiscoveredReply(reply.peerId) : EResult(EResult::Failed);
    }
    if (IsA<inEvent::RequestTicketSessionId>(event) || IsA<inEvent::RequestTicketSessionRefId>(event))
    {
        InvokeLine(mLog,
                   IsA<inEvent::RequestTicketSessionId>(event)
                       ? "netEvent.IsA<session::inEvent::RequestTicketSessionId> "
                       : "netEvent.IsA<session::inEvent::RequestTicketSessionRefId> ",
                   event);
        return OnRequestTicket(event);
    }
    if (IsA<inEvent::RequestJoin>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::RequestJoin> ", event);
        return OnRequestJoin(event);
    }
    // handled is read only if the helper recognised the event; otherwise its starting value is
    // discarded and the checks go on.
    if (EResult handled(EResult::NotImplemented); OnLocalTicketEvent(event, handled))
        return handled;
    if (IsA<inEvent::ChangeSessionDescriptor>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::ChangeSessionDescriptor> ", event);
        const auto& change = static_cast<const inEvent::ChangeSessionDescriptor&>(event);
        Session* session = FindForHandler("OnChangeSessionDescriptor", change.sessionRefId);
        return session ? session->OnChangeSessionDescriptor(change.descriptor, event.GetReplyTo(),
                                                            event.GetCookie())
                       : EResult(EResult::Failed);
    }
    if (IsA<internal::inEvent::SendMessageA>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::SendMessage> ", event);
        auto& send = static_cast<internal::inEvent::SendMessageA&>(event);
        Session* session = FindForHandler("OnSendMessage", send.sessionRefId);
        if (!session || !send.message.Get())
            return EResult::Failed;
        // The session supplies only the reference id. The message goes out on the connection id
        // given in the event, which the cast narrows to 16 bits.
        return mLink.SendSessionMessageOnConnection(U16(send.connectionId), session->GetSessionRefId(),
                                                    *send.message.Get());
    }
    if (EResult handled(EResult::NotImplemented); OnMigrationEvent(event, handled))
        return handled;
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [](Vorn::String& line) { line << "SessionManager_Network::NetInvoke - Unknown Event."; });
    InvokeLine(mLog, "Not Implemented ", event);
    return EResult::NotImplemented;
}

// Follows the same contract as OnLocalTicketEvent: true when the type was recognised, with the
// outcome in handled. Three internal events are tested one by one, and six further requests run
// through a table.
bool SessionManager_Network::OnMigrationEvent(Event& event, EResult& handled) noexcept
{
    if (IsA<internal::inEvent::HostMigrationStart>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::HostMigrationStart> ", event);
        const auto& start = static_cast<const internal::inEvent::HostMigrationStart&>(event);
        Session* session = FindForHandler("OnHostMigrationStart", start.sessionRefId);
        handled = session ? session->OnHostMigrationStart(-1, start.firstFlag, start.secondFlag, false,
                                                          start.text.CStr(), NameId::FromId(U32(start.value)))
                          : EResult(EResult::Failed);
        return true;
    }
    if (IsA<internal::inEvent::HostMigrationEnd>(event) || IsA<internal::inEvent::HostElected>(event))
    {
        const bool end = IsA<internal::inEvent::HostMigrationEnd>(event);
        InvokeLine(mLog,
                   end ? "netEvent.IsA<session::internal::inEvent::HostMigrationEnd> "
                       : "netEvent.IsA<session::internal::inEvent::HostElected> ",
                   event);
        Session* session = FindForHandler(end ? "OnHostMigrationEnd" : "OnHostElected",
                                          static_cast<const inEvent::Event&>(event).sessionRefId);
        handled = !session ? EResult(EResult::Failed)
                  : end    ? session->OnHostMigrationEnd()
                           : session->OnHostElected(nullptr);
        return true;
    }
    // The position of a row matters: the branches below compare kind with 0 to 4 and leave 5 to
    // the last else. Adding, removing or moving a row means changing those branches too. Restart,
    // for example, is row 4 and leads to OnRestart.
    static const struct
    {
        const DynamicType& type;
        const char* trace;
        const char* handler;
    } requests[] = {
        {inEvent::TransferHost::GetStaticType(), "netEvent.IsA<session::inEvent::TransferHost> ",
         "OnTransferHost"},
        {inEvent::HostElectAcknowledge::GetStaticType(),
         "netEvent.IsA<session::inEvent::HostElectAcknowledge> ", "HostElectAcknowledge"},
        {inEvent::AcceptHostCandidacy::GetStaticType(),
         "netEvent.IsA<session::inEvent::AcceptHostCandidacy> ", "OnAcceptHostCandidacy"},
        {inEvent::RefuseHostCandidacy::GetStaticType(),
         "netEvent.IsA<session::inEvent::RefuseHostCandidacy> ", "OnRefuseHostCandidacy"},
        {inEvent::Restart::GetStaticType(), "netEvent.IsA<session::inEvent::Restart> ", "OnRestart"},
        {inEvent::SetHostCandidacySessionPeerIdVector::GetStaticType(),
         "netEvent.IsA<session::inEvent::SetHostCandidacySessionPeerIdVector> ",
         "OnSetHostCandidacySessionPeerIdVector"},
    };
    for (U32 kind = 0; kind < sizeof(requests) / sizeof(requests[0]); ++kind)
    {
        if (!event.GetType().Contains(requests[kind].type))
            continue;
        InvokeLine(mLog, requests[kind].trace, event);
        Session* session =
            FindForHandler(requests[kind].handler, static_cast<const inEvent::Event&>(event).sessionRefId);
        const S32 requester = event.GetReplyTo();
        const U64 cookie = event.GetCookie();
        if (!session)
            handled = EResult(EResult::Failed);
        else if (kind == 0)
        {
            const auto& transfer = static_cast<const inEvent::TransferHost&>(event);
            handled = session->OnTransferHost(transfer.host, transfer.exclusive, transfer.reason.CStr(),
                                              transfer.reasonId, requester, cookie);
        }
        else if (kind == 1)
        {
            // The carried object may be absent or of another type, and the session then gets null
            // in place of a descriptor.
            const DataContainer* carried =
                static_cast<const inEvent::HostElectAcknowledge&>(event).descriptor.Get();
            handled = session->OnHostElectedAcknowledge(carried && IsA<SessionDescriptor>(*carried)
                                                            ? static_cast<const SessionDescriptor*>(carried)
                                                            : nullptr,
                                                        requester, cookie);
        }
        else if (kind == 2)
            handled = session->OnAcceptHostCandidacy(requester, cookie);
        else if (kind == 3)
            handled = session->OnRefuseHostCandidacy(requester, cookie);
        else if (kind == 4)
            handled = session->OnRestart(requester, cookie);
        else
        {
            const auto& listed = static_cast<const inEvent::SetHostCandidacySessionPeerIdVector&>(event);
            handled = session->OnSetHostCandidacySessionPeerIdVector(
                listed.peerIds.Data(), listed.peerIds.Count(), requester, cookie);
        }
        return true;
    }
    return false;
}
} // namespace nimbral::sonvel::session
