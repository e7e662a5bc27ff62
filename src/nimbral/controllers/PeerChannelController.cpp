/*
 * Posts peer messages to the engine and tallies traffic in both directions. A send arms the
 * caller's relayer with the adapter, splits the identifier into channel and entry names, posts,
 * and counts the message if the post was accepted. Incoming messages travel from the adapter
 * through the observer to the overridable operations, whose defaults count them. The controller
 * and its adapter are two separate handlers, both added to the core in OnRegister and removed in
 * OnShutdown.
 */
#include "nimbral/controllers/PeerChannelController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
DefaultPeerChannelController::DefaultPeerChannelController() noexcept
    : Controller(__FILE__, __LINE__), mObserver(*this), mAdapter(&mObserver)
{
}

EResult DefaultPeerChannelController::CountSent(const EResult& posted,
                                                const sonvel::MessageIdentifier& identifier) noexcept
{
    // Acceptance by the engine is what counts, not delivery: a later failure reported to the
    // relayer does not lower the tally.
    if (posted.GetCode() >= EResult::Ok)
        Count(mSent, identifier);
    return posted;
}

namespace
{
// With identifier {7, 3}, the message goes out on channel id 7 and entry id 3.
NameId ChannelOf(const sonvel::MessageIdentifier& identifier) noexcept
{
    return NameId::FromId(identifier.first);
}

NameId EntryOf(const sonvel::MessageIdentifier& identifier) noexcept
{
    return NameId::FromId(identifier.second);
}
} // namespace

EResult DefaultPeerChannelController::SendPeerUnicast(ResultRelayer& relayer, S32 session, S32 peer,
                                                      U32 /*message*/,
                                                      const sonvel::MessageIdentifier& identifier,
                                                      const DataContainer* container) noexcept
{
    // Results are directed to the adapter, so they surface in OnObserverResult and not in the
    // controller's own OnResult.
    relayer.Arm(&mAdapter);
    return CountSent(sonvel::peerChannel::inEvent::PostSendPeerUnicast(session, peer, ChannelOf(identifier),
                                                                       EntryOf(identifier), container,
                                                                       relayer.GetRefId(), 0),
                     identifier);
}

// One post covers the whole session, so a broadcast adds one to the tally however many peers it
// reaches.
EResult DefaultPeerChannelController::SendPeerBroadcast(ResultRelayer& relayer, S32 session, U32 /*message*/,
                                                        const sonvel::MessageIdentifier& identifier,
                                                        const DataContainer* container) noexcept
{
    relayer.Arm(&mAdapter);
    return CountSent(sonvel::peerChannel::inEvent::PostSendPeerBroadcast(session, ChannelOf(identifier),
                                                                         EntryOf(identifier), container,
                                                                         relayer.GetRefId(), 0),
                     identifier);
}

// Differs from the plain broadcast in the one peer it passes over; it too counts as a single
// message.
EResult DefaultPeerChannelController::SendPeerBroadcastExclude(ResultRelayer& relayer, S32 session,
                                                               S32 excludedPeer, U32 /*message*/,
                                                               const sonvel::MessageIdentifier& identifier,
                                                               const DataContainer* container) noexcept
{
    relayer.Arm(&mAdapter);
    return CountSent(sonvel::peerChannel::inEvent::PostSendPeerBroadcastExclude(
                         session, excludedPeer, ChannelOf(identifier), EntryOf(identifier), container,
                         relayer.GetRefId(), 0),
                     identifier);
}

EResult DefaultPeerChannelController::AttachChannel(ResultRelayer& relayer, S32 session,
                                                    const NameId& channelTypeId) noexcept
{
    relayer.Arm(&mAdapter);
    // The adapter is named by its reference id, which it gets when OnRegister adds it to the core,
    // so channels are attached after startup.
    return sonvel::peerChannel::inEvent::PostAddChannelHandler(session, channelTypeId, mAdapter.GetRefId(),
                                                               relayer.GetRefId(), 0);
}

EResult DefaultPeerChannelController::DetachChannel(ResultRelayer& relayer, S32 session,
                                                    const NameId& channelTypeId) noexcept
{
    relayer.Arm(&mAdapter);
    // Must name the same adapter as AttachChannel did, since that is the handler being taken off
    // the channel. Neither call touches the counts.
    return sonvel::peerChannel::inEvent::PostRemoveChannelHandler(session, channelTypeId, mAdapter.GetRefId(),
                                                                  relayer.GetRefId(), 0);
}

// Keyed by the first word alone, so identifiers that differ just in the second word share an
// entry. After {7, 1}, {7, 2} and {7, 1}, key 7 holds second 1 and count 3.
void DefaultPeerChannelController::Count(MessageCounts& counts,
                                         const sonvel::MessageIdentifier& identifier) noexcept
{
    auto found = counts.Find(identifier.first);
    if (found != counts.End())
    {
        ++found->second.count;
        return;
    }
    counts.Insert(identifier.first, MessageCount{identifier.second, 1});
}

// An override that does not call this default leaves the message out of the received counts.
EResult DefaultPeerChannelController::OnPeerBroadcast(
    const sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept
{
    Count(mReceived, event.identifier);
    return EResult::Ok;
}

EResult
DefaultPeerChannelController::OnPeerUnicast(const sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept
{
    Count(mReceived, event.identifier);
    return EResult::Ok;
}

EResult DefaultPeerChannelController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
    {
        GetCore()->AddHandler(this, __FILE__, __LINE__);
        // Registered apart from the controller, since channel messages and send results are
        // addressed to the adapter's own id.
        GetCore()->AddHandler(&mAdapter, __FILE__, __LINE__);
    }
    return EResult::Ok;
}

EResult DefaultPeerChannelController::OnShutdown() noexcept
{
    if (GetCore())
    {
        // An id of -1 means the handler is not in the core, so shutting down without a
        // registration, or twice, removes nothing that was not added.
        if (GetRefId() != -1)
            GetCore()->RemoveHandler(this);
        if (mAdapter.GetRefId() != -1)
            GetCore()->RemoveHandler(&mAdapter);
    }
    return EResult::Ok;
}

// Handles events addressed to the controller itself; those for the adapter take the observer's
// route.
EResult DefaultPeerChannelController::OnEvent(Event& event) noexcept
{
    namespace out = sonvel::peerChannel::outEvent;
    const DynamicType& type = event.GetType();
    // Types are compared by the address of their descriptor, an exact match that makes the cast
    // valid. An event of a derived type would fall through to NotImplemented.
    if (&type == &ResultEvent::GetStaticType())
        return OnResult(static_cast<const ResultEvent&>(event));
    if (&type == &out::MessageTransmissionThresholdRaise::GetStaticType())
        return OnThresholdRaise(static_cast<const out::MessageTransmissionThresholdRaise&>(event));
    // A clear notice is passed to the observer and ends in OnMessageTransmissionThresholdClear,
    // the same operation the adapter's notices reach, whereas a raise has its own operation,
    // OnThresholdRaise.
    if (&type == &out::MessageTransmissionThresholdClear::GetStaticType())
        return mObserver.OnMessageTransmissionThresholdClear(
            static_cast<const out::MessageTransmissionThresholdClear&>(event));
    return EResult::NotImplemented;
}
} // namespace nimbral
