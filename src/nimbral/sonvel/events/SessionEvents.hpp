#pragma once

// The session module's requests, answers and notifications, with the fields the session controller
// fills and reads.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/events/Handler.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/descriptors/SessionInfo.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{

// A class that only names a type of event carrying the fields of its base.
#define NIMBRAL_SONVEL_EVENT_KIND(Class, TypeName, Base)                                                     \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, TypeName, Base)                                                          \
        using Base::Base;                                                                                    \
        ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }                         \
    };
// The same for a base that only shares its fields: the type's parent is the typed base beneath.
#define NIMBRAL_SONVEL_EVENT_KIND_OF(Class, TypeName, Base, TypedBase)                                       \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, TypeName, TypedBase)                                                     \
        using Base::Base;                                                                                    \
        ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }                         \
    };

// The set-up that the session's requests and the stream packer's in-events share: the sending
// context, the routing and the first payload value (a session reference id) in one call.
void InitSessionEvent(Event& event, LogContext* context, S32& firstPayload, S32 value, S32 replyTo,
                      U64 cookie) noexcept;

namespace session::inEvent
{
// The base of the session's requests: every one names its session first.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::session::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 session, S32 replyTo, U64 cookie) noexcept
    {
        InitSessionEvent(*this, context, sessionRefId, session, replyTo, cookie);
    }
    // The same with the session read through a pointer (none leaves -1).
    void InitHeader(LogContext* context, const S32* session, S32 replyTo, U64 cookie) noexcept
    {
        Init(context, ValueOf(session, -1), replyTo, cookie);
    }
    S32 sessionRefId = -1;
};

// Makes a handler the receiver of one session's notifications and results.
class SetSessionHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetSessionHandler, "nimbral::sonvel::session::inEvent::SetSessionHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const S32* session, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        handlerRefId = handler;
    }
    S32 handlerRefId = -1;
};

class Create : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::session::inEvent::Create", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The session stays -1 and the home flag false.
    void Init(LogContext* context, const SessionDescriptor& session, S32 handler, S32 host, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, -1, replyTo, cookie);
        descriptor = session;
        sessionHandlerRefId = handler;
        homeSession = false;
        hostId = host;
    }
    SessionDescriptor descriptor;
    S32 sessionHandlerRefId = -1;
    // When set, the created session becomes the engine's home session.
    bool homeSession = false;
    S32 hostId = 0;
};

// The requests that give a reason: leave the session, secede from it, dissolve it.
class ReasonRequest : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const S32* session, const char* text, const NameId* id, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
    }
    Vorn::String reason;
    NameId reasonId;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(Leave, "nimbral::sonvel::session::inEvent::Leave", ReasonRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(Secede, "nimbral::sonvel::session::inEvent::Secede", ReasonRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(Dissolve, "nimbral::sonvel::session::inEvent::Dissolve", ReasonRequest, Event)

// Hands the host role to another peer; when exclusive, only the new host and the current one
// stand as candidates.
class TransferHost : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(TransferHost, "nimbral::sonvel::session::inEvent::TransferHost", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const S32* session, const S32* newHost, bool onlyNewHost, const char* text,
              const NameId* id, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        host = ValueOf(newHost, -1);
        exclusive = onlyNewHost;
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
    }
    S32 host = -1;
    bool exclusive = true;
    Vorn::String reason;
    NameId reasonId;
};

NIMBRAL_SONVEL_EVENT_KIND(AcceptHostCandidacy, "nimbral::sonvel::session::inEvent::AcceptHostCandidacy",
                          Event)
NIMBRAL_SONVEL_EVENT_KIND(RefuseHostCandidacy, "nimbral::sonvel::session::inEvent::RefuseHostCandidacy",
                          Event)
NIMBRAL_SONVEL_EVENT_KIND(Restart, "nimbral::sonvel::session::inEvent::Restart", Event)

// The elected host's game acknowledges its election, with the session's descriptor as it
// continues (a copy of its own class; none keeps the descriptor unchanged).
class HostElectAcknowledge : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(HostElectAcknowledge, "nimbral::sonvel::session::inEvent::HostElectAcknowledge",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const DataContainer* next, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        descriptor.SetCopyOf(next);
    }
    OwnedDataContainer descriptor;
};

// The game names the host candidates itself, best first; every peer must give the same list.
class SetHostCandidacySessionPeerIdVector : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetHostCandidacySessionPeerIdVector,
                         "nimbral::sonvel::session::inEvent::SetHostCandidacySessionPeerIdVector", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const Vorn::Vector<S32>& candidates, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, session, replyTo, cookie);
        peerIds = candidates;
    }
    Vorn::Vector<S32> peerIds;
};

// Entry functions: each builds its request, posts it with the result handler and the 64-bit user
// value its answer carries back, and answers the posting's result. Failed, posting nothing, until
// the engine has started. `handlerRefId` -1 clears a handler; a null text sends an empty one.
EResult PostSetSessionHandler(S32 sessionRefId, S32 handlerRefId, S32 resultHandlerRefId,
                              U64 userValue) noexcept;
EResult PostCreate(const SessionDescriptor& descriptor, S32 sessionHandlerRefId, S32 hostId,
                   S32 resultHandlerRefId, U64 userValue) noexcept;
// The reason and its id travel on to the peers; a transfer that is not exclusive lets every
// candidate stand.
EResult PostLeave(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                  U64 userValue) noexcept;
EResult PostSecede(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                   U64 userValue) noexcept;
EResult PostDissolve(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                     U64 userValue) noexcept;
EResult PostTransferHost(S32 sessionRefId, S32 newHost, bool exclusive, const char* reason,
                         const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAcceptHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// `descriptor` (none when null) travels as a copy of its own class: Failed, posting nothing, when
// its class cannot be copied.
EResult PostHostElectAcknowledge(S32 sessionRefId, const DataContainer* descriptor, S32 resultHandlerRefId,
                                 U64 userValue) noexcept;
EResult PostRestart(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRefuseHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// The game's own order of host candidates, best first, for the migration under way.
EResult PostSetHostCandidacySessionPeerIdVector(S32 sessionRefId, const Vorn::Vector<S32>& peerIds,
                                                S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace session::inEvent

namespace player::inEvent
{
// The base of the player requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::player::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void InitHeader(LogContext* context, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
    }
};

class RequestJoin : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestJoin, "nimbral::sonvel::player::inEvent::RequestJoin", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The fields of the move; the join by address keeps its defaults.
    void Init(LogContext* context, S32 source, const PeerDescriptor& host, const SessionKey& key, U64 hostKey,
              const DataContainer* passedOn, bool seeTicket, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        sourceSessionRefId = source;
        targetPeer = host;
        sessionKey = key;
        targetSecureKey = hostKey;
        userData.SetCopyOf(passedOn);
        sessionHandlerRefId = handler;
        confirm = seeTicket;
    }
    // A group's move into the session sessionKey names: the session the group leaves, the
    // destination's host, session id and key, the data passed on to the destination's host
    // unchanged, the joined session's handler, whether the game sees the ticket before it is used,
    // and the game's join attachment.
    S32 sourceSessionRefId = -1;
    CopyableContainer<PeerDescriptor> targetPeer;
    SessionKey sessionKey;
    U64 targetSecureKey = 0;
    OwnedDataContainer userData;
    S32 sessionHandlerRefId = -1;
    bool confirm = false;
    OwnedDataContainer joinAttachment;
    // The default controller's join by address: the destination's address and the players it
    // brings.
    IpAddress target;
    U32 playerCount = 0;
    U32 attachmentFlags = 0;
};

// The same move into a session this peer knows (by its reference id): the session the group
// leaves, the destination, whether the game sees the ticket first, the game's join attachment and
// the joined session's handler; the destination's host, session id and key come from the session.
class RequestJoinSessionRefId : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestJoinSessionRefId, "nimbral::sonvel::player::inEvent::RequestJoinSessionRefId",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 source, S32 target, const DataContainer* attachment, bool seeTicket,
              S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        sourceSessionRefId = source;
        targetSessionRefId = target;
        confirm = seeTicket;
        joinAttachment.SetCopyOf(attachment);
        sessionHandlerRefId = handler;
    }
    S32 sourceSessionRefId = -1;
    S32 targetSessionRefId = -1;
    bool confirm = false;
    OwnedDataContainer joinAttachment;
    S32 sessionHandlerRefId = -1;
};

// A local player's data: one to add, or one whose data changed.
class PlayerDataRequest : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const DataContainer* player, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        data.SetCopyOf(player);
    }
    OwnedDataContainer data;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(RequestAddPlayer, "nimbral::sonvel::player::inEvent::RequestAddPlayer",
                             PlayerDataRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(UpdatePlayer, "nimbral::sonvel::player::inEvent::UpdatePlayer",
                             PlayerDataRequest, Event)

// A local player leaves, by its GUID.
class RemovePlayer : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemovePlayer, "nimbral::sonvel::player::inEvent::RemovePlayer", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const Vorn::Vector<U8>& player, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        playerId = player;
    }
    Vorn::Vector<U8> playerId;
};

// The game's answer to a ticket it asked to see: the session the ticket is for and the ticket.
class TicketAnswer : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const S32* session, const SessionTicket& answered, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        sessionRefId = ValueOf(session, -1);
        ticket = answered;
    }
    S32 sessionRefId = -1;
    CopyableContainer<SessionTicket> ticket;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(AcceptTicket, "nimbral::sonvel::player::inEvent::AcceptTicket", TicketAnswer,
                             Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(RefuseTicket, "nimbral::sonvel::player::inEvent::RefuseTicket", TicketAnswer,
                             Event)

// The game's answer to a follow-host notice: the notice's follow id, the host to follow and the
// handler of the session joined by following it.
class FollowHostAnswer : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 follow, const PeerDescriptor& host, S32 handler, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        followId = follow;
        hostPeerDescriptor = host;
        sessionHandlerRefId = handler;
    }
    S32 followId = -1;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
    S32 sessionHandlerRefId = -1;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(AcceptFollowHost, "nimbral::sonvel::player::inEvent::AcceptFollowHost",
                             FollowHostAnswer, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(RefuseFollowHost, "nimbral::sonvel::player::inEvent::RefuseFollowHost",
                             FollowHostAnswer, Event)

// A host's game answers a group's join request: the session, the requesting peer and the
// request's id from the join-request notice, by which the request is found.
class JoinRequestAnswer : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, const PeerDescriptor& peer, S32 request, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        sessionRefId = session;
        requester = peer;
        requestId = request;
    }
    S32 sessionRefId = -1;
    CopyableContainer<PeerDescriptor> requester;
    S32 requestId = -1;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(AcceptJoinRequest, "nimbral::sonvel::player::inEvent::AcceptJoinRequest",
                             JoinRequestAnswer, Event)

// The refusal gives its reason to the requester.
class RefuseJoinRequest : public JoinRequestAnswer
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseJoinRequest, "nimbral::sonvel::player::inEvent::RefuseJoinRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const PeerDescriptor& peer, S32 request, const char* text,
              const NameId* id, S32 replyTo, U64 cookie) noexcept
    {
        JoinRequestAnswer::Init(context, session, peer, request, replyTo, cookie);
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
    }
    Vorn::String reason;
    NameId reasonId;
};

// A host's game answers a player's addition to its session (-1: the session the request came
// for), by the player's GUID.
class AddPlayerAnswer : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const Vorn::Vector<U8>& player, const S32* session, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        playerId = player;
        sessionRefId = ValueOf(session, -1);
    }
    Vorn::Vector<U8> playerId;
    S32 sessionRefId = -1;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(AcceptAddPlayerRequest,
                             "nimbral::sonvel::player::inEvent::AcceptAddPlayerRequest", AddPlayerAnswer,
                             Event)

// The refusal gives its reason to the player's peer.
class RefuseAddPlayerRequest : public AddPlayerAnswer
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseAddPlayerRequest, "nimbral::sonvel::player::inEvent::RefuseAddPlayerRequest",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const Vorn::Vector<U8>& player, const S32* session, const char* text,
              const NameId* id, S32 replyTo, U64 cookie) noexcept
    {
        AddPlayerAnswer::Init(context, player, session, replyTo, cookie);
        reason = TextOf(text);
        reasonId = ValueOf(id, NameId());
    }
    Vorn::String reason;
    NameId reasonId;
};

// Posting functions, as for the session requests. The player's data travels as a copy of its own
// class: Failed, posting nothing, when its class cannot be copied.
// Moves the players of the source session into the session `sessionKey` names on the host
// `targetPeer`: the secure key opens that session, `userData` (none when null) travels to its host
// unchanged, `confirm` shows the ticket to the game before it is used, `sessionHandlerRefId` hears
// the joined session. Failed, posting nothing, when the data's class cannot be copied.
EResult PostRequestJoin(S32 sourceSessionRefId, const PeerDescriptor& targetPeer,
                        const SessionKey& sessionKey, U64 secureKey, const DataContainer* userData,
                        bool confirm, S32 sessionHandlerRefId, S32 resultHandlerRefId,
                        U64 userValue) noexcept;
// The default controller's join by address: the destination's address and session, the players it
// brings and its attachment flags.
EResult PostRequestJoinByAddress(const IpAddress& target, const SessionKey& sessionKey, U32 playerCount,
                                 U32 attachmentFlags, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAcceptTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept;
EResult PostRefuseTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept;
EResult PostAcceptFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRefuseFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRequestAddPlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostUpdatePlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemovePlayer(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId, U64 userValue) noexcept;
// The same three for an engine that has not started yet (they need an engine only); the default
// controllers use the forms above.
EResult PostRequestAddPlayerEarly(const DataContainer& player, S32 resultHandlerRefId,
                                  U64 userValue) noexcept;
EResult PostUpdatePlayerEarly(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemovePlayerEarly(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId,
                              U64 userValue) noexcept;
EResult PostAcceptJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAcceptAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, S32 resultHandlerRefId,
                                   U64 userValue) noexcept;
// A host's game refuses a group's join request or a player into its session, giving its reason to
// the requester.
EResult PostRefuseJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                              U64 userValue) noexcept;
EResult PostRefuseAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, const char* reason,
                                   const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept;
// Moves the players of the source session into a session this peer knows, by its reference id:
// the game's join attachment (none when null) goes with the ticket request, `confirm` shows the
// ticket to the game before it is used, `sessionHandlerRefId` hears the joined session. Failed,
// posting nothing, when the attachment's class cannot be copied.
EResult PostRequestJoinSessionRefId(S32 sourceSessionRefId, S32 targetSessionRefId,
                                    const DataContainer* joinAttachment, bool confirm,
                                    S32 sessionHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace player::inEvent

namespace session
{
// The base of the results about one session. The engine answers a leave or a dissolve with this
// type itself, so that the requester learns which session it concerned.
class ResultEvent : public ::nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::sonvel::session::ResultEvent", ::nimbral::ResultEvent)
    using ::nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
};
} // namespace session

// Here ResultEvent names session::ResultEvent.
namespace session::resultEvent
{
// What the answer about a created or joined session holds: the session's descriptor (a copy of
// its own class), the local peer, the host and the session's summary.
class SessionAnswer : public ResultEvent
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    using ResultEvent::ResultEvent;
    // The answer to the request whose cookie is given; the descriptor travels as a copy of its own
    // class (none when it cannot be made).
    void Init(LogContext* context, const EResult& result, U64 cookie, S32 session,
              const DataContainer* sessionDescriptor, const PeerDescriptor& local, const PeerDescriptor& host,
              const SessionInfo& summary) noexcept
    {
        SetRouting(context, -1, cookie);
        SetResult(result);
        sessionRefId = session;
        descriptor.SetCopyOf(sessionDescriptor);
        localPeerDescriptor = local;
        hostPeerDescriptor = host;
        info = summary;
    }
    OwnedDataContainer descriptor;
    CopyableContainer<PeerDescriptor> localPeerDescriptor;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
    SessionInfo info;

protected:
    // The copy rule of these answers, applied to a whole copy: an answer that is exactly Ok keeps
    // the session's payload; any other keeps only its result, its cookie and the session's
    // reference id (and a join's own fields).
    static ::nimbral::Event* KeepByResult(::nimbral::Event* copy) noexcept;
};

class Create : public SessionAnswer
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::session::resultEvent::Create", ResultEvent)
    using SessionAnswer::SessionAnswer;
    ::nimbral::Event* Clone() const noexcept override { return KeepByResult(CloneAs(*this)); }
};

// A join's answer also names, when the join failed, the host and the session it asked for and
// why it failed; an Ok answer's copy leaves these at their defaults.
class RequestJoin : public SessionAnswer
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestJoin, "nimbral::sonvel::session::resultEvent::RequestJoin", ResultEvent)
    using SessionAnswer::SessionAnswer;
    ::nimbral::Event* Clone() const noexcept override;
    using SessionAnswer::Init;
    void Init(LogContext* context, const EResult& result, U64 cookie, S32 session,
              const DataContainer* sessionDescriptor, const PeerDescriptor& local, const PeerDescriptor& host,
              const SessionInfo& summary, const PeerDescriptor& askedHost, const SessionKey& askedSession,
              const char* text, const NameId& id) noexcept
    {
        SessionAnswer::Init(context, result, cookie, session, sessionDescriptor, local, host, summary);
        targetHostPeerDescriptor = askedHost;
        targetSessionId = askedSession;
        reason = TextOf(text);
        reasonId = id;
    }
    CopyableContainer<PeerDescriptor> targetHostPeerDescriptor;
    SessionKey targetSessionId;
    Vorn::String reason;
    NameId reasonId;
};

// The added player's answer: why it was refused, and the player's data.
class AddPlayer : public ::nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPlayer, "nimbral::sonvel::session::resultEvent::AddPlayer",
                         ::nimbral::ResultEvent)
    using ::nimbral::ResultEvent::ResultEvent;
    ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const EResult& result, U64 cookie, const char* text, const NameId& id,
              const DataContainer* added) noexcept
    {
        SetRouting(context, -1, cookie);
        SetResult(result);
        reason = TextOf(text);
        reasonId = id;
        player.SetCopyOf(added);
    }
    Vorn::String reason;
    NameId reasonId;
    OwnedDataContainer player;
};
} // namespace session::resultEvent

namespace session::outEvent
{
// The base of the session's notifications.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::session::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    // The header of a notification, which asks for no result (the whole of the notices without
    // payload).
    void Init(LogContext* context, S32 session) noexcept
    {
        SetRouting(context);
        sessionRefId = session;
    }
    S32 sessionRefId = -1;
};

// The notices that carry one data container: the player's data (AddPlayerRequest, PlayerUpdate)
// or the session's new descriptor (SessionDescriptorUpdate).
class DataNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, const DataContainer* carried) noexcept
    {
        Event::Init(context, session);
        data.SetCopyOf(carried);
    }
    OwnedDataContainer data;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(AddPlayerRequest, "nimbral::sonvel::session::outEvent::AddPlayerRequest",
                             DataNotice, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(PlayerUpdate, "nimbral::sonvel::session::outEvent::PlayerUpdate", DataNotice,
                             Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(SessionDescriptorUpdate,
                             "nimbral::sonvel::session::outEvent::SessionDescriptorUpdate", DataNotice, Event)

// The notices about a migration's host: the new host (-1 when a leave cut the migration short),
// the host before it and the new host's descriptor.
class HostNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, S32 host, S32 previousHost,
              const PeerDescriptor& hostPeer) noexcept
    {
        Event::Init(context, session);
        hostPeerId = host;
        previousHostPeerId = previousHost;
        hostPeerDescriptor = hostPeer;
    }
    S32 hostPeerId = -1;
    S32 previousHostPeerId = -1;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(HostMigrationEnd, "nimbral::sonvel::session::outEvent::HostMigrationEnd",
                             HostNotice, Event)

// A host elected in a migration, with the session's descriptor as the new host holds it (none
// when it is unchanged).
class HostElected : public HostNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(HostElected, "nimbral::sonvel::session::outEvent::HostElected", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 host, S32 previousHost, const PeerDescriptor& hostPeer,
              const DataContainer* next) noexcept
    {
        HostNotice::Init(context, session, host, previousHost, hostPeer);
        descriptor.SetCopyOf(next);
    }
    OwnedDataContainer descriptor;
};

// The notices that give a reason: the session left, a migration started.
class ReasonNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, const char* text, const NameId& id) noexcept
    {
        Event::Init(context, session);
        reason = TextOf(text);
        reasonId = id;
    }
    Vorn::String reason;
    NameId reasonId;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(HostMigrationStart, "nimbral::sonvel::session::outEvent::HostMigrationStart",
                             ReasonNotice, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(Leave, "nimbral::sonvel::session::outEvent::Leave", ReasonNotice, Event)

// A group's request to join the session: the game's join attachment, the session's id, copies of
// the group's players and the requesting peer. The game answers it by `requestId`.
class JoinRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(JoinRequest, "nimbral::sonvel::session::outEvent::JoinRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const DataContainer* attachment, const SessionKey& id,
              const DataContainer* const* group, U32 count, const PeerDescriptor& peer, S32 request) noexcept
    {
        Event::Init(context, session);
        joinAttachment.SetCopyOf(attachment);
        sessionId = id;
        OwnedDataContainer::CopyList(players, group, count);
        requester = peer;
        requestId = request;
    }
    OwnedDataContainer joinAttachment;
    SessionKey sessionId;
    Vorn::Vector<OwnedDataContainer> players;
    CopyableContainer<PeerDescriptor> requester;
    S32 requestId = -1;
};

// The players of an admitted group that did not come: copies of their descriptors.
class JoinRequestMissingPlayers : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(JoinRequestMissingPlayers,
                         "nimbral::sonvel::session::outEvent::JoinRequestMissingPlayers", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const DataContainer* const* missing, U32 count) noexcept
    {
        Event::Init(context, session);
        OwnedDataContainer::CopyList(players, missing, count);
    }
    Vorn::Vector<OwnedDataContainer> players;
};

NIMBRAL_SONVEL_EVENT_KIND(NetworkInactivityCleared,
                          "nimbral::sonvel::session::outEvent::NetworkInactivityCleared", Event)
NIMBRAL_SONVEL_EVENT_KIND(NetworkInactivityRaised,
                          "nimbral::sonvel::session::outEvent::NetworkInactivityRaised", Event)

// The notices about one peer of the session, by its id.
class PeerNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, S32 peer) noexcept
    {
        Event::Init(context, session);
        peerId = peer;
    }
    S32 peerId = -1;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(PeerInactivityCleared,
                             "nimbral::sonvel::session::outEvent::PeerInactivityCleared", PeerNotice, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(PeerInactivityRaised, "nimbral::sonvel::session::outEvent::PeerInactivityRaised",
                             PeerNotice, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(PeerStreamOpen, "nimbral::sonvel::session::outEvent::PeerStreamOpen", PeerNotice,
                             Event)

// The notices about a peer that also carry its descriptor; the kinds below add the session's
// summary (`info`), so that a receiver can tell its own peer and the host from the others.
class PeerRecordNotice : public PeerNotice
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    CopyableContainer<PeerDescriptor> peerDescriptor;

protected:
    void Init(LogContext* context, S32 session, S32 peer, const PeerDescriptor& descriptor) noexcept
    {
        PeerNotice::Init(context, session, peer);
        peerDescriptor = descriptor;
    }
};

class PeerDiscovered : public PeerRecordNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerDiscovered, "nimbral::sonvel::session::outEvent::PeerDiscovered", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 peer, const PeerDescriptor& descriptor,
              const SessionInfo& summary) noexcept
    {
        PeerRecordNotice::Init(context, session, peer, descriptor);
        info = summary;
    }
    SessionInfo info;
};

// `flag` and `value` are carried for the receiver; the session sets neither.
class PeerConnected : public PeerRecordNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerConnected, "nimbral::sonvel::session::outEvent::PeerConnected", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 peer, const PeerDescriptor& descriptor, bool carriedFlag,
              S32 carriedValue, const SessionInfo& summary) noexcept
    {
        PeerRecordNotice::Init(context, session, peer, descriptor);
        flag = carriedFlag;
        value = carriedValue;
        info = summary;
    }
    bool flag = false;
    S32 value = 0;
    SessionInfo info;
};

// A peer gone: whether it had been reported connected, why it went, and its GUID.
class PeerGone : public PeerRecordNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerGone, "nimbral::sonvel::session::outEvent::PeerGone", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 peer, const PeerDescriptor& descriptor, bool wasConnected,
              const char* text, const NameId& id, const Vorn::Vector<U8>& guid,
              const SessionInfo& summary) noexcept
    {
        PeerRecordNotice::Init(context, session, peer, descriptor);
        connected = wasConnected;
        reason = TextOf(text);
        reasonId = id;
        peerGuid = guid;
        info = summary;
    }
    bool connected = true;
    Vorn::String reason;
    NameId reasonId;
    Vorn::Vector<U8> peerGuid;
    SessionInfo info;
};

// A player joined on a peer: the peer (-1 when the host admitted it) and the player's data.
class PlayerJoined : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerJoined, "nimbral::sonvel::session::outEvent::PlayerJoined", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 peer, const DataContainer* player) noexcept
    {
        Event::Init(context, session);
        peerId = peer;
        data.SetCopyOf(player);
    }
    S32 peerId = -1;
    OwnedDataContainer data;
};

// The notices that name one player by its GUID: it left, or its addition was denied.
class PlayerIdNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, const Vorn::Vector<U8>& player) noexcept
    {
        Event::Init(context, session);
        playerId = player;
    }
    Vorn::Vector<U8> playerId;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(PlayerLeft, "nimbral::sonvel::session::outEvent::PlayerLeft", PlayerIdNotice,
                             Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(AddPlayerRequestDenied,
                             "nimbral::sonvel::session::outEvent::AddPlayerRequestDenied", PlayerIdNotice,
                             Event)

// A received ticket asks the local players to follow its host into another session: the host,
// the session's key and id, from the ticket. The game answers it by `followId`.
class FollowHost : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(FollowHost, "nimbral::sonvel::session::outEvent::FollowHost", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 follow, const PeerDescriptor& host, U64 key,
              const SessionKey& id) noexcept
    {
        Event::Init(context, session);
        followId = follow;
        hostPeerDescriptor = host;
        secureKey = key;
        sessionId = id;
    }
    S32 followId = -1;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
    U64 secureKey = 0;
    SessionKey sessionId;
};

// A ticket arrived for a join that asked to see it first.
class TicketReceived : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(TicketReceived, "nimbral::sonvel::session::outEvent::TicketReceived", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const SessionTicket& received) noexcept
    {
        Event::Init(context, session);
        ticket = received;
    }
    CopyableContainer<SessionTicket> ticket;
};

// Whether the event is one of the session's notifications above (the kinds that carry the
// notification's fields; the session's internal notices do not).
bool IsNotification(const nimbral::Event& event) noexcept;
} // namespace session::outEvent

namespace lan::inEvent
{
// The base of the LAN discovery's requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::lan::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void InitHeader(LogContext* context, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
    }
};

class DiscoverSession : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DiscoverSession, "nimbral::sonvel::lan::inEvent::DiscoverSession", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, U32 request, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        requestId = request;
    }
    // Copied into the request and back into every DiscoveredSession it brings.
    U32 requestId = 0;
};

class SetDiscoveryHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetDiscoveryHandler, "nimbral::sonvel::lan::inEvent::SetDiscoveryHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        handlerRefId = handler;
    }
    S32 handlerRefId = -1;
};

// Starts a search of the local network; every session found comes back with the request id.
EResult RequestLanDiscovery(U32 requestId, S32 resultHandlerRefId, U64 userValue) noexcept;
// The handler that hears the sessions found (-1: none).
EResult SetLanDiscoveryHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace lan::inEvent

namespace lan::outEvent
{
// The base of the LAN discovery's notifications.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::lan::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A session found on the local network, once per reply: the request's id, the session's key (its
// descriptor's id bytes), its descriptor (in data) and its host's peer descriptor.
class DiscoveredSession : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DiscoveredSession, "nimbral::sonvel::lan::outEvent::DiscoveredSession", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 requestId = 0;
    SessionKey sessionKey;
    OwnedDataContainer data;
    CopyableContainer<PeerDescriptor> hostPeerDescriptor;
};
} // namespace lan::outEvent
} // namespace nimbral::sonvel
