#include "nimbral/protocol/AddressMember.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral
{
bool AddressMember::IsSameAddress(const IpAddress& first, const IpAddress& second) noexcept
{
    const IpAddress::RawBytes& a = first.GetRawBytes();
    const IpAddress::RawBytes& b = second.GetRawBytes();
    if (first.GetFamily() != second.GetFamily() || first.GetPort() != second.GetPort() ||
        a.Count() != b.Count())
        return false;
    for (U32 i = 0; i < a.Count(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

void AddressMember::Set(const IpAddress& address) noexcept
{
    if (IsSameAddress(address, mAddress))
        return;
    mAddress = address;
    Touch();
}

bool AddressMember::Serialize(BitStream& stream) const noexcept
{
    const IpAddress::RawBytes& bytes = mAddress.GetRawBytes();
    if (U64(stream.GetCapacityBits()) - stream.GetWritePosition() < 40 + 8ull * bytes.Count())
        return false;
    stream.WriteU8(U8(mAddress.GetFamily()));
    stream.WriteU8(U8(bytes.Count()));
    for (U8 byte : bytes)
        stream.WriteU8(byte);
    stream.WriteU16(mAddress.GetPort());
    return stream.WriteU8(DATA_SENTINEL);
}

EResult AddressMember::Deserialize(BitStream& stream) noexcept
{
    U8 family = 0;
    U8 count = 0;
    if (!stream.ReadU8(family) || !stream.ReadU8(count))
        return EResult::Failed;
    if ((family != IpAddress::IPV4 && family != IpAddress::IPV6) ||
        count != (family == IpAddress::IPV4 ? 4 : 16))
        return EResult::Failed;
    U8 octets[16];
    U16 port = 0;
    U8 sentinel = 0;
    if (!stream.ReadBits(octets, 8u * count) || !stream.ReadU16(port) || !stream.ReadU8(sentinel))
        return EResult::Failed;
    IpAddress address;
    address.SetFamily(IpAddress::Family(family));
    address.FromRawBytes(octets, count);
    address.SetPort(port);
    mAddress = address;
    return EResult::Ok;
}
} // namespace nimbral
