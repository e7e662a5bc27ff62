#pragma once

// The peer-channel module's requests and notifications, and the observer through which a game
// hears of the messages other peers send it.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it. The observer is the
// game's.

#include "nimbral/base/NameId.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"

namespace nimbral::sonvel
{
// Names a kind of application message: the first word is its key, the second travels beside it.
struct MessageIdentifier
{
    U32 first = 0;
    U32 second = 0;
};

namespace peerChannel::inEvent
{
// The base of the peer-channel module's requests: each names its session.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::peerChannel::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void InitHeader(LogContext* context, const S32* session, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        sessionRefId = ValueOf(session, -1);
    }
    S32 sessionRefId = -1;
};

// The requests that set a channel's handler.
class ChannelHandlerRequest : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const S32* session, const NameId* channel, S32 handler, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        channelTypeId = ValueOf(channel, NameId());
        handlerRefId = handler;
    }
    NameId channelTypeId;
    S32 handlerRefId = -1;
};

// Attaches the application's handler to a channel type of the session: every message arriving on
// the channel goes to it. A channel has at most one handler.
class AddChannelHandler : public ChannelHandlerRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddChannelHandler, "nimbral::sonvel::peerChannel::inEvent::AddChannelHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The handler field names the handler leaving the channel (the managers clear whichever handler
// the channel holds).
class RemoveChannelHandler : public ChannelHandlerRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveChannelHandler, "nimbral::sonvel::peerChannel::inEvent::RemoveChannelHandler",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A message to one peer, to every peer, or to every peer but one, of a session, on a channel type
// and protocol entry the registry holds.
class Send : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    // The identifier names the channel and the entry by their ids; the message word stays 0.
    void Init(LogContext* context, const S32* session, S32 peerId, const NameId* channel, const NameId* entry,
              const DataContainer* data, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, session, replyTo, cookie);
        channelTypeId = ValueOf(channel, NameId());
        protocolEntryId = ValueOf(entry, NameId());
        peer = peerId;
        identifier = {channelTypeId.GetId(), protocolEntryId.GetId()};
        container.SetCopyOf(data);
    }
    NameId channelTypeId;
    NameId protocolEntryId;
    S32 peer = -1;
    U32 message = 0;
    MessageIdentifier identifier;
    OwnedDataContainer container;
};

class SendPeerUnicast : public Send
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendPeerUnicast, "nimbral::sonvel::peerChannel::inEvent::SendPeerUnicast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SendPeerBroadcast : public Send
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendPeerBroadcast, "nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The peer field names the peer left out.
class SendPeerBroadcastExclude : public Send
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendPeerBroadcastExclude,
                         "nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcastExclude", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Posting functions: each builds its request, posts it with the result handler and the
// 64-bit user value its answer carries back, and answers the posting's result (Failed without an
// engine). The data, when given, travels as a copy of its own class: Failed, posting nothing, when
// its class cannot be copied. A send names the channel type and the protocol entry by their name
// ids; its identifier holds their two ids and its message word stays 0.
EResult PostAddChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                              S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemoveChannelHandler(S32 sessionRefId, const NameId& channelTypeId, S32 handlerRefId,
                                 S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSendPeerUnicast(S32 sessionRefId, S32 peer, const NameId& channelTypeId,
                            const NameId& protocolEntryId, const DataContainer* container,
                            S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSendPeerBroadcast(S32 sessionRefId, const NameId& channelTypeId, const NameId& protocolEntryId,
                              const DataContainer* container, S32 resultHandlerRefId, U64 userValue) noexcept;
// `excluded` is the peer left out.
EResult PostSendPeerBroadcastExclude(S32 sessionRefId, S32 excluded, const NameId& channelTypeId,
                                     const NameId& protocolEntryId, const DataContainer* container,
                                     S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace peerChannel::inEvent

namespace peerChannel::outEvent
{
// The base of the peer channels' notifications.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::peerChannel::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
};

// The notices about one peer of the session.
class PeerNotice : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    // A notification asks for no result.
    void Init(LogContext* context, S32 session, S32 peerId) noexcept
    {
        SetRouting(context);
        sessionRefId = session;
        peer = peerId;
    }
    S32 peer = -1;
};

// A message another peer sent: its sender, kind, identifier (channel type and entry ids) and data.
class Message : public PeerNotice
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    // The message from the sender, a copy of its own class (none when it cannot be made).
    void Init(LogContext* context, S32 session, S32 sender, const NameId& channel, const NameId& entry,
              U32 senderTime, const MessageIdentifier& id, const DataContainer* data) noexcept
    {
        PeerNotice::Init(context, session, sender);
        channelTypeId = channel;
        protocolEntryId = entry;
        sessionTime = senderTime;
        identifier = id;
        container.SetCopyOf(data);
    }
    NameId channelTypeId;
    NameId protocolEntryId;
    // The sender's session time (0 when the entry carries none).
    U32 sessionTime = 0;
    U32 message = 0;
    MessageIdentifier identifier;
    OwnedDataContainer container;
};

class PeerBroadcast : public Message
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerBroadcast, "nimbral::sonvel::peerChannel::outEvent::PeerBroadcast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class PeerUnicast : public Message
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerUnicast, "nimbral::sonvel::peerChannel::outEvent::PeerUnicast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The channel's queue to a peer has grown past its limit, or is back under it.
class MessageTransmissionThresholdRaise : public PeerNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdRaise,
                         "nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MessageTransmissionThresholdClear : public PeerNotice
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdClear,
                         "nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace peerChannel::outEvent

// The handler of one peer channel: what a game overrides to hear of its messages and of its
// requests' results. Messages answer NotImplemented unless overridden, the rest Ok.
class PeerChannelHandler
{
public:
    virtual ~PeerChannelHandler() = default;
    virtual EResult OnPeerBroadcast(const peerChannel::outEvent::PeerBroadcast&) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnPeerUnicast(const peerChannel::outEvent::PeerUnicast&) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMessageTransmissionThresholdRaise(
        const peerChannel::outEvent::MessageTransmissionThresholdRaise&) noexcept
    {
        return EResult::Ok;
    }
    virtual EResult OnMessageTransmissionThresholdClear(
        const peerChannel::outEvent::MessageTransmissionThresholdClear&) noexcept
    {
        return EResult::Ok;
    }
};

// Hands an event to the handler's operation for its exact type (a class derived from one of them,
// a derived result event too, answers NotImplemented); Failed without a handler.
EResult DispatchPeerChannelEvent(PeerChannelHandler* observer, Event& event) noexcept;

// The handler that receives the peer channel's events for an observer.
class PeerChannelObserverAdapter : public Handler
{
public:
    explicit PeerChannelObserverAdapter(PeerChannelHandler* target = nullptr) noexcept : mTarget(target) {}
    void SetTarget(PeerChannelHandler* target) noexcept { mTarget = target; }
    EResult OnEvent(Event& event) noexcept override { return DispatchPeerChannelEvent(mTarget, event); }

private:
    PeerChannelHandler* mTarget;
};
} // namespace nimbral::sonvel
