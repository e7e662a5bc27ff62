#include "nimbral/session/SessionManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/SessionProtocolEvents.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel::session
{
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
    record->refCount = 1;
    return record;
}

void SessionManager_Network::UpdateDeathRow() noexcept
{
    const U32 now = Now();
    PeerInfo* walk = mDeathRow.head;
    while (walk)
    {
        PeerInfo* next = walk->next;
        // Expired when the expiry lies behind now, read as a signed distance so that a wrap of the
        // clock between the two neither expires records early nor keeps them for 49 days.
        if (S32(now - walk->deathRowExpiry) > 0)
        {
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

void SessionManager_Network::AddEventHandler(const DynamicType& type, S32 handlerId) noexcept
{
    U32 index = 0;
    while (index < mTypes.Count() && mTypes[index] != &type)
        ++index;
    if (index == mTypes.Count())
        mTypes.PushBack(&type);
    mForwarding.PushBack(Forwarding{index, handlerId});
}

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

EResult SessionManager_Network::AttachPeerManager(PeerManager_Network& peers, ObjectFactory& factory) noexcept
{
    mPeers = &peers;
    mFactory = &factory;
    peers.SetListener(this);
    return peers.AddPacketHandler(EPacketType_SessionMessage, this);
}

void SessionManager_Network::DetachPeerManager() noexcept
{
    if (mPeers)
    {
        mPeers->RemovePacketHandler(EPacketType_SessionMessage);
        mPeers->SetListener(nullptr);
    }
    mPeers = nullptr;
    mFactory = nullptr;
}

namespace
{
void AppendSessionId(Vorn::String& line, const ByteVectorMember& sessionId) noexcept
{
    line << "(SessionId ";
    for (U32 i = 0; i < sessionId.GetCount(); ++i)
        line << Hex{sessionId.GetData()[i]};
    line << ")";
}
} // namespace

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
    mPeers->ReleasePacket(packet);
    return result;
}

void SessionManager_Network::AnswerMissingSession(DataContainer& message, const PeerDescriptor& sender,
                                                  U64 secureKey, S32 sessionRefId) noexcept
{
    static const char* const MISSING = "Session does not exist.";
    const NameId invalid("INVALID_SESSION_ID");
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

void SessionManager_Network::OnPeerGone(U16 connectionId, const NameId&, const char*) noexcept
{
    PeerInfo* record = FindPeerInfo(mLivePeers, connectionId);
    if (!record)
        record = FindPeerInfo(mDeathRow, connectionId);
    if (record)
        record->flags |= PeerInfo::PEER_GONE;
}

void SessionManager_Network::Update() noexcept
{
    Vorn::Vector<S32> finished;
    for (const auto& entry : mSessions)
        if (entry.second->sessionState == SessionState_Idle)
            finished.PushBack(entry.first);
    for (S32 sessionRefId : finished)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "SessionManager_Network::Update - Removing session data (SessionRefId "
                     << sessionRefId << ")";
            });
        if (mTimes)
            mTimes->RemoveSessionTime(U32(sessionRefId));
        DestroySession(sessionRefId);
    }
}

Session* SessionManager_Network::OnLocalPeerDescriptorUpdate(const PeerDescriptor& local) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Network::OnLocalPeerDescriptorUpdate - (PeerDescriptor "
                 << local.ToString() << ").";
        });
    SessionDescriptor descriptor;
    descriptor.name.Set("HomeSession");
    Session* home = CreateSession(-1, descriptor);
    if (!home)
    {
        Trace([&](Vorn::String& line)
              { line << "SessionManager_Network::OnCreate - Session create failed. (SessionRefId -1)."; });
        return nullptr;
    }
    mHomeSessionRefId = S32(home->GetSessionRefId());
    // A session this peer creates is in session from the start.
    home->sessionState = SessionState_InSession;
    return home;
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

void SessionManager_Network::PostResult(Event* result, S32 replyTo) noexcept
{
    if (!result)
        return;
    if (!mCore || replyTo == -1)
    {
        Event::Destroy(result);
        return;
    }
    result->SetCallerOwned(false);
    result->SetSender(mCore);
    mCore->Invoke(result, replyTo);
}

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

EResult SessionManager_Network::OnCreate(Event& event) noexcept
{
    const auto& create = static_cast<const inEvent::Create&>(event);
    Session* session = CreateSession(-1, create.descriptor);
    auto* result =
        NewObject<resultEvent::Create>(EResult(session ? EResult::Ok : EResult::Failed), event.GetCookie());
    if (!session)
        Trace([](Vorn::String& line)
              { line << "SessionManager_Network::OnCreate - Session create failed. (SessionRefId -1)."; });
    else
    {
        // A session this peer creates is in session from the start.
        session->sessionState = SessionState_InSession;
        if (result)
            result->sessionRefId = S32(session->GetSessionRefId());
    }
    PostResult(result, event.GetReplyTo());
    return EResult::OkAsync;
}

EResult SessionManager_Network::OnEvent(Event& event) noexcept
{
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
        if (!session)
            return EResult::Failed;
        session->handlerRefId = set.handlerRefId;
        auto* result = NewObject<ResultEvent>(EResult(EResult::Ok), event.GetCookie());
        if (result)
            result->sessionRefId = set.sessionRefId;
        PostResult(result, event.GetReplyTo());
        return EResult::OkAsync;
    }
    if (IsA<inEvent::Kick>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Kick> ", event);
        const auto& kick = static_cast<const inEvent::Kick&>(event);
        // Kicking belongs to the session's topology, which is not here yet.
        return FindForHandler("OnKick", kick.sessionRefId) ? EResult(EResult::NotImplemented)
                                                           : EResult(EResult::Failed);
    }
    if (IsA<inEvent::Leave>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::inEvent::Leave> ", event);
        const auto& leave = static_cast<const inEvent::Leave&>(event);
        Session* session = FindForHandler("OnLeave", leave.sessionRefId);
        return session ? session->Leave(leave.reason.CStr(), NameId()) : EResult(EResult::Failed);
    }
    if (IsA<internal::inEvent::SendMessageA>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::SendMessage> ", event);
        auto& send = static_cast<internal::inEvent::SendMessageA&>(event);
        Session* session = FindForHandler("OnSendMessage", send.sessionRefId);
        if (!session || !send.message.Get())
            return EResult::Failed;
        return mLink.SendSessionMessageOnConnection(U16(send.connectionId), session->GetSessionRefId(),
                                                    *send.message.Get());
    }
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [](Vorn::String& line) { line << "SessionManager_Network::NetInvoke - Unknown Event."; });
    InvokeLine(mLog, "Not Implemented ", event);
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel::session
