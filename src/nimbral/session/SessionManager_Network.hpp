#pragma once

// The network thread's session manager: it takes the shared peer records for sessions, sweeps the
// death row, routes other peers' session messages to their session and keeps the home session. It
// owns its sessions and the records. Network thread only.

#include "nimbral/events/Event.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/session/SessionManager.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class EngineHalf;
class PeerManager_Network;
namespace session
{
class SessionTimeManager_Network;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel::session
{
// The network thread's session manager: it takes the shared peer records for sessions, sweeps
// the death row, and keeps which handlers receive which outgoing events.
//
// It receives the session messages of other peers (peer packets of type 5) and hands each to the
// session it names, by session id or by reference id; a request to join, rejoin or get a ticket for
// a session that does not exist here is refused through the home session, the session made for
// the local peer once its descriptor is known.
//
// As the peer manager's listener it makes the home session when the network is up and marks
// the records of gone peers; the other peer reports belong to the sessions' topology.
//
// Its event entry takes the game's session requests once the engine half it belongs to has
// started: a creation or a join gets a new session (a full pool of reference ids answers the
// requester Failed); a ticket request for a session that does not exist gets a failed ticket
// result; another request for a session that does not exist is logged and Failed. Its sessions
// post their reports through it: to their receivers' dispatchers and, for the summaries, to the
// main half.
class SessionManager_Network : public SessionManager,
                               public PeerPacketHandler,
                               public PeerManagerListener,
                               public Handler
{
public:
    SessionManager_Network(LogContext* log, const MillisecondClock& clock, SessionPeerLink& link,
                           U32 deathRowMs = DEFAULT_DEATH_ROW_MS, U32 poolSize = 32) noexcept
        : SessionManager(log, clock, link, deathRowMs, poolSize)
    {
    }
    ~SessionManager_Network() override { DetachPeerManager(); }

    // A session's hold on the peer: a live record counts one more hold; one on the death row comes
    // back live with one hold; otherwise a new record with one hold. Null only when no record can
    // be made.
    PeerInfo* AddPeer(U16 connectionId, const PeerDescriptor& peer, const SecureKey& key) noexcept;
    // Destroys every death row record that has expired by now, dropping its connection at the peer
    // manager first unless the peer is gone, local or unconnected, or its drop was asked already.
    // Expiry is compared across the wrap of the 32-bit millisecond clock.
    void UpdateDeathRow() noexcept;

    // Registers for session packets with the peer manager and listens to it; messages are made
    // with the factory.
    EResult AttachPeerManager(PeerManager_Network& peers, ObjectFactory& factory) noexcept;
    void DetachPeerManager() noexcept;
    // One received session packet: Failed when it holds no session message; else Ok, the message
    // handed to its session or, for a missing session, answered or logged.
    EResult OnPacket(BasePacket* packet) noexcept override;

    // A new home session (named "HomeSession") for the local peer, with the next free reference id;
    // an earlier home session stays but is no longer the home session. Null when none can be made.
    Session* OnLocalPeerDescriptorUpdate(const PeerDescriptor& local) noexcept;

    // Where results are posted, and the engine half whose start gates the events (null: always).
    void AttachCore(CoreImpl* core, const EngineHalf* owner) noexcept
    {
        mCore = core;
        mOwner = owner;
    }
    EResult OnEvent(Event& event) noexcept override;

    // The peer manager's peer reports, for peers it knows (others are ignored): the shared record
    // follows the connection and the sessions concerned hear of it. A discovery or a reach brings
    // the record (live, back from the death row, or new) to the connection with a clean state and
    // counts one use per session of the peer's key (discovery) or per session (reach).
    void OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept override;
    // The peer's record, live or on the death row, is marked gone: it is never dropped again. The
    // sessions holding the peer's key hear of it.
    void OnPeerGone(U16 connectionId, const NameId& reason, const char* text) noexcept override;
    void OnPeerReached(U16 connectionId, const PeerDescriptor& peer) noexcept override;
    // A live record is marked disconnected; every session hears of it.
    void OnPeerUnreachable(U16 connectionId) noexcept override;
    void OnPeerInactivityRaised(U16 connectionId) noexcept override;
    void OnPeerInactivityCleared(U16 connectionId) noexcept override;
    void OnNetworkStarted(const PeerDescriptor& localPeer) noexcept override
    {
        OnLocalPeerDescriptorUpdate(localPeer);
    }

    void PostNetworkEvent(Event* event) noexcept override;
    EResult Post(S32 handlerId, Event* event, S32 mode) noexcept override;
    EResult PostToMain(S32 handlerId, Event* event) noexcept override;
    void NotifyObservers(Event* event) noexcept override;
    void SetSessionTime(U32 sessionRefId, U32 sessionMs) noexcept override;
    U32 GetSessionTimeMs(U32 sessionRefId) noexcept override;
    void FollowSessionTime(U32 sessionRefId) noexcept override;
    bool IsSessionTimeSynchronized(U32 sessionRefId) noexcept override;

    // Removes every session that has finished (back to the idle state): its clock goes (when a
    // clock manager is given), its reference id returns to the back of the pool, and it is shut
    // down and destroyed.
    void Update() noexcept;
    void SetTimeManager(SessionTimeManager_Network* times) noexcept { mTimes = times; }
    // With time-outs off no join (or later ticket) deadline fires.
    void SetTimeoutsEnabled(bool enabled) noexcept { mTimeoutsEnabled = enabled; }

    // The start-up's handler (-1: none) hears of host migrations ending and descriptor updates.
    void RegisterStartupHandler(S32 handlerId) noexcept;
    // Appends the handler to the list of the event type.
    void AddEventHandler(const DynamicType& type, S32 handlerId) noexcept;
    // The handlers registered under every type the event is of, in table order; Ok when any.
    EResult CollectEventHandlers(const Event& event, Vorn::Vector<S32>& handlers) const noexcept;

private:
    // The discovery and the reach: the record brought to the connection, or null when the peer
    // manager does not know it.
    PeerInfo* TakePeerReport(U16 connectionId, const PeerDescriptor& peer, const char* operation) noexcept;
    // Refuses or logs a message whose session does not exist here.
    void AnswerMissingSession(DataContainer& message, const PeerDescriptor& sender, U64 secureKey,
                              S32 sessionRefId) noexcept;

    EResult OnCreate(Event& event) noexcept;
    EResult OnRequestJoin(Event& event) noexcept;
    EResult OnRequestTicket(Event& event) noexcept;
    // The internal events of a ticket exchange between two sessions of this process; false for
    // any other event.
    bool OnLocalTicketEvent(Event& event, EResult& result) noexcept;
    // The host-migration events and requests, handed to the session they name; false for any other.
    bool OnMigrationEvent(Event& event, EResult& handled) noexcept;
    // The session of a forwarded request; null, with the handler's line, when it does not exist.
    Session* FindForHandler(const char* handler, S32 sessionRefId) const noexcept;
    // The failed creation's result to the requester (-1: none).
    void NotifyCreateFailed(S32 sessionRefId, S32 requester, U64 cookie) noexcept;

    PeerManager_Network* mPeers = nullptr;
    ObjectFactory* mFactory = nullptr;
    CoreImpl* mCore = nullptr;
    const EngineHalf* mOwner = nullptr;
    SessionTimeManager_Network* mTimes = nullptr;
    bool mTimeoutsEnabled = true;
    struct Forwarding
    {
        U32 typeIndex;
        S32 handler;
    };
    // The event types in the order of their first registration, and every registration.
    Vorn::Vector<const DynamicType*> mTypes;
    Vorn::Vector<Forwarding> mForwarding;
};
} // namespace nimbral::sonvel::session
