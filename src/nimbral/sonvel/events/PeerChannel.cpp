/*
 * Routes incoming peer-channel events to a game's handler and posts the game's own peer-channel
 * requests to the engine. The dispatch half picks a handler method by the event's class and
 * returns that method's answer unchanged. The posting half hands its arguments to PostInitialised
 * in the order the request's Init in the header takes them, with the reply target and user value
 * moved to the front. Nothing here keeps state between calls.
 */
#include "nimbral/sonvel/events/PeerChannel.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel
{
// The tests are for exact classes, so at most one can match and their order does not affect the
// outcome. Each static_cast relies on the test just above it.
EResult DispatchPeerChannelEvent(PeerChannelHandler* observer, Event& event) noexcept
{
    namespace out = peerChannel::outEvent;
    // Must come first, since the branches below call through this pointer. An adapter built with
    // its default argument has a null target.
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
    // A message method that is not overridden gives this same answer, so a caller cannot tell the
    // two cases apart.
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel::peerChannel::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
// Shared by the five posting functions, so they go through under the same engine condition.
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostAddChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                              S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AddChannelHandler>(ANY, resultHandlerRefId, userValue, &sessionRefId,
                                              &channelTypeId, handlerRefId);
}

EResult PostRemoveChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                                 S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RemoveChannelHandler>(ANY, resultHandlerRefId, userValue, &sessionRefId,
                                                 &channelTypeId, handlerRefId);
}

EResult PostSendPeerUnicast(S32 sessionRefId, S32 peer, const NameId& channelTypeId,
                            const NameId& protocolEntryId, const DataContainer* container,
                            S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SendPeerUnicast>(ANY, resultHandlerRefId, userValue, &sessionRefId, peer,
                                            &channelTypeId, &protocolEntryId, container);
}

EResult PostSendPeerBroadcast(S32 sessionRefId, const NameId& channelTypeId, const NameId& protocolEntryId,
                              const DataContainer* container, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // The three sends share one Init, which needs a peer; -1, the field's default, says that none
    // is named.
    return PostInitialised<SendPeerBroadcast>(ANY, resultHandlerRefId, userValue, &sessionRefId, -1,
                                              &channelTypeId, &protocolEntryId, container);
}

// The excluded peer fills the slot that holds a unicast's recipient, so the request's class alone
// decides what the number means.
EResult PostSendPeerBroadcastExclude(S32 sessionRefId, S32 excluded, const NameId& channelTypeId,
                                     const NameId& protocolEntryId, const DataContainer* container,
                                     S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SendPeerBroadcastExclude>(ANY, resultHandlerRefId, userValue, &sessionRefId,
                                                     excluded, &channelTypeId, &protocolEntryId, container);
}
} // namespace nimbral::sonvel::peerChannel::inEvent
