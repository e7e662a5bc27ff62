#pragma once

// Voice between peers: the packets a local device makes, the messages that carry them towards one
// peer, the two pools both come from, and the per-session handlers on each side of the stream
// packer. The voice thread queues on a session's VoicePacketHandler under its outgoing lock; the
// network thread takes the queue over, files it by target and packs it into the voice block of
// the next packet towards each peer, and rebuilds received messages for the voice engine.

#include "nimbral/log/Logger.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"
#include "nimbral/pools/MemoryPoolInfo.hpp"
#include "nimbral/voice/AudioCodec.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/memory/TypedPool.hpp"

#include <mutex>

namespace nimbral
{
class BitStream;
}

namespace nimbral::sonvel::voice
{
// One encoded frame on the wire: controller index, sequence id, 20 frame bytes.
struct VoicePacket
{
    static constexpr U32 BYTES = kVoicePacketBytes;
    static constexpr U32 BITS = 8 * BYTES;
    U8 data[BYTES] = {};
    // BYTES when filled, 0 when fresh.
    U8 size = 0;
};

class VoicePools;

// The packets of one sender towards one target. Its packets belong to it until it goes back to
// its pool, which returns them to theirs.
class VoicePeerMessage
{
public:
    explicit VoicePeerMessage(VoicePools* pools) noexcept : mPools(pools) {}
    ~VoicePeerMessage();
    VoicePeerMessage(const VoicePeerMessage&) = delete;
    VoicePeerMessage& operator=(const VoicePeerMessage&) = delete;

    void SetSource(S32 sessionPeerId) noexcept { mSource = sessionPeerId; }
    void SetTarget(S32 sessionPeerId) noexcept { mTarget = sessionPeerId; }
    void SetSessionRefId(S32 sessionRefId) noexcept { mSessionRefId = sessionRefId; }
    void SetPlatformId(U64 platformId) noexcept { mPlatformId = platformId; }
    void SetTimestamp(U32 milliseconds) noexcept { mTimestamp = milliseconds; }
    // Takes the packet over; false (the packet still the caller's) when it cannot be held.
    bool AddPacket(VoicePacket* packet) noexcept;

    S32 GetSource() const noexcept { return mSource; }
    S32 GetTarget() const noexcept { return mTarget; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    U64 GetPlatformId() const noexcept { return mPlatformId; }
    U32 GetTimestamp() const noexcept { return mTimestamp; }
    U32 GetPacketCount() const noexcept { return mPackets.Count(); }
    const VoicePacket& GetPacket(U32 index) const noexcept { return *mPackets[index]; }
    // 22 bytes a packet.
    U32 GetSize() const noexcept { return mSize; }
    // The pool the message goes back to.
    VoicePools* GetPools() const noexcept { return mPools; }

    // The list links of the handlers that hold the message (one list at a time).
    VoicePeerMessage* next = nullptr;

private:
    VoicePools* mPools;
    S32 mSource = -1;
    S32 mTarget = -1;
    S32 mSessionRefId = -1;
    U64 mPlatformId = 0;
    U32 mTimestamp = 0;
    Vorn::Vector<VoicePacket*> mPackets;
    U32 mSize = 0;
};

// The two pools of the voice stream, shared by every session's handlers and the voice engine; any
// thread may take from and return to them. Unbounded: a take fails only when memory runs out.
class VoicePools
{
public:
    static constexpr U32 MESSAGE_GROWTH = 128;
    static constexpr U32 PACKET_GROWTH = 256;
    static constexpr U32 PACKET_WARNING = 512;

    explicit VoicePools(LogContext* log = nullptr) noexcept;

    VoicePeerMessage* AcquireMessage() noexcept;
    // Returns the message's packets to their pool first.
    void ReleaseMessage(VoicePeerMessage* message) noexcept;
    VoicePacket* AcquirePacket() noexcept;
    void ReleasePacket(VoicePacket* packet) noexcept;

    U32 GetMessagesInUse() const noexcept { return mMessages.GetInUseCount(); }
    U32 GetPacketsInUse() const noexcept { return mPackets.GetInUseCount(); }

private:
    LogContext* mLog;
    MemoryPoolInfo mPacketInfo;
    Vorn::TypedPool<VoicePeerMessage> mMessages;
    Vorn::TypedPool<VoicePacket> mPackets;
};

// What a voice engine offers a session's handler: received messages, owned by the engine from then
// on.
class VoiceMessageSink
{
public:
    virtual ~VoiceMessageSink() = default;
    virtual void VoiceMessageReceived(VoicePeerMessage* message) noexcept = 0;
};

// A session's voice as the voice engine sees it: the outgoing queue (newest first, at most 200
// messages) and the engines that receive.
class VoicePacketHandler
{
public:
    static constexpr U32 OUTGOING_LIMIT = 200;

    VoicePacketHandler(VoicePools& pools, LogContext* log) noexcept : mPools(pools), mLog(log) {}
    ~VoicePacketHandler();
    VoicePacketHandler(const VoicePacketHandler&) = delete;
    VoicePacketHandler& operator=(const VoicePacketHandler&) = delete;

    // Adds the engine unless present and fixes the packet size; the voice thread.
    void RegisterEngine(VoiceMessageSink* engine, U32 packetBytes = VoicePacket::BYTES) noexcept;
    // Removes the engine; the handler is released when the last one leaves.
    void UnregisterEngine(VoiceMessageSink* engine) noexcept;
    bool IsReleased() const noexcept;
    bool HasEngines() const noexcept;

    // Queues the whole packets of the stream's written bits towards the target (nothing while no
    // engine is registered). The voice thread.
    void QueueVoiceMessage(S32 source, S32 target, U64 platformId, const BitStream& packets) noexcept;

    // Messages expired on the network side since the count was last taken; taking zeroes it.
    U32 TakeNotSentCount() noexcept;
    U32 GetOutgoingCount() const noexcept;

    // The network side: takes the whole outgoing list (newest first) in one exchange.
    VoicePeerMessage* TakeOutgoing() noexcept;
    void AddNotSent(U32 count) noexcept;
    // Hands a received message to the engine; back to the pool when there is none.
    void Deliver(VoicePeerMessage* message) noexcept;
    void SetLog(LogContext* log) noexcept { mLog = log; }

private:
    VoicePools& mPools;
    LogContext* mLog;
    mutable std::mutex mOutgoingLock;
    VoicePeerMessage* mOutgoing = nullptr;
    U32 mOutgoingCount = 0;
    U32 mNotSent = 0;
    mutable std::mutex mEnginesLock;
    Vorn::Vector<VoiceMessageSink*> mEngines;
    U32 mPacketBytes = 0;
    bool mReleased = false;
};

// A session's voice block in the stream packer, on the network thread: files the outgoing
// messages by target, expires the old ones, packs each peer's into one voice message of the next
// packet towards it, and reads received ones.
//
// Wire form: target (32 bits), platform id (64), data size N in bytes (32), then N / 22 packets
// of 176 bits; integers big-endian.
class VoicePacketHandler_Network : public StreamPackerElement
{
public:
    static constexpr U32 HEADER_BITS = 128;
    static constexpr U32 SCRATCH_BYTES = 3000;
    static constexpr U32 DEFAULT_EXPIRY_MS = 1000;

    VoicePacketHandler_Network(VoicePools& pools, LogContext* log) noexcept;
    ~VoicePacketHandler_Network() override;

    VoicePacketHandler& GetHandler() noexcept { return mHandler; }
    void SetExpiryThreshold(U32 milliseconds) noexcept { mExpiryMs = milliseconds; }
    // With the voice filter on, each voice block written reports its header bits (VoiceChatBegin)
    // and then all its bits, header and packets (VoiceChatEnd).
    void SetStatistics(stats::StatsManager* statistics) noexcept override { mStats = statistics; }
    void SetRemovalMark() noexcept { mRemovalMark = true; }
    bool HasRemovalMark() const noexcept { return mRemovalMark; }
    // In use while a voice engine is registered.
    bool IsInUse() const noexcept override { return mHandler.HasEngines(); }
    void MarkForRemoval() noexcept override { mRemovalMark = true; }
    bool IsMarkedForRemoval() const noexcept override { return mRemovalMark; }
    // Messages filed and waiting for a packet (all peers).
    U32 GetPendingCount() const noexcept;

    // Takes the voice thread's queue over, files it by target and expires what waited too long.
    void FlushOutgoing() noexcept;
    // The bits the peer's waiting messages would take: a header and every packet; 0 with less
    // than a header's room.
    U32 GetPendingBits(S32 peer, U32 available) const noexcept;

    EResult Update() noexcept override;
    EResult OnEvent(Event& event) noexcept override;
    bool EncryptsWholeContent() const noexcept override { return false; }
    U32 GetEncryptedPrefixInBits() const noexcept override { return HEADER_BITS; }
    void ReserveBits(S32 peer, U32 available, U32& usedBits) noexcept override;
    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override;
    void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept override;
    void OnSessionPeerDiscovered(S32, S32, const PeerDescriptor&, U32, U32, TransmissionWindow&) noexcept override {}
    void OnSessionPeerGone(S32, S32, const PeerDescriptor&, U32) noexcept override {}

private:
    void File(VoicePeerMessage* message) noexcept;
    void ReleaseList(VoicePeerMessage* list) noexcept;

    VoicePools& mPools;
    LogContext* mLog;
    VoicePacketHandler mHandler;
    // Sorted by target; equal targets in arrival order.
    VoicePeerMessage* mPending = nullptr;
    U32 mExpiryMs = DEFAULT_EXPIRY_MS;
    bool mRemovalMark = false;
    stats::StatsManager* mStats = nullptr;
};

// The voice block's elements of the stream packer's sessions: one VoicePacketHandler_Network per
// session, all over the two pools this factory owns. It outlives every element it makes.
class VoiceSessionElements : public StreamElementFactory
{
public:
    static constexpr U32 DEFAULT_EXPIRY_MS = 200;

    explicit VoiceSessionElements(LogContext* log = nullptr) noexcept : mLog(log), mPools(log) {}

    // Voice waiting longer than this at a network update is not sent.
    void SetExpiryThreshold(U32 milliseconds) noexcept { mExpiryMs = milliseconds; }
    VoicePools& GetPools() noexcept { return mPools; }

    // Null for every kind but the voice.
    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override;
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override;

private:
    LogContext* mLog;
    VoicePools mPools;
    U32 mExpiryMs = DEFAULT_EXPIRY_MS;
};
} // namespace nimbral::sonvel::voice
