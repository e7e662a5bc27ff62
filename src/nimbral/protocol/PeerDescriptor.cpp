/*
 * Compares, orders and prints peers by address and GUID. PeerIdentity holds its own address and
 * GUID bytes, so as a map key it does not depend on the descriptor it was made from. The
 * descriptor prints through a temporary identity, which keeps both texts the same.
 */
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
    return PeerIdentity(*this).ToString();
}

namespace
{
// Negative, zero or positive as the first sequence sorts before, with or after the second.
template <class Bytes>
S32 CompareIdentityBytes(const Bytes& first, const Bytes& second) noexcept
{
    // Only the shared length is compared byte by byte, so neither sequence is read past its end.
    const U32 common = first.Count() < second.Count() ? first.Count() : second.Count();
    for (U32 i = 0; i < common; ++i)
        if (first[i] != second[i])
            return first[i] < second[i] ? -1 : 1;
    // With equal common bytes the shorter one sorts first: 01 comes before 01 00, but 02 comes
    // after 01 FF.
    return first.Count() == second.Count() ? 0 : (first.Count() < second.Count() ? -1 : 1);
}
} // namespace

PeerIdentity::PeerIdentity(const PeerDescriptor& peer) noexcept : address(peer.address.Get())
{
    guid.Reserve(peer.peerGuid.GetCount());
    for (U32 i = 0; i < peer.peerGuid.GetCount(); ++i)
        guid.PushBack(peer.peerGuid.GetData()[i]);
}

bool PeerIdentity::operator<(const PeerIdentity& other) const noexcept
{
    // Each field decides only when those before it are equal, as a map's strict ordering needs.
    if (address.GetFamily() != other.address.GetFamily())
        return address.GetFamily() < other.address.GetFamily();
    const S32 bytes = CompareIdentityBytes(address.GetRawBytes(), other.address.GetRawBytes());
    if (bytes != 0)
        return bytes < 0;
    if (address.GetPort() != other.address.GetPort())
        return address.GetPort() < other.address.GetPort();
    return CompareIdentityBytes(guid, other.guid) < 0;
}

Vorn::String PeerIdentity::ToString() const noexcept
{
    Vorn::String text;
    text << address.ToString() << " GUID=" << FormatHexBytes(guid);
    return text;
}
} // namespace nimbral::sonvel
