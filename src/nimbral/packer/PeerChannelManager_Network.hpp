#pragma once

// The network thread's half of one session's peer channels: it serialises and fragments outgoing
// messages onto the session's peer streams and hands whole received messages to their channel's
// handler. It owns the fragments it holds; network thread only.

#include "nimbral/packer/PeerChannelManager_Common.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
// The network thread's half of one session's peer channels: it takes the send requests and the
// handler attachments, serialises and fragments outgoing messages onto the peer streams of the
// session's shared part, and hands each whole received message to its channel's handler as a
// PeerUnicast or PeerBroadcast event.
class PeerChannelManager_Network : public StreamPackerElement,
                                   public PeerChannelReceiver,
                                   public HistoryThresholdListener,
                                   public MessageQueuedListener
{
public:
    // Events go out through the core (none: they are dropped, unless PostEvent is overridden).
    PeerChannelManager_Network(S32 sessionRefId, CoreImpl* core, LogContext* log) noexcept;
    ~PeerChannelManager_Network() override;

    // The session's shared part, set when the main half links to this one (null: none).
    void SetCommon(PeerChannelManager_Common* common) noexcept;
    PeerChannelManager_Common* GetCommon() const noexcept { return mCommon; }
    void SetThresholdHandler(S32 handler) noexcept { mThresholdHandler = handler; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;
    EResult Update() noexcept override;

    EResult AddChannelHandler(const NameId& channelTypeId, S32 handler) noexcept;
    EResult RemoveChannelHandler(const NameId& channelTypeId) noexcept;
    // Ok_Async for a unicast, Ok for a broadcast (the messages' own results tell the rest); the
    // fragments made are handed to made when it is given.
    EResult SendPeerUnicast(S32 target, const NameId& channelTypeId, const NameId& entryId,
                            DataContainer& message, Vorn::Vector<MessageEntry>* made = nullptr) noexcept;
    EResult SendPeerBroadcast(S32 excluded, const NameId& channelTypeId, const NameId& entryId,
                              DataContainer& message, Vorn::Vector<MessageEntry>* made = nullptr) noexcept;

    EResult OnPeerChannelMessage(S32 senderPeerId, U32 channelIndex, U32 entryIndex,
                                 OwnedDataContainer& message, U32 sessionTime) noexcept override;
    EResult OnThresholdRaise(LogContext*, U32 peerId) noexcept override;
    EResult OnThresholdClear(LogContext*, U32 peerId) noexcept override;
    void OnMessageQueued(LogContext*, U32) noexcept override { mDataQueued = true; }

    // The main half owns the session's blocks.
    bool SerializeContent(const PackContext&, BitStream&) noexcept override { return false; }
    void DeserializeContent(const UnpackContext&, BitStream&) noexcept override {}
    void OnSessionPeerDiscovered(S32, S32, const PeerDescriptor&, U32, U32,
                                 TransmissionWindow&) noexcept override
    {
    }
    void OnSessionPeerGone(S32, S32, const PeerDescriptor&, U32) noexcept override {}

protected:
    // Hands an event to its target's thread (tests watch the events here).
    virtual EResult PostEvent(Event* event, S32 target) noexcept;
    // The session time stamped on entries that carry it (the session's clock; 0 without one).
    virtual U32 GetSessionTime() const noexcept;

private:
    // The channel slot and entry of a send of the kind; Failed, saying why, when there is none.
    EResult FindSendEntry(const NameId& channelTypeId, const NameId& entryId, U32 kind, U32& slot,
                          U32& entry) const noexcept;
    EResult SendPeerMessage(U32 channel, U32 entryIndex, DataContainer& message, S32 target, S32 excluded,
                            Vorn::Vector<MessageEntry>* made) noexcept;
    EResult PostThreshold(bool raise, U32 peerId) noexcept;

    S32 mSessionRefId;
    CoreImpl* mCore;
    LogContext* mLog;
    PeerChannelManager_Common* mCommon = nullptr;
    S32 mThresholdHandler = -1;
    bool mDataQueued = false;
    Vorn::Vector<U8> mScratch;
};
} // namespace nimbral::sonvel
