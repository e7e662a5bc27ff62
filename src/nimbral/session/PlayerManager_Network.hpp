#pragma once

// The network thread's player manager: the players each peer of a session carries, admitted,
// announced and followed between sessions. It owns its player records and queued messages. Network
// thread only.

#include "nimbral/events/Handler.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
namespace sonvel
{
class PeerManager_Network;
class SessionTicket;
namespace session
{
class Session;
class SessionManager_Network;
namespace internal::outEvent
{
class JoinRequestInternal;
class TicketRequest;
} // namespace internal::outEvent
namespace internal::resultEvent
{
class RequestTicket;
}
} // namespace session
namespace player::inEvent
{
class TicketAnswer;
class FollowHostAnswer;
class JoinRequestAnswer;
class RefuseJoinRequest;
class RequestJoin;
class RequestJoinSessionRefId;
} // namespace player::inEvent
} // namespace sonvel
} // namespace nimbral

namespace nimbral::sonvel::player
{
// The network thread's player manager: the players each peer of a session carries. A local player
// is admitted into every session of the local peer once each session's host agreed (the local
// game for the sessions it hosts, the host's game through a request message otherwise; the home
// session at once), and then announced to every connected peer; peers that connect later hear of
// the local players then. Remote players arrive with the peers' messages. The game hears per
// session when a player joins, leaves or changes. Messages are queued and leave at the update, one
// packet each, never in the home session. A ticket that the host of a session hands its group
// asks each follower's game whether to follow; a follower that accepts joins the ticket's session
// with all its local players. The host of the group asks the destination's host for the ticket
// with the group's players attached; the destination's game admits the group as a whole, and the
// peers arriving with that ticket are let in without asking it again.
class PlayerManager_Network : public Handler, public PeerPacketHandler
{
public:
    explicit PlayerManager_Network(CoreImpl* core) noexcept;
    ~PlayerManager_Network() override;
    PlayerManager_Network(const PlayerManager_Network&) = delete;
    PlayerManager_Network& operator=(const PlayerManager_Network&) = delete;

    // The sessions it follows and the factory its messages are read with; the peer manager, when
    // given, delivers the player packets to it. Detach forgets every player and session.
    void Attach(session::SessionManager_Network* sessions, ObjectFactory* factory,
                PeerManager_Network* peers) noexcept;
    void Detach() noexcept;

    EResult OnEvent(Event& event) noexcept override;
    // A player packet: its message is dispatched when its sender has a connection; the packet goes
    // back to the peer manager in every case. Failed when it holds no message.
    EResult OnPacket(BasePacket* packet) noexcept override;
    // Sends the queued messages, in order, one packet each.
    void Update() noexcept;

    // The game's requests and the session reports, as the event entry hands them on.
    EResult OnRequestAddPlayer(const DataContainer& player, S32 requester, U64 cookie) noexcept;
    EResult OnAcceptAddPlayerRequest(const Vorn::Vector<U8>& guid, S32 sessionRefId) noexcept;
    EResult OnRefuseAddPlayerRequest(const Vorn::Vector<U8>& guid, S32 sessionRefId, const char* reasonText,
                                     const NameId& reasonId) noexcept;
    EResult OnRemovePlayer(const Vorn::Vector<U8>& guid) noexcept;
    EResult OnUpdatePlayer(const DataContainer& player) noexcept;
    EResult OnSessionCreated(S32 sessionRefId) noexcept;
    EResult OnSessionLeave(S32 sessionRefId) noexcept;
    EResult OnPeerConnected(S32 sessionRefId, S32 peerId) noexcept;
    EResult OnPeerGone(S32 sessionRefId, S32 peerId) noexcept;
    // Following the host. A ticket handed out in the session is kept and the game asked with a
    // FollowHost notice whose first word names the kept ticket; accepting it joins the ticket's
    // session (the event's handler, else its requester, hears that session), refusing forgets it.
    EResult OnTicketReceived(S32 sessionRefId, const SessionTicket& ticket) noexcept;
    EResult OnAcceptFollowHost(S32 followId, S32 sessionHandler, S32 requester, U64 cookie) noexcept;
    EResult OnRefuseFollowHost(S32 followId) noexcept;
    // The record a follow-host answer names: by its follow id, or, when that is -1, by the host
    // to follow (the first record whose ticket names that host); -1 when none.
    S32 FollowIdOf(const inEvent::FollowHostAnswer& answer) const noexcept;
    // The requesting host's side: the game's move, the ticket's outcome, the game's confirmation.
    EResult OnRequestJoin(const inEvent::RequestJoin& request) noexcept;
    // The move into a known session: Failed when this peer does not know it.
    EResult OnRequestJoin(const inEvent::RequestJoinSessionRefId& request) noexcept;
    EResult OnRequestTicketResult(const session::internal::resultEvent::RequestTicket& result) noexcept;
    EResult OnAnswerTicket(const inEvent::TicketAnswer& answer, bool accepted) noexcept;
    // The destination host's side: the game hears of the group, its answer goes to the session.
    EResult OnTicketRequest(const session::internal::outEvent::TicketRequest& request) noexcept;
    // The game's answer to a JoinRequest notice (by its request id): the ticket request is accepted,
    // or refused with the refusal's reason and closed.
    EResult OnAnswerRequestJoin(const inEvent::JoinRequestAnswer& answer,
                                const inEvent::RefuseJoinRequest* refusal) noexcept;
    EResult OnJoinRequestInternal(const session::internal::outEvent::JoinRequestInternal& joins) noexcept;
    // The players a ticket's group was to bring and did not: told to the game even when none.
    EResult OnJoinRequestMissingPlayers(S32 sessionRefId, const DataContainer* ticketAttachment,
                                        const Vorn::Vector<OwnedDataContainer>& joinAttachments) noexcept;
    U32 GetFollowHostCount() const noexcept { return mFollowHosts.Count(); }
    U32 GetPendingJoinCount() const noexcept { return mPendingJoins.Count(); }
    // A player message from the peer on the connection.
    EResult OnPlayerMessage(U16 connectionId, DataContainer& message) noexcept;

    U32 GetQueuedCount() const noexcept { return mQueue.Count(); }
    bool IsLocalPlayer(const Vorn::Vector<U8>& guid) const noexcept;
    bool IsRemotePlayer(const Vorn::Vector<U8>& guid) const noexcept;

private:
    struct PlayerEntry
    {
        Vorn::Vector<U8> guid;
        OwnedDataContainer descriptor;
        // (SessionRefId, PeerId carrying it, -1 the local peer).
        Vorn::Vector<std::pair<S32, S32>> sessions;
    };
    struct SessionRecord
    {
        S32 sessionRefId = -1;
        Vorn::Vector<std::pair<Vorn::Vector<U8>, S32>> players;
        Vorn::Vector<S32> peers;
    };
    struct PendingSession
    {
        S32 sessionRefId = -1;
        bool answered = false;
        bool accepted = false;
    };
    struct PendingAddPlayer
    {
        Vorn::Vector<U8> guid;
        S32 requester = -1;
        U64 cookie = ~0ull;
        Vorn::Vector<PendingSession> sessions;
    };
    struct RemoteRequest
    {
        Vorn::Vector<U8> guid;
        S32 sessionRefId = -1;
        U16 connectionId = 0xFFFF;
    };
    struct FollowHostRecord
    {
        S32 id = -1;
        S32 sessionRefId = -1;
        OwnedDataContainer ticket;
    };
    // A move this peer's game asked for, keyed by the destination's host; the ticket once it came
    // back to a game that confirms it.
    struct PendingJoin
    {
        CopyableContainer<PeerDescriptor> host;
        bool confirm = false;
        S32 sessionHandler = -1;
        S32 requester = -1;
        U64 cookie = ~0ull;
        OwnedDataContainer ticket;
    };
    // A group's request the local game was asked about, by the id its JoinRequest notice carries.
    struct GroupRequest
    {
        S32 id = -1;
        S32 sessionRefId = -1;
        CopyableContainer<PeerDescriptor> requester;
    };
    struct Queued
    {
        U16 connectionId = 0xFFFF;
        S32 sessionRefId = -1;
        DataContainer* message = nullptr;
    };

    static PlayerEntry* Find(const Vorn::Vector<PlayerEntry*>& list, const Vorn::Vector<U8>& guid) noexcept;
    static void Erase(Vorn::Vector<PlayerEntry*>& list, const Vorn::Vector<U8>& guid) noexcept;
    PlayerEntry* NewEntry(const DataContainer& player) noexcept;
    SessionRecord* FindRecord(S32 sessionRefId) noexcept;
    PendingAddPlayer* FindPending(const Vorn::Vector<U8>& guid) noexcept;
    void ErasePending(const Vorn::Vector<U8>& guid) noexcept;
    PendingJoin* FindPendingJoin(const PeerDescriptor& host) const noexcept;
    void ErasePendingJoin(const PendingJoin* pending) noexcept;
    // Joins the ticket's session with every local player attached; the session layer answers the
    // requester.
    EResult JoinWithTicket(S32 sessionRefId, const SessionTicket& ticket, S32 sessionHandler, S32 requester,
                           U64 cookie) noexcept;
    // The RequestJoin result of a move that ended before its join, to its requester.
    void PostMoveFailed(const PendingJoin& pending, S32 sessionRefId, const EResult& result,
                        const char* reasonText, const NameId& reasonId) noexcept;
    session::Session* FindSession(S32 sessionRefId) const noexcept;
    // Completes the admission in the session once every session agreed; Failed without its records.
    EResult NotifyAddPlayer(S32 sessionRefId, const Vorn::Vector<U8>& guid) noexcept;
    EResult AddPlayerRequestRefused(S32 sessionRefId, const Vorn::Vector<U8>& guid, const char* reasonText,
                                    const NameId& reasonId) noexcept;
    // Removes the player from the lists and from every session record.
    void ForgetPlayer(const Vorn::Vector<U8>& guid) noexcept;
    // The out-events, to the game's handler of the session (nothing when the session is unknown).
    void Notify(S32 sessionRefId, Event* event, const char* what, const Vorn::Vector<U8>& guid) noexcept;
    void NotifyPlayer(const DynamicType& kind, S32 sessionRefId, S32 peerId, const DataContainer* player,
                      const Vorn::Vector<U8>& guid, const char* what) noexcept;
    void PostAddPlayerResult(const PendingAddPlayer& pending, const EResult& result,
                             const DataContainer* player, const char* reasonText,
                             const NameId& reasonId) noexcept;
    // Queues a message for the peer on the connection in the session (the home session, an unknown
    // session and no connection queue nothing); it takes the message either way.
    void Queue(U16 connectionId, S32 sessionRefId, DataContainer* message, const char* what,
               const Vorn::Vector<U8>& guid) noexcept;
    // One message per connected peer of the session, made by the function.
    template <class Make>
    void QueueToPeers(S32 sessionRefId, Make make, const char* what, const Vorn::Vector<U8>& guid) noexcept;
    template <class Build>
    void Trace(Build build) const noexcept;
    // The sessions' log, or the core's before they are attached.
    LogContext* GetLog() const noexcept;

    CoreImpl* mCore = nullptr;
    session::SessionManager_Network* mSessions = nullptr;
    ObjectFactory* mFactory = nullptr;
    PeerManager_Network* mPeers = nullptr;
    S32 mHomeSessionRefId = -1;
    Vorn::Vector<SessionRecord*> mRecords;
    Vorn::Vector<PlayerEntry*> mLocal;
    Vorn::Vector<PlayerEntry*> mRemote;
    Vorn::Vector<PlayerEntry*> mPendingLocal;
    Vorn::Vector<PendingAddPlayer*> mPendingAdds;
    Vorn::Vector<RemoteRequest> mRemoteRequests;
    Vorn::Vector<Queued> mQueue;
    Vorn::Vector<FollowHostRecord*> mFollowHosts;
    Vorn::Vector<PendingJoin*> mPendingJoins;
    Vorn::Vector<GroupRequest> mGroupRequests;
    S32 mNextGroupRequestId = 0;
    S32 mNextFollowId = 0;
};
} // namespace nimbral::sonvel::player
