#include "nimbral/packer/StreamPackerElement.hpp"

#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"

namespace nimbral::sonvel
{
S32 StreamElementRule::GetEventSessionIndex(const Event& event) const noexcept
{
    switch (kind)
    {
        case StreamElementKind::MainPeerChannel:
        case StreamElementKind::NetworkPeerChannel:
            return IsA<peerChannel::inEvent::Event>(event)
                       ? static_cast<const peerChannel::inEvent::Event&>(event).sessionRefId
                       : -1;
        case StreamElementKind::MainObject:
        case StreamElementKind::NetworkObject:
            // A new object has no id yet: its request names its session, as do scans and the
            // group observers' requests.
            if (IsA<object::inEvent::Create>(event))
                return static_cast<const object::inEvent::Create&>(event).sessionRefId;
            if (IsA<object::inEvent::Scan>(event))
                return static_cast<const object::inEvent::Scan&>(event).sessionRefId;
            // A delete by descriptor names its object by GUID only.
            if (IsA<object::inEvent::DeleteWithDescriptor>(event))
                return static_cast<const object::inEvent::DeleteWithDescriptor&>(event).sessionRefId;
            // A peer's replication switch names the session it was discovered in.
            if (kind == StreamElementKind::MainObject && IsA<object::inEvent::EnableReplication>(event))
                return static_cast<const object::inEvent::EnableReplication&>(event).sessionRefId;
            if (IsA<objectObserver::inEvent::Event>(event))
                return static_cast<const objectObserver::inEvent::Event&>(event).sessionRefId;
            return object::IsObjectEvent(event) ? SessionRefIdOfObject(event.GetObjectRefId()) : -1;
        default:
            return -1;
    }
}

S32 StreamElementRule::GetFunctionSessionIndex(const CallRecord&, void* data) const noexcept
{
    // Functions are events filled in by their receiver; only the object tables take them.
    if (!data || (kind != StreamElementKind::MainObject && kind != StreamElementKind::NetworkObject))
        return -1;
    return GetEventSessionIndex(*static_cast<const Event*>(data));
}
} // namespace nimbral::sonvel
