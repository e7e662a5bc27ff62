/*
 * Drives one session's object table from the session's notices and the game's events. Link
 * attaches the network half and starts the table, Stop takes it down, and mStarted tells whether
 * the table exists in between. Events enter through NetInvoke, which handles some itself, queues
 * memento samplings for Update and posts others to the network handler. Peer notices keep the
 * table's peer records, add or park routes, and pass a leaving peer to the table's loss handling.
 * Host migration notices reach the objects and adjust the delayed deletions. A factory creates and
 * destroys both halves by element kind.
 */
#include "nimbral/objects/ObjectManager_Main.hpp"

#include "nimbral/actors/Actor.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
// The name is built once, on the first call, and both channel requests use it, so adding and
// removing refer to the same channel.
const NameId& ObjectManagerChannel() noexcept
{
    static const NameId channel("PeerChannel.ObjectManager", false, false);
    return channel;
}
} // namespace

ObjectManager_Main::ObjectManager_Main(S32 sessionRefId, const Settings& settings) noexcept
    : mSessionRefId(sessionRefId), mSettings(settings)
{
}

ObjectManager_Main::~ObjectManager_Main()
{
    // The session's network side may be gone already: its channel goes with it.
    Stop(false);
}

// The cast gives null for a null or foreign element, and the table then starts without a network
// half. mNetwork has to be set before OnSessionCreated, which connects it to the table.
void ObjectManager_Main::Link(StreamPackerElement* network) noexcept
{
    mNetwork = dynamic_cast<ObjectManager_Network*>(network);
    // Master-role offers are timed with the same system tick count as host migrations.
    if (mNetwork)
        mNetwork->SetTicks(mSettings.ticks);
    OnSessionCreated();
}

bool ObjectManager_Main::SerializeContent(const PackContext& context, BitStream& writer) noexcept
{
    ObjectManager_Network* network = mStarted ? Network() : nullptr;
    return network && network->SerializeContent(context, writer, true);
}

void ObjectManager_Main::DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept
{
    // Passing over the block leaves the reader at whatever follows it: at position 96 with a block
    // of 40 bits, reading goes on at 136.
    if (ObjectManager_Network* network = mStarted ? Network() : nullptr)
        network->DeserializeContent(context, reader);
    else
        // Nothing can be placed: the block is passed over whole.
        reader.SetReadPosition(reader.GetReadPosition() + context.lengthBits);
}

// Reports the state of the owning actor, not of the table; mStarted tells about that. Without an
// owner the answer is true.
bool ObjectManager_Main::IsStarted() const noexcept
{
    return !mSettings.owner || mSettings.owner->GetInitState() == Actor::STARTED;
}

// Must stay in step with ObjectManager_Common::SessionTime, since migration lengths measured here
// are applied to deadlines taken from that clock.
U32 ObjectManager_Main::Ticks() const noexcept
{
    if (mSettings.ticks)
        return mSettings.ticks->GetElapsedMilliseconds();
    return mSettings.core ? mSettings.core->GetClockMilliseconds() : 0;
}

// Creates the table and connects it to cores, handlers and the network half. A second call while
// started changes nothing. If the table cannot be allocated, mStarted stays false and a later call
// may try again.
EResult ObjectManager_Main::OnSessionCreated() noexcept
{
    if (mStarted)
        return EResult::Ok;
    mCommon = NewObject<ObjectManager_Common>(mSettings.table, U32(mLocalPeerId));
    if (!mCommon)
        return EResult::Failed;
    mStarted = true;
    mCommon->sessionRefId = mSessionRefId;
    mCommon->networkDispatch = mSettings.networkDispatch;
    mCommon->sessionClock = mSettings.ticks;
    mCommon->SetCores(mSettings.core, mSettings.networkCore ? mSettings.networkCore : mSettings.core);
    if (mSettings.core)
    {
        mSettings.core->AddHandler(&mCommon->mainHandlerRefId, this, 0, 0, "ObjectManager_Main", 219);
        // The network handler exists only with a network half. Its last argument is the session
        // reference cut to its low seven bits, so session 130 gives 2 and stays within 0 to 127.
        if (mNetwork)
            mSettings.core->AddHandler(&mCommon->networkHandlerRefId, mNetwork, 1,
                                       U32(mSessionRefId) & 0x7Fu);
    }
    if (mNetwork)
    {
        // The table is set before the channel is registered, so that the network half has it when
        // channel traffic begins. Registration also needs the handler id obtained above.
        mNetwork->SetCommon(mCommon);
        ChannelHandler(true);
    }
    return EResult::Ok;
}

EResult ObjectManager_Main::OnSessionLeave(S32) noexcept
{
    return Stop(true);
}

// Takes everything down in a fixed order: channel and handlers first, so that no new event is
// directed at the table, then the network half's objects, the table's own objects, the observers
// and the table itself. Calling it again is harmless, as mStarted is false by then. A restart with
// a network half needs Link again, because mNetwork is cleared.
EResult ObjectManager_Main::Stop(bool detachChannel) noexcept
{
    if (!mStarted)
        return EResult::Ok;
    if (detachChannel)
        ChannelHandler(false);
    if (mSettings.core)
    {
        if (mCommon->networkHandlerRefId != -1)
            mSettings.core->RemoveHandler(mCommon->networkHandlerRefId);
        if (mCommon->mainHandlerRefId != -1)
            mSettings.core->RemoveHandler(mCommon->mainHandlerRefId);
    }
    mCommon->networkHandlerRefId = -1;
    mCommon->mainHandlerRefId = -1;
    // The network half's objects belong to the table that goes now.
    if (ObjectManager_Network* network = mCommon->GetNetwork())
    {
        network->ReleaseObjects();
        network->SetCommon(nullptr);
    }
    mCommon->OnShutdown(mSettings.core);
    mNetwork = nullptr;
    // Observers still registered are released with their forwarding handlers.
    mCommon->GetGroupObservers().Clear(
        [this](S32 handlerRefId)
        {
            if (mSettings.core)
                mSettings.core->RemoveHandler(handlerRefId);
        });
    DeleteObject(mCommon);
    mCommon = nullptr;
    mStarted = false;
    mPendingRoutes.Clear();
    mSyncRequests.Clear();
    return EResult::Ok;
}

// Does nothing without a network dispatch or a table. Adding hands over networkHandlerRefId, so
// the handler must be registered before; removing needs just the session and the channel type.
void ObjectManager_Main::ChannelHandler(bool add) noexcept
{
    if (!mSettings.networkDispatch || !mCommon)
        return;
    if (add)
    {
        peerChannel::inEvent::AddChannelHandler request;
        request.sessionRefId = mSessionRefId;
        request.channelTypeId = ObjectManagerChannel();
        request.handlerRefId = mCommon->networkHandlerRefId;
        mSettings.networkDispatch->OnEvent(request);
    }
    else
    {
        peerChannel::inEvent::RemoveChannelHandler request;
        request.sessionRefId = mSessionRefId;
        request.channelTypeId = ObjectManagerChannel();
        mSettings.networkDispatch->OnEvent(request);
    }
}

EResult ObjectManager_Main::NetInvokeFunction(U32 function) noexcept
{
    WriteLogLine(mSettings.core, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "ObjectManager_Main::NetInvoke - Not Implemented (Function " << function << ")";
                 });
    return EResult::NotImplemented;
}

// A creation whose reply address is not -1 is answered with a failed result that carries the
// request's cookie, so that the requester can match it, and -1 as the object reference. Other
// requests get the return value alone.
EResult ObjectManager_Main::Refuse(const Event& event) noexcept
{
    // Outside the session nothing is looked at; a creation's requester still hears of it.
    const EResult failed(EResult::Failed);
    if (IsA<object::inEvent::Create>(event) && event.GetReplyTo() != -1 && mSettings.core)
    {
        const auto& create = static_cast<const object::inEvent::Create&>(event);
        object::resultEvent::Create result;
        result.Init(mSettings.core, failed, event.GetCookie(), -1, U32(create.role), create.sessionRefId,
                    static_cast<const ObjectDescriptor*>(nullptr));
        mSettings.core->TrySync(mSettings.core, &result, event.GetReplyTo(), 0);
    }
    ObjectLog(mSettings.core, [&](Vorn::String& line)
              { line << "ObjectManager_Main::NetInvoke - session not running " << failed.ToString(); });
    return failed;
}

// Sorts events by type, and the first match wins. IsA also matches base types, as the test for
// in::Event relies on, so a type derived from ObjectEvent that needs its own handling must be
// tested before ObjectEvent.
EResult ObjectManager_Main::NetInvoke(Event& event) noexcept
{
    // Until the owner has started, events are dropped with Ok and no reply. Refuse comes in later,
    // when the owner runs but the table does not exist.
    if (!IsStarted())
        return EResult::Ok;
    LogContext* engine = mSettings.core;
    const auto line = [&](const char* text)
    {
        WriteLogLine(engine, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& out)
                     {
                         out << "ObjectManager_Main::NetInvoke - " << text << "(Event "
                             << U64(reinterpret_cast<std::uintptr_t>(&event)) << ")";
                     });
    };
    namespace in = object::inEvent;
    const bool request = IsA<in::Event>(event) || IsA<objectObserver::inEvent::Event>(event);
    if (request && !mStarted)
        return Refuse(event);
    if (IsA<in::Create>(event))
    {
        line("netEvent.IsA<object::inEvent::Create> ");
        return mCommon->Create(engine, static_cast<in::Create&>(event));
    }
    if (IsA<in::SynchronizeMemento>(event))
    {
        line("netEvent.IsA<object::inEvent::SynchronizeMemento> ");
        const auto& sync = static_cast<in::SynchronizeMemento&>(event);
        ObjectLog(engine,
                  [&](Vorn::String& out)
                  {
                      out << "[[E_IN ]] object::inEvent::SynchronizeMemento: (ObjectRefId "
                          << U32(sync.objectRefId) << ")(ProtocolId " << sync.entryId.GetId() << ")";
                  });
        // The sampling itself waits for the next Update. The object reference is not checked here,
        // so Ok only means that the request was queued.
        mSyncRequests.PushBack(SyncRequest{sync.entryId.GetId(), sync.objectRefId});
        return EResult::Ok;
    }
    if (IsA<in::EnableReplication>(event))
    {
        line("netEvent.IsA<object::inEvent::EnableReplication> ");
        return EnableReplication(static_cast<in::EnableReplication&>(event));
    }
    if (IsA<in::ObjectEvent>(event))
    {
        line("netEvent.IsA<object::inEvent::ObjectEvent> ");
        return Forward(event);
    }
    if (IsA<object::internal::inEvent::InvokeReplicaResolved>(event))
    {
        line("netEvent.IsA<object::internal::inEvent::InvokeReplicaResolved> ");
        return mCommon->OnInvokeReplicaResolved(
            engine, static_cast<object::internal::inEvent::InvokeReplicaResolved&>(event));
    }
    if (IsA<objectObserver::inEvent::AddGroupObserver>(event))
    {
        line("netEvent.IsA<objectObserver::inEvent::AddGroupObserver> ");
        const auto& add = static_cast<objectObserver::inEvent::AddGroupObserver&>(event);
        return AddObjectGroupObserver(add.groupType, add.groupInstance, add.observerHandlerRefId);
    }
    if (IsA<objectObserver::inEvent::RemoveGroupObserver>(event))
    {
        line("netEvent.IsA<objectObserver::inEvent::RemoveGroupObserve> ");
        const auto& remove = static_cast<objectObserver::inEvent::RemoveGroupObserver&>(event);
        return RemoveObjectGroupObserver(remove.groupType, remove.groupInstance);
    }
    if (IsA<in::Scan>(event))
    {
        line("netEvent.IsA<object::inEvent::Scan> ");
        // The scan runs on the network handler; Ok is returned whatever becomes of the post.
        mCommon->Post(engine, event, mCommon->networkHandlerRefId, 1);
        return EResult::Ok;
    }
    if (IsA<ResultEvent>(event))
    {
        line("netEvent.IsA<sonvel::ResultEvent> ");
        return EResult::Ok;
    }
    line("Not Implemented ");
    return EResult::NotImplemented;
}

// Sends a copy of the event to the network handler, because the caller's event may be gone before
// it is handled. Reply address and cookie are set on the copy, so the answer finds the original
// requester.
EResult ObjectManager_Main::Forward(Event& event) noexcept
{
    const auto& request = static_cast<const object::inEvent::Event&>(event);
    // A missing object reference is an error except for DeleteWithDescriptor, which may come with
    // -1.
    if (request.objectRefId == -1 && !IsA<object::inEvent::DeleteWithDescriptor>(event))
        return EResult::InvalidObjectReferenceId;
    Event* copy = event.Clone();
    if (!copy)
        return EResult::Failed;
    copy->SetReplyTo(event.GetReplyTo());
    copy->SetCookie(event.GetCookie());
    // Messages are stamped with the session step at the moment of forwarding, not the one at which
    // the network handler gets to them.
    if (IsA<object::inEvent::ObjectMessageEvent>(*copy))
        static_cast<object::inEvent::ObjectMessageEvent*>(copy)->sessionStep = S32(mCommon->sessionStep);
    CoreImpl* core = mCommon->GetCore(mSettings.core);
    // The copy has not been handed to anyone at this point, so it must be destroyed here.
    if (!core)
    {
        Event::Destroy(copy);
        return EResult::Failed;
    }
    copy->SetSender(core);
    return core->TrySync(core, copy, mCommon->networkHandlerRefId, 1);
}

// Releases the route that OnPeerDiscovered parked while mAutoReplicate was off. The entry is used
// up, so a second request for the same peer fails, as does one for a peer that has nothing parked.
EResult ObjectManager_Main::EnableReplication(const object::inEvent::EnableReplication& request) noexcept
{
    ObjectLog(mSettings.core,
              [&](Vorn::String& line) {
                  line << "[[E_IN ]] object::inEvent::EnableReplication: (SessionPeerID " << U32(request.peer)
                       << ")";
              });
    auto found = mPendingRoutes.Find(request.peer);
    if (found == mPendingRoutes.End())
        return EResult::Failed;
    // The entry is copied before Erase makes the iterator invalid.
    const PendingRoute route = found->second;
    mPendingRoutes.Erase(found);
    if (mSettings.core)
        mSettings.core->Lock();
    AddRouteToObjects(route.persistentId, route.peer, route.sessionStep, route.ready);
    if (mSettings.core)
        mSettings.core->Unlock();
    return EResult::Ok;
}

// The callback passed to Add makes a forwarding handler for the observer, posts a scan for the
// group under the new handler's id, and returns that id for the table to keep. Without a core the
// id stays -1.
EResult ObjectManager_Main::AddObjectGroupObserver(const NameId& type, U64 instance, S32 observer) noexcept
{
    CoreImpl* core = mSettings.core;
    return mCommon->GetGroupObservers().Add(core, type, instance, observer,
                                            [&]
                                            {
                                                S32 id = -1;
                                                if (core)
                                                    core->AddHandlerReference(&id, observer, 0,
                                                                              "ObjectManager_Main", 550);
                                                objectObserver::internal::inEvent::ScanForReplica scan;
                                                scan.groupType = type;
                                                scan.groupInstance = instance;
                                                scan.observerHandlerRefId = id;
                                                mCommon->Post(core, scan, mCommon->networkHandlerRefId, 1);
                                                return id;
                                            });
}

// The table gives back the id of the forwarding handler made when the observer was added. It has
// to be removed from the core here, or it would outlive its registration.
EResult ObjectManager_Main::RemoveObjectGroupObserver(const NameId& type, U64 instance) noexcept
{
    S32 removed = -1;
    const EResult result = mCommon->GetGroupObservers().Remove(mSettings.core, type, instance, removed);
    if (result.HasSucceeded() && removed != -1 && mSettings.core)
        mSettings.core->RemoveHandler(removed);
    return result;
}

// While updating is set, DestroyDeadObjects stops freeing, so objects retired during the pass keep
// their memory until it is over. The flag must be lowered on each way out after it was raised.
EResult ObjectManager_Main::Update() noexcept
{
    if (!mStarted)
        return EResult::Ok;
    mCommon->updating.store(true, std::memory_order_release);
    // The frame's memento samplings, then the agents' pass, under the engine lock.
    if (mSettings.core)
        mSettings.core->Lock();
    // An object that has gone since the request was queued gives null and is skipped. Clearing the
    // queue afterwards keeps a request from being sampled again in the next frame.
    for (const SyncRequest& request : mSyncRequests)
        if (NetObject* object = Network() ? Network()->GetNetObject(request.objectRefId) : nullptr)
            object->SynchronizeMemento(mSettings.core, request.memento);
    mSyncRequests.Clear();
    mCommon->RunAgentPass(mSettings.core, 0);
    if (mSettings.core)
        mSettings.core->Unlock();
    mCommon->updating.store(false, std::memory_order_release);
    return EResult::Ok;
}

// The id is remembered even before the table exists, since OnSessionCreated passes it on. A
// negative id is stored here but not given to a running table.
void ObjectManager_Main::OnSessionLocalPeer(S32, S32 localPeerId) noexcept
{
    mLocalPeerId = localPeerId;
    if (mCommon && localPeerId >= 0)
        mCommon->SetLocalPeer(U32(localPeerId));
}

void ObjectManager_Main::OnSessionLocalPeerDescriptor(S32, const PeerDescriptor& peer) noexcept
{
    // A notice without the peer's id (a session whose local peer is not known yet) keeps the one known.
    if (!mCommon || peer.peerGuid.GetCount() == 0)
        return;
    // Starting from an empty vector makes a repeated notice replace the id instead of appending to
    // it.
    mCommon->localPersistentId = ByteVector();
    for (U32 i = 0; i < peer.peerGuid.GetCount(); ++i)
        mCommon->localPersistentId.PushBack(peer.peerGuid.GetData()[i]);
}

void ObjectManager_Main::OnSessionPeerDiscovered(S32, S32 sessionPeerId, const PeerDescriptor& peer,
                                                 U32 sessionStep, U32 service, TransmissionWindow& window) noexcept
{
    ByteVector persistentId;
    for (U32 i = 0; i < peer.peerGuid.GetCount(); ++i)
        persistentId.PushBack(peer.peerGuid.GetData()[i]);
    OnPeerDiscovered(sessionPeerId, persistentId, sessionStep, service, 0, &window);
}

// Takes a peer into the table's records and either adds its routes at once or parks them for
// EnableReplication. The table's session step is updated even if the peer is then rejected. The
// record keeps the window pointer without owning it, so the window must outlive that use.
void ObjectManager_Main::OnPeerDiscovered(S32 sessionPeerId, const ByteVector& persistentId, U32 sessionStep,
                                          U32 service, U32 ready, TransmissionWindow* window) noexcept
{
    LogContext* engine = mSettings.core;
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Main::OnSessionPeerDiscovered (SessionRefId " << U32(mSessionRefId)
                       << ")(SessionPreeId " << U32(sessionPeerId) << ")(SessionStep " << sessionStep << ")";
              });
    if (!mStarted)
        return;
    mCommon->sessionStep = sessionStep;
    ObjectManager_Common::SessionPeer* record =
        sessionPeerId >= 0 ? mCommon->GetSessionPeer(U32(sessionPeerId)) : nullptr;
    // Bit 0 of service must be set: 3 is accepted and 2 is rejected. A negative id or one without
    // a record is rejected as well.
    if ((service & 1u) == 0 || !record)
    {
        ObjectLog(engine, [](Vorn::String& line)
                  { line << "ObjectManager_Main::OnSessionPeerDiscovered : reject connection"; });
        return;
    }
    ObjectLog(engine, [](Vorn::String& line)
              { line << "ObjectManager_Main::OnSessionPeerDiscovered : Accept connection"; });
    if (ObjectManager_Network* network = Network())
        network->SetPeerPersistentId(sessionPeerId, persistentId);
    mCommon->GetObserver().OnPeerDiscovered(engine, U32(sessionPeerId));
    // The record is filled before any route is added. routeAdded starts at 0 and turns to 1 in
    // AddRouteToObjects, so a parked peer is present but has no routes from here yet.
    record->ready = ready;
    record->present = 1;
    record->routeAdded = 0;
    record->sessionStep = mCommon->sessionStep;
    record->window = window;
    if (mAutoReplicate)
        AddRouteToObjects(persistentId, U32(sessionPeerId), sessionStep, ready);
    else
    {
        // A repeated discovery of the same peer overwrites the parked route, so EnableReplication
        // finds the latest data.
        PendingRoute& route = *mPendingRoutes.FindOrInsert(sessionPeerId);
        route.persistentId = persistentId;
        route.peer = U32(sessionPeerId);
        route.sessionStep = sessionStep;
        route.ready = ready;
    }
}

// Gives the peer a route to each master object whose mode and rules allow it. Manual and camera
// mode objects are left out. Of the parameters only the peer number is used.
void ObjectManager_Main::AddRouteToObjects(const ByteVector&, U32 peer, U32, U32) noexcept
{
    LogContext* engine = mSettings.core;
    ObjectLog(engine, [](Vorn::String& line) { line << "ObjectManager_Main::AddRouteToObjects"; });
    if (!mCommon)
        return;
    if (ObjectManager_Common::SessionPeer* record = mCommon->GetSessionPeer(peer))
        record->routeAdded = 1;
    Vorn::Vector<S32> published;
    mCommon->VisitObjects(
        [&](NetObject& object)
        {
            if (object.replicationMode.mode == ReplicationMode::ManualMode() ||
                object.replicationMode.mode == ReplicationMode::SimulationCameraMode() ||
                object.GetRole() != NetObject::ROLE_MASTER || !object.IsRouteAllowed(peer, false))
                return;
            mCommon->AddRoute(engine, object, peer);
            // An unpublished object gets its route but no CreateReplica event. If object 7 is
            // published and object 8 is not, both receive the route and only 7 is collected for
            // posting.
            if (!object.published)
                return;
            ObjectLog(engine,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Main::AddRouteToObjects - Create Replica (PeerId " << peer
                               << ")(" << object.GetGuid().ToString() << ")(ObjectDescriptor "
                               << object.GetDescriptor().Describe() << ")(Replication Mode"
                               << (object.replicationMode.mode.GetText()
                                       ? object.replicationMode.mode.GetText()
                                       : "")
                               << ")(Migration Mode " << object.migrationSettings.ToText()
                               << ")(Act Time(ms) " << object.activationTime << ")(Version "
                               << object.majorVersion << ":" << object.minorVersion << ")";
                      });
            published.PushBack(object.objectRefId);
        });
    // Posted after the table lock is released.
    for (S32 objectRefId : published)
    {
        object::internal::inEvent::CreateReplica create;
        create.objectRefId = objectRefId;
        create.peer = S32(peer);
        mCommon->Post(engine, create, mCommon->networkHandlerRefId, 1);
    }
}

// The peer's record is reset first, because takeovers started by HandlePeerGone read the present
// flags when they choose routes. The observer and the persistent id follow once the objects have
// been dealt with.
void ObjectManager_Main::OnSessionPeerGone(S32, S32 sessionPeerId, const PeerDescriptor&, U32) noexcept
{
    LogContext* engine = mSettings.core;
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Main::OnSessionPeerGone (SessionRefId " << U32(mSessionRefId)
                       << ")(SessionPeerId " << U32(sessionPeerId) << ")";
              });
    ObjectManager_Common::SessionPeer* record =
        mStarted && sessionPeerId >= 0 ? mCommon->GetSessionPeer(U32(sessionPeerId)) : nullptr;
    // A peer that was rejected on discovery or has already left has no present record, so its
    // notice ends here.
    if (!record || !record->present)
        return;
    *record = ObjectManager_Common::SessionPeer();
    // The routes toward the peer go, and the objects whose master it held are decided on.
    mCommon->HandlePeerGone(engine, U32(sessionPeerId));
    mCommon->GetObserver().OnPeerGone(engine, U32(sessionPeerId));
    if (ObjectManager_Network* network = Network())
        network->ErasePeerPersistentId(sessionPeerId);
}

// Needs a running table, which both callers check. hostPeer counts only when end is true, so the
// start passes -1.
void ObjectManager_Main::NotifyObjects(bool end, S32 hostPeer) noexcept
{
    ObjectEventPoster& poster = mCommon->GetPoster(false);
    mCommon->VisitObjects(
        [&](NetObject& object)
        {
            if (end)
                object.OnSessionMigrationEnd(mSettings.core, U32(hostPeer), &poster);
            else
                object.OnSessionMigrationStart(mSettings.core, &poster);
        });
}

// The tick is noted even without a table, since OnSessionHostMigrationEnd subtracts it in any
// case. The running flag is raised before the objects are told and lowered only after they hear of
// the end, so it holds during both rounds.
EResult ObjectManager_Main::OnSessionHostMigrationStart(S32 sessionRefId) noexcept
{
    mMigrationStartTick = Ticks();
    ObjectLog(mSettings.core,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Main::OnSessionHostMigrationStart (SessionRefId "
                       << U32(sessionRefId) << ")";
              });
    if (!mStarted)
        return EResult::Ok;
    mCommon->hostMigrationRunning = true;
    NotifyObjects(false, -1);
    return EResult::Ok;
}

// The stored id is used by CreateMigrationNetObject for the new object's roles and by
// OnSessionHostMigrationEnd, so the election has to be reported before the end of the migration.
EResult ObjectManager_Main::OnSessionHostElected(S32 sessionRefId, S32 hostPeerId) noexcept
{
    ObjectLog(mSettings.core,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Main::OnSessionHostElected (SessionRefId " << U32(sessionRefId)
                       << ") (HostPeerId " << U32(hostPeerId) << ")";
              });
    if (mStarted)
        mCommon->hostPeerId = hostPeerId;
    return EResult::Ok;
}

EResult ObjectManager_Main::OnSessionHostMigrationEnd(S32 sessionRefId, S32) noexcept
{
    // Unsigned subtraction stays right when the tick count wraps once: a start at 4294967290 and
    // an end at 10 give 16. The table gets this span for its delayed deletions.
    const U32 elapsed = Ticks() - mMigrationStartTick;
    if (mStarted)
        mCommon->ShiftDelayedDeletes(elapsed);
    ObjectLog(mSettings.core,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Main::OnSessionHostMigrationEnd (SessionRefId " << U32(sessionRefId)
                       << ")";
              });
    if (!mStarted)
        return EResult::Ok;
    // The host comes from OnSessionHostElected, not from this call's unnamed parameter. If none
    // was elected, the local peer is reported instead.
    NotifyObjects(true, mCommon->hostPeerId == -1 ? S32(mLocalPeerId) : mCommon->hostPeerId);
    mCommon->hostMigrationRunning = false;
    return EResult::Ok;
}

// Both halves are made from the same settings, the network half falling back to the main core if
// it has none of its own. Other kinds go to mOthers, or give null without it.
StreamPackerElement* ObjectElementFactory::CreateElement(StreamElementKind kind, S32 sessionRefId,
                                                         bool mesh) noexcept
{
    if (kind == StreamElementKind::MainObject)
        return NewObject<ObjectManager_Main>(sessionRefId, mSettings);
    if (kind == StreamElementKind::NetworkObject)
        return NewObject<ObjectManager_Network>(
            sessionRefId, mSettings.networkCore ? mSettings.networkCore : mSettings.core, mSettings.registry,
            mSettings.owner);
    return mOthers ? mOthers->CreateElement(kind, sessionRefId, mesh) : nullptr;
}

// The kind must be the one the element was created with, because it alone decides the unchecked
// cast. Elements of other kinds go back to the factory that made them.
void ObjectElementFactory::DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept
{
    if (kind == StreamElementKind::MainObject)
        DeleteObject(static_cast<ObjectManager_Main*>(element));
    else if (kind == StreamElementKind::NetworkObject)
        DeleteObject(static_cast<ObjectManager_Network*>(element));
    else if (mOthers)
        mOthers->DestroyElement(kind, element);
}
} // namespace nimbral::sonvel
