/*
 * Measures latency along the replication path with a probe object that carries timestamps.
 * Starting observes the latency group and posts the creation of a master object; the answer,
 * matched by request number, moves its handler from mPending to mGroups, and discovered objects
 * take the same path. Probes collect stamps in the hooks, come back from a replica through
 * SendAnswer and end in HookReplicaMessageDelivered, which reports and logs them. Requests go
 * through Post, so the engine and request handler must be set first. Handlers reach the engine
 * through the manager, which must outlive them.
 */
#include "nimbral/services/LatencyManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/services/LatencyObject.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include <cstring>

namespace nimbral::sonvel
{
using latency::LatencyObject;

namespace
{
// This id and the three below are function-local statics, built on first use, so they do not
// depend on the initialisation order of globals in other source files. The same ids serve for
// registering the entries and for sending, which keeps the two in step.
const NameId& MementoEntry() noexcept
{
    static const NameId id("LatencyMetricsObjMemento");
    return id;
}
const NameId& BroadcastEntry() noexcept
{
    static const NameId id("LatencyMetricsObjMasterBroadcast");
    return id;
}
const NameId& ReplicaEntry() noexcept
{
    static const NameId id("LatencyMetricsObjReplicaUnicast");
    return id;
}
const NameId& UnicastEntry() noexcept
{
    static const NameId id("LatencyMetricsObjMasterUnicast");
    return id;
}
// The observed group's instance.
constexpr U64 kGroupInstance = 1;
// The user value of posts whose results are not looked at.
constexpr U64 kIgnored = U64(U32(-2));
} // namespace

// --- The objects' handlers ---------------------------------------------------------------------

LatencyObjectHandler::LatencyObjectHandler(S32 role, LatencyManager_Main* manager, S32 sessionRefId,
                                           const ObjectDescriptor* source) noexcept
    : manager(manager), binding(this), sessionRefId(sessionRefId), role(role)
{
    // The fields are copied into the handler's own descriptor because the creation request points
    // at that one. The source may be short-lived: StartLatencyMetrics passes a local variable.
    if (source)
    {
        descriptor.SetObjectType(source->GetObjectType());
        descriptor.SetGuid(source->GetGuid().GetData(), source->GetGuid().GetCount());
        descriptor.SetGroup(source->GetGroup());
        descriptor.SetValue(source->GetValue());
    }
    // The binding is registered during construction, so CreateObject can put its id into the
    // creation request straight away.
    if (manager && manager->GetEngine())
        manager->GetEngine()->AddHandler(&binding, "Nimbral/Private/Sonvel/Src/LatencyManager_Main", 332);
}

LatencyObjectHandler::~LatencyObjectHandler()
{
    // An id of -1 means the binding was never registered, so there is nothing to remove. The
    // engine is reached through the manager, which must therefore still be alive here.
    if (manager && manager->GetEngine() && binding.GetRefId() != -1)
        manager->GetEngine()->RemoveHandler(&binding);
}

EResult LatencyObjectHandler::OnObjectCreated(const object::resultEvent::Create& answer) noexcept
{
    // Only a positive code counts as created. OnCreateResult uses the same limit (below 1) to
    // delete the handler, so a failed handler posts nothing before it goes.
    if (answer.GetResult().GetCode() <= 0 || !manager)
        return EResult::Ok;
    objectRefId = answer.objectRefId;
    // Role 0 is the master. Replication and migration are set by the master alone, and both
    // requests are posted ahead of the activation, so the object is configured before it goes
    // live.
    if (role == 0)
    {
        object::inEvent::SetReplicationMode replication;
        replication.objectRefId = objectRefId;
        replication.mode.mode = ReplicationMode::EverySessionPeerMode();
        replication.mode.peer = -1;
        manager->Post(replication, binding.GetRefId(), kIgnored);
        object::inEvent::SetMigrationMode migration;
        migration.objectRefId = objectRefId;
        migration.mode.SetGiveMasterRole(MigrationSettings::Active(), true);
        migration.mode.SetAcquireMasterRole(MigrationSettings::Active());
        migration.mode.SetReplaceGoneMaster(MigrationSettings::Active(), false);
        manager->Post(migration, binding.GetRefId(), kIgnored);
    }
    object::inEvent::Activate activate;
    activate.objectRefId = objectRefId;
    manager->Post(activate, binding.GetRefId(), kIgnored);
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReplaceGoneMaster(const ObjectEvent& event) noexcept
{
    ready = false;
    masterSessionPeerId = -1;
    if (manager)
    {
        object::inEvent::AcceptReplaceGoneMasterCandidacy accept;
        // The event's object id wins when it has one; -1 falls back to the id remembered from the
        // creation answer.
        accept.objectRefId = event.objectRefId != -1 ? event.objectRefId : objectRefId;
        manager->Post(accept, binding.GetRefId(), kIgnored);
    }
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReady(const ObjectEvent&) noexcept
{
    ready = true;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReplicaResolved(const ObjectEvent& event) noexcept
{
    // A repeated notice for a known peer must not put its entry back to false, since that peer may
    // already have reported ready.
    if (!replicas.Contains(event.peer))
        replicas.Insert(event.peer, false);
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnResolvedReplicaReady(const ObjectEvent& event) noexcept
{
    auto found = replicas.Find(event.peer);
    // A ready notice for a peer that was never resolved is dropped, so the map holds only peers
    // that came through OnReplicaResolved.
    if (found != replicas.End())
        found->second = true;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReplicaGone(const ObjectEvent& event) noexcept
{
    auto found = replicas.Find(event.peer);
    if (found != replicas.End())
        replicas.Erase(found);
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterResolved(const ObjectEvent& event) noexcept
{
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterGone(const ObjectEvent&) noexcept
{
    ready = false;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleAcquired(const ObjectEvent& event) noexcept
{
    // The new master starts as not ready and has to wait for its own OnReady, so
    // IsLatencyGroupReady answers false during the handover.
    role = 0;
    ready = false;
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleLost(const ObjectEvent&) noexcept
{
    role = 1;
    ready = false;
    // The replica list matters only to a master. Clearing it keeps stale peers from being counted
    // if the role comes back later.
    replicas.Clear();
    masterSessionPeerId = -1;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleMigrated(const ObjectEvent& event) noexcept
{
    ready = false;
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

// --- The manager -------------------------------------------------------------------------------

LatencyManager_Main::LatencyManager_Main() noexcept : ModuleManager("LatencyManager_Main")
{
    // The binding needs its owner before Register hands it to the engine, as the observer's
    // notices reach this object through it.
    mObserverBinding.SetOwner(this);
}

LatencyManager_Main::~LatencyManager_Main()
{
    // Runs in the destructor body, while mEngine and the maps still exist: each handler deleted on
    // the way reads the manager's engine to remove its own binding.
    Unregister();
}

S32 LatencyManager_Main::GetObserverRefId() const noexcept
{
    return mObserverBinding.GetRefId();
}

void LatencyManager_Main::ReleaseHandlers() noexcept
{
    // Handlers still waiting for a creation answer are owned by mPending and the others by
    // mGroups. A handler sits in one map at a time, so neither loop deletes what the other has
    // freed.
    for (auto& entry : mPending)
        DeleteObject(entry.second);
    mPending.Clear();
    for (auto& session : mGroups)
        for (auto& entry : session.second)
            DeleteObject(entry.second);
    mGroups.Clear();
}

EResult LatencyManager_Main::Register() noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    // An id other than -1 marks a part that is already registered, so a repeated call adds only
    // what is missing. If the second registration fails, the first stays in place and a retry
    // continues from there.
    if (GetRefId() == -1 &&
        mEngine->AddHandler(this, "Nimbral/Private/Sonvel/Src/LatencyManager_Main", 730).HasFailed())
        return EResult::Failed;
    if (mObserverBinding.GetRefId() == -1 &&
        mEngine->AddHandler(&mObserverBinding, "Nimbral/Private/Sonvel/Src/LatencyManager_Main", 731)
            .HasFailed())
        return EResult::Failed;
    return EResult::Ok;
}

void LatencyManager_Main::Unregister() noexcept
{
    if (mEngine && GetRefId() != -1)
        mEngine->RemoveHandler(this);
    if (mEngine && GetObserverRefId() != -1)
        mEngine->RemoveHandler(&mObserverBinding);
    // Comes after both removals, so the engine no longer has the manager or its observer binding
    // as a target while the handlers are being deleted.
    ReleaseHandlers();
}

const NameId& LatencyManager_Main::ObjectType() noexcept
{
    static const NameId id("LatencyMetricsObject");
    return id;
}

const NameId& LatencyManager_Main::GroupType() noexcept
{
    static const NameId id("LatencyMetricsGroup");
    return id;
}

EResult LatencyManager_Main::RegisterTypes(ObjectTypeRegistry_Common& registry,
                                           ObjectFactory& factory) noexcept
{
    namespace in = registry::inEvent;
    RegisterDefaultFactoryEntry<LatencyObject>(factory);
    OwnedDataContainer::FileClass<LatencyObject>();
    // The memento and the three messages all carry the same class, so one probe type name serves
    // for the four entries.
    const NameId probeType(LatencyObject::GetStaticType().GetName());
    in::AddObjectGroupType group;
    group.groupTypeId = GroupType();
    in::AddObjectType type;
    type.typeId = ObjectType();
    type.descriptorTypeId = NameId(ObjectDescriptor::GetStaticType().GetName());
    in::AddObjectMementoEntry memento;
    memento.protocolId = ObjectType();
    memento.kind = NameId("PullMemento");
    memento.entryId = MementoEntry();
    memento.messageTypeId = probeType;
    memento.transport = NameId("NetDataContainerStream");
    memento.sessionTime = 1;
    memento.parameters[0] = 100;
    memento.parameters[1] = 100;
    memento.parameters[2] = 0;
    in::AddObjectProtocolEntry messages[3];
    // The two arrays run in parallel: index 0 pairs "broadcast" with the broadcast entry, 1 pairs
    // "message" with the entry replicas answer on, and 2 pairs "unicast" with the master's unicast
    // entry. Reordering one means reordering the other.
    const char* kinds[3] = {"broadcast", "message", "unicast"};
    const NameId* entries[3] = {&BroadcastEntry(), &ReplicaEntry(), &UnicastEntry()};
    EResult result = EResult::Ok;
    // The group and the type go in before the entries that refer to the type by its id.
    for (in::Event* event :
         {static_cast<in::Event*>(&group), static_cast<in::Event*>(&type), static_cast<in::Event*>(&memento)})
    {
        event->SetCookie(666);
        const EResult added = registry.NetInvoke(*event);
        // Registration carries on after a failure, but the first failure is the one returned. If
        // the type fails and the memento succeeds, the caller still sees the type's error.
        if (added.HasFailed() && result.HasSucceeded())
            result = added;
    }
    for (U32 index = 0; index < 3; ++index)
    {
        messages[index].protocolId = ObjectType();
        messages[index].kind = NameId(kinds[index]);
        messages[index].entryId = *entries[index];
        messages[index].messageTypeId = probeType;
        messages[index].transport = NameId("Unreliable");
        messages[index].sessionTime = false;
        messages[index].SetCookie(666);
        const EResult added = registry.NetInvoke(messages[index]);
        if (added.HasFailed() && result.HasSucceeded())
            result = added;
    }
    return result;
}

void LatencyManager_Main::UnregisterTypes(ObjectFactory& factory) noexcept
{
    factory.Unregister(GetFactoryTypeId<LatencyObject>());
}

EResult LatencyManager_Main::Post(Event& request, S32 replyTo, U64 value) noexcept
{
    // Without an engine or a request handler nothing is sent and the request is left unmodified.
    // Otherwise its reply address and cookie are overwritten, so values set by the caller
    // beforehand are lost.
    if (!mEngine || mRequestHandler == -1)
        return EResult::Failed;
    request.SetReplyTo(replyTo);
    request.SetCookie(value);
    return mEngine->Invoke(&request, mRequestHandler);
}

LatencyObjectHandler* LatencyManager_Main::FindObjectHandler(S32 sessionRefId, S32 objectRefId) const noexcept
{
    auto session = mGroups.Find(sessionRefId);
    if (session == mGroups.End())
        return nullptr;
    auto found = session->second.Find(objectRefId);
    // Both levels must match: the session first, then the object in it. The pointer stays owned by
    // mGroups and is valid only until the object is gone, replaced or the measurement stops.
    return found == session->second.End() ? nullptr : found->second;
}

void LatencyManager_Main::StartObserving(S32 sessionRefId) noexcept
{
    // The flag records that observing was asked for. The answer to the post is not looked at, so
    // it does not show whether the request was accepted.
    mObserving = true;
    objectObserver::inEvent::AddGroupObserver add;
    add.sessionRefId = sessionRefId;
    add.groupType = GroupType();
    add.groupInstance = kGroupInstance;
    add.observerHandlerRefId = GetObserverRefId();
    Post(add, GetObserverRefId(), kIgnored);
}

void LatencyManager_Main::StopObserving(S32 sessionRefId) noexcept
{
    // The fields must match those of StartObserving (session, group type, instance and observer
    // id), as together they name the observer to remove.
    objectObserver::inEvent::RemoveGroupObserver remove;
    remove.sessionRefId = sessionRefId;
    remove.groupType = GroupType();
    remove.groupInstance = kGroupInstance;
    remove.observerHandlerRefId = GetObserverRefId();
    Post(remove, GetObserverRefId(), kIgnored);
    mObserving = false;
    auto session = mGroups.Find(sessionRefId);
    if (session == mGroups.End())
        return;
    // The handlers are deleted before the session entry is erased, because the map holds plain
    // pointers and erasing alone would free none of them.
    for (auto& entry : session->second)
        DeleteObject(entry.second);
    mGroups.Erase(session);
}

// Serves both roles: StartLatencyMetrics passes 0 for a master and OnDiscovered passes the role
// word of its event. Success means that the request was posted; the object exists only once
// OnCreateResult has seen a positive answer.
EResult LatencyManager_Main::CreateObject(S32 sessionRefId, U32 role,
                                          const ObjectDescriptor& descriptor) noexcept
{
    auto* handler = NewObject<LatencyObjectHandler>(S32(role), this, sessionRefId, &descriptor);
    if (!handler)
        return EResult::Failed;
    const S32 key = mNextRequestNumber++;
    // Must come before the post, since the answer can arrive while Post is still running and
    // OnCreateResult finds the handler only through this map.
    mPending.Insert(key, handler);
    object::inEvent::Create create;
    create.sessionRefId = sessionRefId;
    create.role = role;
    // Points into the handler itself, so the handler has to stay in place while the request is in
    // use.
    create.container = &handler->descriptor;
    create.handlerRefId = handler->GetBindingRefId();
    // The key travels as the cookie and comes back with the answer. Request 1 goes out as 1 and is
    // read back as 1, while the ignored value 4294967294 reads back as -2, away from the keys,
    // which count up from 1.
    const EResult posted = Post(create, GetRefId(), U64(U32(key)));
    if (posted.HasFailed())
    {
        // The answer may have come already and taken the handler.
        auto found = mPending.Find(key);
        // Looking the key up again, rather than using the local pointer, avoids deleting a handler
        // that OnCreateResult has already deleted or moved to mGroups.
        if (found != mPending.End())
        {
            DeleteObject(found->second);
            mPending.Erase(found);
        }
    }
    return posted;
}

EResult LatencyManager_Main::OnEvent(Event& event) noexcept
{
    if (IsExactly(event.GetType(), object::resultEvent::Create::GetStaticType()))
        return OnCreateResult(static_cast<const object::resultEvent::Create&>(event));
    // Plain results of posts are swallowed here. The match is on the exact type, so events derived
    // from ResultEvent still go on to the base class.
    if (IsExactly(event.GetType(), ResultEvent::GetStaticType()))
        return EResult::Ok;
    return ModuleManager::OnEvent(event);
}

EResult LatencyManager_Main::OnCreateResult(const object::resultEvent::Create& answer) noexcept
{
    // Sends, StopLatencyMetrics and the readiness check all address the master by this id, so it
    // is taken only from a successful creation with role 0. A replica's answer leaves it alone.
    if (answer.descriptor.Get() && answer.role == 0 && answer.GetResult().GetCode() > 0)
        mMasterObjectRefId = answer.objectRefId;
    auto found = mPending.Find(S32(U32(answer.GetCookie())));
    if (found == mPending.End())
        return EResult::Ok;
    LatencyObjectHandler* handler = found->second;
    // The entry leaves mPending before the handler is used, so ownership rests with this function
    // until the handler is either deleted or passed to mGroups.
    mPending.Erase(found);
    // Runs first because it stores the object id that AddObjectHandler needs below as the key.
    handler->OnObjectCreated(answer);
    if (answer.GetResult().GetCode() < 1)
        DeleteObject(handler);
    else
        AddObjectHandler(handler->sessionRefId, handler->objectRefId, handler);
    return EResult::Ok;
}

EResult LatencyManager_Main::OnDiscovered(const objectObserver::outEvent::Discovered& event) noexcept
{
    CreateObject(event.sessionRefId, event.word, event.descriptor);
    return EResult::Ok;
}

EResult LatencyManager_Main::OnGone(const objectObserver::outEvent::Gone& event) noexcept
{
    // Notices for an unknown session or object are ignored, which covers objects already dropped
    // by StopLatencyMetrics.
    auto session = mGroups.Find(event.sessionRefId);
    if (session == mGroups.End())
        return EResult::Ok;
    auto found = session->second.Find(event.objectRefId);
    if (found == session->second.End())
        return EResult::Ok;
    object::inEvent::Delete remove;
    remove.objectRefId = event.objectRefId;
    remove.flag = 0;
    Post(remove, GetRefId(), kIgnored);
    DeleteObject(found->second);
    session->second.Erase(found);
    return EResult::Ok;
}

U32 LatencyManager_Main::Now(S32 sessionRefId) const noexcept
{
    // Without a clock the stamps are 0, and HookReplicaMessageDelivered skips a probe whose start
    // time is 0. No clock on the measuring side therefore means no reports.
    return mClock ? mClock(mClockUser, sessionRefId) : 0;
}

LatencyObject* LatencyManager_Main::AsProbe(DataContainer& container) noexcept
{
    // The type check is what lets the hooks run on arbitrary containers: anything but a probe
    // gives null and the hook returns.
    return IsA<LatencyObject>(container) ? static_cast<LatencyObject*>(&container) : nullptr;
}

EResult LatencyManager_Main::StartLatencyMetrics(S32 sessionRefId, const ByteVector& guid,
                                                 S32 handlerRefId) noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    // Session and report handler are stored before observing starts, so they are in place for
    // whatever the post sets off.
    mLatencyHandlerRefId = handlerRefId;
    mSessionRefId = sessionRefId;
    StartObserving(sessionRefId);
    // Tested after observing has begun, so an object discovered during that post also counts and
    // no second master is made. On Failed the observing, session and report handler stay as set
    // above; StopLatencyMetrics resets them.
    if (!mGroups.IsEmpty() || !mPending.IsEmpty() || sessionRefId == -1)
        return EResult::Failed;
    ObjectDescriptor descriptor;
    descriptor.SetObjectType(ObjectType());
    descriptor.SetGroup(GroupType());
    descriptor.SetValue(kGroupInstance);
    if (!descriptor.SetGuid(guid.Data(), guid.Count()))
        return EResult::Failed;
    return CreateObject(sessionRefId, 0, descriptor);
}

EResult LatencyManager_Main::SendProbe(Event& send, OwnedDataContainer& container, U32 tag) noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    LatencyObject probe;
    // The origin peer travels with the probe. HookMessageAssembled compares it with the local peer
    // to tell a returning answer from a probe that has just reached a replica.
    if (mLocalPeer)
        probe.originPeer->AssignFrom(*mLocalPeer);
    probe.Reset();
    probe.sessionRefId.Set(U32(mSessionRefId));
    // Start and origin share one clock reading, so they are equal when the probe leaves.
    const U32 now = mClock ? mClock(mClockUser, mSessionRefId) : 0;
    probe.startTime.Set(now);
    probe.originTime.Set(now);
    probe.tag.Set(tag);
    // The container is a member of the request being sent, so filling it here completes the
    // request before it is posted.
    if (!container.Set(probe))
        return EResult::Failed;
    return Post(send, -1, 0);
}

EResult LatencyManager_Main::SendLatencyProbeBroadcast(S32 option, U32 tag) noexcept
{
    object::inEvent::SendMasterBroadcast send;
    // The id is -1 until the master's creation has been answered and again after a stop, so
    // IsLatencyGroupReady is worth asking before sending.
    send.objectRefId = mMasterObjectRefId;
    send.entryId = BroadcastEntry();
    send.option = option;
    return SendProbe(send, send.container, tag);
}

EResult LatencyManager_Main::SendLatencyProbeUnicast(S32 destination, S32 option, U32 tag) noexcept
{
    object::inEvent::SendMasterUnicast send;
    send.objectRefId = mMasterObjectRefId;
    send.peer = destination;
    send.entryId = UnicastEntry();
    send.option = option;
    return SendProbe(send, send.container, tag);
}

EResult LatencyManager_Main::StopLatencyMetrics() noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    // Stays Failed when no master handler is found, for instance on a peer that holds only
    // replicas. The cleanup below still runs, so a failed stop also ends the observing.
    EResult result = EResult::Failed;
    auto session = mGroups.Find(mSessionRefId);
    if (session != mGroups.End())
    {
        auto found = session->second.Find(mMasterObjectRefId);
        if (found != session->second.End())
        {
            object::inEvent::Delete remove;
            remove.objectRefId = mMasterObjectRefId;
            remove.flag = 1;
            Post(remove, GetRefId(), 0);
            DeleteObject(found->second);
            session->second.Erase(found);
            result = EResult::Ok;
        }
    }
    // No longer observed: the session's replicas go too.
    StopObserving(mSessionRefId);
    // The ids are reset last because the steps above still need them: the master id to find and
    // delete the object, the session id to stop observing. With the report handler at -1, late
    // answers are logged but not reported.
    mMasterObjectRefId = -1;
    mSessionRefId = -1;
    mLatencyHandlerRefId = -1;
    return result;
}

void LatencyManager_Main::AddObjectHandler(S32 sessionRefId, S32 objectRefId,
                                           LatencyObjectHandler* handler) noexcept
{
    if (!handler)
        return;
    Vorn::Map<S32, LatencyObjectHandler*>& group = *mGroups.FindOrInsert(sessionRefId);
    auto found = group.Find(objectRefId);
    if (found != group.End())
    {
        // A second handler for the same object replaces the first, which is deleted here because
        // the map owned it.
        DeleteObject(found->second);
        found->second = handler;
        return;
    }
    group.Insert(objectRefId, handler);
}

bool LatencyManager_Main::IsLatencyGroupReady(S32 sessionRefId, S32 expected) const noexcept
{
    auto session = mGroups.Find(sessionRefId);
    if (session == mGroups.End())
        return false;
    auto found = session->second.Find(mMasterObjectRefId);
    if (found == session->second.End())
        return false;
    const LatencyObjectHandler& master = *found->second;
    // The expected count includes the master itself: with 4 expected, 3 replicas must be known.
    // With 1 expected, an empty replica list passes and only the master's own readiness counts.
    if (!master.ready || S32(master.replicas.Count()) != expected - 1)
        return false;
    for (const auto& replica : master.replicas)
        if (!replica.second)
            return false;
    return true;
}

// --- Hooks ---------------------------------------------------------------------------------------

void LatencyManager_Main::HookSampling(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    // The request is cleared only once a probe turns up, so other containers sampled in between do
    // not use it up. One request stamps one probe.
    if (!probe || !mSampleRequested)
        return;
    mSampleRequested = false;
    if (mLocalPeer)
    {
        probe->originPeer->AssignFrom(*mLocalPeer);
        probe->replyPeer->AssignFrom(*mLocalPeer);
    }
    probe->Reset();
    const U32 now = Now(sessionRefId);
    probe->tag.Set(0);
    probe->sessionRefId.Set(U32(sessionRefId));
    // All four stamps start from a single reading. HookSerialize overwrites the send time later,
    // so the gap between it and the start shows the time spent before serialization.
    for (UInt32Member* stamp : {&probe->startTime, &probe->originTime, &probe->sampleTime, &probe->sendTime})
        stamp->Set(now);
}

void LatencyManager_Main::HookSerialize(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->sendTime.Set(Now(sessionRefId));
}

void LatencyManager_Main::HookDeserialize(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->replicaReceiveTime.Set(Now(sessionRefId));
}

// Both directions pass through this hook, so the origin peer decides which stamp is set. Without a
// local peer a probe is never taken as home and the replica's receive time is written.
void LatencyManager_Main::HookMessageAssembled(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe)
        return;
    // Back at its origin it is an answer; elsewhere the master's probe.
    const bool home = mLocalPeer && probe->originPeer->ToString() == mLocalPeer->ToString();
    (home ? probe->returnReceiveTime : probe->replicaReceiveTime).Set(Now(sessionRefId));
}

void LatencyManager_Main::HookSendReplicaMessage(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe)
        return;
    probe->replicaSendTime.Set(Now(sessionRefId));
    // Names the replica that answers; the master's report takes its peer address from here.
    if (mLocalPeer)
        probe->replyPeer->AssignFrom(*mLocalPeer);
}

void LatencyManager_Main::HookSendMasterBroadcast(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->sendTime.Set(Now(sessionRefId));
}

bool LatencyManager_Main::MakeMementoAnswer(const DataContainer& delivered, S32 sessionRefId,
                                            LatencyObject& answer) noexcept
{
    if (!IsA<LatencyObject>(delivered))
        return false;
    answer.AssignFrom(delivered);
    // This name is how HookReplicaMessageDelivered tells the two kinds of answer apart, so it must
    // match the string compared there.
    answer.probeName.Set("memento");
    const U32 now = Now(sessionRefId);
    answer.replicaDeliverTime.Set(now);
    answer.mementoDeliverTime.Set(now);
    return true;
}

bool LatencyManager_Main::MakeBroadcastAnswer(const DataContainer& delivered, S32 sessionRefId,
                                              S32 localSessionPeerId, LatencyObject& answer) noexcept
{
    if (!IsA<LatencyObject>(delivered))
        return false;
    answer.AssignFrom(delivered);
    answer.probeName.Set("broadcast");
    answer.replicaDeliverTime.Set(Now(sessionRefId));
    // The peer id is stored unsigned and cast back to S32 for the report: -1 travels as 4294967295
    // and comes out as -1 again.
    answer.replicaSessionPeerId.Set(U32(localSessionPeerId));
    return true;
}

void LatencyManager_Main::SendAnswer(LatencyObject& answer, S32 objectRefId) noexcept
{
    object::inEvent::SendReplicaMessage send;
    send.objectRefId = objectRefId;
    send.entryId = ReplicaEntry();
    // If the container cannot take the answer, nothing is sent and the probe simply ends here
    // without a report.
    if (send.container.Set(answer))
        Post(send, -1, 0);
}

void LatencyManager_Main::HookMementoDelivered(const DataContainer& container, S32 objectRefId) noexcept
{
    if (!IsA<LatencyObject>(container))
        return;
    LatencyObject answer;
    // The hook receives only the object's id, so the session whose clock is read is looked up from
    // it.
    if (MakeMementoAnswer(container, SessionRefIdOfObject(objectRefId), answer))
        SendAnswer(answer, objectRefId);
}

void LatencyManager_Main::HookMasterBroadcastDelivered(const DataContainer& container, S32 objectRefId,
                                                       S32 localSessionPeerId) noexcept
{
    if (!IsA<LatencyObject>(container))
        return;
    LatencyObject answer;
    if (MakeBroadcastAnswer(container, SessionRefIdOfObject(objectRefId), localSessionPeerId, answer))
        SendAnswer(answer, objectRefId);
}

void LatencyManager_Main::HookReplicaMessageDelivered(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    // A start time of 0 marks a container that was never stamped, and a latency computed from it
    // would be meaningless.
    if (!probe || probe->startTime.Get() == 0)
        return;
    // A replica clock behind the master's: its reading cannot come before the sending.
    const U32 sent = probe->sendTime.Get();
    const U32 received = probe->replicaReceiveTime.Get();
    // Both replica stamps move by the same amount, which keeps the time between them. Sent at
    // 1010, received at 1004 and delivered at 1006 becomes received at 1010 and delivered at 1012.
    if (received < sent)
    {
        probe->replicaDeliverTime.Set(probe->replicaDeliverTime.Get() + (sent - received));
        probe->replicaReceiveTime.Set(sent);
    }
    const U32 start = probe->startTime.Get();
    // The round trip uses only this side's clock, so a skewed replica clock does not affect it.
    // Unsigned subtraction also survives one clock wrap: from 4294967280 to 16 gives 32.
    const U32 latencyMs = Now(sessionRefId) - start;
    const U32 serialization = sent != 0 ? sent : start;
    // Computed after the correction above. Cast to S32 for the report, a delivery at 990 against a
    // start of 1000 shows as -10.
    const U32 oneWay = probe->replicaDeliverTime.Get() - start;
    // Anything not named "memento" counts as a message probe, which includes the broadcast
    // answers.
    const S32 type =
        std::strcmp(probe->probeName.Get().CStr(), "memento") == 0 ? kMementoProbe : kMessageProbe;
    if (mLatencyHandlerRefId != -1 && mEngine)
    {
        QOS::outEvent::LatencyEvent report;
        report.sample.kind = U32(type);
        report.sample.time0 = start;
        report.sample.latencyMs = latencyMs;
        report.sample.time1 = serialization;
        report.sample.time2 = probe->replicaReceiveTime.Get();
        report.sample.time3 = probe->replicaDeliverTime.Get();
        report.sample.oneWaySessionTime = S32(oneWay);
        report.sample.further = probe->replicaSendTime.Get();
        report.sample.peer = probe->replyPeer->address.Get();
        report.peerSessionId = S32(probe->replicaSessionPeerId.Get());
        report.tag = probe->tag.Get();
        mEngine->Invoke(&report, mLatencyHandlerRefId);
    }
    LogContext* log = mEngine;
    WriteLogLine(log, LogChannel(LOG_LATENCYOBJECT), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "NIMBRAL_STATS Latency,, " << start << ", " << latencyMs << ", " << serialization
                          << ", " << probe->replicaReceiveTime.Get() << ", "
                          << probe->replicaDeliverTime.Get() << ", " << probe->replicaSendTime.Get() << ", "
                          << oneWay << ", " << type << ", " << probe->replyPeer->address.Get().ToString(false)
                          << ", " << probe->tag.Get();
                 });
}
} // namespace nimbral::sonvel
