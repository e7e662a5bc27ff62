#include "nimbral/session/PeerInfo.hpp"

namespace nimbral::sonvel::session
{
PeerInfo::PeerInfo(const PeerDescriptor& peer, const SecureKey& key, U16 id) noexcept : connectionId(id)
{
    peerDescriptor = peer;
    secureKey = key;
}
} // namespace nimbral::sonvel::session
