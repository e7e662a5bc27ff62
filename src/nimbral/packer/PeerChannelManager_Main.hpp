#pragma once

// The main thread's half of one session's peer channels and the owner of the session's shared part,
// and the factory of the peer-channel halves. It attaches the application's handlers (which stay
// the application's) and hands requests to the network half; main thread only.

#include "nimbral/packer/PeerChannelManager_Common.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
class PeerChannelManager_Network;

// The main thread's half of one session's peer channels and the owner of the session's shared
// part: it attaches and detaches the application's channel handlers, hands every request to the
// network half (holding the engine lock, so that the answer is the network half's own), and owns
// the peer-channel block of the session's packets and the session's peer streams.
class PeerChannelManager_Main : public StreamPackerElement
{
public:
    // The channel types are the registry's validated table.
    PeerChannelManager_Main(S32 sessionRefId, const PeerChannelTypes* channels, U32 maxPeers,
                            ObjectFactory* factory, CoreImpl* core, LogContext* log) noexcept;
    // Ends the session: releases the handler registrations still held.
    ~PeerChannelManager_Main() override;

    PeerChannelManager_Common& GetCommon() noexcept { return mCommon; }
    void Link(StreamPackerElement* network) noexcept override;

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override
    {
        return mCommon.SerializeContent(context, writer);
    }
    void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept override
    {
        mCommon.DeserializeContent(context, reader);
    }
    void OnSessionPeerDiscovered(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                                 U32 sessionStep, U32 service, TransmissionWindow& window) noexcept override;
    void OnSessionPeerGone(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                           U32 service) noexcept override;

private:
    PeerChannelManager_Network* Network() const noexcept;
    EResult Forward(Event& event) noexcept;
    // A registration of the handler with the main thread's dispatcher (the id itself without a core).
    S32 Register(S32 handler) noexcept;
    void Unregister(S32 registration) noexcept;

    [[maybe_unused]] S32 mSessionRefId;
    CoreImpl* mCore;
    LogContext* mLog;
    PeerChannelManager_Common mCommon;
};

// Makes the peer-channel halves of each session over the registry's channel types, and hands the
// other kinds to the factory given (null: none).
class PeerChannelElementFactory : public StreamElementFactory
{
public:
    PeerChannelElementFactory(const ObjectTypeRegistry_Common& registry, U32 maxPeers,
                              StreamElementFactory* others = nullptr) noexcept
        : mRegistry(registry), mMaxPeers(maxPeers), mOthers(others)
    {
    }
    // The main thread's core, which the main half posts through and locks (none: nothing is
    // posted), and the network thread's core, which the network half posts through (none: the
    // main core). A handler of the main thread gets the network half's events in the main
    // thread's dispatch, never at once on the network thread.
    void SetCore(CoreImpl* core) noexcept { mCore = core; }
    void SetNetworkCore(CoreImpl* core) noexcept { mNetworkCore = core; }
    void SetLog(LogContext* log) noexcept { mLog = log; }
    void SetFactory(ObjectFactory* factory) noexcept { mFactory = factory; }

    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override;
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override;

private:
    const ObjectTypeRegistry_Common& mRegistry;
    U32 mMaxPeers;
    StreamElementFactory* mOthers;
    CoreImpl* mCore = nullptr;
    CoreImpl* mNetworkCore = nullptr;
    LogContext* mLog = nullptr;
    ObjectFactory* mFactory = nullptr;
};
} // namespace nimbral::sonvel
