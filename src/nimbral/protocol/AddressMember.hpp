#pragma once

// The data member of a network address with its port, read only whole and consistent. Used as its
// container is.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/net/IpAddress.hpp"

namespace nimbral
{
// A network address with its port. Stream form: the family (0 IPv4, 1 IPv6) in 8 bits, the count
// of address bytes in 8 bits, the address bytes last first, the port in 16 bits (most significant
// first), the sentinel: 72 bits for IPv4, 168 for IPv6. A read takes only a whole, consistent
// address: a family other than 0 or 1, or a count other than 4 for IPv4 and 16 for IPv6, fails
// before anything is stored, and so does a short stream.
class AddressMember : public DataMember
{
public:
    using DataMember::DataMember;

    // Same family, address bytes and port.
    static bool IsSameAddress(const IpAddress& first, const IpAddress& second) noexcept;

    void Set(const IpAddress& address) noexcept;
    const IpAddress& Get() const noexcept { return mAddress; }
    void CopyFrom(const AddressMember& other) noexcept { Set(other.mAddress); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    IpAddress mAddress;
};
} // namespace nimbral
