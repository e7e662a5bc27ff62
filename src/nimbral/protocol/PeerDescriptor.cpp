#include "nimbral/protocol/PeerDescriptor.hpp"

#include "nimbral/base/TextUtil.hpp"

#include "vorn/base/FormatString.hpp"

namespace nimbral::sonvel
{
bool PeerDescriptor::IsSamePeer(const PeerDescriptor& other) const noexcept
{
    return AddressMember::IsSameAddress(address.Get(), other.address.Get()) && peerGuid == other.peerGuid;
}

Vorn::String PeerDescriptor::ToString() const noexcept
{
    ByteVector guid;
    for (U32 i = 0; i < peerGuid.GetCount(); ++i)
        guid.PushBack(peerGuid.GetData()[i]);
    Vorn::String text;
    text << address.Get().ToString() << " GUID=" << FormatHexBytes(guid);
    return text;
}
} // namespace nimbral::sonvel
