#include "nimbral/sonvel/PeerChannel.hpp"

namespace nimbral::sonvel
{
EResult DispatchPeerChannelEvent(PeerChannelObserver* observer, Event& event) noexcept
{
    namespace out = peerChannel::outEvent;
    if (!observer)
        return EResult::Failed;
    if (&event.GetType() == &ResultEvent::GetStaticType())
        return observer->OnResult(static_cast<const ResultEvent&>(event));
    if (IsA<out::PeerBroadcast>(event))
        return observer->OnPeerBroadcast(static_cast<const out::PeerBroadcast&>(event));
    if (IsA<out::PeerUnicast>(event))
        return observer->OnPeerUnicast(static_cast<const out::PeerUnicast&>(event));
    if (IsA<out::MessageTransmissionThresholdRaise>(event))
        return observer->OnMessageTransmissionThresholdRaise(
            static_cast<const out::MessageTransmissionThresholdRaise&>(event));
    if (IsA<out::MessageTransmissionThresholdClear>(event))
        return observer->OnMessageTransmissionThresholdClear(
            static_cast<const out::MessageTransmissionThresholdClear&>(event));
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
