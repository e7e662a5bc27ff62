#pragma once

// One session this peer takes part in: its summary, its peers, its descriptor and key, its id pools
// and its state. The session manager creates it, holds it under its reference id and destroys it; a
// session owns its peers and ticket requests. Network thread only.

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/session/IdPool.hpp"
#include "nimbral/session/SessionPeer.hpp"
#include "nimbral/session/SessionTableParts.hpp"
#include "nimbral/session/TicketRequest.hpp"
#include "nimbral/protocol/SessionHostMigrationMessages.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionPeerMessages.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::session
{
class SessionManager;

// Appends "(SessionId <hex bytes>)" (label "SessionGUID" when asked).
void AppendSessionId(Vorn::String& line, const ByteVectorMember& sessionId,
                     const char* label = "SessionId") noexcept;

enum ESessionState : S32
{
    SessionState_Idle = 0,
    SessionState_Joining = 1,
    SessionState_InSession = 2,
    SessionState_Leaving = 3,
};

// The kinds of protocol trace line: what the actor did, and toward or from whom.
enum ETraceKind : S32
{
    Trace_Sends = 0,
    Trace_Receives,
    Trace_Detects,
    Trace_ReceivesAndIgnores,
    Trace_Adds,
    Trace_Throws,
    Trace_Broadcasts,
    Trace_IgnoresToSend,
    Trace_Sets,
};

// One session this peer takes part in, on the network thread: its summary, its peers (the local
// one included) keyed by peer id, its descriptor with the session's secure key, the pools of peer
// and ticket request ids, and the session's state. Its manager creates it, holds it under its
// reference id and destroys it.
class Session : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(Session, "nimbral::sonvel::session::Session", void)

    Session(SessionManager& manager, U32 sessionRefId, const SessionDescriptor& descriptor,
            U32 poolSize) noexcept;
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session's record of the peer, made (and the peer's death row extended) when it has none.
    // Null only when no record can be made.
    SessionPeer* AddSessionPeer(S32 peerId, const PeerDescriptor& peer) noexcept;
    // Takes the manager's shared record of the peer for this session.
    PeerInfo* AttachPeerInfo(SessionPeer& peer, U16 connectionId) noexcept;
    // Drops the peer's shared record and destroys the session's record of it.
    void RemoveSessionPeer(S32 peerId, const char* reason) noexcept;

    // A new request for the peer with an id from the session's pool; null when the list holds one
    // for the same peer or no record can be made.
    IncomingTicketRequest* AddIncomingTicketRequest(const PeerDescriptor& peer) noexcept;
    OutgoingTicketRequest* AddOutgoingTicketRequest(const PeerDescriptor& peer) noexcept;
    template <class Request>
    static Request* FindTicketRequest(const Vorn::Vector<Request*>& list, const PeerDescriptor& peer) noexcept
    {
        for (Request* request : list)
            if (request->peer.IsSamePeer(peer))
                return request;
        return nullptr;
    }
    template <class Request>
    static Request* FindTicketRequest(const Vorn::Vector<Request*>& list, U32 id) noexcept
    {
        for (Request* request : list)
            if (request->id == id)
                return request;
        return nullptr;
    }
    // Destroys every incoming and outgoing request; their ids go back to the pool.
    void RemoveTicketRequests() noexcept;

    // The creator's side: the local peer becomes PeerId 0 and host, the session's clock starts at
    // the given time, the main half gets the summary and the creation is reported (the home session
    // tells only the player manager). Ok_Async.
    EResult OnCreate(U32 sessionTimeMs, S32 requester, U64 cookie) noexcept;
    // The joiner's side: the session waits in the joining state with the ticket and the requester,
    // whom the join exchange answers. Ok_Async.
    EResult OnRequestJoin(const SessionTicket& ticket, S32 requester, U64 cookie) noexcept;
    // The game's handler becomes the receiver of the out-events; the requester gets Ok. Ok_Async.
    EResult OnSetSessionHandler(S32 handlerId, S32 requester, U64 cookie) noexcept;
    // The game's change of the descriptor: refused (Failed, to the requester too) outside the
    // in-session state or during a migration; a host sends it to every connected peer. Ok_Async.
    EResult OnChangeSessionDescriptor(const SessionDescriptor& next, S32 requester, U64 cookie) noexcept;
    // Takes the descriptor in, keeping the local mesh flag; a new key is added to the keys and the
    // session routed again through its host. Ok_Async.
    EResult UpdateSessionDescriptor(const SessionDescriptor& next) noexcept;
    // A client takes in the descriptor its host sent; from anyone else, while leaving or seceding,
    // or during a migration it is ignored. Ok.
    EResult OnReceiveChangeSessionDescriptor(const PeerDescriptor& sender,
                                             const SessionDescriptor& next) noexcept;
    // The end of a successful join: every connected peer is discovered, told and reported
    // connected, joining ones only discovered; the local peer is connected. Ok.
    EResult EnterInSessionState(SessionPeer& local) noexcept;
    // Posts the summary (with the descriptor's mesh flag) to the main half.
    void PostSessionInfo() noexcept;

    // The session's reports, each to its receivers in a fixed order; the guarded ones at most once.
    void NotifyCreateSuccess(S32 requester, U64 cookie) noexcept;
    void NotifySessionCreated() noexcept;
    // The session's id, descriptor, local peer, host and summary, as the creation's answer carries
    // them.
    void FillSessionCreated(internal::inEvent::SessionCreated& event) const noexcept;
    void NotifyDeleted(S32 requester, U64 cookie) noexcept;
    // Sets the leaving state.
    void NotifyLeave(const char* reasonText, const NameId& reasonId) noexcept;
    void NotifyInternalLeave(const char* reasonText, const NameId& reasonId) noexcept;
    void NotifyHostElected(S32 newHostPeerId, S32 previousHostPeerId, const SessionDescriptor* next) noexcept;
    void NotifyHostMigrationStart(const char* reasonText, const NameId& reasonId) noexcept;
    void NotifyHostMigrationEnd(S32 previousHostPeerId) noexcept;
    void NotifyInternalSessionDescriptorUpdate(const SessionDescriptor& next) noexcept;
    void NotifySessionDescriptorUpdate(const SessionDescriptor& next) noexcept;
    void NotifyPeerDiscovered(SessionPeer& peer) noexcept;
    void NotifyPeerConnected(SessionPeer& peer) noexcept;
    // Only receivers that heard of the peer hear of its departure.
    void NotifyPeerGone(S32 peerId, const PeerDescriptor& peer, const char* reasonText,
                        const NameId& reasonId) noexcept;
    void NotifyPeerStreamOpen(SessionPeer& peer) noexcept;
    // The join and ticket reports go to the player manager, which hands them on to the game.
    // A join request first marks every peer its slots name as known to the game.
    void NotifyJoinRequest(const ByteVectorMember& sessionId,
                           const internal::outEvent::JoinPlayerRecord* slots, U32 count,
                           const DataContainer* attachment,
                           const DataContainer* requestAttachment = nullptr) noexcept;
    void NotifyJoinRequestMissingPlayers(const DataContainer* attachment,
                                         const Vorn::Vector<OwnedDataContainer>& missing) noexcept;
    void NotifyTicketRequest(const ByteVectorMember& sessionId, const PeerDescriptor& requester,
                             S32 groupSize, const DataContainer* attachment = nullptr) noexcept;
    void NotifyRemoveTicket(const ByteVectorMember& sessionId, const PeerDescriptor& requester,
                            S32 groupSize) noexcept;
    void NotifyRequestTicketClose(const PeerDescriptor& host, const ByteVectorMember& sessionId) noexcept;
    void NotifyTicketReceived(const SessionTicket& ticket) noexcept;
    // The ticket goes to the requester given, always queued.
    void NotifyRequestTicketSuccess(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                    const SessionTicket& ticket, S32 requester, U64 cookie) noexcept;

    // The links between the session's peers, as the peers report them. UpdatePeerLinks folds a
    // peer's report (a bitmap: word i, bit 31 - j set links PeerId 32 i + j) into the records:
    // the peer leaves every other record's links, then it and each reported peer the session holds
    // link each other. AddLink is false, changing nothing, when the first peer is not held or
    // already links the second.
    bool AddLink(S32 from, S32 to) noexcept;
    bool AddSymmetricLink(S32 a, S32 b) noexcept;
    void UpdatePeerLinks(S32 peerId, const Vorn::Vector<U32>& words) noexcept;

    // Sends a session message to the peer on the connection; the link's result.
    EResult SendMessage(U16 connectionId, DataContainer& message) noexcept;
    // The topology messages, each to one peer on the connection, addressed to the receiver's own
    // reference id for the session (-1 when unknown).
    EResult SendPeerConnectedMessage(U16 connectionId, S32 targetSessionRefId,
                                     const SessionPeer& peer) noexcept;
    EResult SendPeerGoneMessage(U16 connectionId, S32 targetSessionRefId, const SessionPeer& gone,
                                const char* reasonText, const NameId& reasonId, bool relay) noexcept;
    EResult SendPeerUnreachableMessage(U16 connectionId, S32 targetSessionRefId, const SessionPeer& peer,
                                       const char* reasonText, const NameId& reasonId) noexcept;
    EResult SendReachPeerMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult SendLocalTopologyMessage(U16 connectionId, const SessionPeer& local) noexcept;
    EResult SendPeerJoiningMessage(U16 connectionId, S32 targetSessionRefId,
                                   const SessionPeer& joining) noexcept;
    EResult SendPeerStreamOpenMessage(U16 connectionId, S32 targetSessionRefId) noexcept;

    // The broadcasts: one message to each peer but the local one (and the one the message is
    // about) whose connection is up and whose status is among the message's recipients. A failed
    // send does not stop the walk; each answers Ok.
    EResult BroadcastChangeSessionDescriptorMessage(const SessionDescriptor& next) noexcept;
    EResult BroadcastDissolveMessage(const char* reasonText, const NameId& reasonId) noexcept;
    EResult BroadcastLeaveMessage(const char* reasonText, const NameId& reasonId) noexcept;
    EResult BroadcastPeerConnectedMessage(const SessionPeer& connected) noexcept;
    EResult BroadcastPeerGoneMessage(const SessionPeer& gone, const char* reasonText, const NameId& reasonId,
                                     bool relay) noexcept;
    EResult BroadcastPeerJoiningMessage(const SessionPeer& joining) noexcept;
    EResult BroadcastPeerStreamOpenMessage() noexcept;
    // The host-migration messages, to the peers in the session: the migration is over; the host
    // role goes to that peer (all bits set: none named); the elected host's descriptor.
    EResult BroadcastExitHostMigrationMessage() noexcept;
    EResult BroadcastHostTransferMessage(S32 transferPeerId, bool exclusive, const char* reasonText,
                                         const NameId& reasonId) noexcept;
    EResult BroadcastSessionHostElectedMessage(const SessionDescriptor& elected) noexcept;

    // What peers tell the session about the mesh. Each answers Ok unless it says otherwise.
    // Failed when the connected peer is unknown.
    EResult OnReceivePeerConnectedMessage(const PeerDescriptor& sender,
                                          const SessionPeerConnectedMessage& message) noexcept;
    EResult OnReceivePeerGoneMessage(const PeerDescriptor& sender,
                                     const SessionPeerGoneMessage& message) noexcept;
    // The host only: of two peers that cannot reach each other the one that joined later goes.
    EResult OnReceivePeerUnreachableMessage(const PeerDescriptor& sender,
                                            const SessionPeerUnreachableMessage& message) noexcept;
    // Failed when the reporting peer is unknown or the local peer is already connected.
    // The sender reached this peer over a connection it already had.
    EResult OnReceiveReachPeerMessage(const PeerDescriptor& sender) noexcept;
    EResult OnReceiveLocalTopologyMessage(const PeerDescriptor& sender,
                                          const SessionLocalTopologyMessage& message) noexcept;
    EResult OnReceiveLeaveMessage(const PeerDescriptor& sender, const SessionLeaveMessage& message) noexcept;
    EResult OnReceiveDissolveMessage(const PeerDescriptor& sender,
                                     const SessionDissolveMessage& message) noexcept;

    // The session's answer to a lost peer (remove: also take it out of the session): a lost host
    // ends a join or starts a migration; a client reports another lost peer to the host, which
    // kicks it. Ok.
    EResult OnPeerDisconnected(const PeerDescriptor& peer, const NameId& reasonId, const char* reasonText,
                               bool remove) noexcept;
    // Takes the peer out of the table; with drop also lets its connection go and destroys it.
    void RemovePeer(S32 peerId, bool drop) noexcept;
    // The host removes a peer: it is told, the others are told, it goes. The result goes to the
    // requester; Ok_Async.
    EResult OnKick(S32 peerId, const char* reasonText, const NameId& reasonId, S32 requester,
                   U64 cookie) noexcept;
    // A joining session enters the session once every peer answered discovery, the host's Ready
    // came and no peer waits for a connection. Ok.
    EResult CheckSessionJoinStatus() noexcept;
    // The join's outcome to its requester; a success is reported once.
    void NotifyRequestJoinFailed(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                 const char* reasonText, const NameId& reasonId, S32 requester,
                                 U64 cookie) noexcept;
    void NotifyRequestJoinSuccess(S32 requester, U64 cookie) noexcept;
    // A leave ends a migration: the game alone hears it end, with no host.
    void NotifyHostMigrationTerminated() noexcept;

    // Tickets. The requesting host asks the destination's host for a ticket for its group; the
    // destination's game accepts, the ticket comes back (the requester's own copy marked), and the
    // destination closes the request once the group is in or its ticket ran out. Requests and
    // acceptances come from hosts only; an empty id pool refuses without filing anything.
    EResult OnRequestTicket(const PeerDescriptor& host, const SessionKey& sessionId, U64 secureKey,
                            S32 requester, U64 cookie, const DataContainer* attachment = nullptr) noexcept;
    // The same for a session of this process, by its reference id; this peer must host both, and
    // the two sessions talk through events posted to the manager.
    EResult OnRequestTicket(S32 targetSessionRefId, S32 requester, U64 cookie,
                            const DataContainer* attachment = nullptr) noexcept;
    EResult OnReceiveTicketRequestMessage(const PeerDescriptor& sender, U64 secureKey,
                                          const SessionTicketRequestMessage& message) noexcept;
    // The answers' receivers, from a message or, between sessions of this process, an event.
    EResult OnReceiveTicketRequest(const PeerDescriptor& sender, U64 secureKey, S32 requesterSessionRefId,
                                   U32 groupSize, const DataContainer* attachment = nullptr) noexcept;
    EResult OnReceiveAcceptTicketRequest(const PeerDescriptor& sender, const SessionTicket& ticket) noexcept;
    EResult OnReceiveRefuseTicketRequest(const PeerDescriptor& sender, const char* reasonText,
                                         const NameId& reasonId) noexcept;
    EResult OnReceiveCloseTicketRequest(const PeerDescriptor& sender) noexcept;
    EResult OnReceiveRemoveTicket(const PeerDescriptor& sender, U64 secureKey,
                                  S32 requesterSessionRefId) noexcept;
    EResult OnAcceptTicketRequest(const PeerDescriptor& requester, S32 resultHandler, U64 cookie,
                                  const DataContainer* acceptAttachment = nullptr) noexcept;
    EResult OnReceiveAcceptTicketRequestMessage(const PeerDescriptor& sender,
                                                const SessionAcceptTicketRequestMessage& message) noexcept;
    EResult OnReceiveRefuseTicketRequestMessage(const PeerDescriptor& sender,
                                                const SessionRefuseTicketRequestMessage& message) noexcept;
    EResult OnReceiveCloseTicketRequestMessage(const PeerDescriptor& sender,
                                               const SessionCloseTicketRequestMessage& message) noexcept;
    EResult OnReceiveRemoveTicketMessage(const PeerDescriptor& sender, U64 secureKey,
                                         const SessionRemoveTicketMessage& message) noexcept;
    // The destination host's game refuses a request; with close set the request ends there.
    EResult OnRefuseTicketRequest(const PeerDescriptor& requester, const char* reasonText,
                                  const NameId& reasonId, bool close, S32 resultHandler, U64 cookie) noexcept;
    // The requesting host hands the accepted ticket to its group: its own peer hears of it, the
    // other members get it in a message.
    EResult OnDistributeTicket(const SessionTicket& ticket, S32 resultHandler, U64 cookie) noexcept;
    EResult OnReceiveDistributeTicketMessage(const PeerDescriptor& sender,
                                             const SessionDistributeTicketMessage& message) noexcept;
    // The requesting host withdraws its request to that host.
    EResult OnRemoveTicket(const PeerDescriptor& host, const SessionKey& sessionId, S32 resultHandler,
                           U64 cookie) noexcept;
    // targetSessionRefId names the destination of a request by reference id (-1: by host and id).
    void NotifyRequestTicketFailed(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                   const EResult& result, const char* reasonText, const NameId& reasonId,
                                   S32 requester, U64 cookie, S32 targetSessionRefId = -1) noexcept;
    // The requests' deadlines (the host's part of the update).
    void UpdateTickets(U32 now) noexcept;

    // The session table. The host builds it (a new version each time) and sends its parts to an
    // accepted joiner (with a mesh flag of 0, a table of the host and the joiner alone); the
    // joiner collects the parts from its host and, once it has them all, enters every listed
    // peer to wait for it and asks for the session clock.
    void UpdateSessionTable() noexcept;
    EResult SendSessionTableMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult OnReceiveSessionTableMessage(const PeerDescriptor& sender,
                                         const SessionTableMessage& message) noexcept;
    void UpdatePeerList() noexcept;
    // The joiner waits (asking again at every round) until its session clock follows the host's,
    // then reports its creation, tells the host it is ready and reports the peers it knows. Ok_Async.
    EResult OnSynchronizeSessionTime() noexcept;
    // Null when no factory makes table parts.
    SessionTableParts* GetSessionTable() noexcept;

    // The join. The joiner reaches the host, sends its request once the connection is up, takes
    // the host's acceptance in and becomes ready; the host checks each request (its role and state,
    // the protocol checksum, the peer limit, a ticket of its own that it accepted for this session
    // and key), files the joiner under the ticket, tells the game when the ticket's group is
    // complete, and accepts or refuses on the game's word.
    EResult SendJoinRequestMessage(U16 connectionId) noexcept;
    EResult SendJoinAcceptMessage(U16 connectionId, S32 targetSessionRefId, S32 peerId,
                                  U64 joinTime) noexcept;
    EResult SendJoinRefuseMessage(U16 connectionId, S32 targetSessionRefId, const char* reasonText,
                                  const NameId& reasonId) noexcept;
    EResult SendReadyMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult OnReceiveJoinRequestMessage(const PeerDescriptor& sender, U64 secureKey,
                                        const SessionJoinRequestMessage& message) noexcept;
    EResult OnAcceptJoinRequest(S32 peerId, S32 requester, U64 cookie) noexcept;
    EResult OnRefuseJoinRequest(S32 peerId, const char* reasonText, const NameId& reasonId, S32 requester,
                                U64 cookie) noexcept;
    EResult OnReceiveJoinAcceptMessage(const PeerDescriptor& sender,
                                       const SessionJoinAcceptMessage& message) noexcept;
    EResult OnReceiveJoinRefuseMessage(const PeerDescriptor& sender,
                                       const SessionJoinRefuseMessage& message) noexcept;
    EResult OnReceiveReadyMessage(const PeerDescriptor& sender) noexcept;
    EResult OnReceivePeerJoiningMessage(const PeerDescriptor& sender,
                                        const SessionPeerJoiningMessage& message) noexcept;
    EResult OnReceiveConnectedMessage(const PeerDescriptor& sender) noexcept;
    // The join fails when this engine time passes (wrap-safe).
    void RenewJoinDeadline() noexcept;

    // The peer manager's reports about a peer, handed on by the manager after it has brought its
    // shared record up to date. A connection that comes up is held by the session (the manager
    // counted the hold): a joiner meeting its host sends its request, a peer the session waits for
    // becomes Connected, any other connection is let go at once.
    void OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept;
    void OnPeerReached(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept;
    void OnPeerConnected(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record,
                         bool discovered) noexcept;
    void OnPeerGone(U16 connectionId, const PeerDescriptor& peer, const NameId& reasonId,
                    const char* reasonText) noexcept;
    void OnPeerUnreachable(U16 connectionId, const PeerDescriptor& peer) noexcept;
    void OnPeerInactivityRaised(U16 connectionId) noexcept;
    void OnPeerInactivityCleared(U16 connectionId) noexcept;
    // The game handled a peer's discovery: the host tells a joining peer it is ready, a client
    // reaches it.
    EResult OnPeerDiscoveredReply(S32 peerId) noexcept;
    // Makes sure a connection to the peer exists: one that is up counts as reached at once.
    EResult ReachPeer(const PeerDescriptor& peer, U64 secureKey, S32 targetSessionRefId) noexcept;

    // The game's leave, the stream side's reply that lets the peers be told, the host's dissolve.
    EResult OnLeave(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept;
    // The local peer leaves the others but keeps its own part of the session, as its host: the
    // peers are told it leaves, and a migration towards itself follows. The result comes when that
    // migration ends, or Failed when the game leaves first.
    EResult OnSecede(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept;
    // Hands the start of a host migration to the manager's queue (exclusive: towards the local
    // peer only; elect: at once).
    void StartHostMigration(bool exclusive, bool electImmediately, const char* reasonText,
                            const NameId& reasonId) noexcept;

    // Host migration. A start marks the session, builds the candidates and asks the game about its
    // candidacy; once answered every peer elects the first candidate of the same ordering: the
    // elected peer hosts at once, the others rejoin it. The new host declares the election once
    // every peer is back (or at the deadline); the games acknowledge and restart, and the host ends
    // the migration. Ok_Async; Failed when the elected host has no connection (the session closes).
    EResult OnHostMigrationStart(S32 transferPeerId, bool exclusive, bool electImmediately, bool rebuild,
                                 const char* reasonText, const NameId& reasonId) noexcept;
    // The game's answer about the local peer's candidacy, once per migration (a list: the
    // candidates in the order given). The requester gets Ok; Ok_Async.
    EResult OnAcceptHostCandidacy(S32 requester, U64 cookie) noexcept;
    EResult OnRefuseHostCandidacy(S32 requester, U64 cookie) noexcept;
    EResult OnSetHostCandidacySessionPeerIdVector(const S32* peerIds, U32 count, S32 requester,
                                                  U64 cookie) noexcept;
    // Filters the candidates (usable only), orders them (unless the game gave them), cuts them to
    // the descriptor's maximum, puts every peer into migration and answers the first (null: none).
    SessionPeer* ElectMigrationHost() noexcept;
    EResult OnHostMigrationEnd() noexcept;
    EResult OnHostElected(const SessionDescriptor* elected) noexcept;
    EResult OnHostElectedAcknowledge(const SessionDescriptor* next, S32 requester, U64 cookie) noexcept;
    EResult OnRestart(S32 requester, U64 cookie) noexcept;
    // The host hands its role on (-1: to whom the election picks); answered when the migration ends.
    EResult OnTransferHost(S32 transferPeerId, bool exclusive, const char* reasonText, const NameId& reasonId,
                           S32 requester, U64 cookie) noexcept;
    EResult OnReceiveHostTransferMessage(const PeerDescriptor& sender,
                                         const SessionHostTransferMessage& message) noexcept;
    EResult OnReceiveReJoinRequestMessage(const PeerDescriptor& sender,
                                          const SessionReJoinRequestMessage& message) noexcept;
    EResult OnReceiveReJoinDelayMessage(const PeerDescriptor& sender) noexcept;
    EResult OnReceiveSessionHostElectedMessage(const PeerDescriptor& sender,
                                               const SessionHostElectedMessage& message) noexcept;
    EResult OnReceiveWaitingRestartMessage(const PeerDescriptor& sender) noexcept;
    EResult OnReceivePeerStreamOpenMessage(const PeerDescriptor& sender) noexcept;
    EResult OnReceiveExitHostMigrationMessage(const PeerDescriptor& sender) noexcept;
    EResult SendReJoinRequestMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult SendReJoinDelayMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult SendHostElectedMessage(U16 connectionId, S32 targetSessionRefId,
                                   const SessionDescriptor* elected) noexcept;
    EResult SendWaitingRestartMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    EResult SendExitHostMigrationMessage(U16 connectionId, S32 targetSessionRefId) noexcept;
    // The migration's part of the update: progress on the new host, the client's rejoin retries
    // and, when time-outs run, the migration deadline. True when the update stops there.
    bool UpdateHostMigration(U32 now, bool timeoutsEnabled) noexcept;
    bool IsHostCandidate(S32 peerId) const noexcept;
    void RemoveHostCandidate(S32 peerId) noexcept;
    EResult OnLeaveReply(const char* reasonText, const NameId& reasonId) noexcept;
    EResult OnDissolve(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept;
    // The session's part of the network update: a left session closes (state idle), a join whose
    // deadline passed fails. Deadlines compare wrap-safe; equal to now is not yet passed.
    void Update(bool timeoutsEnabled) noexcept;

    // A session message from a peer of the session, for the duration of the call.
    EResult OnReceiveMessage(const PeerDescriptor& source, U64 secureKey, DataContainer& message) noexcept;

    // Ends the session (a second exit only logs): state leaving, every other peer disconnected.
    void ExitSession(const char* reasonText, const NameId& reasonId) noexcept;
    // The local user leaves; Ok. Nothing once the internal leave has been notified. A host first
    // answers every incoming ticket request: a waiting one is refused, and every one but a new or
    // finished one is closed (a just refused one too), then it is removed.
    EResult Leave(const char* reasonText, const NameId& reasonId) noexcept;
    // Tears the session down: its host connection and every peer go back to the manager; the ticket
    // requests and the keys go.
    void Shutdown() noexcept;
    void TerminatePeerConnections() noexcept;

    // The host, or during a migration the host the migration chose.
    S32 GetHostPeerId() const noexcept { return migrating ? migrationHostPeerId : info.hostPeerId; }
    U16 GetHostConnectionId() const noexcept
    {
        return migrating ? migrationHostConnectionId : hostConnectionId;
    }
    const PeerDescriptor& GetHostPeerDescriptor() const noexcept
    {
        return migrating ? migrationHostDescriptor : hostDescriptor;
    }
    // -1 when the host is not among the peers.
    S32 GetHostPeerSessionRefId() const noexcept;
    S32 GetLocalPeerId() const noexcept { return info.localPeerId; }
    // A created or joined session's answer to the request of the cookie: its descriptor, peers and
    // summary.
    void InitSessionAnswer(resultEvent::SessionAnswer& answer, const EResult& result,
                           U64 cookie) const noexcept;
    U32 GetSessionRefId() const noexcept { return info.sessionRefId; }
    const SessionDescriptor& GetSessionDescriptor() const noexcept { return descriptor; }
    const ByteVectorMember& GetSessionId() const noexcept { return descriptor.sessionId; }
    SessionPeerMap& GetPeers() noexcept { return peers; }
    const SessionPeerMap& GetPeers() const noexcept { return peers; }
    SessionManager& GetManager() const noexcept { return mManager; }

    SessionPeer* FindSessionPeer(S32 peerId) const noexcept;
    SessionPeer* FindSessionPeer(const PeerDescriptor& peer) const noexcept;
    // A peer without a shared record counts as InvalidConnectionId.
    SessionPeer* FindSessionPeerByConnectionId(U16 connectionId) const noexcept;

    // Predicates over the peers (the host tests follow a migration).
    bool IsHostPeerId(S32 peerId) const noexcept;
    bool IsHostDescriptor(const PeerDescriptor& peer) const noexcept;
    bool IsHostConnectionId(U16 connectionId) const noexcept { return connectionId == GetHostConnectionId(); }
    bool IsLocalPeerId(S32 peerId) const noexcept { return peerId == info.localPeerId; }
    bool IsLocalHost() const noexcept
    {
        return info.localPeerId != -1 && info.localPeerId == GetHostPeerId();
    }
    bool IsPeerConnected(const PeerDescriptor& peer) const noexcept;
    // A message only the host sends counts: the session is not leaving or seceding and the sender
    // is the current host.
    bool TakesHostMessage(const PeerDescriptor& sender) const noexcept
    {
        return sessionState != SessionState_Leaving && !seceding &&
               GetHostPeerDescriptor().IsSamePeer(sender);
    }
    bool IsPeerIdConnected(S32 peerId) const noexcept;
    bool IsConnectionIdConnected(U16 connectionId) const noexcept;
    static bool JoinedBefore(const SessionPeer& a, const SessionPeer& b) noexcept
    {
        return a.joinTime < b.joinTime;
    }
    bool IsCurrentSession() const noexcept;
    bool IsStateIdle() const noexcept { return sessionState == SessionState_Idle; }
    // Whole-session checks; each skips the local peer (IsAllPeerMigrated excepted) and traces the
    // first peer that fails.
    bool IsAllPeerDiscoveredReply() const noexcept;
    bool IsAllPeerWaitingRestart() const noexcept;
    bool IsAllPeerMigrated() const noexcept;
    bool IsAllPeerDisconnected() const noexcept;
    bool IsAllPeerInactive() const noexcept;

    // Host candidates before an election, connected peers only. From the peer map: with exclusive
    // set only the preferred and deferred peers, else every peer; host orders 1, preferred 0,
    // deferred 2 (-1: none).
    void BuildHostCandidates(Vorn::Vector<SessionPeer*>& out, S32 preferred, S32 deferred,
                             bool exclusive) const noexcept;
    // From an explicit list of ids (-1 and unknown ids skipped), host orders 1.
    void BuildHostCandidates(Vorn::Vector<SessionPeer*>& out, const S32* ids, U32 count) const noexcept;
    // Drops candidates whose shared record is missing or down, sorts the rest stably by the
    // ordering of the kind (1 to 4) and keeps the first maxCount.
    static void OrderHostCandidates(Vorn::Vector<SessionPeer*>& candidates, U32 kind, U32 maxCount) noexcept;
    void LogHostCandidateOrder(const Vorn::Vector<SessionPeer*>& candidates) const noexcept;

    // One protocol trace line: "Host|Peer <address> <verb> '<object> <text>'[ <direction> ...]".
    Vorn::String FormatProtocolTrace(S32 actorPeerId, S32 kind, S32 objectPeerId, const char* text,
                                     const PeerDescriptor* counterpart) const noexcept;

    // Set while a host migration runs.
    bool migrating = false;
    // The migration's candidates by PeerId, best first once elected; the game answered about its
    // candidacy (and gave the list itself); the migration's own flags and target.
    Vorn::Vector<S32> hostCandidates;
    bool hostCandidacyAnswered = false;
    bool candidatesAsGiven = false;
    bool exclusiveMigration = false;
    bool electImmediately = false;
    bool waitingRestart = false;
    S32 transferPeerId = -1;
    S32 migrationHostSessionRefId = -1;
    // Engine times: the migration's deadline and the next rejoin (0: none), and the rejoins left.
    U32 migrationDeadline = 0;
    U32 rejoinDeadline = 0;
    S32 rejoinAttempts = 0;
    // Where the result of the game's leave or dissolve goes, when the session is deleted.
    S32 leaveResultHandlerId = -1;
    U64 leaveResultCookie = ~0ull;
    // The table's parts (built or received), made on first use.
    SessionTableParts* sessionTable = nullptr;
    // Engine time after which a join fails, and the last join time this host gave out.
    U32 joinDeadline = 0;
    U64 lastJoinTime = 0;
    // What the joiner sends with its request.
    OwnedDataContainer joinAttachment;
    // Set when a PeerGone about the local peer arrived.
    bool kicked = false;
    // The join's success was reported.
    bool joinResultNotified = false;
    // A migration elected its host, and the election was acknowledged.
    bool hostElected = false;
    bool hostElectAcknowledged = false;
    // Set once the internal leave has been notified.
    bool leaving = false;
    // Set while a secede runs, and while a host transfer the game asked for runs.
    bool seceding = false;
    bool hostTransferPending = false;
    // Creation or join reported (CreateSuccess or SessionCreated: one or the other), deletion
    // reported, the game's Leave reported.
    bool createdNotified = false;
    bool deletedNotified = false;
    bool leaveNotified = false;
    // The receivers of the session's reports (-1: none), taken from the manager at creation.
    S32 observerHandlerId = -1;
    S32 lanManagerHandlerId = -1;
    S32 chatterManagerHandlerId = -1;
    S32 playerManagerHandlerId = -1;
    // The ticket a joining session joins with, and where the join's result goes.
    CopyableContainer<SessionTicket> joinTicket;
    S32 pendingResultHandlerId = -1;
    U64 pendingResultCookie = ~0ull;
    bool exited = false;
    // Set while the host is discovered or reached.
    bool hostReached = false;
    SessionInfo info;
    Vorn::String exitReason;
    NameId exitReasonId;
    SessionPeerMap peers;
    // A record held for the connection to the host, released at shutdown.
    PeerInfo* hostConnectionPeer = nullptr;
    CopyableContainer<SessionDescriptor> descriptor;
    CopyableContainer<PeerDescriptor> hostDescriptor;
    CopyableContainer<PeerDescriptor> migrationHostDescriptor;
    U16 hostConnectionId = InvalidConnectionId;
    U16 migrationHostConnectionId = InvalidConnectionId;
    IdPool peerIds;
    IdPool ticketRequestIds;
    S32 migrationHostPeerId = -1;
    S32 sessionState = SessionState_Idle;
    // The receiver of the session's out-events (-1: none).
    S32 handlerRefId = -1;
    Vorn::Vector<IncomingTicketRequest*> incomingTicketRequests;
    Vorn::Vector<OutgoingTicketRequest*> outgoingTicketRequests;
    // The session's secure keys: the descriptor's from the start, destroyed at shutdown.
    Vorn::Vector<U64> keys;

private:
    // Tells the manager's stream packer, if any, that this session's host migrates or no longer.
    void SetStreamMigrationMode(bool on) noexcept;
    // The peers a broadcast reaches, by status bit (1 << ESessionStatus).
    template <class Send>
    void Broadcast(const char* what, U32 statuses, S32 subjectPeerId, bool skipLines, Send send) noexcept;
    // One candidacy answer (0 accept, 1 refuse, 2 the list given).
    EResult AnswerHostCandidacy(S32 answer, const S32* peerIds, U32 count, S32 requester,
                                U64 cookie) noexcept;
    // "[[M_OUT]] (SRefId <n>) session::<what> (ConnectionId <n>)(PeerDescriptorId <id>)(SessionRefId
    // <n>)", then the message, addressed to that reference id, goes out on the connection.
    template <class Message>
    EResult SendMigrationMessage(const char* what, U16 connectionId, S32 targetSessionRefId,
                                 Message& message) noexcept;
    // "[[M_IN ]] (SRefId <n>) session::<what> (PeerDescriptorId <sender>)".
    void TraceReceived(const char* what, const PeerDescriptor& sender) const noexcept;
    // A protocol trace line on the migration channel, the local peer acting.
    void Narrate(S32 kind, S32 objectPeerId, const char* text,
                 const PeerDescriptor* counterpart) const noexcept;
    // "(SRefId <n>) <text> (PeerId <id>) (SourcePeerDescriptorId <sender>)".
    void TraceAbout(const char* text, S32 peerId, const PeerDescriptor& sender) const noexcept;
    // Lets the session's hold on a peer's connection go (none: by peer and the session's key).
    void DropConnection(const PeerInfo* record, const PeerDescriptor& peer) noexcept;
    // A connection to (or the loss of) the destination of a ticket request this session sent;
    // false when no request waits for it.
    bool OnTicketPeerConnected(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept;
    bool OnTicketPeerDisconnected(const PeerDescriptor& peer, const NameId& reasonId,
                                  const char* reasonText) noexcept;
    void FailOutgoingTicketRequest(OutgoingTicketRequest* request, const EResult& result,
                                   const char* reasonText, const NameId& reasonId) noexcept;
    void DropOutgoingTicketRequest(OutgoingTicketRequest* request) noexcept;
    void DropIncomingTicketRequest(IncomingTicketRequest* request) noexcept;
    // The game hears of the peers that joined with the request's ticket.
    void NotifyJoinRequestFor(const IncomingTicketRequest& request, const DataContainer* attachment) noexcept;
    // The join's failure: reported to its requester, who is then forgotten, and the session exited.
    void FailJoin(const char* reasonText, const NameId& reasonId) noexcept;

    template <class Build>
    void Trace(Build build) const noexcept
    {
        WriteLogLine(GetLogContext(), LogChannel(LOG_SESSION), LOG_INFO, build);
    }
    LogContext* GetLogContext() const noexcept;
    // A line at level 4 naming one receiver of a report.
    void TraceReceiver(const char* text) const noexcept;
    // The game's handler's trace: "[[E_OUT]] (SRefId <n>) session::<what>".
    template <class Build>
    void TraceOut(Build build) const noexcept
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "[[E_OUT]] (SRefId " << info.sessionRefId << ") session::";
                build(line);
            });
    }
    // A notification about this session, set up by its initialiser with the payload given.
    template <class T, class... Payload>
    T* MakeNotification(const Payload&... payload) const noexcept;
    // A notice about a peer: the peer, its descriptor, the payload given and the session's summary.
    template <class T, class... Payload>
    T* MakePeerNotification(S32 peerId, const PeerDescriptor& peer, const Payload&... payload) const noexcept;
    // The summary the notices and answers carry, with the host a migration has chosen.
    SessionInfo GetPostedInfo() const noexcept;
    // The summary a created or joined session's answer carries: the session's own fields, the
    // descriptor's mesh flag and the session's id.
    SessionInfo GetAnswerInfo() const noexcept;
    // The local peer's descriptor, or `none` when the local peer is not among the peers.
    const PeerDescriptor& GetLocalPeerDescriptor(const PeerDescriptor& none) const noexcept;
    void DestroyPeers(const char* reason) noexcept;
    template <class Request>
    Request* AddTicketRequest(Vorn::Vector<Request*>& list, const PeerDescriptor& peer) noexcept;
    // The key the requester's connection is found by: its shared record's when it is a peer of the
    // session with one, else the session's.
    U64 RequesterKey(const TicketRequest& request) const noexcept;
    // A refusal or a close towards the requesting host: a message, or an event when it is this peer.
    EResult SendTicketRefusal(const IncomingTicketRequest& request, const char* reasonText,
                              const NameId& reasonId) noexcept;
    void SendTicketClose(const IncomingTicketRequest& request) noexcept;
    EResult DistributeTicket(const SessionTicket& ticket) noexcept;
    // The request the game's answer is for; null, with the result set, when the answer is ignored
    // (Ok: leaving or migrating) or cannot be given (Failed: not the host, or no such request).
    IncomingTicketRequest* FindAnsweredTicketRequest(const PeerDescriptor& requester, const char* answer,
                                                     const char* answering, EResult& result) noexcept;
    void SendRemoveTicket(const OutgoingTicketRequest& request) noexcept;
    void AnswerTicketRequest(IncomingTicketRequest& request, const char* reasonText,
                             const NameId& reasonId) noexcept;

    SessionManager& mManager;
};
} // namespace nimbral::sonvel::session
