/*
 * Keeps a session's net objects findable by GUID and by peer and net id, drives their agents'
 * steps and carries object events between the cores. Both indexes are sorted vectors, so every
 * insertion goes in at the position a binary search gives. An agent pass runs updates, then
 * synchronize steps; serialization to a peer is a separate call that takes the objects waiting for
 * that peer and asks the unfinished ones again. Creation starts here with a reference id, goes as
 * an internal event to the network half's handler, and is answered through PostCreateResult.
 */
#include "nimbral/objects/ObjectManager_Common.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/IncomingMessage.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

namespace nimbral::sonvel
{
namespace
{
// Gives an empty text for a null descriptor, so the log lines can print a refused request too.
Vorn::String GuidText(const ObjectDescriptor* descriptor) noexcept
{
    return descriptor
               ? ObjectGUID(descriptor->GetGuid().GetData(), descriptor->GetGuid().GetCount()).ToString()
               : Vorn::String();
}

} // namespace

// Defined here so that the header needs only the name. The object and its agents reach the pools
// through the pointers in mServices, not through this type.
struct ObjectManager_Common::Pools
{
    explicit Pools(U32 maxIncoming) noexcept : incoming(maxIncoming) {}
    TransmissionMessagePool transmissions{"CTransmissionMessage.Object", 64, Vorn::ObjectPool::NO_LIMIT, 0.0f};
    TransmissionTouchedBitsPool touchedBits{"CTransmissionTouchedBits.Object", 64, Vorn::ObjectPool::NO_LIMIT,
                                            0.0f};
    // The two transmission pools grow without limit; this one is bounded by maxIncomingMessages,
    // because its use depends on what peers send.
    IncomingMessagePool incoming;
};

ObjectManager_Common::ObjectManager_Common(const Parameters& parameters, U32 localPeer) noexcept
    : mParameters(parameters), mLocalPeer(localPeer), mGroupObservers(parameters.locking),
      mObserver(parameters.maxPeers, parameters.locking), mObjectTableLock(parameters.locking)
{
    // The sizes of these two vectors are the bounds that peer numbers are checked against: with
    // maxPeers 32, peers 0 to 31 have a table and peer 32 is refused.
    mNetIdTables.Resize(parameters.maxPeers);
    mSessionPeers.Resize(parameters.maxPeers);
    mPools = NewObject<Pools>(parameters.maxIncomingMessages);
    // When the allocation fails, the three pool pointers in mServices keep their initial values
    // and construction goes on.
    if (mPools)
    {
        mServices.messageTransmissionPool = &mPools->transmissions;
        mServices.touchedBitsPool = &mPools->touchedBits;
        mServices.incomingPool = &mPools->incoming;
    }
    mServices.factory = ObjectFactory::GetCurrent();
    // Agents run on the network thread: their events leave from its core.
    mServices.poster = &mNetworkPoster;
    mServices.latency = parameters.latency;
    mServices.statistics = parameters.statistics;
}

ObjectManager_Common::~ObjectManager_Common()
{
    // The body runs before the members are destroyed, so whatever uses the pools through mServices
    // must be finished by now.
    DeleteObject(mPools);
}

// The half is fixed when the poster is built, unlike GetCore, which looks at the calling thread.
// The network poster falls back to the main core while no network core is set; null only when the
// chosen core and the fallback are both missing.
CoreImpl* ObjectManager_Common::CorePoster::Core() const noexcept
{
    return mNetwork && mCommon.GetNetworkCore() ? mCommon.GetNetworkCore() : mCommon.GetMainCore();
}

// Posts with flag 1, so the target may run before this returns if it belongs to the calling
// thread. The sender is overwritten with the core that posts.
EResult ObjectManager_Common::CorePoster::PostEvent(Event& event, S32 target) noexcept
{
    CoreImpl* core = Core();
    if (!core)
        return EResult::Failed;
    event.SetSender(core);
    return core->TrySync(core, &event, target, 1);
}

// Calls the target's handler directly instead of posting, with an empty call record, and returns
// the handler call's result.
EResult ObjectManager_Common::CorePoster::CallFunction(Event& function, S32 target) noexcept
{
    CoreImpl* core = Core();
    if (!core)
        return EResult::Failed;
    function.SetSender(core);
    return core->CallHandler(core, CallRecord{}, &function, target);
}

ObjectEventPoster& ObjectManager_Common::GetPoster(bool network) noexcept
{
    return network ? static_cast<ObjectEventPoster&>(mNetworkPoster) : mMainPoster;
}

// Updates come first and the change list is taken only afterwards, so a change that an update
// registers for this dispatcher is synchronized in the same pass. Objects deleted since they were
// listed are skipped by their state.
void ObjectManager_Common::RunAgentPass(LogContext* engine, U32 dispatcher) noexcept
{
    for (NetObject* object : mObserver.TakeUpdateList())
        if (object->GetState() != NetObject::DELETED)
            object->Update(engine);
    RunChangeListPass(engine, dispatcher);
}

void ObjectManager_Common::RunChangeListPass(LogContext* engine, U32 dispatcher) noexcept
{
    for (NetObject* object : mObserver.TakeChangeList(dispatcher))
        if (object->GetState() != NetObject::DELETED)
        {
            object->Synchronize(engine);
            // Called after every synchronize step, since that step is what can make a replica
            // ready.
            NoteReadyReplica(*object);
        }
}

// Works in two stages: first every waiting object's decision is collected, then the parts are
// written. Taking the lists empties the requests, so each object not written must be asked again
// or it would be forgotten. An object with a priority message can be written in both passes and
// then counts twice: three sendable objects, one of them with priority, give 4.
U32 ObjectManager_Common::SerializeForPeer(LogContext* engine, U32 peer, ObjectPartWriter& writer,
                                           bool priorityPass, bool* remaining) noexcept
{
    // The decision is taken once and kept, so that the priority pass and the normal pass act on
    // the same code and agent mask.
    struct Candidate
    {
        // 0 writes the object's part, 2 and 3 go to the writer as route decisions, and 1, the
        // starting value, sends nothing.
        U32 code;
        U32 mask;
        NetObject* object;
    };
    Vorn::Vector<Candidate> candidates;
    U32 prioritised = 0;
    // Requests made with the flag true, as for objects left over from an earlier packet, are taken
    // first and so get the first chance at the space.
    for (bool full : {true, false})
        for (NetObject* object : mObserver.TakeSerializeList(peer, full))
        {
            Candidate candidate{1, 0, object};
            object->IsSerializationNeeded2(engine, peer, candidate.mask, candidate.code);
            if (!candidates.PushBack(candidate))
            {
                // Out of memory: the object waits for the next packet.
                mObserver.OnRequestSerialize(engine, *object, peer, true);
                continue;
            }
            // Counts only the objects that have a priority message, so that the priority pass is
            // skipped when there are none.
            prioritised += object->priority != 0;
        }
    // From the candidate given on, every object is left for the next packet.
    const auto leave = [&](U32 from)
    {
        // Includes the object at the given index: of five candidates, leave(3) asks again for
        // numbers 3 and 4.
        for (U32 index = from; index < candidates.Count(); ++index)
        {
            // Through the object's own latch, so that a later request does not enter it twice.
            NetObject& object = *candidates[index].object;
            if (AgentObserverImplementation* latch = object.GetAgentObserver())
                latch->RequestSerialize(engine, peer, true);
            else
                mObserver.OnRequestSerialize(engine, object, peer, true);
        }
        if (remaining)
            *remaining = true;
    };
    if (remaining)
        *remaining = false;
    U32 written = 0;
    if (priorityPass && prioritised != 0)
    {
        // Tells the writer which pass it is in; it has to be cleared on both ways out of this
        // block, or the normal pass would be written as priority.
        writer.priorityPass = true;
        for (const Candidate& candidate : candidates)
        {
            NetObject& object = *candidate.object;
            if (!object.priority)
                continue;
            // Cleared before the decision is looked at, so an object that may not be sent now
            // loses its priority as well. A failed write sets it again below.
            object.priority = 0;
            if (candidate.code != 0)
                continue;
            if (!writer.WritePart(engine, object, peer, candidate.mask))
            {
                object.priority = 1;
                writer.priorityPass = false;
                // The normal pass has not run for any object yet, so all are left, including those
                // whose priority part is already written.
                leave(0);
                return written;
            }
            ++written;
        }
        writer.priorityPass = false;
    }
    // Goes over all candidates again, also those the priority pass wrote, with the masks found at
    // the start.
    for (U32 index = 0; index < candidates.Count(); ++index)
    {
        const Candidate& candidate = candidates[index];
        NetObject& object = *candidate.object;
        if (candidate.code == 0)
        {
            if (!writer.WritePart(engine, object, peer, candidate.mask))
            {
                // The object whose write failed is left too, and OnHandled is not called for it;
                // the earlier ones are done.
                leave(index);
                return written;
            }
            // Without a priority pass the mark is still set here, and this write has covered it.
            object.priority = 0;
            ++written;
        }
        else if (candidate.code == 2 || candidate.code == 3)
            writer.OnRouteDecision(engine, object, peer, candidate.code);
        // Reached for every decision code, also when nothing was written.
        writer.OnHandled(engine, object, peer);
    }
    return written;
}

// Without an engine the route gets clock 0. A peer number out of range, or a peer whose stream is
// not known, gets the plain route without session step and window.
void ObjectManager_Common::AddRoute(LogContext* engine, NetObject& object, U32 peer) noexcept
{
    const U32 clock = engine ? engine->GetClockMilliseconds() : 0;
    const SessionPeer* record = GetSessionPeer(peer);
    if (record && record->window)
        object.AddRoute(engine, peer, record->sessionStep, record->window, clock);
    else
        object.AddRoute(peer, clock);
}

// Halves the range until low meets high. In a table with ids 1, 2, 4 and 7, id 3 gives position 2,
// where it would be inserted. An id above all others gives Count(), so callers must test the
// position before reading the entry.
U32 ObjectManager_Common::LowerBound(const NetIdTable& table, U16 netId) noexcept
{
    U32 low = 0, high = table.Count();
    while (low < high)
    {
        const U32 middle = low + (high - low) / 2;
        if (table[middle].netId < netId)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Same search over the GUID index, comparing through the stored pointers. It takes no lock itself;
// the callers here hold the object-table lock.
U32 ObjectManager_Common::GuidLowerBound(const ObjectGUID& guid) const noexcept
{
    U32 low = 0, high = mObjectsByGuid.Count();
    while (low < high)
    {
        const U32 middle = low + (high - low) / 2;
        if (*mObjectsByGuid[middle].guid < guid)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Ids are given out in turn from the last one used, which delays the reuse of freed ids. With
// maximum 5, last id 4 and ids 1 and 5 taken, the search tries 5, wraps to 1 and settles on 2. All
// checks come before the object or either index is changed.
EResult ObjectManager_Common::InsertNetObject(LogContext* engine, NetObject& object) noexcept
{
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "ObjectManager_Common::InsertNetObject " << object.Describe(); });
    // The main thread's peer loss reads the tables too.
    OptionalLockScope held(mObjectTableLock);
    const U32 local = mLocalPeer;
    const U16 maximum = mParameters.maxObjectNetId;
    const auto fail = [&]()
    {
        const EResult failed(EResult::Failed);
        ObjectLog(engine, [&](Vorn::String& line) { line << failed.ToString(); });
        return failed;
    };
    if (local >= mNetIdTables.Count() || maximum == 0)
        return fail();
    NetIdTable& table = mNetIdTables[local];

    // Ids run from 1 to the maximum, as 0 stands for no id. Testing before adding keeps 0xFFFF
    // from wrapping to 0.
    const auto next = [maximum](U16 id) { return id >= maximum ? U16(1) : U16(id + 1); };
    U16 candidate = next(mLastObjectNetId);
    // Stored at once, so the last id moves on even when the insertion is refused further down.
    mLastObjectNetId = candidate;
    U32 position = LowerBound(table, candidate);
    U32 tried = 1;
    // Walk the sorted table in step with the candidate until it finds a gap.
    while (position < table.Count() && table[position].netId == candidate)
    {
        // After as many tries as there are ids, every id is in use; without this count a full
        // table would loop for ever.
        if (tried >= maximum)
            return fail();
        const U16 following = next(candidate);
        ++tried;
        // A smaller following id means the wrap to 1, so the walk restarts at the table's first
        // entry.
        position = following < candidate ? 0 : position + 1;
        candidate = following;
        mLastObjectNetId = candidate;
        if (position < table.Count() && table[position].netId < candidate)
            position = LowerBound(table, candidate);
    }

    // A GUID may be in the index only once, as the searches by GUID look at a single entry.
    if (GuidLowerBound(object.GetGuid()) < mObjectsByGuid.Count() &&
        *mObjectsByGuid[GuidLowerBound(object.GetGuid())].guid == object.GetGuid())
        return fail();

    object.SetNetId(local, candidate);
    table.Insert(table.Begin() + LowerBound(table, candidate), NetIdEntry{candidate, &object});
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "*ObjectNetId : Inserting peer " << local << " ObjectNetId " << candidate; },
        LOG_TRACE);
    // The entry points to the GUID inside the object, so the GUID must not change while it is
    // indexed and the object must leave the index before it is freed.
    mObjectsByGuid.Insert(mObjectsByGuid.Begin() + GuidLowerBound(object.GetGuid()),
                          GuidEntry{&object.GetGuid(), &object});
    return EResult::Ok;
}

EResult ObjectManager_Common::RemovePeerNetId(LogContext* engine, U32 peer, U16 netId) noexcept
{
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "*ObjectNetId : Removing peer " << peer << " ObjectNetId " << netId; },
        LOG_TRACE);
    OptionalLockScope held(mObjectTableLock);
    if (peer >= mNetIdTables.Count())
        return EResult::Failed;
    NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    if (position >= table.Count() || table[position].netId != netId)
        return EResult::Failed;
    // Must come before the erase, after which this position holds another entry or none. The local
    // peer's id stays in the object, so it can still be read once the table has let it go.
    if (peer != mLocalPeer)
        table[position].object->SetNetId(peer, 0);
    table.EraseAt(position);
    return EResult::Ok;
}

// Refuses id 0 and an id the peer's table already holds, even for the same object, and changes
// nothing then. It takes no lock itself.
EResult ObjectManager_Common::InsertPeerNetId(U32 peer, U16 netId, NetObject& object) noexcept
{
    if (peer >= mNetIdTables.Count() || netId == 0)
        return EResult::Failed;
    NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    if (position < table.Count() && table[position].netId == netId)
        return EResult::Failed;
    object.SetNetId(peer, netId);
    table.Insert(table.Begin() + position, NetIdEntry{netId, &object});
    return EResult::Ok;
}

// Compares the object and not just the GUID, so that another object entered under the same GUID
// stays in the index.
bool ObjectManager_Common::RemoveFromGuidIndex(const NetObject& object) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    const U32 position = GuidLowerBound(object.GetGuid());
    if (position >= mObjectsByGuid.Count() || mObjectsByGuid[position].object != &object)
        return false;
    mObjectsByGuid.EraseAt(position);
    return true;
}

// The lock covers the search only; the returned object must be kept from being destroyed by other
// means while it is used.
NetObject* ObjectManager_Common::FindByGuid(const ObjectGUID& guid) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    const U32 position = GuidLowerBound(guid);
    if (position < mObjectsByGuid.Count() && *mObjectsByGuid[position].guid == guid)
        return mObjectsByGuid[position].object;
    return nullptr;
}

// Unlike FindByGuid it takes no lock, so a caller that can meet changes from another thread has to
// hold the object-table lock. An unknown peer or id gives null.
NetObject* ObjectManager_Common::FindByNetId(U32 peer, U16 netId) const noexcept
{
    if (peer >= mNetIdTables.Count())
        return nullptr;
    const NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    return position < table.Count() && table[position].netId == netId ? table[position].object : nullptr;
}

// Keeps the remaining wait unchanged over a pause: a deadline of 10000 shifted by 1500 becomes
// 11500.
void ObjectManager_Common::ShiftDelayedDeletes(U32 milliseconds) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    for (DelayedDelete& entry : mDelayedDeletes)
        entry.deadlineMs += milliseconds;
}

// Compares the most derived type, so a class derived from the registered one is refused as well.
EResult ObjectManager_Common::CheckDescriptorClass(const ObjectTypeRegistry_Common& registry,
                                                   const ObjectDescriptor& descriptor) noexcept
{
    const ObjectTypeRecord* type = registry.FindObjectType(descriptor.GetObjectType().GetId());
    if (!type || type->descriptorTypeId.GetId() != GetMostDerivedTypeId(descriptor))
        return EResult::Failed;
    return EResult::Ok;
}

// Thread index 1 is the network thread. Any other thread, a null engine or a missing network core
// gives the main core, which can itself be null.
CoreImpl* ObjectManager_Common::GetCore(LogContext* engine) const noexcept
{
    return engine && engine->GetThreadIndex() == 1 && mNetworkCore ? mNetworkCore : mMainCore;
}

EResult ObjectManager_Common::Post(LogContext* engine, Event& event, S32 target, S32 flag) noexcept
{
    CoreImpl* core = GetCore(engine);
    if (!core)
        return EResult::Failed;
    event.SetSender(core);
    return core->TrySync(core, &event, target, flag);
}

EResult ObjectManager_Common::Create(LogContext* engine, const object::inEvent::Create& request) noexcept
{
    // The class is checked before the cast, so a container of another class counts as no
    // descriptor and is refused below.
    const ObjectDescriptor* descriptor = request.container && IsA<ObjectDescriptor>(*request.container)
                                             ? static_cast<const ObjectDescriptor*>(request.container)
                                             : nullptr;
    const Vorn::String guidText = GuidText(descriptor);
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "[[E_IN ]] object::inEvent::Create: (GUID " << guidText << ") (Descriptor "
                       << (descriptor ? descriptor->Describe() : Vorn::String()) << ")(Role "
                       << (request.role == 0 ? "Master" : "Replica") << ")";
              });
    // Without a descriptor there is nothing to create either.
    if (request.sessionRefId == -1 || request.handlerRefId == -1 || !descriptor)
    {
        const EResult failed(EResult::Failed);
        // The requester hears of the refusal through the result event, with object reference -1,
        // while the caller gets it as the return value.
        PostCreateResult(engine, failed, request.GetReplyTo(), request.GetCookie(), -1, descriptor,
                         request.role, request.sessionRefId);
        ObjectLog(engine, [&](Vorn::String& line) { line << failed.ToString(); });
        return failed;
    }
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "ObjectManager_Common::Create ObjectDescriptor=" << descriptor->Describe(); });
    CoreImpl* core = GetCore(engine);
    S32 objectRefId = -1;
    // The session id is cut to 7 bits, the width PostCreateResult reads back from the reference
    // id.
    if (!core || core->AddHandlerReference(&objectRefId, request.handlerRefId,
                                           U32(request.sessionRefId) & 0x7Fu, "ObjectManager_Common", 1819)
                     .HasFailed())
    {
        const EResult failed(EResult::Failed);
        PostCreateResult(engine, failed, request.GetReplyTo(), request.GetCookie(), -1, descriptor,
                         request.role, request.sessionRefId);
        return failed;
    }
    object::internal::inEvent::Create create;
    create.SetReplyTo(request.GetReplyTo());
    create.SetCookie(request.GetCookie());
    create.objectRefId = objectRefId;
    create.role = request.role;
    if (!create.descriptor.SetCopy(*descriptor))
        create.descriptor.Set(*descriptor);
    // Notifications go to the new reference id, which forwards to the object's handler; the
    // handler's own id travels separately.
    create.notificationRefId = objectRefId;
    create.applicationHandlerRefId = request.handlerRefId;
    create.activationTime = core->GetClockMilliseconds();
    // Flag 0 queues the creation, so Ok here means only that it was handed over, not that the
    // object exists.
    const EResult posted = Post(engine, create, networkHandlerRefId, 0);
    // With the creation not posted nobody else would release the reference id registered above.
    if (posted.GetCode() < 0)
        core->RemoveHandler(objectRefId);
    return posted;
}

EResult ObjectManager_Common::PostCreateResult(LogContext* engine, const EResult& result, S32 replyTo,
                                               U64 cookie, S32 objectRefId,
                                               const ObjectDescriptor* descriptor, U32 role,
                                               S32 requestSessionRefId) noexcept
{
    // The answer shares the descriptor; the posted copy holds one of its own.
    object::resultEvent::Create created;
    // A valid reference id carries its session in bits 21 to 27: 10485769 is 5 * 2097152 + 9 and
    // gives session 5. Without one, the session of the request is used.
    created.Init(engine, result, cookie, objectRefId, role,
                 objectRefId != -1 ? S32((U32(objectRefId) >> 21) & 0x7Fu) : requestSessionRefId, descriptor);
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "[[E_OUT]] object::resultEvent::Create: (GUID " << GuidText(descriptor) << ") "; });
    // A requester that gave no reply address gets only the log line.
    if (replyTo != -1)
        Post(engine, created, replyTo, 0);
    return EResult::Ok;
}

// Order matters: the opening marker, then ReplicaResolved to the object's handler, then the
// closing marker. All three are posted with flag 1, so that what the handler sends while it is
// called falls between the markers.
EResult ObjectManager_Common::OnInvokeReplicaResolved(
    LogContext* engine, const object::internal::inEvent::InvokeReplicaResolved& event) noexcept
{
    const Vorn::String guidText = event.guid.ToString();
    ObjectLog(engine,
              [&](Vorn::String& line) {
                  line << "[[E_IN ]] object::internal::inEvent::InvokeReplicaResolved: (GUID " << guidText
                       << ") ";
              });
    // Picks the handler of the half whose thread is running, since flag 1 delivers at once only on
    // the target's own thread.
    const S32 own = engine && engine->GetThreadIndex() == 1 ? networkHandlerRefId : mainHandlerRefId;
    const auto sequence = [&](bool end)
    {
        CServiceUnicastDataContainer marker;
        // False opens the sequence and true closes it.
        marker.flag.Set(end);
        marker.replicaNetId = event.replicaNetId;
        object::inEvent::SendMasterUnicast unicast;
        unicast.objectRefId = event.objectRefId;
        unicast.peer = event.peer;
        unicast.entryId = NameId("ProtocolEntryId.ServiceUnicastEntry");
        unicast.container.Set(marker);
        return Post(engine, unicast, own, 1);
    };
    const EResult started = sequence(false);
    if (started.GetCode() < 0)
    {
        // A handler that is already gone is not logged as a failure to start, but its code is
        // returned like any other.
        if (started.GetCode() != EResult::HandlerAlreadyRemoved)
            ObjectLog(engine,
                      [](Vorn::String& line)
                      {
                          line << "ObjectManager_Common::OnInvokeReplicaResolved - Fail to start replica "
                                  "initialization sequence";
                      });
        return started;
    }
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "[[E_OUT]] object::outEvent::ReplicaResolved: (GUID " << guidText << ") "; });
    object::outEvent::ReplicaResolved resolved;
    resolved.objectRefId = event.objectRefId;
    resolved.peer = event.peer;
    Post(engine, resolved, event.notificationRefId, 1);
    // Sent whatever the post to the handler gave, so that an opened sequence gets its closing
    // marker; neither result changes the Ok returned.
    sequence(true);
    return EResult::Ok;
}
} // namespace nimbral::sonvel
