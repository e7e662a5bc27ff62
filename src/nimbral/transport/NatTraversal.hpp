#pragma once

// What the peer manager asks of NAT traversal: starting with it, the local peer's public address
// and a probe per peer. An interface; its implementation is the owner's and is called on the
// network thread.

#include "nimbral/base/EResult.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
// What the peer manager asks of NAT traversal: started and shut down with it on its main socket's
// port, the local peer's public address (and its name at the traversal service) before the network
// counts as started, and a probe per peer, opened when the peer's proxy is made and polled for the
// address the peer answered at.
class NatTraversal
{
public:
    virtual ~NatTraversal() = default;
    // The value goes into the header of the NAT packets.
    virtual EResult OnStartup(U64 value, U16 port) noexcept = 0;
    virtual EResult OnShutdown() noexcept = 0;
    // True once settled: the address then holds the public address, or the empty address when none
    // could be had; false while the answer is pending.
    virtual bool ResolvePublicAddress(IpAddress& address) noexcept = 0;
    // The local peer's name at the traversal service (empty before a login).
    virtual const Vorn::String& GetPunchGuid() const noexcept = 0;
    virtual EResult StartProbePeer(const PeerDescriptor& peer) noexcept = 0;
    virtual EResult StopProbePeer(const PeerDescriptor& peer) noexcept = 0;
    // Completed is set once the probe has its answer; the address is used only then. A peer without
    // a probe is Failed with completed set, so that the caller stops waiting.
    virtual EResult GetPreferredAddress(IpAddress& address, const PeerDescriptor& peer,
                                        bool& completed) const noexcept = 0;
};
} // namespace nimbral::sonvel
