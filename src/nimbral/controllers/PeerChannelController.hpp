#pragma once

// Sends application messages to a session's peers and receives theirs, counting each message
// identifier. It owns its counts; main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/controllers/SessionController.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Sends application messages to the peers of a session and receives theirs, counting per message
// identifier how many went each way. The game overrides the received-message operations (and
// usually calls the default to keep the counts).
class DefaultPeerChannelController : public Controller
{
public:
    // The second word of the identifier that first used the key, and the messages counted.
    struct MessageCount
    {
        U32 second = 0;
        U32 count = 0;
    };
    using MessageCounts = Vorn::Map<U32, MessageCount>;

    DefaultPeerChannelController() noexcept;

    // Each answers the posting's result; only a posting the engine took counts as sent. The message
    // goes on the channel type and protocol entry whose ids the identifier holds (first and second
    // word); the message word is the game's own and does not travel.
    EResult SendPeerUnicast(ResultRelayer& relayer, S32 session, S32 peer, U32 message,
                            const sonvel::MessageIdentifier& identifier,
                            const DataContainer* container) noexcept;
    EResult SendPeerBroadcast(ResultRelayer& relayer, S32 session, U32 message,
                              const sonvel::MessageIdentifier& identifier,
                              const DataContainer* container) noexcept;
    EResult SendPeerBroadcastExclude(ResultRelayer& relayer, S32 session, S32 excludedPeer, U32 message,
                                     const sonvel::MessageIdentifier& identifier,
                                     const DataContainer* container) noexcept;

    // The controller's observer takes, or stops taking, the messages of the channel type.
    EResult AttachChannel(ResultRelayer& relayer, S32 session, const NameId& channelTypeId) noexcept;
    EResult DetachChannel(ResultRelayer& relayer, S32 session, const NameId& channelTypeId) noexcept;

    const MessageCounts& GetReceivedCounts() const noexcept { return mReceived; }
    const MessageCounts& GetSentCounts() const noexcept { return mSent; }
    // The listener the game registers with its session controller.
    SessionListener& GetSessionListener() noexcept { return mSessionListener; }
    // The handler that receives the channel's messages and the send results.
    Handler& GetObserverAdapter() noexcept { return mAdapter; }

    EResult OnEvent(Event& event) noexcept override;

protected:
    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override { return EResult::Ok; }
    EResult OnUpdate() noexcept override { return EResult::Ok; }

    // The observer's operations.
    virtual EResult OnPeerBroadcast(const sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept;
    virtual EResult OnPeerUnicast(const sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept;
    virtual EResult OnObserverResult(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMessageTransmissionThresholdRaise(
        const sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise&) noexcept
    {
        return EResult::Ok;
    }
    virtual EResult OnMessageTransmissionThresholdClear(
        const sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear&) noexcept
    {
        return EResult::Ok;
    }
    // The controller's own results and threshold notice.
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult
    OnThresholdRaise(const sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise&) noexcept
    {
        return EResult::Ok;
    }

    static void Count(MessageCounts& counts, const sonvel::MessageIdentifier& identifier) noexcept;

private:
    // Hands the observer's calls to the controller's operations, which the game overrides.
    class Observer : public sonvel::PeerChannelHandler
    {
    public:
        explicit Observer(DefaultPeerChannelController& owner) noexcept : mOwner(owner) {}
        EResult OnPeerBroadcast(const sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept override
        {
            return mOwner.OnPeerBroadcast(event);
        }
        EResult OnPeerUnicast(const sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept override
        {
            return mOwner.OnPeerUnicast(event);
        }
        EResult OnResult(const ResultEvent& event) noexcept override
        {
            return mOwner.OnObserverResult(event);
        }
        EResult OnMessageTransmissionThresholdRaise(
            const sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise& event) noexcept override
        {
            return mOwner.OnMessageTransmissionThresholdRaise(event);
        }
        EResult OnMessageTransmissionThresholdClear(
            const sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear& event) noexcept override
        {
            return mOwner.OnMessageTransmissionThresholdClear(event);
        }

    private:
        DefaultPeerChannelController& mOwner;
    };

    // Counts the message as sent when the posting succeeded; answers the posting's result.
    EResult CountSent(const EResult& posted, const sonvel::MessageIdentifier& identifier) noexcept;

    SessionListener mSessionListener;
    Observer mObserver;
    sonvel::PeerChannelObserverAdapter mAdapter;
    MessageCounts mReceived;
    MessageCounts mSent;
};
} // namespace nimbral
