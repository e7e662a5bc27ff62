#pragma once

#include "nimbral/base/EResult.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral::sonvel
{
// What the peer manager asks of NAT traversal while it brings up a peer's connection: a probe per
// peer, opened when the peer's proxy is made and polled for the address the peer answered at.
class NatTraversal
{
public:
    virtual ~NatTraversal() = default;
    virtual EResult StartProbePeer(const PeerDescriptor& peer) noexcept = 0;
    virtual EResult StopProbePeer(const PeerDescriptor& peer) noexcept = 0;
    // Completed is set once the probe has its answer; the address is used only then. A peer without
    // a probe is Failed with completed set, so that the caller stops waiting.
    virtual EResult GetPreferredAddress(IpAddress& address, const PeerDescriptor& peer,
                                        bool& completed) const noexcept = 0;
};
} // namespace nimbral::sonvel
