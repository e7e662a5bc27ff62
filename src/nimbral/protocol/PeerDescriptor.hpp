#pragma once

// The descriptor that names a peer (its addresses, NAT type, GUID and traversal id) and the
// identity that keys maps by it. Data containers and values that one thread at a time uses; copies
// travel in events and messages.

#include "nimbral/protocol/AddressMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// The members that name a peer: the address it is reached at, its local address, its NAT type
// as NAT detection classified it, its GUID, its identifier at the NAT traversal service and a
// short NAT description. Their wire order is this order.
class PeerDescriptorBase : public DataContainerOf<PeerDescriptorBase>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerDescriptorBase, "nimbral::sonvel::PeerDescriptorBase", DataContainer)

    auto Members() noexcept
    {
        return std::tie(address, localAddress, natType, peerGuid, punchGuid, natDescription);
    }

    AddressMember address{this};
    AddressMember localAddress{this};
    CompressedUInt8Member natType{this};
    ByteVectorMember peerGuid{this};
    TextMember punchGuid{this};
    TextMember natDescription{this};
};

// A peer as the rest of the library knows it. Its identity is its address (with the port) and its
// GUID: two descriptors that agree on those name the same peer.
class PeerDescriptor : public DataContainerOf<PeerDescriptor, PeerDescriptorBase>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerDescriptor, "nimbral::sonvel::PeerDescriptor", PeerDescriptorBase)

    bool IsSamePeer(const PeerDescriptor& other) const noexcept;
    // The address with its port and the GUID in hexadecimal: "10.0.0.5:3074 GUID=01AB".
    Vorn::String ToString() const noexcept;
};

// A peer's identity as a map key: its address with the port and its GUID (an address alone has
// none). Ordered by address family, address bytes and port, then GUID.
struct PeerIdentity
{
    PeerIdentity() noexcept = default;
    explicit PeerIdentity(const PeerDescriptor& peer) noexcept;
    bool operator<(const PeerIdentity& other) const noexcept;
    // As PeerDescriptor::ToString.
    Vorn::String ToString() const noexcept;

    IpAddress address;
    ByteVector guid;
};
} // namespace nimbral::sonvel
