#pragma once

#include "nimbral/events/Event.hpp"
#include "nimbral/session/SessionManager.hpp"

namespace nimbral::sonvel::session
{
// The network thread's session manager: it takes the shared peer records for sessions, sweeps
// the death row, and keeps which handlers receive which outgoing events.
class SessionManager_Network : public SessionManager
{
public:
    SessionManager_Network(LogContext* log, const MillisecondClock& clock, SessionPeerLink& link,
                           U32 deathRowMs = DEFAULT_DEATH_ROW_MS, U32 poolSize = 32) noexcept
        : SessionManager(log, clock, link, deathRowMs, poolSize)
    {
    }

    // A session's hold on the peer: a live record counts one more hold; one on the death row comes
    // back live with one hold; otherwise a new record with one hold. Null only when no record can
    // be made.
    PeerInfo* AddPeer(U16 connectionId, const PeerDescriptor& peer, const SecureKey& key) noexcept;
    // Destroys every death row record that has expired by now, dropping its connection at the peer
    // manager first unless the peer is gone, local or unconnected, or its drop was asked already.
    // Expiry is compared across the wrap of the 32-bit millisecond clock.
    void UpdateDeathRow() noexcept;

    // The start-up's handler (-1: none) hears of host migrations ending and descriptor updates.
    void RegisterStartupHandler(S32 handlerId) noexcept;
    // Appends the handler to the list of the event type.
    void AddEventHandler(const DynamicType& type, S32 handlerId) noexcept;
    // The handlers registered under every type the event is of, in table order; Ok when any.
    EResult CollectEventHandlers(const Event& event, Vorn::Vector<S32>& handlers) const noexcept;

private:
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
