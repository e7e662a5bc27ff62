#pragma once

// What the network half's translation units share to send replication messages. A helper called on
// the network thread; the message is the caller's.

#include "nimbral/events/Handler.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"

namespace nimbral::sonvel
{
// Hands one replication message to the session's peer channel as the send event given (a
// unicast to the peer, a broadcast, or a broadcast leaving the peer out); Failed without a dispatch.
template <class Send = peerChannel::inEvent::SendPeerUnicast, class Message>
EResult SendToPeer(const ObjectManager_Network& self, S32 peer, const char* entry,
                   const Message& message) noexcept
{
    ObjectManager_Common* common = self.GetCommon();
    if (!common || !common->networkDispatch)
        return EResult::Failed;
    Send send;
    send.sessionRefId = self.GetSessionRefId();
    send.peer = peer;
    send.channelTypeId = NameId("PeerChannel.ObjectManager", false, false);
    send.protocolEntryId = NameId(entry, false, false);
    if (!send.container.Set(message))
        return EResult::Failed;
    return common->networkDispatch->OnEvent(send);
}
} // namespace nimbral::sonvel
