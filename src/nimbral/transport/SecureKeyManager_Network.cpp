/*
 * Answers from the peer's descriptor alone and records nothing, so resolving always returns Ok and
 * releasing has nothing to undo; CopyKey overwrites only the value of the caller's key.
 */
#include "nimbral/transport/SecureKeyManager_Network.hpp"

namespace nimbral::sonvel
{
EResult SecureKeyManager_Network::ResolveAddress(IpAddress& address, const PeerDescriptor& peer,
                                                 const SecureKey&) noexcept
{
    address = peer.address.Get();
    return EResult::Ok;
}

EResult SecureKeyManager_Network::ReleaseAddress(const IpAddress&) noexcept
{
    return EResult::Ok;
}

EResult SecureKeyManager_Network::CopyKey(SecureKey& key) const noexcept
{
    key.value.Set(mKey.value.Get());
    return EResult::Ok;
}
} // namespace nimbral::sonvel
