#pragma once

// The three peers every net object knows: the host, its master's peer and this peer. A plain value,
// kept under its object's lock where the object is shared.

#include "nimbral/protocol/Identifiers.hpp"

namespace nimbral::sonvel
{
// The three peers every net object knows: the session's host, the peer holding the object's
// master, and this peer. A new record knows none of them (all three -1).
class ObjectPeerRoles
{
public:
    ObjectPeerRoles() noexcept = default;
    ObjectPeerRoles(SessionPeerId host, SessionPeerId master, SessionPeerId local) noexcept
        : hostPeerId(host), masterPeerId(master), localPeerId(local)
    {
    }
    ObjectPeerRoles(const ObjectPeerRoles&) noexcept = default;
    ObjectPeerRoles& operator=(const ObjectPeerRoles&) noexcept = default;
    virtual ~ObjectPeerRoles() = default;

    void Set(SessionPeerId host, SessionPeerId master, SessionPeerId local) noexcept
    {
        hostPeerId = host;
        masterPeerId = master;
        localPeerId = local;
    }

    bool IsMaster() const noexcept { return masterPeerId == localPeerId; }
    bool IsReplica() const noexcept { return masterPeerId != localPeerId; }
    // The given peer holds the master and is not this peer.
    bool IsRemoteMaster(SessionPeerId peer) const noexcept
    {
        return peer == masterPeerId && peer != localPeerId;
    }
    // This peer holds the master and the given peer is another one.
    bool IsMasterTowards(SessionPeerId peer) const noexcept { return peer != localPeerId && IsMaster(); }

    // "-- " and "Master" or "Replica" in double quotes, then "-Host(h)-Master(m)-Local(l)"; an
    // unknown peer reads "invalid", and an unknown local peer ends the text with a period.
    Vorn::String ToString() const noexcept;
    // The descriptor's text, when there is one, directly followed by the role text.
    Vorn::String ToStringWithDescriptor(const Vorn::String* descriptorText) const noexcept;

    SessionPeerId hostPeerId;
    SessionPeerId masterPeerId;
    SessionPeerId localPeerId;
};
} // namespace nimbral::sonvel
