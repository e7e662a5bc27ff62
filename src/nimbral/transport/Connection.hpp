#pragma once

// One link of the peer manager to a remote peer, filed under its connection id, and the modes
// packets reach the peer in. The peer manager owns its connections; a connection points at its
// peer's proxy without owning it. Network thread only.

#include "nimbral/base/TextUtil.hpp"

namespace nimbral::sonvel
{
class PeerProxy;

enum ConnectionMode : S32
{
    ConnectionMode_Undecided = 0,
    ConnectionMode_Direct = 1,
    ConnectionMode_Routed = 2,
};

// One link of the peer manager to a remote peer, filed under its connection id: the peer's proxy
// (not owned), the key of the relation, how packets reach the peer while it is being reached, and
// the routing groups whose relays may carry its packets.
class Connection
{
public:
    Connection(U16 id, PeerProxy* proxy, U64 secureKey) noexcept
        : connectionId(id), secureKey(secureKey), proxy(proxy)
    {
    }

    // Ignores -1 and groups already present.
    void AddRoutingGroup(U32 group) noexcept;
    bool HasRoutingGroup(U32 group) const noexcept;
    // "%d" for the first group and ", %d" for each further one.
    Vorn::String GetGroupText() const noexcept;

    U16 connectionId;
    U64 secureKey;
    PeerProxy* proxy;
    S32 mode = ConnectionMode_Undecided;
    Vorn::Vector<U32> routingGroups;
};
} // namespace nimbral::sonvel
