/*
 * Carries one object's messages between peers: outgoing parts are queued per peer and packed into
 * bit-stream blocks, while incoming parts are put back in order, joined and handed to the object's
 * handler. SendMessage fills the peer records and NetSerialize later writes as many parts as fit.
 * On the receiving side NetDeserialize moves parts into the sender's StoredQueue, reliable ones by
 * way of its ReceiveWindow; Assemble then builds containers for the delivery queue, which
 * Synchronize empties. Row numbers and their bit widths come from the protocol tables, so both
 * ends need matching tables, and Initialize must run before blocks are read. An incoming message
 * has one owner at a time, and a store method that returns false leaves it with the caller.
 */
#include "nimbral/objects/AgentMessage.hpp"

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/IncomingMessage.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <cstring>

namespace nimbral::sonvel
{
namespace
{
// The significant bits of (rows - 1), at least 1.
U32 IndexBits(const ProtocolEntries* rows) noexcept
{
    // A missing, empty or one-row table gives top 0 and a width of 1. Five rows give top 4, binary
    // 100, and the loop stops at 3 bits; four rows need 2.
    U32 top = rows && rows->Count() > 1 ? rows->Count() - 1 : 0;
    U32 bits = 1;
    while (top >> bits)
        ++bits;
    return bits;
}

// ~0u stands for no such row. Decoded entry indexes are checked against the row count, so they
// cannot equal it and a table without the row matches nothing.
U32 FindRow(const ProtocolEntries* rows, const NameId& id) noexcept
{
    if (rows)
        for (U32 index = 0; index < rows->Count(); ++index)
            if ((*rows)[index].entryId == id)
                return index;
    return ~0u;
}

// Bits of a compressed 32-bit value and of a compressed 16-bit id.
U32 SizeFieldBits(U32 value) noexcept
{
    // NetSerialize budgets with these widths before it writes: a value of 200 counts as 12 bits,
    // 300 as 19. They have to agree with the stream's compressed writers; if they are too low, the
    // finished block can overshoot the limit and is rolled back.
    return value < 16 ? 8 : value < 256 ? 12 : value < 65536 ? 19 : value < 16777216 ? 26 : 33;
}
U32 IdFieldBits(U32 id) noexcept
{
    return id < 16 ? 6 : id < 256 ? 10 : 17;
}

// Sends the highest bit first: index 5 at width 3 goes out as 1, 0, 1. ReadIndex shifts left as it
// reads and passes through 1, 2, 5, so both ends must use the same width.
bool WriteIndex(BitStream& stream, U32 index, U32 bits) noexcept
{
    for (U32 bit = bits; bit-- > 0;)
        if (!stream.WriteBit((index >> bit) & 1))
            return false;
    return true;
}
// The value read can lie past the last row, since a width of 3 also covers 5 to 7 in a five-row
// table. The caller does the range check.
bool ReadIndex(BitStream& stream, U32& index, U32 bits) noexcept
{
    index = 0;
    for (U32 bit = 0; bit < bits; ++bit)
    {
        bool set = false;
        if (!stream.ReadBit(set))
            return false;
        index = (index << 1) | U32(set);
    }
    return true;
}

// Ordered or not, anything other than UNRELIABLE counts as reliable. The answer decides whether a
// part has an id on the wire, so sender and receiver must get the same one from their tables.
bool IsReliable(const ProtocolEntry& row) noexcept
{
    return row.transport != Transport::UNRELIABLE;
}

// One header layout's run over the queue in scan order.
struct Layout
{
    // Once closed, a layout stays closed, so count is the length of an unbroken run from the first
    // part scanned. allUnreliable later tells whether that run needs an id and a transmission
    // record.
    bool open = true;
    S32 budget = 0;
    U32 count = 0;
    bool allUnreliable = true;
};
} // namespace

// ---- ReceiveWindow

AgentMessage::ReceiveWindow::~ReceiveWindow()
{
    // The window owns what it still holds, so the pool must outlive it.
    for (auto& held : mHeld)
        mPool.Release(held.second);
    mHeld.Clear();
}

// The placeholder test matters because a placeholder fills an id without being given an entry
// index. The container is present this early because ReadMessage decodes service unicasts as they
// arrive.
bool AgentMessage::ReceiveWindow::IsServiceUnicast(const IncomingMessage& message, U32 localPeer) const noexcept
{
    return message.Has(IncomingMessage::FLAG_FROM_MASTER) && !message.Has(IncomingMessage::FLAG_PLACEHOLDER) &&
           message.entryIndex == mServiceUnicast && message.targetPeer == localPeer && message.container &&
           IsA<CServiceUnicastDataContainer>(*message.container);
}

// Takes ownership on true; on false the caller must recycle the message. Ids from a master skip
// the range check until FLAG_RESYNCHRONISED is set, because mLastId is not yet tied to the
// master's numbering.
bool AgentMessage::ReceiveWindow::Insert(U16 id, IncomingMessage* message, U32 localPeer) noexcept
{
    const bool fromMaster = message->Has(IncomingMessage::FLAG_FROM_MASTER);
    if (!(fromMaster && !(mFlags & FLAG_RESYNCHRONISED)) && !InRange(mLastId, id))
        return false;
    if (IsServiceUnicast(*message, localPeer) &&
        !static_cast<const CServiceUnicastDataContainer&>(*message->container).flag.Get())
    {
        // The master's first service unicast starts its ordered run: what it held outside the
        // range after it can never come out.
        mFlags |= FLAG_RESYNCHRONISED;
        // Makes this id the next one Remove looks for. Id 40 gives a last id of 39, and id 0 gives
        // 65535, from which the 16-bit increment in Remove comes back to 0.
        mLastId = U16(id - 1);
        // Keys are collected first and erased afterwards, so the map is not changed while it is
        // being walked.
        Vorn::Vector<U16> stale;
        for (auto& held : mHeld)
            if (!InRange(mLastId, held.first))
                stale.PushBack(held.first);
        for (U16 key : stale)
        {
            auto found = mHeld.Find(key);
            mPool.Release(found->second);
            mHeld.EraseKey(key);
        }
    }
    IncomingMessage** slot = mHeld.FindOrInsert(id);
    if (!slot)
        return false;
    // A second arrival of an id still held replaces the first, whose message goes back to the
    // pool.
    if (*slot && *slot != message)
        mPool.Release(*slot);
    *slot = message;
    return true;
}

// Hands out the message after mLastId, or null when that id is missing or a master's message may
// not come out yet. Callers loop until null because one arrival can close a gap: with 7 last and 9
// and 10 held, inserting 8 can free all three.
IncomingMessage* AgentMessage::ReceiveWindow::Remove(U32 localPeer) noexcept
{
    const U16 next = U16(mLastId + 1);
    auto found = mHeld.Find(next);
    if (found == mHeld.End())
        return nullptr;
    IncomingMessage* message = found->second;
    const bool fromMaster = message->Has(IncomingMessage::FLAG_FROM_MASTER);
    if (!fromMaster && !message->Has(IncomingMessage::FLAG_PLACEHOLDER) && message->entryIndex == mServiceMessage)
        mFlags |= FLAG_REPLICA_ON_ARRIVAL;
    // The flag in a service unicast selects the stage: false allows ordered master messages, true
    // allows delivery on arrival. This must run before the next check, or the unicast that opens
    // the ordered run would itself be held back. The mask test skips the work once both stages are
    // reached.
    if ((mFlags & (FLAG_MASTER_ORDERED | FLAG_MASTER_ON_ARRIVAL)) != (FLAG_MASTER_ORDERED | FLAG_MASTER_ON_ARRIVAL) &&
        IsServiceUnicast(*message, localPeer))
        mFlags |= static_cast<const CServiceUnicastDataContainer&>(*message->container).flag.Get()
                      ? FLAG_MASTER_ON_ARRIVAL
                      : FLAG_MASTER_ORDERED;
    if (fromMaster && !(mFlags & FLAG_MASTER_ORDERED))
        return nullptr;
    // Master messages taken between the two stages are marked so that Synchronize does not make
    // them wait for the owner to be ready. The unicast that sets FLAG_MASTER_ON_ARRIVAL has done
    // so by now and stays unmarked.
    if (fromMaster && !(mFlags & FLAG_MASTER_ON_ARRIVAL))
        message->flags |= IncomingMessage::FLAG_BEFORE_READY;
    mLastId = next;
    mHeld.EraseKey(next);
    return message;
}

// ---- StoredQueue

bool AgentMessage::StoredQueue::Push(IncomingMessage* message) noexcept
{
    // A ring without slots also counts as full, so the modulo below never divides by zero. As it
    // fills, the size goes from 0 to 2, 5, 10 and 17 slots.
    if (mCount == mRing.Count())
    {
        // Grows to one and a half times what is needed, the oldest first again.
        const U32 size = (mCount + 1) * 3 / 2 + 1;
        Vorn::Vector<IncomingMessage*> grown;
        // On failure the old ring is still untouched and the caller keeps the message.
        if (!grown.Reserve(size, true))
            return false;
        for (U32 index = 0; index < mCount; ++index)
            grown.PushBack(At(index));
        grown.Resize(size, nullptr);
        mRing.Swap(grown);
        grown.FreeStorage();
        mHead = 0;
    }
    mRing[(mHead + mCount) % mRing.Count()] = message;
    ++mCount;
    return true;
}

// The caller owns the message it gets. Null means nothing is stored, which DropReceiveState relies
// on to end its loop.
IncomingMessage* AgentMessage::StoredQueue::Pop() noexcept
{
    if (mCount == 0)
        return nullptr;
    IncomingMessage* message = mRing[mHead];
    mRing[mHead] = nullptr;
    mHead = (mHead + 1) % mRing.Count();
    --mCount;
    return message;
}

// ---- AgentMessage

void AgentMessage::QueueListener::OnMessageQueued(LogContext* engine, U32 peer) noexcept
{
    // Queuing a message does not write it, so a serialization for the peer has to be requested.
    // CreatePeerRecord installs this listener on the records it makes.
    mOwner.GetOwner().GetObserverPort().RequestSerialize(engine, peer);
}

AgentMessage::AgentMessage(NetObject& owner) noexcept : Agent(owner) {}

AgentMessage::~AgentMessage()
{
    // Release leaves empty receive states and an empty delivery queue, so an earlier explicit
    // Release does not cause messages to be returned twice here.
    Release(nullptr);
}

bool AgentMessage::IsLocalMaster() const noexcept
{
    return GetOwner().GetRoles().IsMaster();
}

U32 AgentMessage::LocalPeer() const noexcept
{
    return GetOwner().GetRoles().localPeerId.Get();
}

U32 AgentMessage::MasterPeer() const noexcept
{
    return GetOwner().GetRoles().masterPeerId.Get();
}

IncomingMessagePool* AgentMessage::Pool() const noexcept
{
    return GetOwner().GetServices().incomingPool;
}

// Keeps the pointers, not copies, so the tables must stay alive while the agent uses them. Widths
// and service rows are derived once here, and a ReceiveWindow is given the service rows when it is
// created, so the tables have to be set before a sender gets its window.
void AgentMessage::SetProtocolTables(const ProtocolEntries* masterEntries,
                                     const ProtocolEntries* replicaEntries) noexcept
{
    mMasterEntries = masterEntries;
    mReplicaEntries = replicaEntries;
    mMasterIndexBits = IndexBits(masterEntries);
    mReplicaIndexBits = IndexBits(replicaEntries);
    mServiceMessageIndex = FindRow(replicaEntries, ObjectTypeRegistry_Common::ServiceMessageEntryId());
    mServiceUnicastIndex = FindRow(masterEntries, ObjectTypeRegistry_Common::ServiceUnicastEntryId());
}

const ProtocolEntry* AgentMessage::FindEntry(bool masterSide, U32 entryId, U32* index) const noexcept
{
    const ProtocolEntries* rows = masterSide ? mMasterEntries : mReplicaEntries;
    if (!rows)
        return nullptr;
    // The position found is the number that goes on the wire, not the entry id. index may be null
    // and is written on a match only.
    for (U32 row = 0; row < rows->Count(); ++row)
        if ((*rows)[row].entryId.GetId() == entryId)
        {
            if (index)
                *index = row;
            return &(*rows)[row];
        }
    return nullptr;
}

const ProtocolEntry* AgentMessage::RowOf(const IncomingMessage& message) const noexcept
{
    const ProtocolEntries* rows = message.Has(IncomingMessage::FLAG_FROM_MASTER) ? mMasterEntries : mReplicaEntries;
    // Both tables count from 0, so the entry index alone is ambiguous and the from-master flag
    // picks the table. An index past the end gives null, and callers then do not deliver the
    // message.
    return rows && message.entryIndex < rows->Count() ? &(*rows)[message.entryIndex] : nullptr;
}

void AgentMessage::Initialize(LogContext* engine) noexcept
{
    Agent::Initialize(engine);
    // One state per peer slot, indexed by sender. UseReceiveState creates the window and queue
    // inside on first use.
    mReceiveStates.Resize(GetPeerSlotCount(), ReceiveState{});
    // A replica moves through NO_HANDLER, WAITING, OPEN and FINAL: OnHandlerSet makes the first
    // step and service unicasts the other two. None of these steps applies to DELIVERY_MASTER.
    mDeliveryState = IsLocalMaster() ? DELIVERY_MASTER : DELIVERY_NO_HANDLER;
    mHistorySetting = GetOwner().GetServices().messageHistory;
}

void AgentMessage::OnHandlerSet() noexcept
{
    // Repeated calls change nothing, since the state has left NO_HANDLER by then. The call must
    // come before the master's first service unicast is handled, because that unicast opens
    // delivery from WAITING alone.
    if (mDeliveryState == DELIVERY_NO_HANDLER && !IsLocalMaster())
        mDeliveryState = DELIVERY_WAITING;
}

void AgentMessage::Recycle(IncomingMessage* message) noexcept
{
    if (IncomingMessagePool* pool = Pool())
        pool->Release(message);
}

// Forgets what is held from one sender: stored parts go back to the pool with mStoredCount kept in
// step, and the window's destructor returns the rest. Messages already on the delivery queue are
// not touched.
void AgentMessage::DropReceiveState(U32 sender) noexcept
{
    if (sender >= mReceiveStates.Count())
        return;
    ReceiveState& state = mReceiveStates[sender];
    if (state.stored)
    {
        for (IncomingMessage* message = state.stored->Pop(); message; message = state.stored->Pop())
        {
            Recycle(message);
            --mStoredCount;
        }
        DeleteObject(state.stored);
    }
    DeleteObject(state.window);
    // Clears the deleted pointers, so the next part from this sender starts with a fresh window
    // and queue.
    state = ReceiveState{};
}

void AgentMessage::Release(LogContext* engine) noexcept
{
    Agent::Release(engine);
    for (U32 sender = 0; sender < mReceiveStates.Count(); ++sender)
        DropReceiveState(sender);
    // Entries before mDeliveryRead were recycled and nulled by Synchronize, so the walk starts
    // after them.
    for (U32 index = mDeliveryRead; index < mDeliveryQueue.Count(); ++index)
        Recycle(mDeliveryQueue[index]);
    mDeliveryQueue.FreeStorage();
    mDeliveryRead = mDeliveryCount = 0;
    mStoredCount = 0;
    mHistorySetting = 0;
}

void AgentMessage::OnSessionPeerDiscovered(LogContext* engine, U32 sessionRefId, U32 peer, U32 recordArg,
                                           TransmissionWindow* connection) noexcept
{
    Agent::OnSessionPeerDiscovered(engine, sessionRefId, peer, recordArg, connection);
    if (CTransmissionHistory* record = GetPeerRecord(peer))
        record->SetPeerId(peer);
}

void AgentMessage::OnSessionPeerRemoved(LogContext* engine, U32 sessionRefId, U32 peer) noexcept
{
    Agent::OnSessionPeerRemoved(engine, sessionRefId, peer);
    // On a replica the state stays until Release, or until the sender exceeds its limit in
    // NetDeserialize.
    if (IsLocalMaster())
        DropReceiveState(peer);
}

CTransmissionHistory* AgentMessage::CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept
{
    // The record argument is the lowest creation stamp the peer's queue takes.
    auto* record = NewObject<CTransmissionHistoryMessage>(engine, recordArg,
                                                          GetOwner().GetServices().messageTransmissionPool);
    // The listener is a member of this agent, so a record must not report to it after the agent is
    // gone.
    if (record)
        record->SetQueuedListener(&mQueueListener);
    return record;
}

EResult AgentMessage::OnThresholdRaise(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMessageTransmissionThresholdRaise(engine, peer);
}

EResult AgentMessage::OnThresholdClear(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMessageTransmissionThresholdClear(engine, peer);
}

U32 AgentMessage::GetQueuedCount(U32 peer) const noexcept
{
    // The cast holds because CreatePeerRecord makes records of this type.
    const auto* record = static_cast<const CTransmissionHistoryMessage*>(GetPeerRecord(peer));
    return record ? record->GetQueuedCount() : 0;
}

// Queues one part for the peers its row addresses. If no peer took it, a message with a target
// gives NoRouteToTargetPeer, while one with targetPeer -1 still gives OkAsync.
EResult AgentMessage::SendMessage(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                                  U32 sequence) noexcept
{
    if (!message)
        return EResult::Failed;
    AgentLog(engine,
             [&](Vorn::String& line)
             {
                 line << "AgentMessage::SendMessage " << NameText(message->entryId) << " "
                      << NameText(message->payloadTypeId) << " " << GetOwner().GetGuid().ToString();
             });
    U32 index = 0;
    const ProtocolEntry* row = FindEntry(message->IsFromMaster(), message->entryId.GetId(), &index);
    // The payload type must be the one the row names, because the receiver has nothing but the row
    // to choose which container type to create.
    if (!row || row->messageTypeId != message->payloadTypeId)
        return EResult::Failed;
    const bool reliable = IsReliable(*row);
    // Unreliable parts carry no id, so the receiver could not tell that one of several is missing
    // or out of order.
    if (!reliable && message->IsMultiPart())
        return EResult::Failed;
    message->entryIndex = index;
    message->kind = reliable ? 0 : OutgoingMessage::KIND_NO_ANSWER;
    const bool master = IsLocalMaster();
    bool queued = false;
    for (U32 peer = 0; peer < GetPeerSlotCount(); ++peer)
    {
        auto* record = static_cast<CTransmissionHistoryMessage*>(GetPeerRecord(peer));
        if (!record)
            continue;
        bool passes = false;
        // The row decides the audience: from a master, one target or every peer with a record;
        // from a replica, the master alone. A targetPeer of -1 matches no slot, so such a unicast
        // is not queued.
        switch (row->kind)
        {
            case EntryKind::MASTER_UNICAST:
                passes = master && S32(peer) == message->targetPeer;
                break;
            case EntryKind::MASTER_BROADCAST:
                passes = master;
                break;
            case EntryKind::REPLICA_MESSAGE:
                passes = !master && peer == MasterPeer();
                break;
            default:
                break;
        }
        if (!passes)
            continue;
        // A peer without a window does not get the message queued. If it was the sole target, the
        // call ends in NoRouteToTargetPeer.
        if (!record->GetWindow())
        {
            GetOwner().GetObserverPort().RequestSerialize(engine, peer);
            continue;
        }
        // The same object can stand in several peers' queues, so one reference is taken per entry:
        // a broadcast queued for three peers takes three.
        message->AddRef();
        // The history gives the part its send sequence and, when reliable, its 16-bit id.
        record->PushMessage(MessageEntry(message, id, sequence), reliable, true);
        queued = true;
    }
    if (!queued && message->targetPeer != -1)
        return EResult::NoRouteToTargetPeer;
    AgentLog(engine,
             [&](Vorn::String& line)
             {
                 line << "AgentMessage::SendMessage Sent" << NameText(message->entryId) << " "
                      << NameText(message->payloadTypeId);
             });
    return EResult::OkAsync;
}

bool AgentMessage::IsSerializationNeeded(LogContext*, U32 peer) noexcept
{
    const bool master = IsLocalMaster();
    // Without rows for the direction there is nothing to encode. The two tests follow the table
    // choice in NetSerialize: master rows toward other peers, replica rows toward the master.
    if (master && peer != LocalPeer() && (!mMasterEntries || mMasterEntries->IsEmpty()))
        return false;
    if (peer == MasterPeer() && (!mReplicaEntries || mReplicaEntries->IsEmpty()))
        return false;
    CTransmissionHistory* record = GetPeerRecord(peer);
    return record && record->GetWindow() && record->HasPendingData();
}

void AgentMessage::NetSerialize(LogContext* engine, void* requestData, U32 peer, BitStream& stream) noexcept
{
    auto& request = *static_cast<SerializeRecord*>(requestData);
    AgentLog(engine, [&](Vorn::String& line)
             { line << "AgentMessage::NetSerialize - to " << peer << " " << GetOwner().GetGuid().ToString(); });
    auto* record = static_cast<CTransmissionHistoryMessage*>(UsePeerRecord(peer));
    if (!record)
        return;
    const U32 queuedCount = record->GetQueuedCount();
    AgentLog(
        engine, [&](Vorn::String& line)
        { line << "object " << request.objectRefId << " has " << queuedCount << " messages to send."; },
        LOG_TRACE);
    // From here to PopMessageCount the queue order must not change. Selection, writing and
    // hand-over each address parts as queuedCount - 1 - n, so with 12 queued they start at 11 and
    // go down, and a shift would remove parts that were not written.
    record->SortMessages();
    // bitLimit is a position in the stream, not a length, so the room is what remains from here. A
    // rollback returns to this same point.
    const U32 start = stream.GetWritePosition();
    if (start > request.bitLimit)
        return;
    const U32 room = request.bitLimit - start;
    // Must agree with NetDeserialize, which takes the master table when the sender is the master
    // and not itself. With different tables the row numbers and their width would not decode.
    const bool masterTable = IsLocalMaster() && peer != LocalPeer();
    const ProtocolEntries* rows = masterTable ? mMasterEntries : mReplicaEntries;
    const U32 width = masterTable ? mMasterIndexBits : mReplicaIndexBits;
    if (!rows || room < width + 54)
        return;

    // Selection: the four layouts run side by side over the queue from its end.
    const S32 budget = S32(room - 19);
    Layout layouts[4];
    layouts[0].budget = budget;
    layouts[1].budget = budget - 17;
    layouts[2].budget = budget - S32(width);
    layouts[3].budget = budget - S32(width) - 17;
    U32 firstIndex = 0;
    bool haveIndex = false;
    U32 nextId = 0;
    bool haveId = false;
    bool idRun = true;
    bool indexRun = true;
    for (U32 scanned = 0; scanned < queuedCount; ++scanned)
    {
        if (!layouts[0].open && !layouts[1].open && !layouts[2].open && !layouts[3].open)
            break;
        const MessageEntry entry = record->GetMessageAt(queuedCount - 1 - scanned);
        const auto* message = static_cast<const ObjectOutgoingMessage*>(entry.Get());
        // Ending the scan instead of skipping the part keeps the block an unbroken run from the
        // queue's end. PopMessageCount is told just a number, so a gap would remove the wrong
        // parts.
        if (!message || message->entryIndex >= rows->Count())
            break;
        if (request.readyOnly && message->orderingKey == 0)
            break;
        const ProtocolEntry& row = (*rows)[message->entryIndex];
        const bool reliable = IsReliable(row);
        S32 cost = S32(message->sizeBits + SizeFieldBits(message->sizeBits) + 2);
        if (row.sessionTime)
            cost += S32(SizeFieldBits(message->serial));
        if (!haveIndex)
        {
            firstIndex = message->entryIndex;
            haveIndex = true;
        }
        indexRun = indexRun && message->entryIndex == firstIndex;
        // Unreliable parts do not break an id run because they carry no id. The comparison is made
        // in 16 bits, so 0 counts as the successor of 65535.
        if (reliable)
        {
            if (haveId)
                idRun = idRun && entry.sequence == U16(nextId);
            haveId = true;
            nextId = U16(entry.sequence + 1);
        }
        // In order: index and id in each part, id shared, index shared, both shared. A reliable
        // 100-bit part with id 20, width 3 and no serial has a base cost of 100 + 12 + 2 = 114,
        // which gives 127, 117, 124 and 114.
        const S32 costs[4] = {cost + S32(width) + (reliable ? S32(IdFieldBits(entry.sequence)) : 0),
                              cost + S32(width), cost + (reliable ? S32(IdFieldBits(entry.sequence)) : 0), cost};
        const bool admits[4] = {true, idRun, indexRun, idRun && indexRun};
        for (U32 kind = 0; kind < 4; ++kind)
        {
            Layout& layout = layouts[kind];
            if (!layout.open)
                continue;
            // A layout closes at the first part that breaks its run or exceeds its budget, even if
            // a later, smaller part would fit, because the block cannot have holes.
            if (!admits[kind] || costs[kind] > layout.budget)
            {
                layout.open = false;
                continue;
            }
            layout.budget -= costs[kind];
            ++layout.count;
            layout.allUnreliable = layout.allUnreliable && !reliable;
        }
    }
    const U32 a = layouts[0].count, b = layouts[1].count, c = layouts[2].count, d = layouts[3].count;
    // More parts win, and ties lean toward sharing. Counts of 4, 4, 4, 4 choose layout 3; 6, 3, 3,
    // 3 choose layout 0; 2, 5, 2, 2 choose layout 1.
    const U32 chosen = (a > b && a > c) ? 0 : (c > b ? (c > d ? 2 : 3) : (b > d ? 1 : 3));
    const U32 count = layouts[chosen].count;
    AgentLog(
        engine, [&](Vorn::String& line)
        { line << "object " << request.objectRefId << " will send " << queuedCount << " messages."; },
        LOG_TRACE);
    if (count == 0)
        return;
    stats::StatsManager* statistics = GetOwner().GetServices().statistics;
    // From here on every path must close this with PostObjectMessageStreamEnd or
    // PostObjectMessageStreamCancel, which is why an empty selection returns earlier.
    if (statistics)
        statistics->PostObjectMessageStreamBegin(start);
    const bool commonIndex = chosen >= 2;
    // A block of unreliable parts only has no ids to share.
    const bool commonId = (chosen == 1 || chosen == 3) && !layouts[chosen].allUnreliable;
    bool ok = stream.WriteCompressedU16(U16(count)) && stream.WriteBit(commonIndex) &&
              (!commonIndex || WriteIndex(stream, firstIndex, width)) && stream.WriteBit(commonId);
    if (ok && commonId)
    {
        // The first reliable part's id heads the block.
        for (U32 scanned = 0; scanned < count; ++scanned)
        {
            const MessageEntry entry = record->GetMessageAt(queuedCount - 1 - scanned);
            if (IsReliable((*rows)[static_cast<const ObjectOutgoingMessage*>(entry.Get())->entryIndex]))
            {
                ok = stream.WriteCompressedU16(entry.sequence);
                break;
            }
        }
    }
    for (U32 written = 0; ok && written < count; ++written)
    {
        const MessageEntry entry = record->GetMessageAt(queuedCount - 1 - written);
        const auto* message = static_cast<const ObjectOutgoingMessage*>(entry.Get());
        const ProtocolEntry& row = (*rows)[message->entryIndex];
        const U32 messageStart = stream.GetWritePosition();
        // The field order is the contract with NetDeserialize and ReadMessage: index, id, serial,
        // size, last bit, multi-part bit, payload. Whatever the block header shares is left out,
        // and an unreliable part has no id in any layout.
        ok = (commonIndex || WriteIndex(stream, message->entryIndex, width)) &&
             (commonId || !IsReliable(row) || stream.WriteCompressedU16(entry.sequence)) &&
             (!row.sessionTime || stream.WriteCompressedU32(message->serial)) &&
             stream.WriteCompressedU32(message->sizeBits) && stream.WriteBit(message->IsLast()) &&
             stream.WriteBit(message->IsMultiPart()) &&
             stream.WriteBits(message->payload, message->sizeBits, false);
        WriteLogLine(engine, LogChannel(LOG_MESSAGE), LOG_TRACE,
                     [&](Vorn::String& line) { line << "SENT  -O-> (Dst Id: " << peer << ")(Msg Id: 0)"; });
        // Per entry: the part's header bits and all its bits, with the entry and its protocol.
        if (ok && statistics)
        {
            // When a 100-bit payload takes 127 bits in the stream, 27 are reported as header.
            const U32 total = stream.GetWritePosition() - messageStart;
            statistics->PostMessage(total - message->sizeBits, total,
                                    {S32(row.entryId.GetId()), S32(row.protocolId.GetId()), 0, 0});
        }
    }
    // The parts are taken off the queue only once the block stands in the packet: a block rolled
    // back leaves them queued, never handed to a transmission that did not carry them.
    CTransmissionMessage* transmission = nullptr;
    if (ok && stream.GetWritePosition() <= request.bitLimit && !layouts[chosen].allUnreliable)
    {
        // Created while a failure can still be undone: without a record the block is rewound and
        // the parts stay queued.
        transmission = record->AddTransmission(engine, U32(request.transmissionId));
        if (!transmission)
        {
            if (statistics)
                statistics->PostObjectMessageStreamCancel();
            stream.SetWritePosition(start);
            return;
        }
    }
    // Reached when a write failed or the estimated widths fell short of the real ones. Rewinding
    // removes the partial block, and since the parts are still queued another serialization is
    // requested.
    if (!ok || stream.GetWritePosition() > request.bitLimit)
    {
        if (statistics)
            statistics->PostObjectMessageStreamCancel();
        stream.SetWritePosition(start);
        AgentLog(
            engine, [&](Vorn::String& line)
            { line << "object " << request.objectRefId << ": messages were not accepted, stream rolled back."; },
            LOG_TRACE);
        GetOwner().GetObserverPort().RequestSerialize(engine, peer);
        return;
    }
    for (U32 written = 0; written < count; ++written)
    {
        MessageEntry entry = record->GetMessageAt(queuedCount - 1 - written);
        auto* message = static_cast<ObjectOutgoingMessage*>(entry.Get());
        // An unreliable part is finished once written, so it completes at once. A reliable one
        // moves to the transmission, which is not null here because any reliable part in the
        // chosen run clears allUnreliable.
        if (!IsReliable((*rows)[message->entryIndex]))
            message->Complete(EResult::Ok);
        else
            transmission->AddMessage(std::move(entry));
    }
    if (statistics)
        statistics->PostObjectMessageStreamEnd(stream.GetWritePosition());
    // Comes after the loop, whose indexes rely on the old count. Parts that did not fit need a
    // further pass, requested below.
    record->PopMessageCount(engine, count);
    if (record->GetQueuedCount())
        GetOwner().GetObserverPort().RequestSerialize(engine, peer);
}

AgentMessage::ReceiveState* AgentMessage::UseReceiveState(U32 sender) noexcept
{
    // Without a pool no message could be made, so the sender is refused. If just one of the two
    // objects below can be allocated it is kept, and the next call tries again for the other.
    if (sender >= mReceiveStates.Count() || !Pool())
        return nullptr;
    ReceiveState& state = mReceiveStates[sender];
    if (!state.window)
        state.window = NewObject<ReceiveWindow>(*Pool(), mServiceMessageIndex, mServiceUnicastIndex);
    if (!state.stored)
        state.stored = NewObject<StoredQueue>();
    return state.window && state.stored ? &state : nullptr;
}

bool AgentMessage::IsFull(U32 sender) const noexcept
{
    // Counts parts waiting for an earlier id together with those waiting for their last part.
    // sender must already be in range, which NetDeserialize checks first.
    const ReceiveState& state = mReceiveStates[sender];
    return (state.window ? state.window->GetHeldCount() : 0) + (state.stored ? state.stored->Count() : 0) >=
           MAX_HELD_PARTS;
}

void AgentMessage::ReleasePart(ReadPart& part) noexcept
{
    // Runs after ReadMessage whatever its result. MakeMessage nulls the pointer when it takes the
    // container over, so this destroys one that no message took.
    if (part.container)
        GetOwner().GetServices().factory->Destroy(part.container);
    part.container = nullptr;
}

IncomingMessage* AgentMessage::MakeMessage(const ProtocolEntry& row, ReadPart& part, U32 sender) noexcept
{
    IncomingMessage* message = Pool()->Acquire();
    if (!message)
        return nullptr;
    message->flags = U8((row.kind != EntryKind::REPLICA_MESSAGE ? IncomingMessage::FLAG_FROM_MASTER : 0) |
                        (part.last ? IncomingMessage::FLAG_LAST : 0) |
                        (part.multiPart ? IncomingMessage::FLAG_MULTI_PART : 0));
    message->entryIndex = part.index;
    message->senderPeer = sender;
    // The block names no target peer, so the receiver fills in itself.
    message->targetPeer = LocalPeer();
    message->serial = part.serial;
    message->sizeBits = part.sizeBits;
    message->factory = GetOwner().GetServices().factory;
    message->container = part.container;
    part.container = nullptr;
    // Rounds up to whole bytes, so 13 bits copy 2. ReadMessage has already limited sizeBits to the
    // inline buffer.
    std::memcpy(message->payload, part.bits, (part.sizeBits + 7) / 8);
    return message;
}

EResult AgentMessage::NetDeserialize(LogContext* engine, void*, U32 sender, BitStream& stream) noexcept
{
    AgentLog(engine, [&](Vorn::String& line) { line << "AgentMessage::NetDeserialize - from " << sender; });
    U16 count = 0;
    if (!stream.ReadCompressedU16(count) || count == 0 || sender >= mReceiveStates.Count())
        return EResult::Failed;
    const bool masterTable = sender == MasterPeer() && sender != LocalPeer();
    const ProtocolEntries* rows = masterTable ? mMasterEntries : mReplicaEntries;
    const U32 width = masterTable ? mMasterIndexBits : mReplicaIndexBits;
    if (!rows)
        return EResult::Failed;
    bool commonIndex = false, commonId = false;
    U32 index = 0;
    U16 nextId = 0;
    if (!stream.ReadBit(commonIndex) || (commonIndex && !ReadIndex(stream, index, width)) ||
        !stream.ReadBit(commonId) || (commonId && !stream.ReadCompressedU16(nextId)))
        return EResult::Failed;
    // An error ends the block, because the start of the next part is then unknown. Parts accepted
    // before it are kept, unless the sender is dropped, and can be assembled after a later block.
    for (U32 read = 0; read < count; ++read)
    {
        ReadPart part;
        if (!commonIndex && !ReadIndex(stream, index, width))
            return EResult::Failed;
        // The width can express more rows than exist: 3 bits reach 7 while a five-row table ends
        // at 4.
        if (index >= rows->Count())
            return EResult::Failed;
        const ProtocolEntry& row = (*rows)[index];
        part.index = index;
        if (IsReliable(row))
        {
            // Steps on reliable parts alone, just as the sender's run check does. After 65535 the
            // next reliable part gets 0.
            if (commonId)
                part.id = nextId++;
            else if (!stream.ReadCompressedU16(part.id))
                return EResult::Failed;
        }
        if (IsFull(sender))
        {
            // A sender never makes this side hold more than one assembly buffer of one object.
            DropReceiveState(sender);
            return EResult::Failed;
        }
        const EResult result = ReadMessage(engine, row, part, sender, stream);
        ReleasePart(part);
        if (result.HasFailed())
            return result;
    }
    const EResult assembled = Assemble(engine, sender);
    // Requested even if Assemble failed, since messages completed before the failure are already
    // waiting for delivery.
    if (mDeliveryCount)
        GetOwner().GetObserverPort().RequestSynchronize(engine);
    return assembled.HasFailed() ? assembled : EResult(EResult::Ok);
}

EResult AgentMessage::ReadMessage(LogContext* engine, const ProtocolEntry& row, ReadPart& part, U32 sender,
                                  BitStream& stream) noexcept
{
    static const NameId serviceUnicast("nimbral::sonvel::CServiceUnicastDataContainer");
    if ((row.sessionTime && !stream.ReadCompressedU32(part.serial)) || !stream.ReadCompressedU32(part.sizeBits) ||
        !stream.ReadBit(part.last) || !stream.ReadBit(part.multiPart))
        return EResult::Failed;
    WriteLogLine(engine, LogChannel(LOG_MESSAGE), LOG_TRACE,
                 [&](Vorn::String& line) { line << "RECV <-O-  (Src Id: " << sender << ")(Msg Id: 0)"; });
    // A part is never larger than its inline buffer.
    if (part.sizeBits > IncomingMessage::PAYLOAD_BYTES * 8 || !stream.ReadBits(part.bits, part.sizeBits, false))
        return EResult::Failed;
    // Decoded before the window sees it, because ReceiveWindow reads the flag inside to decide on
    // ordering; other payloads wait for JoinStoredParts. If decoding fails, the container stays in
    // part for the caller's ReleasePart.
    if (row.messageTypeId == serviceUnicast)
    {
        ObjectFactory* factory = GetOwner().GetServices().factory;
        TypedObject* made = factory ? factory->Create(row.messageTypeId.GetId()) : nullptr;
        if (!made || !IsA<DataContainer>(*made))
        {
            if (made)
                factory->Destroy(made);
            return EResult::Failed;
        }
        part.container = static_cast<DataContainer*>(made);
        BitStream payload((part.sizeBits + 7) / 8, part.sizeBits, part.bits);
        if (DeserializeDataContainer(*part.container, payload).HasFailed())
            return EResult::Failed;
    }
    const bool master = IsLocalMaster();
    // Tested after the whole part is read, so the stream already stands at the next one. A part
    // for the wrong direction is ignored with Ok and the rest of the block goes on.
    const bool rightWay = master ? row.kind == EntryKind::REPLICA_MESSAGE
                                 : (row.kind == EntryKind::MASTER_BROADCAST || row.kind == EntryKind::MASTER_UNICAST);
    if (!rightWay)
        return EResult::Ok;
    return IsReliable(row) ? ReceiveReliable(engine, row, part, sender) : ReceiveUnreliable(engine, row, part, sender);
}

EResult AgentMessage::ReceiveReliable(LogContext* engine, const ProtocolEntry& row, ReadPart& part,
                                      U32 sender) noexcept
{
    ReceiveState* state = UseReceiveState(sender);
    if (!state)
        return EResult::Failed;
    IncomingMessage* message = MakeMessage(row, part, sender);
    if (!message)
        return EResult::Failed;
    const U32 local = LocalPeer();
    const U8 allow = IsLocalMaster() ? ReceiveWindow::FLAG_REPLICA_ON_ARRIVAL : ReceiveWindow::FLAG_MASTER_ON_ARRIVAL;
    // A complete message that needs no order may overtake missing ids once the window allows it.
    // Parts of a longer message may not, because joining them depends on their order.
    if (!part.multiPart && row.transport != Transport::RELIABLE_ORDERED && (state->window->GetFlags() & allow))
    {
        if (!StoreMessageForDelivery(engine, message, row, sender))
            Recycle(message);
        // The message has gone ahead, but its id must still be filled or Remove would stop there.
        // With 7 last, an unordered 9 is stored at once and its placeholder waits; when 8 arrives,
        // Remove gives 8 and then the placeholder, and the last id becomes 9.
        IncomingMessage* placeholder = Pool()->Acquire();
        if (!placeholder)
            return EResult::Failed;
        // The from-master mark is needed because Insert and Remove apply the master's ordering
        // rules by it.
        placeholder->flags = U8(IncomingMessage::FLAG_PLACEHOLDER | IncomingMessage::FLAG_LAST |
                                (row.kind != EntryKind::REPLICA_MESSAGE ? IncomingMessage::FLAG_FROM_MASTER : 0));
        placeholder->senderPeer = sender;
        placeholder->targetPeer = local;
        if (!state->window->Insert(part.id, placeholder, local))
            Recycle(placeholder);
    }
    else if (!state->window->Insert(part.id, message, local))
        Recycle(message);
    // Drains whatever the new id has unlocked. Remove gives up ownership, so a message that is not
    // stored has to be recycled here.
    for (IncomingMessage* next = state->window->Remove(local); next; next = state->window->Remove(local))
    {
        const ProtocolEntry* nextRow = RowOf(*next);
        if (next->Has(IncomingMessage::FLAG_PLACEHOLDER) || !nextRow ||
            !StoreMessageForDelivery(engine, next, *nextRow, sender))
            Recycle(next);
    }
    return EResult::Ok;
}

EResult AgentMessage::ReceiveUnreliable(LogContext* engine, const ProtocolEntry& row, ReadPart& part,
                                        U32 sender) noexcept
{
    ReceiveState* state = UseReceiveState(sender);
    if (!state)
        return EResult::Failed;
    const U8 allow = IsLocalMaster() ? ReceiveWindow::FLAG_REPLICA_ON_ARRIVAL : ReceiveWindow::FLAG_MASTER_ON_ARRIVAL;
    // Without an id the part cannot be held for later, so one that comes before on-arrival
    // delivery is allowed is dropped. That is a normal outcome and returns Ok.
    if (!(state->window->GetFlags() & allow))
    {
        AgentLog(engine,
                 [&](Vorn::String& line)
                 {
                     line << "AgentMessage::HandleUnreliableMessageDeserialization - Deleted"
                          << "(ProtocolEntry " << EntryKind::NameOf(row.kind) << ")"
                          << "(ProtocolId " << NameText(row.protocolId) << ")"
                          << "(ProtocolEntryId " << NameText(row.entryId) << ")"
                          << "(ProtocolEventIndex " << part.index << ")"
                          << "(Msg size " << part.sizeBits << ")"
                          << "(Msg part 1)(Msg part count 1)(Msg Id 0)"
                          << "(Sender PeerId " << sender << ")"
                          << "(Unicast PeerId " << LocalPeer() << ")"
                          << "(PeerId " << sender << ")";
                 });
        return EResult::Ok;
    }
    IncomingMessage* message = MakeMessage(row, part, sender);
    if (!message)
        return EResult::Failed;
    if (!StoreMessageForDelivery(engine, message, row, sender))
        Recycle(message);
    return EResult::Ok;
}

bool AgentMessage::StoreMessageForDelivery(LogContext* engine, IncomingMessage* message, const ProtocolEntry& row,
                                           U32 sender) noexcept
{
    AgentLog(engine, [&](Vorn::String& line)
             { line << "AgentMessage::StoreMessageForDelivery - " << NameText(row.entryId) << " from " << sender; });
    // With no handler the message is refused rather than kept for one set later.
    if (GetOwner().handlerRefId == -1)
        return false;
    const bool master = IsLocalMaster();
    bool accepted = false;
    switch (row.kind)
    {
        case EntryKind::MASTER_UNICAST:
            accepted = !master && message->targetPeer == LocalPeer();
            break;
        case EntryKind::MASTER_BROADCAST:
            accepted = !master;
            break;
        case EntryKind::REPLICA_MESSAGE:
            accepted = master;
            break;
        default:
            break;
    }
    ReceiveState* state = accepted ? UseReceiveState(sender) : nullptr;
    if (!state || !state->stored->Push(message))
        return false;
    ++mStoredCount;
    return true;
}

bool AgentMessage::PushDelivery(IncomingMessage* message) noexcept
{
    // Once everything has been read, the array starts again from 0, so its used part does not
    // creep upward. mDeliveryCount stays equal to the entries from mDeliveryRead on.
    if (mDeliveryRead == mDeliveryQueue.Count() && mDeliveryRead)
    {
        mDeliveryQueue.Clear();
        mDeliveryRead = 0;
    }
    if (mDeliveryQueue.Count() == mDeliveryQueue.Capacity() &&
        !mDeliveryQueue.Reserve(mDeliveryQueue.Count() + 16, true))
        return false;
    if (!mDeliveryQueue.PushBack(message))
        return false;
    ++mDeliveryCount;
    return true;
}

EResult AgentMessage::Assemble(LogContext*, U32 sender) noexcept
{
    StoredQueue* stored = sender < mReceiveStates.Count() ? mReceiveStates[sender].stored : nullptr;
    if (!stored)
        return EResult::Ok;
    // Finds the end of the last finished message. With a first part, a last part and another first
    // part stored, through is 2 and the third waits for a later block.
    U32 through = stored->Count();
    while (through > 0 && !stored->At(through - 1)->Has(IncomingMessage::FLAG_LAST))
        --through;
    ObjectFactory* factory = GetOwner().GetServices().factory;
    // The scratch stream holds the bits of the parts to join, never more than one assembly buffer.
    U32 joinedBits = 0;
    // Messages that already have a container add no bits. The sum covers the whole batch and so is
    // enough for any single message in it: 12000 bits ask for 1500 bytes, subject to the cap.
    for (U32 index = 0; index < through; ++index)
        if (!stored->At(index)->container)
            joinedBits += stored->At(index)->sizeBits;
    BitStream* scratch = nullptr;
    if (joinedBits)
    {
        const U32 bytes = (joinedBits + 7) / 8;
        scratch = NewObject<BitStream>(bytes < ASSEMBLY_BYTES ? bytes : ASSEMBLY_BYTES);
        // A stream without memory is treated like no stream, and JoinStoredParts then fails at the
        // first part that needs it.
        if (scratch && !scratch->GetData())
        {
            DeleteObject(scratch);
            scratch = nullptr;
        }
    }
    const EResult result = JoinStoredParts(*stored, through, scratch, factory);
    DeleteObject(scratch);
    return result;
}

EResult AgentMessage::JoinStoredParts(StoredQueue& stored, U32 through, BitStream* scratch,
                                      ObjectFactory* factory) noexcept
{
    // Takes just the parts up to the last finished message. An error returns at once and leaves
    // the remaining ones stored for the next Assemble.
    for (U32 taken = 0; taken < through; ++taken)
    {
        IncomingMessage* message = stored.Pop();
        --mStoredCount;
        if (message->container)
        {
            if (!PushDelivery(message))
                Recycle(message);
            continue;
        }
        if (!scratch || !scratch->WriteBits(message->payload, message->sizeBits, false))
        {
            // Nothing is written past the assembly buffer: the message being built is lost.
            Recycle(message);
            return EResult::Failed;
        }
        // The bits are in scratch now, so this part can go. The last part becomes the finished
        // message and keeps its own entry index, serial and flags.
        if (!message->Has(IncomingMessage::FLAG_LAST))
        {
            Recycle(message);
            continue;
        }
        const ProtocolEntry* row = RowOf(*message);
        TypedObject* made = row && factory ? factory->Create(row->messageTypeId.GetId()) : nullptr;
        if (made && !IsA<DataContainer>(*made))
        {
            factory->Destroy(made);
            made = nullptr;
        }
        scratch->SetReadPosition(0);
        if (made && DeserializeDataContainer(static_cast<DataContainer&>(*made), *scratch).HasFailed())
        {
            factory->Destroy(made);
            made = nullptr;
        }
        // Empties the scratch for the next message in the batch, whose bits would otherwise follow
        // these.
        scratch->SetWritePosition(0);
        scratch->SetReadPosition(0);
        if (!made)
        {
            Recycle(message);
            return EResult::Failed;
        }
        message->container = static_cast<DataContainer*>(made);
        message->factory = factory;
        if (LatencyManager_Main* latency = GetOwner().GetServices().latency)
            latency->HookMessageAssembled(*message->container, SessionRefIdOfObject(GetOwner().objectRefId));
        if (!PushDelivery(message))
            Recycle(message);
    }
    return EResult::Ok;
}

void AgentMessage::Synchronize(LogContext* engine, S32 objectRefId) noexcept
{
    AgentLog(engine, [&](Vorn::String& line) { line << "AgentMessage::Synchronize " << objectRefId; });
    static const NameId& serviceMessage = ObjectTypeRegistry_Common::ServiceMessageEntryId();
    static const NameId& serviceUnicast = ObjectTypeRegistry_Common::ServiceUnicastEntryId();
    while (mDeliveryRead < mDeliveryQueue.Count())
    {
        IncomingMessage* message = mDeliveryQueue[mDeliveryRead];
        const ProtocolEntry* row = RowOf(*message);
        // Service entries do not wait for the owner to be ready. Other master messages without the
        // before-ready mark do, and they stay at the head to keep the order: of a marked message,
        // a service unicast and an unmarked one, the first two are consumed and the third blocks
        // what follows.
        if (row && (row->entryId == serviceMessage || row->entryId == serviceUnicast))
            HandleServiceMessaging(engine, *row, *message);
        else if (message->Has(IncomingMessage::FLAG_FROM_MASTER) &&
                 !message->Has(IncomingMessage::FLAG_BEFORE_READY) && !GetOwner().IsReady())
            return;
        else if (row)
            DeliverMessageToHandler(engine, *row, *message, objectRefId);
        // A message whose row is unknown also ends here, undelivered. Nulling the slot and moving
        // the read index keep Release from recycling it again.
        Recycle(message);
        mDeliveryQueue[mDeliveryRead++] = nullptr;
        --mDeliveryCount;
    }
}

void AgentMessage::HandleServiceMessaging(LogContext* engine, const ProtocolEntry& row,
                                          const IncomingMessage& message) noexcept
{
    // Its effect was already taken in ReceiveWindow::Remove, which lets replica messages through
    // on arrival from then on.
    if (row.entryId == ObjectTypeRegistry_Common::ServiceMessageEntryId())
        return;
    const U32 master = MasterPeer();
    // This check and the next one write to the log and do not end the method.
    if (row.kind != EntryKind::MASTER_UNICAST)
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "AgentMessage::HandleServiceMessaging : Received invalid protocol entry type="
                           << U32(row.kind) << " from a peer with SessionPeerId=" << message.senderPeer
                           << ". Current master's SessionPeerId=" << master;
                  });
    if (message.senderPeer != master)
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "AgentMessage::HandleServiceMessaging : Received a  NetProtocolEntryMasterUnicast "
                              "from a peer that is not master. Peer's SessionPeerId="
                           << message.senderPeer << ". Current master's SessionPeerId=" << master;
                  });
    if (!message.container || !IsA<CServiceUnicastDataContainer>(*message.container))
        return;
    const bool flag = static_cast<const CServiceUnicastDataContainer&>(*message.container).flag.Get();
    // Flag false opens delivery and flag true finishes it. A true while still WAITING changes
    // nothing, so the two have to come in that order.
    if (mDeliveryState == DELIVERY_WAITING && !flag)
        mDeliveryState = DELIVERY_OPEN;
    else if (mDeliveryState == DELIVERY_OPEN && flag)
        mDeliveryState = DELIVERY_FINAL;
}

void AgentMessage::DeliverMessageToHandler(LogContext* engine, const ProtocolEntry& row,
                                           const IncomingMessage& message, S32 objectRefId) noexcept
{
    NetObject& owner = GetOwner();
    // StoreMessageForDelivery tested this too, but the handler can have changed while the message
    // waited in the queues.
    if (owner.handlerRefId == -1)
        return;
    AgentLog(engine,
             [&](Vorn::String& line)
             {
                 line << "AgentMessage::DeliverMessageToHandler (ProtocolEntry " << EntryKind::NameOf(row.kind)
                      << ")(ProtocolId " << NameText(row.protocolId) << ")(ProtocolEntryId "
                      << NameText(row.entryId) << ")(TransportMode " << U32(row.transport) << ")";
             });
    // OPEN and FINAL count alike. Replica messages do not consult this, because the master that
    // receives them is in DELIVERY_MASTER.
    const bool open = mDeliveryState == DELIVERY_OPEN || mDeliveryState == DELIVERY_FINAL;
    // Shared by the three cases, whose event types differ but take the same Init arguments.
    // Without a poster the event is built and logged but not sent.
    const auto post = [&](auto& event, const char* name)
    {
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "[[E_OUT]] " << name << ": (GUID " << owner.GetGuid().ToString() << ") ( ProtocolId "
                           << NameText(row.entryId) << ")";
                  });
        event.Init(engine, objectRefId, owner.GetRole(), &owner.GetDescriptor(), S32(message.senderPeer),
                   row.entryId, message.container, message.serial);
        if (ObjectEventPoster* poster = owner.GetServices().poster)
            poster->PostEvent(event, owner.handlerRefId);
    };
    switch (row.kind)
    {
        case EntryKind::REPLICA_MESSAGE:
        {
            AgentLog(engine, [](Vorn::String& line)
                     { line << "AgentMessage::DeliverMessageToHandler - NetProtocolEntryReplicaMessage"; });
            object::outEvent::ReplicaMessage event;
            post(event, "object::outEvent::ReplicaMessage");
            if (LatencyManager_Main* latency = owner.GetServices().latency; latency && message.container)
                latency->HookReplicaMessageDelivered(*message.container, SessionRefIdOfObject(objectRefId));
            break;
        }
        case EntryKind::MASTER_BROADCAST:
        {
            // A broadcast that comes before delivery is open is dropped, not put back: Synchronize
            // recycles it after this call.
            if (!open)
            {
                AgentLog(engine,
                         [](Vorn::String& line)
                         {
                             line << "AgentMessage::DeliverMessageToHandler - NetProtocolEntryMasterBroadcast - "
                                     "Not delivered.";
                         });
                break;
            }
            AgentLog(engine, [](Vorn::String& line)
                     { line << "AgentMessage::DeliverMessageToHandler - NetProtocolEntryMasterBroadcast"; });
            object::outEvent::MasterBroadcast event;
            post(event, "object::outEvent::MasterBroadcast");
            if (LatencyManager_Main* latency = owner.GetServices().latency; latency && message.container)
                latency->HookMasterBroadcastDelivered(*message.container, objectRefId,
                                                      S32(owner.GetRoles().localPeerId.Get()));
            break;
        }
        case EntryKind::MASTER_UNICAST:
        {
            // Unicasts meet the same gate as broadcasts. The service unicast that opens it does
            // not come this way, since Synchronize sends it to HandleServiceMessaging.
            if (!open)
            {
                AgentLog(engine,
                         [](Vorn::String& line)
                         {
                             line << "AgentMessage::DeliverMessageToHandler - NetProtocolEntryMasterUnicast - Not "
                                     "delivered.";
                         });
                break;
            }
            AgentLog(engine,
                     [&](Vorn::String& line)
                     {
                         line << "AgentMessage::DeliverMessageToHandler - NetProtocolEntryMasterUnicast sent from "
                                 "send with SessionPeerId="
                              << message.senderPeer;
                     });
            object::outEvent::MasterUnicast event;
            post(event, "object::outEvent::MasterUnicast");
            break;
        }
        default:
            break;
    }
}
} // namespace nimbral::sonvel
