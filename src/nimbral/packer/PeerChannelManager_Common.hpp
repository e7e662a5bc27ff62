#pragma once

// What both halves of a session's peer channels share: the outgoing fragments, the received
// fragments waiting for their turn, the receiver of whole messages and the channel slots. The main
// half owns the shared part; the halves reach it under the engine lock.

#include "nimbral/base/ReceiveWindow.hpp"
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include "vorn/memory/TypedPool.hpp"

namespace nimbral
{
class BitStream;
class DataContainer;
class Event;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
struct PackContext;
struct UnpackContext;

// One fragment of a peer-channel message on its way out: at most 2048 bits of the serialised
// message, with where it goes and how it travels. A broadcast shares one fragment among the
// queues of every peer it goes to.
class PeerChannelMessage : public OutgoingMessage
{
public:
    static constexpr U32 FRAGMENT_BYTES = 256;
    static constexpr U32 FRAGMENT_BITS = 8 * FRAGMENT_BYTES;
    static constexpr U8 FLAG_SET = 1;
    static constexpr U8 FLAG_LAST = 2;
    static constexpr U8 FLAG_FRAGMENTED = 4;

    bool IsLast() const noexcept { return (flags & FLAG_LAST) != 0; }
    bool IsFragmented() const noexcept { return (flags & FLAG_FRAGMENTED) != 0; }
    // A reliable fragment that ends undelivered is logged: nothing else tells its sender.
    void Complete(const EResult& result) noexcept override;

    NameId channelTypeId;
    NameId protocolEntryId;
    NameId messageTypeId;
    U32 channelIndex = 0;
    U32 entryIndex = 0;
    U8 transport = 0;
    U8 hasSessionTime = 0;
    U8 flags = FLAG_SET;
    S32 localPeerId = -1;
    // -1 for a broadcast.
    S32 targetPeerId = -1;
    S32 excludedPeerId = -1;
    U32 sessionTime = 0;
    U32 sizeBits = 0;
    // The fragment's bytes (only those of sizeBits are ever read: no need to clear the rest).
    U8 bits[FRAGMENT_BYTES];
    // Where a drop is logged, and the session it names.
    LogContext* log = nullptr;
    S32 sessionRefId = -1;
};

// Logs a peer-channel send request that the library refuses, as a warning naming the session,
// the peer, the channel, the entry and the result; other requests are not logged.
void LogRefusedSend(LogContext* log, const Event& request, const EResult& result) noexcept;

// A received fragment waiting for its turn or for the rest of its message.
struct ReceivedFragment
{
    static constexpr U8 FLAG_LAST = 1;
    static constexpr U8 FLAG_FRAGMENTED = 2;
    U8 flags = 0;
    U32 channelIndex = 0;
    U32 entryIndex = 0;
    U32 sizeBits = 0;
    U32 sessionTime = 0;
    S32 senderPeerId = -1;
    U8 payload[PeerChannelMessage::FRAGMENT_BYTES] = {};
};

// What the session's peer channels hand a whole received message to.
class PeerChannelReceiver
{
public:
    virtual ~PeerChannelReceiver() = default;
    // The message is a copy of its own class that the receiver may take out of the holder;
    // its result ends a reassembly below 1.
    virtual EResult OnPeerChannelMessage(S32 senderPeerId, U32 channelIndex, U32 entryIndex,
                                         OwnedDataContainer& message, U32 sessionTime) noexcept = 0;
};

// The per-session state both halves of a session's peer channels share: the channel slots built
// from the registry, each peer's outgoing stream and receive state, and the peer-channel section
// of the session's packets (written from a peer's stream, read back into order and whole
// messages). Used under the engine lock: on the network thread, or by the main thread holding it.
//
// The section: a 9-bit record count (1 to 511; no section when nothing is written), then per
// record the channel index, the entry index (each as wide as its table needs), the session time
// (compressed, when the entry carries it), the fragmented bit, the ordering number (compressed
// 16 bits, for ReliableOrdered, and for fragmented Reliable messages), the payload size in bits
// (compressed), the last-fragment bit and the payload.
class PeerChannelManager_Common : public MessageQueuedListener
{
public:
    struct Slot
    {
        const PeerChannelType* type = nullptr;
        U32 entryIndexWidth = 1;
        S32 networkHandler = -1;
        S32 mainRegistration = -1;
    };

    // Records further ahead than this, or more queued fragment bytes than the reassembly buffer
    // holds, make the sender invalid.
    static constexpr U32 AHEAD_LIMIT = 1024;
    static constexpr U32 REASSEMBLY_BYTES = 512000;
    static constexpr U32 WINDOW_SLOTS = 256;
    static constexpr U32 MAX_RECORDS = 511;
    static constexpr U8 DEFAULT_THRESHOLD = 24;

    // The channel types must outlive the session (the registry's validated table).
    PeerChannelManager_Common(S32 sessionRefId, const PeerChannelTypes* channels, U32 maxPeers,
                              ObjectFactory* factory, LogContext* log) noexcept;
    ~PeerChannelManager_Common() override;
    PeerChannelManager_Common(const PeerChannelManager_Common&) = delete;
    PeerChannelManager_Common& operator=(const PeerChannelManager_Common&) = delete;

    // The number of bits an index below count needs: bits(count - 1), bits(0) = 1.
    static U32 IndexWidth(U32 count) noexcept;
    // The section's field forms: an unsigned field of up to 32 bits, most significant bit first,
    // and the compressed 16-bit form.
    static bool WriteField(BitStream& writer, U32 value, U32 bits) noexcept;
    static bool ReadField(BitStream& reader, U32& value, U32 bits) noexcept;
    static bool WriteCompressedU16(BitStream& writer, U16 value) noexcept;
    static bool ReadCompressedU16(BitStream& reader, U16& value) noexcept;

    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    U32 GetMaxPeers() const noexcept { return mMaxPeers; }
    U32 GetChannelIndexWidth() const noexcept { return mChannelIndexWidth; }
    U32 GetSlotCount() const noexcept { return mSlots.Count(); }
    Slot& GetSlot(U32 index) noexcept { return mSlots[index]; }
    // -1 when no channel type has the hash.
    S32 FindSlot(U32 channelTypeHash) const noexcept;
    // -1 when the channel has no entry with the hash.
    S32 FindEntry(U32 slot, U32 entryHash) const noexcept;
    // Inline: every record written and read looks its entry up more than once.
    const ProtocolEntry* GetEntry(U32 slot, U32 entry) const noexcept
    {
        if (slot >= mSlots.Count() || entry >= mSlots[slot].type->entries.Count())
            return nullptr;
        return &mSlots[slot].type->entries[entry];
    }
    S32 GetLocalPeerId() const noexcept { return mLocalPeerId; }
    void SetLocalPeerId(S32 peerId) noexcept { mLocalPeerId = peerId; }
    U32 GetSessionStep() const noexcept { return mSessionStep; }
    ObjectFactory* GetFactory() const noexcept { return mFactory; }
    LogContext* GetLog() const noexcept { return mLog; }
    void SetReceiver(PeerChannelReceiver* receiver) noexcept { mReceiver = receiver; }
    PeerChannelReceiver* GetReceiver() const noexcept { return mReceiver; }
    void SetThresholdListener(HistoryThresholdListener* listener) noexcept { mThresholdListener = listener; }
    void SetQueuedListener(MessageQueuedListener* listener) noexcept { mQueuedListener = listener; }

    // Peers: a stream (ready when the service is not 0) and a receive state; a peer discovered
    // twice keeps its first.
    void OnPeerDiscovered(S32 peerId, U32 sessionStep, U32 service, TransmissionWindow& window) noexcept;
    void OnPeerGone(S32 peerId) noexcept;
    CTransmissionHistoryMessage* GetStream(S32 peerId) const noexcept;
    bool HasReceiveState(S32 peerId) const noexcept;

    // Queues one fragment for its target (unicast) or for every peer with a stream but the excluded
    // one (broadcast); a message that reaches no queue completes at once (unicast: Failed for a
    // target outside the table, "not present" without a stream; broadcast: Ok). Both take over the
    // caller's reference to the message.
    void PushUnicast(PeerChannelMessage* message) noexcept;
    void PushBroadcast(PeerChannelMessage* message) noexcept;

    // Writes the section for the peer within the budget; true when a queued record did not fit.
    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept;
    // Reads the section of lengthBits bits; a failure skips its rest. False when nothing was read
    // or a record failed.
    bool DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept;

    void ClearChangedFlags() noexcept;
    void OnMessageQueued(LogContext* ownerContext, U32 peerId) noexcept override;

private:
    struct ReceiveState
    {
        explicit ReceiveState(PeerChannelManager_Common& owner) noexcept;
        ReceiveWindow<ReceivedFragment*> window;
        // Fragments in sequence, oldest first.
        Vorn::Vector<ReceivedFragment*> queue;
        U32 queuedBytes = 0;
    };
    struct Peer
    {
        CTransmissionHistoryMessage* stream = nullptr;
        ReceiveState* receive = nullptr;
        bool ready = false;
    };
    // The message of an entry as its factory makes it, made at the first delivery, which each
    // delivery copies through the class's copy function and reads into: a message then costs
    // no call into the factory and no second copy for its event.
    struct Prototype
    {
        DataContainer* made = nullptr;
        ObjectFactory* factory = nullptr;
        DataClassCopies::CopyFunction copy = nullptr;
        DataClassCopies::DeleteFunction destroy = nullptr;
    };

    EResult DeserializeMessage(S32 sender, BitStream& reader, bool& invalid) noexcept;
    // Moves the records the window has ready into the queue and delivers the messages they complete.
    EResult TakeReady(ReceiveState& receive, S32 sender, bool& invalid) noexcept;
    EResult Reassemble(S32 sender, bool& invalid) noexcept;
    // Makes the message of the entry from the bits and hands it to the receiver.
    EResult Deliver(S32 sender, U32 channel, U32 entry, const U8* bits, U32 sizeBits,
                    U32 sessionTime) noexcept;
    // The same from a stream whose unread bits are the message's.
    EResult Deliver(S32 sender, U32 channel, U32 entry, BitStream& reader, U32 sessionTime) noexcept;
    U32 HeaderBits(const PeerChannelMessage& message, U16 sequence) const noexcept;
    bool IsOrdered(const ProtocolEntry& entry, bool fragmented) const noexcept
    {
        return entry.transport == Transport::RELIABLE_ORDERED ||
               (entry.transport == Transport::RELIABLE && fragmented);
    }
    void ReleaseReceiveState(Peer& peer) noexcept;
    void ReleaseFragment(ReceivedFragment* fragment) noexcept;
    static void ReleaseFromWindow(ReceivedFragment* fragment, void* owner) noexcept;
    U8* Scratch() noexcept;
    // The entry's prototype, made when needed; null when the factory cannot make its message.
    const Prototype* GetPrototype(U32 channel, U32 entry, const ProtocolEntry& record) noexcept;

    S32 mSessionRefId;
    U32 mMaxPeers;
    ObjectFactory* mFactory;
    LogContext* mLog;
    S32 mLocalPeerId = -1;
    U32 mSessionStep = 0;
    U32 mChannelIndexWidth = 1;
    Vorn::Vector<Slot> mSlots;
    // Per slot, its entries' prototypes from the slot's first one on.
    Vorn::Vector<U32> mFirstPrototype;
    Vorn::Vector<Prototype> mPrototypes;
    Vorn::Vector<Peer> mPeers;
    TransmissionMessagePool mTransmissions;
    Vorn::TypedPool<ReceivedFragment> mFragments;
    Vorn::Vector<U8> mScratch;
    PeerChannelReceiver* mReceiver = nullptr;
    HistoryThresholdListener* mThresholdListener = nullptr;
    MessageQueuedListener* mQueuedListener = nullptr;
};
} // namespace nimbral::sonvel
