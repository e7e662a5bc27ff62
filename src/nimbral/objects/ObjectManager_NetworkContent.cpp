// The network half's work on existing objects: the object section of the session's packets (one
// record per object for each peer, read back on the other side), the application's object messages
// cut into parts, the settings of one object and the memento activation a master tells its replicas.
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/DataContainer.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_NetworkSend.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/PeerChannelManager_Common.hpp"
#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
// The engine's scratch space for one application message, whatever its size.
constexpr U32 kMessageScratchBytes = 512000;

// Fixes the channel and level for the size traces in one place, so a caller passes only the
// callable that fills the line.
template <class Build>
void StreamSizeLog(LogContext* engine, Build build) noexcept
{
    WriteLogLine(engine, LogChannel(LOG_STREAMSIZE), LOG_INFO, build);
}

// Used for log text only. An unknown kind gives an empty string rather than a null pointer, so the
// result can be streamed without a check.
const char* KindName(U32 kind) noexcept
{
    switch (kind)
    {
        case EntryKind::REPLICA_MESSAGE:
            return "ReplicaMessage";
        case EntryKind::MASTER_BROADCAST:
            return "MasterBroadcast";
        case EntryKind::MASTER_UNICAST:
            return "MasterUnicast";
        default:
            return "";
    }
}

// The object section's writer for one peer: every object the pass hands it becomes one record
// that ends at or before the packet's end; each handled object's route keeps the packet's mark.
class ContentWriter : public ObjectPartWriter
{
public:
    // The context, manager and stream are held by reference, so the writer must not outlive the
    // SerializeContent call that builds it on its stack. The end is an absolute bit position in
    // the stream, not a length.
    ContentWriter(ObjectManager_Network& manager, const PackContext& context, BitStream& writer, U32 end) noexcept
        : mManager(manager), mContext(context), mWriter(writer), mEnd(end)
    {
    }
    // Leads each object back into SerializeNetObject with the values that stay the same for the
    // whole pass: transmission id, packet end and stream. Only the object, the peer and the agent
    // mask change from call to call.
    bool WritePart(LogContext*, NetObject& object, U32 peer, U32 agentMask) noexcept override
    {
        return mManager.SerializeNetObject(object, mContext.transmissionId, mEnd, peer, mWriter, agentMask,
                                           priorityPass, mContext.service);
    }
    // Code 2 means the peer should have a replica but has no route yet. Any other code is taken as
    // a removal, so a new decision code would need its own branch here.
    void OnRouteDecision(LogContext* engine, NetObject& object, U32 peer, U32 code) noexcept override
    {
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << (code == 2 ? "Object::IsSerializationNeeded_NoAddRoute - NetworkAddReplica (ObjectId "
                                         : "Object::IsSerializationNeeded_NoRemoveRoute - NetworkRemoveReplica (ObjectId ")
                           << object.GetGuid().ToString() << ") (PeerId " << peer << ")";
                  });
        // The simulation's word starts or ends the peer's replica; a refusal is already traced.
        if (code == 2)
        {
            object::inEvent::AddReplica add;
            add.objectRefId = object.objectRefId;
            add.peer = S32(peer);
            mManager.AddReplica(add, false);
        }
        else
        {
            object::inEvent::RemoveReplica remove;
            remove.objectRefId = object.objectRefId;
            remove.peer = S32(peer);
            mManager.RemoveReplica(remove, false);
        }
    }
    void OnHandled(LogContext*, NetObject& object, U32 peer) noexcept override
    {
        // The mark is stored on the route itself, so an object without a route to this peer has
        // nowhere to keep it and is passed by.
        if (object.HasRoute(peer))
            object.SetRouteWord(peer, mContext.passNumber);
    }

private:
    ObjectManager_Network& mManager;
    const PackContext& mContext;
    BitStream& mWriter;
    U32 mEnd;
};

// Writes the size as a fixed-width field, highest bit first; ReadSize depends on that order. A
// size of 5 ends in the bits 1, 0, 1. Bits above the field's width would be dropped without an
// error, which is why SerializeNetObject caps the body before it gets here.
bool WriteSize(BitStream& writer, U32 size) noexcept
{
    for (U32 bit = ObjectManager_Network::kRecordSizeBits; bit-- > 0;)
        if (!writer.WriteBit(((size >> bit) & 1u) != 0))
            return false;
    return true;
}

// Rebuilds the value by shifting in one bit at a time: after leading zeros, the bits 1, 0, 1 take
// size through 1, 2 and 5. On false the value is only partly built and must not be used.
bool ReadSize(BitStream& reader, U32& size) noexcept
{
    size = 0;
    for (U32 bit = 0; bit < ObjectManager_Network::kRecordSizeBits; ++bit)
    {
        bool set = false;
        if (!reader.ReadBit(set))
            return false;
        size = size << 1 | U32(set);
    }
    return true;
}
} // namespace

// --- The object section ------------------------------------------------------------------------

bool ObjectManager_Network::SerializeContent(const PackContext& context, BitStream& writer,
                                             bool priorityPass) noexcept
{
    // A negative session peer id would turn into a huge peer number in the cast below, so it is
    // refused first. False from this method means that nothing remains to be sent to the peer in
    // this pass.
    if (!mCommon || context.sessionPeerId < 0)
        return false;
    const U32 peer = U32(context.sessionPeerId);
    const ObjectManager_Common::SessionPeer* record = mCommon->GetSessionPeer(peer);
    // A peer gets object records only once its route has been added; before that its section stays
    // empty.
    if (!record || !record->routeAdded)
    {
        ObjectLog(mCore, [&](Vorn::String& line)
                  { line << "ObjectManager_Network::SerializeContent SessionPeerId: " << peer << " not enabled"; });
        return false;
    }
    // The budget is relative to the current write position, while the record writer compares
    // absolute positions, so it is converted once here. With the stream at bit 1000 and a budget
    // of 4000, records must stop at bit 5000.
    ContentWriter part(*this, context, writer, writer.GetWritePosition() + context.budgetBits);
    bool remaining = false;
    // SerializeForPeer calls back into the writer for the objects it handles, so the records are
    // written during this call. What it leaves in remaining becomes the answer to the caller.
    mCommon->SerializeForPeer(mCore, peer, part, priorityPass, &remaining);
    return remaining;
}

// Writes one record as size field, compressed net id and agent data. The size is known only at the
// end, so its place is skipped first and filled in afterwards. A record that cannot be kept is
// undone by moving the write position back to start, so the stream holds whole records only.
bool ObjectManager_Network::SerializeNetObject(NetObject& object, U32 transmissionId, U32 end, U32 peer,
                                               BitStream& writer, U32 selection, bool priorityPass,
                                               U32) noexcept
{
    const U32 start = writer.GetWritePosition();
    // With fewer than 31 bits left no record is attempted, and the stream is left untouched.
    if (end < start + 31)
        return false;
    StreamSizeLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "--> Net object serialization: " << object.GetGuid().ToString()
                           << " data size available : " << (end - start);
                  });
    const U32 body = start + kRecordSizeBits;
    if (!writer.SetWritePosition(body))
    {
        writer.SetWritePosition(start);
        return false;
    }
    // The size field holds no more than its largest body: the agents are given no more room.
    const bool capped = end > body + kMaxRecordBits;
    // The agents get whichever comes first, the packet's end or the largest body the size field
    // can express. With body at bit 1000, the limit is 1000 plus kMaxRecordBits unless the packet
    // ends sooner.
    const U32 limit = capped ? body + kMaxRecordBits : end;
    U32 agentBits = 0;
    U16 netId = 0;
    U32 headerBits = kRecordSizeBits;
    // The record's statistics: its header (size, net id, agent mask) and all its bits.
    stats::StatsManager* statistics = mCommon ? mCommon->GetServices().statistics : nullptr;
    // The attempt opened here is closed further down by PostObjectEnd or PostObjectCancel. A new
    // return placed between them would have to close it too.
    if (statistics && statistics->IsEnabled(stats::STATS_OBJECT))
        statistics->PostObjectBegin(object.GetGuid().ToString().CStr(), object.GetDescriptor().GetObjectType());
    {
        // The object's lock covers both the net id lookup and the agents' writing, so the id and
        // the data come from the same state. It is released before the size is filled in or the
        // record undone.
        OptionalLockScope held(object.GetLock());
        netId = object.GetNetId(peer);
        // The id is the one this object has for the receiving peer, which is how that peer finds
        // it again in DeserializeContent. Zero means there is none: agentBits then stays 0 and the
        // record is undone below.
        if (netId != 0 && PeerChannelManager_Common::WriteCompressedU16(writer, netId) &&
            writer.GetWritePosition() <= limit)
        {
            // Measured from the stream rather than taken as a constant, because the compressed net
            // id has no fixed length.
            headerBits = writer.GetWritePosition() - start;
            SerializeRecord record;
            record.transmissionId = S32(transmissionId);
            record.bitLimit = limit;
            record.objectRefId = object.objectRefId;
            record.agentMask = selection;
            // The priority pass carries only the messages sent with an option word.
            record.readyOnly = priorityPass;
            object.NetSerialize(mCore, record, peer, writer, headerBits);
            agentBits = record.written;
        }
    }
    const U32 stop = writer.GetWritePosition();
    // Both conditions are needed. A header without agent bits would cost room and tell the peer
    // nothing, and a body past the limit would overrun the packet or the size field.
    if (agentBits != 0 && stop <= limit)
    {
        StreamSizeLog(mCore, [&](Vorn::String& line)
                      { line << "--> result : succeed ( stream size " << stop << " <= " << end; });
        // Goes back to the reserved place, writes the size and returns to the end, so that the
        // next record follows directly. The size counts the body only: with body at bit 1000 and
        // stop at 1400 the field holds 400.
        writer.SetWritePosition(start);
        WriteSize(writer, stop - body);
        writer.SetWritePosition(stop);
        if (statistics)
            statistics->PostObjectEnd(headerBits, stop - start);
        return true;
    }
    if (statistics)
        statistics->PostObjectCancel();
    if (agentBits != 0)
        StreamSizeLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "--> result : failed ( stream size " << stop << " > " << end
                               << " --- serializedAgentBits " << agentBits << " ) ";
                      });
    // Drops everything written since start, including the reserved size field, so a later object
    // can use the same room.
    writer.SetWritePosition(start);
    if (capped && netId != 0)
    {
        // Nothing of it fits a record: it is left out of this packet, not the rest of the pass.
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::SerializeNetObject - record over " << kMaxRecordBits
                           << " bits left out (ObjectId " << object.GetGuid().ToString() << ") (PeerId " << peer
                           << ")";
                  },
                  LOG_WARNING);
        // Since the caller gets true although nothing was written, the object's observer is asked
        // to request serialization for this peer again.
        if (AgentObserverImplementation* latch = object.GetAgentObserver())
            latch->RequestSerialize(mCore, peer, true);
        return true;
    }
    // Reached when the packet's own end was the limit, or when the object has no net id for the
    // peer. The stream is back where it was on entry.
    return false;
}

// Walks the section record by record. Each record is read inside its own bounds and the position
// is then forced to its end, so a record that is unknown, refused or half read does not disturb
// those after it. Only a size field that cannot be read or does not fit ends the walk early.
void ObjectManager_Network::DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept
{
    const U32 start = reader.GetReadPosition();
    const U32 sectionEnd = start + context.lengthBits;
    const U32 written = reader.GetWritePosition();
    const S32 sender = context.sessionPeerId;
    // Lookups use the local peer, not the sender, because the sender wrote the net id that the
    // object has for the receiving peer.
    const U32 local = mCommon ? mCommon->GetLocalPeer() : 0;
    // The subtraction is unsigned and would wrap to a large value past the end of the section, so
    // the second position test is needed as well. A remainder too short for a size field ends the
    // loop without being read.
    while (mCommon && sender >= 0 && sectionEnd - reader.GetReadPosition() >= kRecordSizeBits &&
           reader.GetReadPosition() < sectionEnd)
    {
        U32 size = 0;
        if (!ReadSize(reader, size))
            break;
        const U32 body = reader.GetReadPosition();
        // Compared against the room left instead of adding size to body, which could overflow. The
        // loop test guaranteed a whole size field, so body is at most sectionEnd and the
        // subtraction cannot wrap. With 50 bits left, a size of 60 stops the section, since the
        // next record's start is no longer known.
        if (size > sectionEnd - body)
        {
            ObjectLog(mCore, [&](Vorn::String& line)
                      { line << "ObjectManager_Network::DeserializeContent - record size past the section"; });
            break;
        }
        // The record's reader ends with the record: a lying body cannot read into the next one.
        reader.SetWritePosition(body + size);
        bool read = false;
        U16 netId = 0;
        if (PeerChannelManager_Common::ReadCompressedU16(reader, netId))
            if (NetObject* object = GetNetObject(S32(local), netId))
            {
                OptionalLockScope held(object->GetLock());
                // Data is taken only for an object that is not waiting for deletion and that has a
                // route to the sender. Otherwise read stays false and the record is logged as
                // skipped.
                if (object->GetState() != NetObject::DELAYED_DELETE && object->HasRoute(U32(sender)))
                {
                    ReceiveRecord record;
                    read = object->NetDeserialize(mCore, record, U32(sender), reader).GetCode() >= 0;
                }
            }
        // A successful read that did not end exactly at the record's end is reported too, as the
        // two sides then disagree about the layout. Only the log is affected; what the object has
        // already read is not undone.
        if (!read || reader.GetReadPosition() != body + size)
            ObjectLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::DeserializeContent - record skipped (ObjectNetId "
                               << netId << ")(SessionPeerId " << U32(sender) << ")";
                      },
                      LOG_TRACE);
        // Gives the stream its full length back, without which the next size field could not be
        // read, then jumps to the record's end however much of it was consumed.
        reader.SetWritePosition(written);
        reader.SetReadPosition(body + size);
        if (reader.GetReadPosition() - start >= context.lengthBits)
        {
            WriteLogLine(mCore, LogChannel(LOG_NETOBJECTSERIALIZE), LOG_INFO, [](Vorn::String& line)
                         { line << "ObjectManager_Network::DeserializeContent Completed"; });
            break;
        }
    }
    StreamSizeLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::DeserializeContent data size in bits : "
                           << (reader.GetReadPosition() - start);
                  });
    // The section is the manager's whole: what no record could use is passed over.
    reader.SetReadPosition(sectionEnd);
}

// --- Object messages ---------------------------------------------------------------------------

U8* ObjectManager_Network::MessageScratch() noexcept
{
    // The buffer is allocated at the first message and reused afterwards. It is shared by all
    // messages of this manager, so its content is good only until the next one is serialized. Null
    // means the allocation failed.
    if (mMessageScratch.Count() < kMessageScratchBytes && !mMessageScratch.Resize(kMessageScratchBytes))
        return nullptr;
    return mMessageScratch.Data();
}

// Reduces the three message events to one set of arguments for ForwardObjectMessage. An event that
// is neither a unicast nor a broadcast is cast to SendReplicaMessage, so no other event type may
// be passed in.
EResult ObjectManager_Network::OnObjectMessage(const object::inEvent::ObjectMessageEvent& event,
                                               const char*) noexcept
{
    namespace in = object::inEvent;
    U32 kind = EntryKind::REPLICA_MESSAGE, entry = 0;
    // Stays -1 unless the event is a unicast; ForwardObjectMessage reads -1 as no particular peer.
    S32 target = -1;
    DataContainer* message = nullptr;
    U32 option = U32(event.option);
    if (IsA<in::SendMasterUnicast>(event))
    {
        const auto& unicast = static_cast<const in::SendMasterUnicast&>(event);
        kind = EntryKind::MASTER_UNICAST;
        entry = unicast.entryId.GetId();
        target = unicast.peer;
        message = const_cast<DataContainer*>(unicast.container.Get());
    }
    else if (IsA<in::SendMasterBroadcast>(event))
    {
        const auto& broadcast = static_cast<const in::SendMasterBroadcast&>(event);
        kind = EntryKind::MASTER_BROADCAST;
        entry = broadcast.entryId.GetId();
        message = const_cast<DataContainer*>(broadcast.container.Get());
    }
    else
    {
        const auto& replica = static_cast<const in::SendReplicaMessage&>(event);
        entry = replica.entryId.GetId();
        message = const_cast<DataContainer*>(replica.container.Get());
        // A replica's message carries no option word whatever the event holds, so it never raises
        // the object's priority below.
        option = 0;
    }
    // A latency probe is stamped when the network side takes it for sending.
    LatencyManager_Main* latency = mCommon ? mCommon->GetServices().latency : nullptr;
    // The hooks have to run before ForwardObjectMessage, which serializes the container; a stamp
    // set later would not be in the sent bits. Unicasts and messages for an unknown object are not
    // stamped.
    if (latency && message && kind != EntryKind::MASTER_UNICAST && GetNetObject(event.objectRefId))
    {
        const S32 session = SessionRefIdOfObject(event.objectRefId);
        if (kind == EntryKind::MASTER_BROADCAST)
            latency->HookSendMasterBroadcast(*message, session);
        else
            latency->HookSendReplicaMessage(*message, session);
    }
    return ForwardObjectMessage(event.objectRefId, kind, entry, message, target, event.sessionStep,
                                event.GetReplyTo(), event.GetCookie(), option);
}

// Checks that the object may send this kind of message, serializes the container once into the
// scratch buffer and queues it on the object in parts. The checks come first, so a refused message
// costs neither serialization nor allocation.
EResult ObjectManager_Network::ForwardObjectMessage(S32 objectRefId, U32 kind, U32 entryId, DataContainer* message,
                                                    S32 target, U32 sessionStep, S32 requester, U64 requestValue,
                                                    U32 option) noexcept
{
    const NameId entry = NameId::FromId(entryId);
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::ForwardObjectMessage - (ObjectRefId " << U32(objectRefId)
                       << ")(NetProtocolEntryType " << KindName(kind) << ")(ProtocolEntryId " << NameText(entry)
                       << ")(TargetPeerId " << U32(target) << ")";
              });
    NetObject* object = GetNetObject(objectRefId);
    if (!object || !message || !mCommon)
        return LogFailure(mCore);
    const bool master = object->GetRole() == NetObject::ROLE_MASTER;
    // The service unicast has its own rules: the container must be of the service type and name
    // the same replica net id that the object has for the target. A mismatch would mean that the
    // message is meant for another replica.
    if (entryId == ObjectTypeRegistry_Common::ServiceUnicastEntryId().GetId())
    {
        if (!IsA<CServiceUnicastDataContainer>(*message))
            return LogFailure(mCore);
        OptionalLockScope held(object->GetLock());
        const auto& service = static_cast<const CServiceUnicastDataContainer&>(*message);
        if (target < 0 || service.replicaNetId != object->GetNetId(U32(target)))
            return LogFailure(mCore);
        if (!object->HasRoute(U32(target)))
            return LogFailure(mCore, EResult::RouteNotAvailable);
    }
    else
    {
        // A replica may send only once it is initialized. For a master the state is not tested;
        // its unicast needs a link state for the target peer instead.
        if (!master && object->GetState() != NetObject::INITIALIZED)
            return LogFailure(mCore);
        if (master && kind == EntryKind::MASTER_UNICAST &&
            (target < 0 || !object->GetRoutes().GetPeerLinkState(mCore, U32(target))))
            return LogFailure(mCore, EResult::NoRouteToTargetPeer);
    }
    // Direction and role must agree: replica messages come from replicas, broadcasts and unicasts
    // from the master. The test is true for a master sending a replica message and for a replica
    // sending either master kind.
    if (master == (kind == EntryKind::REPLICA_MESSAGE))
        return LogFailure(mCore);
    // The entry must be registered for this object type and this kind of message. Without a
    // registry no entry can be confirmed, so that gets the same answer.
    if (!mRegistry ||
        !mRegistry->FindObjectEntry(object->GetDescriptor().GetObjectType().GetId(), U16(kind), entryId))
        return EResult::UnregisteredProtocolEntryId;
    // A target without a route is no error here: the message is dropped and the caller gets Ok.
    // The value -1 names no single peer and skips the test.
    if (target != -1 && !object->HasRoute(U32(target)))
    {
        ObjectLog(mCore, [](Vorn::String& line) { line << EResult(EResult::Ok).ToString(); });
        return EResult::Ok;
    }

    U8* scratch = MessageScratch();
    if (!scratch)
        return LogFailure(mCore);
    BitStream stream(kMessageScratchBytes, scratch);
    if (SerializeDataContainer(*message, stream).HasFailed())
        return LogFailure(mCore);
    const U32 total = stream.GetWritePosition();
    // Rounds up, so a total of two full parts plus one bit gives three parts. An empty message
    // still gives one part of 0 bits, because the receiver has to get the entry id and the
    // last-part flag even without a payload.
    const U32 count = total == 0 ? 1 : (total + ObjectOutgoingMessage::PART_BITS - 1) / ObjectOutgoingMessage::PART_BITS;
    // Type and stamp are taken once before the loop, so that all parts of a message carry the same
    // values.
    const NameId payloadType = NameId::FromId(GetMostDerivedTypeId(*message));
    const U32 stamp = object->GetServices().GetSessionTime(mCore, U32(mSessionRefId));
    EResult result = EResult::Ok;
    for (U32 index = 0; index < count; ++index)
    {
        const U32 offset = index * ObjectOutgoingMessage::PART_BITS;
        const U32 rest = total - offset;
        // Every part but the last is full. For a total of two full parts plus one bit, the third
        // part has a single bit.
        const U32 bits = rest < ObjectOutgoingMessage::PART_BITS ? rest : ObjectOutgoingMessage::PART_BITS;
        const bool last = index + 1 == count;
        auto* part = NewObject<ObjectOutgoingMessage>();
        if (!part)
            return LogFailure(mCore);
        part->orderingKey = option;
        part->entryId = entry;
        part->payloadTypeId = payloadType;
        part->targetPeer = target;
        part->stamp = stamp;
        part->serial = sessionStep;
        part->flags = U8((kind != EntryKind::REPLICA_MESSAGE ? ObjectOutgoingMessage::FLAG_FROM_MASTER : 0) |
                         (last ? ObjectOutgoingMessage::FLAG_LAST : 0) |
                         (count > 1 ? ObjectOutgoingMessage::FLAG_MULTI_PART : 0));
        // One delivery report per message: the last part's; a broadcast reports none.
        if (last && requester != -1 && kind != EntryKind::MASTER_BROADCAST)
        {
            part->flags |= ObjectOutgoingMessage::FLAG_REPORT;
            part->SetRequester(object->GetServices().poster, requester, requestValue);
        }
        // The offset is in bytes while the length is in bits, so PART_BYTES and PART_BITS must
        // describe the same size. Parts therefore begin on whole bytes and need no shifting.
        part->SetPayload(scratch + index * ObjectOutgoingMessage::PART_BYTES, bits);
        if (option != 0)
            object->priority = 1;
        // The push takes one reference; this one is kept until the report flag is settled.
        part->AddRef();
        {
            OptionalLockScope held(object->GetLock());
            if (kind == EntryKind::REPLICA_MESSAGE)
                result = object->SendReplicaMessage(mCore, part, 0, 0);
            else if (kind == EntryKind::MASTER_BROADCAST)
            {
                result = object->SendMasterBroadcast(mCore, part, 0, 0);
                // A broadcast that finds no peer to go to is not a failure for the sender.
                if (result.GetCode() == EResult::NoRouteToTargetPeer)
                    result = EResult::Ok;
            }
            else
                result = object->SendMasterUnicast(mCore, part, 0, 0);
        }
        // The report is kept only when the send answers OkAsync. With any other code the caller
        // already has the final result, and a later report would answer the request a second time.
        if (result.GetCode() != EResult::OkAsync)
            part->flags &= U8(~ObjectOutgoingMessage::FLAG_REPORT);
        part->Release();
        // A broadcast carries no delivery report, so the caller must not be told to wait for one.
        if (kind == EntryKind::MASTER_BROADCAST && result.GetCode() == EResult::OkAsync)
            result = EResult::Ok;
    }
    return result;
}

// --- Settings of one object --------------------------------------------------------------------

ObjectProxy* ObjectManager_Network::FindSettableProxy(S32 handle, const char* name, EResult& answer) noexcept
{
    // The answer and the returned proxy say different things. A missing proxy gives ProxyNotFound;
    // a replica gives Ok but null, so the request is accepted and nothing is stored; a master that
    // is not set up, or is already active or bound, gives Failed. Only a master that is set up and
    // not yet active or bound is returned for writing.
    ObjectProxy* proxy = FindTracedProxy(handle, name);
    answer = !proxy                                    ? EResult(EResult::ProxyNotFound)
             : proxy->role == ObjectProxy::ROLE_REPLICA ? EResult(EResult::Ok)
             : !proxy->setUp || proxy->active || proxy->bound ? EResult(EResult::Failed)
                                                              : EResult(EResult::Ok);
    return proxy && proxy->role != ObjectProxy::ROLE_REPLICA && answer.GetCode() == EResult::Ok ? proxy : nullptr;
}

EResult ObjectManager_Network::SetReplicationMode(const object::inEvent::SetReplicationMode& request) noexcept
{
    EResult answer;
    // The answer is filled in by the lookup in every case, so it is returned as it stands whether
    // or not the mode was stored.
    if (ObjectProxy* proxy = FindSettableProxy(request.objectRefId, "object::inEvent::SetReplicationMode", answer))
        proxy->replicationMode = request.mode;
    return answer;
}

EResult ObjectManager_Network::SetMigrationMode(const object::inEvent::SetMigrationMode& request) noexcept
{
    EResult answer;
    if (ObjectProxy* proxy = FindSettableProxy(request.objectRefId, "object::inEvent::SetMigrationMode", answer))
        proxy->migrationSettings = request.mode;
    return answer;
}

EResult ObjectManager_Network::UpdateObjectDescriptor(const object::inEvent::UpdateObjectDescriptor& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::UpdateObjectDescriptor");
    if (!proxy)
        return EResult::ProxyNotFound;
    const DataContainer* given = request.descriptor.Get();
    DataContainer* own = proxy->descriptor.Get();
    // Both descriptors must have the same most derived type, since AssignFrom copies one
    // container's content into the other.
    if (!given || !own || GetMostDerivedTypeId(*given) != GetMostDerivedTypeId(*own))
        return EResult::Failed;
    own->AssignFrom(*given);
    // A proxy that is not bound has no network object to update, so changing its own descriptor is
    // enough.
    NetObject* object = proxy->bound ? proxy->netObject : nullptr;
    if (!object)
        return EResult::Ok;
    ObjectDescriptor& replicated = object->GetDescriptor();
    if (GetMostDerivedTypeId(replicated) != GetMostDerivedTypeId(*own))
        return EResult::Failed;
    // Copies from the proxy's descriptor, just updated, so the proxy and the network object hold
    // the same values.
    replicated.AssignFrom(*own);
    return EResult::Ok;
}

EResult ObjectManager_Network::Refresh(const object::inEvent::Refresh& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::Refresh");
    if (!proxy)
        return EResult::Failed;
    NetObject* object = proxy->bound ? proxy->netObject : nullptr;
    if (!object)
        return LogFailure(mCore);
    // Only a replica reads a memento on refresh. A master is answered with Ok and nothing is read.
    if (object->GetRole() == NetObject::ROLE_MASTER)
        return LogFailure(mCore, EResult::Ok);
    if (!object->IsReady())
        return LogFailure(mCore);
    return object->ReadMemento(mCore, false);
}

EResult ObjectManager_Network::SetRefreshRate(const object::inEvent::SetRefreshRate& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::SetRefreshRate");
    // Without a bound object the rates are dropped, and the answer is still Ok.
    if (NetObject* object = proxy && proxy->bound ? proxy->netObject : nullptr)
        object->SetRefreshRate(mCore, request.peer, request.entryId.GetId(), U32(request.rates[0]),
                               U32(request.rates[1]), U32(request.rates[2]));
    return EResult::Ok;
}

EResult ObjectManager_Network::MementoActivation(const object::inEvent::MementoActivation& request) noexcept
{
    // Uses the plain lookup instead of the traced one, because this request's trace line also
    // shows the entry and the wanted activation.
    ObjectProxy* proxy = FindProxyWithHandleId(request.objectRefId);
    if (!proxy)
    {
        Trace("[[E_IN ]]", "object::inEvent::MementoActivation",
              NetworkHandleDetails("Proxy not found ", request.objectRefId));
        return EResult::Ok;
    }
    Vorn::String details = NetworkGuidDetails(proxy->guid);
    details << "(protocolEntryId " << NameText(request.entryId) << ")(activation "
            << U32(request.active) << ")";
    Trace("[[E_IN ]]", "object::inEvent::MementoActivation", details);
    NetObject* object = proxy->bound ? proxy->netObject : nullptr;
    if (!object)
        return LogFailure(mCore);
    EResult result;
    {
        OptionalLockScope held(object->GetLock());
        result = object->ActivateMemento(mCore, request.entryId.GetId(), request.active);
    }
    // Only a positive code from a master is passed on to the other peers; the broadcast's result
    // then replaces the local one. Zero, negative codes and any result on a replica go straight
    // back to the caller. The lock is already released when the broadcast is sent.
    if (result.GetCode() > 0 && object->GetRole() == NetObject::ROLE_MASTER)
        return MementoActivationBroadcast(*object);
    return result;
}

EResult ObjectManager_Network::MementoActivationBroadcast(const NetObject& object) noexcept
{
    Vorn::String details = NetworkGuidDetails(object.GetGuid());
    details << "(DeactivatedMementoAgents " << object.GetDeactivatedMask() << ")";
    Trace("[[M_OUT]]", "object::MementoActivationBroadcast", details);
    MementoActivationEvent activation;
    // The net id is the one the object has for the local peer, the master's own. The receiver
    // therefore looks it up together with the sender's peer id, unlike the object records, which
    // carry the receiver's id.
    activation.netId.Set(object.GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    // Sends the whole mask and not just the entry that changed, so a replica needs no earlier
    // message to understand it.
    activation.deactivatedMementoAgents.Set(object.GetDeactivatedMask());
    return SendToPeer<peerChannel::inEvent::SendPeerBroadcast>(
        *this, -1, "PeerChannel.ObjectManager.MementoActivationBroadcast", activation);
}

EResult ObjectManager_Network::OnMementoActivationMessage(const DataContainer* message, S32 sender) noexcept
{
    // A null message or one of another type is ignored and answered with Ok.
    if (!message || !IsA<MementoActivationEvent>(*message))
        return EResult::Ok;
    const auto& activation = static_cast<const MementoActivationEvent&>(*message);
    const U16 netId = activation.netId.Get();
    const U32 mask = activation.deactivatedMementoAgents.Get();
    // The pair of sender and net id names the object here, matching how MementoActivationBroadcast
    // fills in the id.
    NetObject* object = GetNetObject(sender, netId);
    if (!object)
    {
        Vorn::String details;
        details << ": (ObjectNetId" << netId << ")(SessionPeerId " << U32(sender) << ")";
        Trace("[[M_IN ]]", "object::MementoActivation", details);
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnMementoActivationMessage - Object not found(SessionPeerId "
                           << U32(sender) << ")(ObjectNetId " << netId << ")";
                  });
        // An activation for an object this peer does not know is logged and dropped; it is not
        // treated as an error.
        return EResult::Ok;
    }
    Vorn::String details = NetworkGuidDetails(object->GetGuid());
    details << "(SessionPeerId " << U32(sender) << ")";
    Trace("[[M_IN ]]", "object::MementoActivation", details);
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnMementoActivationMessage DeactivatedMementoAgents =" << mask
                       << "(ObjectId " << object->GetGuid().ToString() << ")";
              });
    // Held until the method returns, so the mask is applied under the same lock that serialization
    // takes.
    OptionalLockScope held(object->GetLock());
    object->OnMementoActivation(mCore, mask);
    return EResult::Ok;
}

} // namespace nimbral::sonvel
