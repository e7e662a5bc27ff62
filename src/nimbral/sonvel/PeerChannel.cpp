#include "nimbral/sonvel/PeerChannel.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel
{
EResult DispatchPeerChannelEvent(PeerChannelHandler* observer, Event& event) noexcept
{
    namespace out = peerChannel::outEvent;
    if (!observer)
        return EResult::Failed;
    if (IsExactlyA<ResultEvent>(event))
        return observer->OnResult(static_cast<const ResultEvent&>(event));
    if (IsExactlyA<out::PeerBroadcast>(event))
        return observer->OnPeerBroadcast(static_cast<const out::PeerBroadcast&>(event));
    if (IsExactlyA<out::PeerUnicast>(event))
        return observer->OnPeerUnicast(static_cast<const out::PeerUnicast&>(event));
    if (IsExactlyA<out::MessageTransmissionThresholdRaise>(event))
        return observer->OnMessageTransmissionThresholdRaise(
            static_cast<const out::MessageTransmissionThresholdRaise&>(event));
    if (IsExactlyA<out::MessageTransmissionThresholdClear>(event))
        return observer->OnMessageTransmissionThresholdClear(
            static_cast<const out::MessageTransmissionThresholdClear&>(event));
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel::peerChannel::inEvent
{
namespace
{
template <class T>
EResult PostPeerChannelSend(S32 sessionRefId, S32 peer, U32 message, const MessageIdentifier& identifier,
                            const DataContainer* container, S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.peer = peer;
    request.message = message;
    request.identifier = identifier;
    request.channelTypeId = NameId::FromId(identifier.first);
    request.protocolEntryId = NameId::FromId(identifier.second);
    // The peers rebuild the data through the factory from a copy of its own class.
    if (container && !request.container.SetCopy(*container))
        return EResult::Failed;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace

EResult PostAddChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                              S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddChannelHandler request;
    request.sessionRefId = sessionRefId;
    request.channelTypeId = channelTypeId;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostRemoveChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                                 S32 resultHandlerRefId, U64 userValue) noexcept
{
    RemoveChannelHandler request;
    request.sessionRefId = sessionRefId;
    request.channelTypeId = channelTypeId;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSendPeerUnicast(S32 sessionRefId, S32 peer, U32 message, const MessageIdentifier& identifier,
                            const DataContainer* container, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPeerChannelSend<SendPeerUnicast>(sessionRefId, peer, message, identifier, container,
                                                resultHandlerRefId, userValue);
}

EResult PostSendPeerBroadcast(S32 sessionRefId, U32 message, const MessageIdentifier& identifier,
                              const DataContainer* container, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPeerChannelSend<SendPeerBroadcast>(sessionRefId, -1, message, identifier, container,
                                                  resultHandlerRefId, userValue);
}

EResult PostSendPeerBroadcastExclude(S32 sessionRefId, S32 excluded, U32 message,
                                     const MessageIdentifier& identifier, const DataContainer* container,
                                     S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPeerChannelSend<SendPeerBroadcastExclude>(sessionRefId, excluded, message, identifier,
                                                         container, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::peerChannel::inEvent
