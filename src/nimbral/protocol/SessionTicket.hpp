#pragma once

// The ticket a host issues to a peer that asked to join, with its descriptor and key held in place.
// A data container used as the message holding it is.

#include "nimbral/data/RecordMember.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"

namespace nimbral::sonvel
{
// The admission a host issues to a peer that asked to join: the session's id, the peer it was
// issued for, two numbers and a flag of the ticket handling's, and the session's key. The
// descriptor and the key are held in place: their members travel inline.
class SessionTicket : public DataContainerOf<SessionTicket>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTicket, "nimbral::sonvel::SessionTicket", DataContainer)

    auto Members() noexcept
    {
        return std::tie(sessionId, peerDescriptor, firstId, secondId, secureKey, flag);
    }

    ByteVectorMember sessionId{this};
    RecordMember<PeerDescriptor> peerDescriptor{this};
    CompressedUInt32Member firstId{this, 0xFFFFFFFF};
    CompressedUInt32Member secondId{this, 0xFFFFFFFF};
    RecordMember<SecureKey> secureKey{this};
    BoolMember flag{this};
};
} // namespace nimbral::sonvel
