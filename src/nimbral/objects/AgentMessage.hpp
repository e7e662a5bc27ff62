#pragma once

// The agent of an object's application messages: queued parts toward the master or the replicas,
// packing, and the reassembly of received messages. It owns its queues, histories and received
// parts. Network thread only.

#include "nimbral/objects/Agent.hpp"
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class DataContainer;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class IncomingMessagePool;
class ObjectOutgoingMessage;
struct IncomingMessage;

// The agent of an object's application messages: replica messages toward the master, the master's
// broadcasts and unicasts toward its replicas. Sending queues each part on the history of every
// peer it goes to; writing packs as many queued parts as fit under the cheapest of four block
// headers; reading restores the order of reliable parts, reassembles split messages and keeps the
// whole ones for the synchronize step, which hands them to the application. Network thread only.
class AgentMessage : public Agent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AgentMessage, "nimbral::sonvel::AgentMessage", Agent)

    // A sender's held and stored parts never exceed what the assembly buffer takes.
    static constexpr U32 ASSEMBLY_BYTES = 512000;
    static constexpr U32 MAX_HELD_PARTS = 2000;
    // The ids after the last one taken out that a window accepts.
    static constexpr U32 WINDOW_RANGE = 12001;

    // The order of one sender's reliable parts, and when the master's may pass.
    class ReceiveWindow
    {
    public:
        static constexpr U8 FLAG_RESYNCHRONISED = 1;
        static constexpr U8 FLAG_REPLICA_ON_ARRIVAL = 2;
        static constexpr U8 FLAG_MASTER_ORDERED = 4;
        static constexpr U8 FLAG_MASTER_ON_ARRIVAL = 8;

        ReceiveWindow(IncomingMessagePool& pool, U32 serviceMessageIndex, U32 serviceUnicastIndex) noexcept
            : mPool(pool), mServiceMessage(serviceMessageIndex), mServiceUnicast(serviceUnicastIndex)
        {
        }
        ~ReceiveWindow();
        ReceiveWindow(const ReceiveWindow&) = delete;
        ReceiveWindow& operator=(const ReceiveWindow&) = delete;

        // False when refused (the caller keeps the message); a message held under the id goes back
        // to the pool.
        bool Insert(U16 id, IncomingMessage* message, U32 localPeer) noexcept;
        // The next message in order, or null.
        IncomingMessage* Remove(U32 localPeer) noexcept;
        U8 GetFlags() const noexcept { return mFlags; }
        U16 GetLastId() const noexcept { return mLastId; }
        U32 GetHeldCount() const noexcept { return mHeld.Count(); }

    private:
        static bool InRange(U16 last, U16 id) noexcept { return U16(id - last - 1) < WINDOW_RANGE; }
        bool IsServiceUnicast(const IncomingMessage& message, U32 localPeer) const noexcept;

        IncomingMessagePool& mPool;
        Vorn::Map<U16, IncomingMessage*> mHeld;
        U16 mLastId = 0;
        U32 mServiceMessage;
        U32 mServiceUnicast;
        U8 mFlags = FLAG_REPLICA_ON_ARRIVAL;
    };

    // One sender's parts accepted for delivery and not yet assembled, oldest first.
    class StoredQueue
    {
    public:
        StoredQueue() noexcept = default;
        ~StoredQueue() { mRing.FreeStorage(); }
        StoredQueue(const StoredQueue&) = delete;
        StoredQueue& operator=(const StoredQueue&) = delete;

        bool Push(IncomingMessage* message) noexcept;
        IncomingMessage* Pop() noexcept;
        IncomingMessage* At(U32 index) const noexcept { return mRing[(mHead + index) % mRing.Count()]; }
        U32 Count() const noexcept { return mCount; }

    private:
        Vorn::Vector<IncomingMessage*> mRing;
        U32 mHead = 0;
        U32 mCount = 0;
    };

    // Delivery to the application: 0 master, 1 replica without a handler, 2 waiting for the first
    // service unicast, 3 the master's messages delivered, 4 as 3 after the second.
    enum DeliveryState : U32
    {
        DELIVERY_MASTER = 0,
        DELIVERY_NO_HANDLER = 1,
        DELIVERY_WAITING = 2,
        DELIVERY_OPEN = 3,
        DELIVERY_FINAL = 4,
    };

    explicit AgentMessage(NetObject& owner) noexcept;
    ~AgentMessage() override;

    // The entries sent by the master (broadcasts and unicasts) and by replicas.
    void SetProtocolTables(const ProtocolEntries* masterEntries,
                           const ProtocolEntries* replicaEntries) noexcept;
    const ProtocolEntries* GetMessageEntries() const noexcept { return mReplicaEntries; }
    const ProtocolEntries* GetBroadcastAndUnicastEntries() const noexcept { return mMasterEntries; }
    // The row of the entry in the master's (or the replicas') table, or null.
    const ProtocolEntry* FindEntry(bool masterSide, U32 entryId, U32* index = nullptr) const noexcept;

    // Queues one part on every peer it goes to: Ok_Async, or why not.
    EResult SendMessage(LogContext* engine, ObjectOutgoingMessage* message, U16 id, U32 sequence) noexcept;
    void OnHandlerSet() noexcept;

    void Initialize(LogContext* engine) noexcept override;
    void Release(LogContext* engine) noexcept override;
    void OnSessionPeerDiscovered(LogContext* engine, U32 sessionRefId, U32 peer, U32 recordArg,
                                 TransmissionWindow* connection) noexcept override;
    void OnSessionPeerRemoved(LogContext* engine, U32 sessionRefId, U32 peer) noexcept override;
    void Synchronize(LogContext* engine, S32 objectRefId) noexcept override;
    bool IsSerializationNeeded(LogContext* engine, U32 peer) noexcept override;
    bool IsSerializationPeriodValid(LogContext*, U32, const U8*, F32, F32, bool, bool) noexcept override
    {
        return true;
    }
    // The request is a SerializeRecord, the record a ReceiveRecord.
    void NetSerialize(LogContext* engine, void* request, U32 peer, BitStream& stream) noexcept override;
    EResult NetDeserialize(LogContext* engine, void* record, U32 peer, BitStream& stream) noexcept override;
    EResult OnThresholdRaise(LogContext* engine, U32 peer) noexcept override;
    EResult OnThresholdClear(LogContext* engine, U32 peer) noexcept override;

    U32 GetQueuedCount(U32 peer) const noexcept;
    U32 GetStoredCount() const noexcept { return mStoredCount; }
    U32 GetDeliveryCount() const noexcept { return mDeliveryCount; }
    DeliveryState GetDeliveryState() const noexcept { return mDeliveryState; }
    U32 GetMasterIndexBits() const noexcept { return mMasterIndexBits; }
    U32 GetReplicaIndexBits() const noexcept { return mReplicaIndexBits; }
    const ReceiveWindow* GetReceiveWindow(U32 peer) const noexcept
    {
        return peer < mReceiveStates.Count() ? mReceiveStates[peer].window : nullptr;
    }
    const StoredQueue* GetStoredQueue(U32 peer) const noexcept
    {
        return peer < mReceiveStates.Count() ? mReceiveStates[peer].stored : nullptr;
    }

protected:
    CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept override;

private:
    class QueueListener : public MessageQueuedListener
    {
    public:
        explicit QueueListener(AgentMessage& owner) noexcept : mOwner(owner) {}
        void OnMessageQueued(LogContext* engine, U32 peer) noexcept override;

    private:
        AgentMessage& mOwner;
    };
    struct ReceiveState
    {
        ReceiveWindow* window = nullptr;
        StoredQueue* stored = nullptr;
    };
    // One part as read, before it is placed.
    struct ReadPart
    {
        U32 index = 0;
        U16 id = 0;
        U32 serial = 0;
        U32 sizeBits = 0;
        bool last = false;
        bool multiPart = false;
        DataContainer* container = nullptr;
        U8 bits[256] = {};
    };

    bool IsLocalMaster() const noexcept;
    U32 LocalPeer() const noexcept;
    U32 MasterPeer() const noexcept;
    IncomingMessagePool* Pool() const noexcept;
    const ProtocolEntry* RowOf(const IncomingMessage& message) const noexcept;
    ReceiveState* UseReceiveState(U32 sender) noexcept;
    void DropReceiveState(U32 sender) noexcept;
    // The sender holds as many parts as it may.
    bool IsFull(U32 sender) const noexcept;
    void ReleasePart(ReadPart& part) noexcept;
    void Recycle(IncomingMessage* message) noexcept;
    IncomingMessage* MakeMessage(const ProtocolEntry& row, ReadPart& part, U32 sender) noexcept;
    EResult ReadMessage(LogContext* engine, const ProtocolEntry& row, ReadPart& part, U32 sender,
                        BitStream& stream) noexcept;
    EResult ReceiveReliable(LogContext* engine, const ProtocolEntry& row, ReadPart& part,
                            U32 sender) noexcept;
    EResult ReceiveUnreliable(LogContext* engine, const ProtocolEntry& row, ReadPart& part,
                              U32 sender) noexcept;
    bool StoreMessageForDelivery(LogContext* engine, IncomingMessage* message, const ProtocolEntry& row,
                                 U32 sender) noexcept;
    EResult Assemble(LogContext* engine, U32 sender) noexcept;
    EResult JoinStoredParts(StoredQueue& stored, U32 through, BitStream* scratch,
                            ObjectFactory* factory) noexcept;
    bool PushDelivery(IncomingMessage* message) noexcept;
    void HandleServiceMessaging(LogContext* engine, const ProtocolEntry& row,
                                const IncomingMessage& message) noexcept;
    void DeliverMessageToHandler(LogContext* engine, const ProtocolEntry& row, const IncomingMessage& message,
                                 S32 objectRefId) noexcept;

    QueueListener mQueueListener{*this};
    Vorn::Vector<ReceiveState> mReceiveStates;
    U32 mStoredCount = 0;
    const ProtocolEntries* mMasterEntries = nullptr;
    const ProtocolEntries* mReplicaEntries = nullptr;
    DeliveryState mDeliveryState = DELIVERY_MASTER;
    U32 mMasterIndexBits = 1;
    U32 mReplicaIndexBits = 1;
    U32 mServiceMessageIndex = ~0u;
    U32 mServiceUnicastIndex = ~0u;
    U32 mHistorySetting = 0;
    // Whole received messages waiting for the synchronize step, oldest at the read index.
    Vorn::Vector<IncomingMessage*> mDeliveryQueue;
    U32 mDeliveryRead = 0;
    U32 mDeliveryCount = 0;
};
} // namespace nimbral::sonvel
