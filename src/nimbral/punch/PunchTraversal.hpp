#pragma once

#include "nimbral/log/Logger.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/transport/NatTraversal.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral::punch
{
// The NAT traversal's probes, one per peer identity: a probe is open until the traversal has
// tried the peer, then completed with the address the peer answered at (the empty address when
// it could not be reached). The peer manager polls it while it brings up a peer's connection.
class PunchTraversal : public sonvel::NatTraversal
{
public:
    explicit PunchTraversal(LogContext* log) noexcept : mLog(log) {}

    // Opens a probe for the peer (Failed when it has one).
    EResult StartProbePeer(const sonvel::PeerDescriptor& peer) noexcept override;
    // Completes the peer's probe with the address it answered at; Failed without a probe.
    EResult CompleteProbe(const sonvel::PeerDescriptor& peer, const IpAddress& preferred) noexcept;
    // Closes the peer's probe (Ok when it had none).
    EResult StopProbePeer(const sonvel::PeerDescriptor& peer) noexcept override;
    U32 GetProbeCount() const noexcept { return mProbes.Count(); }

    // The address and completed flag start empty and false. A peer without a probe is Failed with
    // completed set, so that the caller stops waiting; a completed probe sets completed and gives its
    // address.
    EResult GetPreferredAddress(IpAddress& address, const sonvel::PeerDescriptor& peer,
                                bool& completed) const noexcept override;

private:
    struct Probe
    {
        bool completed = false;
        IpAddress preferred;
    };

    LogContext* mLog;
    Vorn::Map<sonvel::PeerIdentity, Probe> mProbes;
};
} // namespace nimbral::punch
