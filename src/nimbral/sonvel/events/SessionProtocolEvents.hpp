#pragma once

// The events that the session protocol's halves post to each other and to the stream packer and
// the player manager: requests (session::inEvent), the session's internal requests and notices
// (session::internal), and the session's results. Every class copies its payload when it is cloned:
// numbers as they are, texts by value, containers held by value through their members' copy, owned
// containers as new copies of their own class. A clone asks for no result (reply-to -1, cookie 0)
// unless the class keeps its routing: AcceptJoinRequest and RequestJoin do, so that a request
// posted from the stack still reaches its requester's result handler.
//
// Each class copies its payload when it is cloned; the clone belongs to the dispatcher that
// delivers it on the receiving half's thread.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

namespace nimbral::sonvel
{
namespace session::inEvent
{
// The game accepts a peer's join; the clone keeps the routing.
class AcceptJoinRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptJoinRequest, "nimbral::sonvel::session::inEvent::AcceptJoinRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 peerId = -1;
};

// The game refuses a peer's join, with its reason ("REFUSED" when the id is unset).
class RefuseJoinRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseJoinRequest, "nimbral::sonvel::session::inEvent::RefuseJoinRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 peerId = -1;
    Vorn::String reason;
    NameId reasonId;
};

// A join with a ticket; the clone keeps the routing.
class RequestJoin : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestJoin, "nimbral::sonvel::session::inEvent::RequestJoin", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    CopyableContainer<SessionTicket> ticket;
    CopyableContainer<SecureKey> secureKey;
    // The game's data sent with the join request (empty: none); the host's game gets it with the
    // join request.
    OwnedDataContainer attachment;
    void* pointer = nullptr;
    S32 value = -1;
    // The receiver of the joined session's out-events (-1: none).
    S32 sessionHandlerRefId = -1;
};

// The game changes its session's descriptor; the clone keeps the routing.
class ChangeSessionDescriptor : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChangeSessionDescriptor,
                         "nimbral::sonvel::session::inEvent::ChangeSessionDescriptor", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const SessionDescriptor& next, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        descriptor = next;
    }
    CopyableContainer<SessionDescriptor> descriptor;
};

// The session's host asks another session's host for a ticket, by that session's id and host;
// the clone keeps the routing.
class RequestTicketSessionId : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestTicketSessionId, "nimbral::sonvel::session::inEvent::RequestTicketSessionId",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const PeerDescriptor& host, const SessionKey& target, U64 key,
              const DataContainer* data, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        targetPeer = host;
        targetSessionId = target;
        targetSecureKey = key;
        attachment.SetCopyOf(data);
    }
    SessionKey targetSessionId;
    CopyableContainer<PeerDescriptor> targetPeer;
    OwnedDataContainer attachment;
    OwnedDataContainer userData;
    // The destination session's key, as the game learnt it with the session's descriptor: the
    // connection to its host is made under it.
    U64 targetSecureKey = 0;
};

// The host's game accepts the ticket request a host of another session sent (by that host).
class AcceptTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptTicketRequest, "nimbral::sonvel::session::inEvent::AcceptTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const PeerDescriptor& peer, const DataContainer* kept,
              S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        requester = peer;
        data.SetCopyOf(kept);
    }
    CopyableContainer<PeerDescriptor> requester;
    // The game's data kept with the accepted request (empty: none).
    OwnedDataContainer data;
};

// The host's game refuses the ticket request a host of another session sent (by that host); with
// close set the request ends there, otherwise the requester's host may still withdraw it.
class RefuseTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseTicketRequest, "nimbral::sonvel::session::inEvent::RefuseTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The refusal ends the request.
    void Init(LogContext* context, S32 session, const PeerDescriptor& peer, const char* text,
              const NameId* id, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        requester = peer;
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
        close = true;
    }
    CopyableContainer<PeerDescriptor> requester;
    Vorn::String reason;
    NameId reasonId;
    bool close = true;
};

// The requesting host hands the ticket its request brought to the members of its group.
class DistributeTicket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DistributeTicket, "nimbral::sonvel::session::inEvent::DistributeTicket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const SessionTicket& given, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        ticket = given;
    }
    CopyableContainer<SessionTicket> ticket;
};

// The requesting host withdraws its ticket request to that host's session.
class RemoveTicket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveTicket, "nimbral::sonvel::session::inEvent::RemoveTicket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const PeerDescriptor& sessionHost, const SessionKey& id,
              S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        host = sessionHost;
        sessionId = id;
    }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> host;
};

// The same for a session of this process, by its reference id.
class RequestTicketSessionRefId : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestTicketSessionRefId,
                         "nimbral::sonvel::session::inEvent::RequestTicketSessionRefId", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 target, const DataContainer* data, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        targetSessionRefId = target;
        attachment.SetCopyOf(data);
    }
    S32 targetSessionRefId = -1;
    // The game's data for the destination's host, as for a request by id (empty: none).
    OwnedDataContainer attachment;
};

// The host removes a peer from the session, with a reason.
class Kick : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Kick, "nimbral::sonvel::session::inEvent::Kick", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, const S32* session, const S32* peer, const char* text, const NameId* id,
              S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        peerId = ValueOf(peer, -1);
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
    }
    S32 peerId = -1;
    Vorn::String reason;
    NameId reasonId;
};

// The stream packer has prepared a discovered peer's streams.
class PeerDiscoveredReply : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerDiscoveredReply, "nimbral::sonvel::session::inEvent::PeerDiscoveredReply", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 peerId = -1;
};

// Posting functions of the game's ticket, descriptor and kick requests, as for the other session
// requests: Failed, posting nothing, until the engine has started, or when a container's class
// cannot be copied. A null attachment sends none.
EResult PostAcceptTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const DataContainer* data,
                                S32 resultHandlerRefId, U64 userValue) noexcept;
// Ends the request there: the requester's host cannot withdraw it any more.
EResult PostRefuseTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const char* reason,
                                const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept;
// Hands the ticket to the members of the requesting host's group.
EResult PostDistributeTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                             U64 userValue) noexcept;
EResult PostRemoveTicket(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                         S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRequestTicketSessionId(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                                   U64 secureKey, const DataContainer* attachment, S32 resultHandlerRefId,
                                   U64 userValue) noexcept;
EResult PostRequestTicketSessionRefId(S32 sessionRefId, S32 targetSessionRefId,
                                      const DataContainer* attachment, S32 resultHandlerRefId,
                                      U64 userValue) noexcept;
EResult PostChangeSessionDescriptor(S32 sessionRefId, const SessionDescriptor& descriptor,
                                    S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostKick(S32 sessionRefId, S32 peerId, const char* reason, const NameId& reasonId,
                 S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace session::inEvent

namespace session::internal::inEvent
{
using Event = session::inEvent::Event;

// The classes whose payload is the session alone.
#define NIMBRAL_SESSION_INTERNAL_REQUEST(Class)                                                              \
    class Class : public Event                                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::session::internal::inEvent::" #Class, Event)           \
        nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }               \
    };
NIMBRAL_SESSION_INTERNAL_REQUEST(HostElected)
NIMBRAL_SESSION_INTERNAL_REQUEST(HostMigrationEnd)
NIMBRAL_SESSION_INTERNAL_REQUEST(RemoveSessionInfo)
NIMBRAL_SESSION_INTERNAL_REQUEST(SynchronizeSessionTime)
#undef NIMBRAL_SESSION_INTERNAL_REQUEST

// The session's record is gone: the session alone, asking for no result.
class SessionDeleted : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionDeleted, "nimbral::sonvel::session::internal::inEvent::SessionDeleted", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 session) noexcept { Event::Init(context, session, -1, 0); }
};

class HostMigrationStart : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(HostMigrationStart,
                         "nimbral::sonvel::session::internal::inEvent::HostMigrationStart", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    bool firstFlag = true;
    bool secondFlag = false;
    Vorn::String text;
    S32 value = -1;
    S32 secondValue = 0;
};

// The stream packer has closed a leaving session's streams; the four values come from the leave.
class LeaveReply : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(LeaveReply, "nimbral::sonvel::session::internal::inEvent::LeaveReply", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    Vorn::String text;
    S32 value = -1;
    S32 secondValue = 0;
};

class ReceiveAcceptTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceiveAcceptTicketRequest,
                         "nimbral::sonvel::session::internal::inEvent::ReceiveAcceptTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    CopyableContainer<PeerDescriptor> peer;
    CopyableContainer<SessionTicket> ticket;
};

class ReceiveCloseTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceiveCloseTicketRequest,
                         "nimbral::sonvel::session::internal::inEvent::ReceiveCloseTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> peer;
};

class ReceiveRefuseTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceiveRefuseTicketRequest,
                         "nimbral::sonvel::session::internal::inEvent::ReceiveRefuseTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    CopyableContainer<PeerDescriptor> peer;
    Vorn::String text;
    S32 value = -1;
    void* pointer = nullptr;
};

class ReceiveRemoveTicket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceiveRemoveTicket,
                         "nimbral::sonvel::session::internal::inEvent::ReceiveRemoveTicket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 value = -1;
    CopyableContainer<PeerDescriptor> peer;
};

class ReceiveTicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceiveTicketRequest,
                         "nimbral::sonvel::session::internal::inEvent::ReceiveTicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> peer;
    S32 value = -1;
    S32 secondValue = 0;
    void* pointer = nullptr;
    OwnedDataContainer attachment;
};

// A session message to send on the network thread: the event owns its copy of the message.
class SendMessageA : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMessageA, "nimbral::sonvel::session::internal::inEvent::SendMessageA", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 connectionId = -1;
    OwnedDataContainer message;
};

class SetSessionInfo : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetSessionInfo, "nimbral::sonvel::session::internal::inEvent::SetSessionInfo", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    // What the main thread keeps of the session.
    session::SessionInfo info;
};

// The session exists, as its creation's answer tells it: a copy of its descriptor (of the
// descriptor's own class; its mesh flag is the mode the object elements take), the local peer,
// the host and the session's summary (whose host and local PeerIds tell LAN discovery whether
// the local peer hosts). Asks for no result.
class SessionCreated : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionCreated, "nimbral::sonvel::session::internal::inEvent::SessionCreated", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 session, const SessionDescriptor& sessionDescriptor,
              const PeerDescriptor& local, const PeerDescriptor& host, const SessionInfo& summary) noexcept
    {
        Event::Init(context, session, -1, 0);
        descriptor.Set(sessionDescriptor);
        localPeerDescriptor = local;
        hostPeerDescriptor = host;
        info = summary;
    }
    // The descriptor when it is a session descriptor (null when none is held).
    const SessionDescriptor* GetSessionDescriptor() const noexcept
    {
        const DataContainer* held = descriptor.Get();
        return held && IsA<SessionDescriptor>(*held) ? static_cast<const SessionDescriptor*>(held) : nullptr;
    }
    OwnedDataContainer descriptor;
    CopyableContainer<PeerDescriptor> localPeerDescriptor;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
    SessionInfo info;
};

// A peer of the session, the local one included: its id, the session's reference id on that peer,
// its descriptor and key, the session's summary (whose local PeerId tells the local peer from the
// others) and a byte vector the session leaves empty. Asks for no result.
class PeerDiscovered : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerDiscovered, "nimbral::sonvel::session::internal::inEvent::PeerDiscovered", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 session, S32 peer, S32 remoteSession, const PeerDescriptor& descriptor,
              const SecureKey& key, const SessionInfo& summary, const Vorn::Vector<U8>& extra) noexcept
    {
        Event::Init(context, session, -1, 0);
        peerId = peer;
        remoteSessionRefId = remoteSession;
        peerDescriptor = descriptor;
        secureKey = key;
        info = summary;
        data = extra;
    }
    S32 peerId = -1;
    S32 remoteSessionRefId = -1;
    CopyableContainer<PeerDescriptor> peerDescriptor;
    CopyableContainer<SecureKey> secureKey;
    SessionInfo info;
    Vorn::Vector<U8> data;
};
} // namespace session::internal::inEvent

namespace session::internal::outEvent
{
using Event = session::outEvent::Event;

// The session is being left, with the reason: the stream packer closes its streams and answers with
// LeaveReply, which carries the reason back.
class Leave : public session::outEvent::ReasonNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(Leave, "nimbral::sonvel::session::internal::outEvent::Leave", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
};

// One joining player of a join request.
struct JoinPlayerRecord
{
    S32 value = -1;
    S32 peerId = -1;
    CopyableContainer<PeerDescriptor> peer;
    S32 secondValue = -1;
    CopyableContainer<SecureKey> secureKey;
    // Optional.
    OwnedDataContainer data;
};

class JoinRequestInternal : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(JoinRequestInternal,
                         "nimbral::sonvel::session::internal::outEvent::JoinRequestInternal", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    // The set-up of a posted notice: copies the list element by element and the attachment through
    // its class (a copy that fails leaves the attachment empty).
    void Setup(LogContext* context, S32 session, const SessionKey& id, const JoinPlayerRecord* players,
               U32 count, const DataContainer* joinAttachment) noexcept;
    OwnedDataContainer attachment;
    SessionKey sessionId;
    Vorn::Vector<JoinPlayerRecord> players;
    // The attachment of the ticket request the peers came with (empty: none).
    OwnedDataContainer requestAttachment;
};

class JoinRequestMissingPlayersInternal : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(JoinRequestMissingPlayersInternal,
                         "nimbral::sonvel::session::internal::outEvent::JoinRequestMissingPlayersInternal",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    OwnedDataContainer attachment;
    Vorn::Vector<OwnedDataContainer> missingPlayers;
};

class RemoveTicket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveTicket, "nimbral::sonvel::session::internal::outEvent::RemoveTicket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> peer;
    S32 value = 0;
};

class TicketReceived : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(TicketReceived, "nimbral::sonvel::session::internal::outEvent::TicketReceived",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    CopyableContainer<SessionTicket> ticket;
};

class TicketRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(TicketRequest, "nimbral::sonvel::session::internal::outEvent::TicketRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> requester;
    S32 value = 0;
    S32 secondValue = 0;
    // The requester's attachment (empty: none).
    OwnedDataContainer attachment;
};

class TicketRequestClose : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(TicketRequestClose,
                         "nimbral::sonvel::session::internal::outEvent::TicketRequestClose", Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> peer;
};
} // namespace session::internal::outEvent

namespace session::internal::resultEvent
{
// What a ticket request asked, and the ticket it was given.
struct TicketRequestRecord
{
    SessionKey sessionId;
    CopyableContainer<PeerDescriptor> peer;
    CopyableContainer<SessionTicket> ticket;
    SessionKey secondSessionId;
    CopyableContainer<PeerDescriptor> secondPeer;
    Vorn::String text;
    S32 value = -1;
    S32 secondValue = 0;
};

// The outcome of a ticket request. A clone of a success carries the ticket only; a clone of a
// failure carries the request with its text and no ticket.
class RequestTicket : public session::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestTicket, "nimbral::sonvel::session::internal::resultEvent::RequestTicket",
                         session::ResultEvent)
    using session::ResultEvent::ResultEvent;
    nimbral::Event* Clone() const noexcept override;
    void* pointer = nullptr;
    TicketRequestRecord request;
    // Why the request failed.
    Vorn::String reason;
    NameId reasonId;
};
} // namespace session::internal::resultEvent

namespace session::inFunc
{
// The roots a session function call and its return would be tested against; nothing makes one.
class Function : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::session::inFunc::Function", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
};

class FunctionReturn : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::sonvel::session::inFunc::FunctionReturn", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
};
} // namespace session::inFunc
} // namespace nimbral::sonvel
