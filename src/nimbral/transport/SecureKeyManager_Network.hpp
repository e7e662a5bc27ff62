#pragma once

// Where the peer manager learns the address at which to connect a peer. An actor of the network
// half that keeps the addresses handed out until their proxy goes; network thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"

namespace nimbral::sonvel
{
// Where the peer manager learns the address at which to connect a peer: the address the peer's
// descriptor publishes. Addresses are given back when the proxy that used one goes.
class SecureKeyManager_Network : public PlainActor
{
public:
    // Ok with a copy of the descriptor's address; the key is not consulted.
    virtual EResult ResolveAddress(IpAddress& address, const PeerDescriptor& peer,
                                   const SecureKey& key) noexcept;
    virtual EResult ReleaseAddress(const IpAddress& address) noexcept;
    // Copies this manager's own key (0) into the given one.
    EResult CopyKey(SecureKey& key) const noexcept;

private:
    SecureKey mKey;
};
} // namespace nimbral::sonvel
