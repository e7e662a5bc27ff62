#include "nimbral/objects/NetObject.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/CAgentCommand.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
const ReplicationServices DEFAULT_SERVICES;
}

NetObject::NetObject(const ObjectDescriptor& descriptor, const ObjectPeerRoles& roles, U32 maxPeers,
                     ObjectFactory* factory, bool locking) noexcept
    : mGuid(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount()),
      mRole(roles.IsMaster() ? ROLE_MASTER : ROLE_REPLICA), mRoles(roles), mRoutes(*this, maxPeers),
      mServices(&DEFAULT_SERVICES), mAgents(*this), mLock(locking)
{
    mNetIds.Resize(maxPeers, U16(0));
    for (U32& state : mRouteStates)
        state = ROUTE_STATE_NONE;
    CopyDescriptor(descriptor, factory);
}

EResult NetObject::CopyDescriptor(const ObjectDescriptor& descriptor, ObjectFactory* factory) noexcept
{
    if (mDescriptor)
        return EResult::Failed;
    if (factory)
    {
        TypedObject* product = factory->Create(GetMostDerivedTypeId(descriptor));
        if (product && GetMostDerivedTypeId(*product) == GetMostDerivedTypeId(descriptor))
        {
            mDescriptor = static_cast<ObjectDescriptor*>(product);
            mFactory = factory;
        }
        else if (product)
            factory->Destroy(product);
    }
    // Without a factory entry for the descriptor's class the copy keeps the base members only.
    if (!mDescriptor)
        mDescriptor = NewObject<ObjectDescriptor>();
    if (!mDescriptor)
        return EResult::Failed;
    mDescriptor->AssignFrom(descriptor);
    return EResult::Ok;
}

NetObject::~NetObject()
{
    DetachObserver(nullptr);
    mAgents.ReleaseAgents(nullptr);
    if (mFactory)
        mFactory->Destroy(mDescriptor);
    else
        DeleteObject(mDescriptor);
}

void NetObject::AttachObserver(LogContext* engine, ObjectObserverInterface* target, ObjectEventPoster* poster) noexcept
{
    DetachObserver(engine);
    if (!target)
        return;
    mDestroyed = 0;
    if (mRole == ROLE_REPLICA)
        readinessState = 1;
    mObserver = NewObject<AgentObserverImplementation>(*this, poster ? poster : mServices->poster);
    if (!mObserver)
        return;
    mObserver->Attach(engine, target);
    mObserverPort.Set(mObserver);
    mObserver->RequestSynchronize(engine);
    mObserver->RequestUpdate(engine);
}

void NetObject::SetServices(const ReplicationServices* services) noexcept
{
    mServices = services ? services : &DEFAULT_SERVICES;
}

void NetObject::DetachObserver(LogContext* engine) noexcept
{
    if (!mObserver)
        return;
    mObserverPort.Set(nullptr);
    mObserver->Detach(engine);
    DeleteObject(mObserver);
    mObserver = nullptr;
}

void NetObject::Destroy(LogContext* engine) noexcept
{
    DetachObserver(engine);
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "NetObject " << mGuid.ToString() << " Destroyed " << objectRefId; });
    mDestroyed = 1;
}

bool NetObject::IsRouteAllowed(U32 peer, bool manual) const noexcept
{
    if (peer == mRoles.localPeerId.Get())
        return false;
    if (mRole == ROLE_REPLICA)
        return peer == mRoles.masterPeerId.Get();
    switch (ReplicationMode::ToCode(replicationMode.mode))
    {
        case 1:
            return S32(peer) != replicationMode.peer;
        case 2:
            return S32(peer) == replicationMode.peer;
        case 3:
        case 4:
            return manual;
        default:
            return true;
    }
}

void NetObject::AddRoute(U32 peer, U32 clockMs) noexcept
{
    if (peer >= mRoutes.GetSlotCount())
        return;
    mRoutes.AddRoute(peer, clockMs);
    if (migrationTarget == S32(peer))
        migrationTarget = -1;
}

void NetObject::AddRoute(LogContext* engine, U32 peer, U32 recordArg, TransmissionWindow* link, U32 clockMs) noexcept
{
    ObjectLog(engine, [&](Vorn::String& line) { line << "Object::AddRoute " << Describe(); });
    if (mObserver)
    {
        mObserver->RequestUpdate(engine);
        mObserver->RequestSerialize(engine, peer);
    }
    AddSessionPeer(engine, peer, link, recordArg);
    AddRoute(peer, clockMs);
}

void NetObject::RemoveRoute(U32 peer, LogContext* engine) noexcept
{
    const NetObject& self = *this;
    if ((replicationMode.mode == ReplicationMode::ExcludeSessionPeerMode() ||
         replicationMode.mode == ReplicationMode::UniqueSessionPeerMode()) &&
        replicationMode.peer == S32(peer))
    {
        replicationMode.mode = ReplicationMode::EverySessionPeerMode();
        replicationMode.peer = -1;
    }
    RemoveSessionPeer(engine, peer);
    if (migrationTarget == S32(peer))
        migrationTarget = -1;
    if (mRole == ROLE_MASTER && handlerRefId != -1 && self.mRoutes.GetRoute(peer) &&
        self.mRoutes.GetRoute(peer)->linkState)
    {
        ObjectLog(engine, [&](Vorn::String& line)
                  { line << "[[E_OUT]] object::outEvent::ReplicaGone: (GUID " << mGuid.ToString() << ") "; });
        object::outEvent::ReplicaGone gone;
        gone.Init(engine, objectRefId, S32(peer));
        if (ObjectEventPoster* poster = mServices->poster)
            poster->PostEvent(gone, handlerRefId);
    }
    mRoutes.RemoveRoute(peer);
    if (!mObserver)
        return;
    if (replicationMode.mode != ReplicationMode::SimulationCameraMode() &&
        mObserver->ClearSerializeRequest(engine, peer))
        if (ObjectObserverInterface* target = mObserver->GetCallback())
            target->OnClearSerialize(engine, *this, peer);
    mObserver->RequestUpdate(engine);
}

void NetObject::SimulationUpdate(LogContext* engine, U32 peer, bool relevant) noexcept
{
    if (peer >= ROUTE_STATE_COUNT)
        return;
    mRouteStates[peer] = ROUTE_STATE_NONE;
    if (mRole != ROLE_MASTER || replicationMode.mode != ReplicationMode::SimulationCameraMode() ||
        !hasSimulationCamera)
        return;
    if (HasRoute(peer))
    {
        if (!published || relevant)
            return;
        mObserverPort.RequestSerialize(engine, peer);
        mRouteStates[peer] = ROUTE_STATE_REMOVE_PENDING;
        ObjectLog(engine, [&](Vorn::String& line)
                  { line << "Object::SimulationUpdate " << Describe() << " NoRemoveRoute"; });
        return;
    }
    if (!published)
    {
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "Object::SimulationUpdate - Attempting to check if route must be added on "
                              "non-published object "
                           << Describe();
                  });
        return;
    }
    if (!relevant)
        return;
    mObserverPort.RequestSerialize(engine, peer);
    mRouteStates[peer] = ROUTE_STATE_ADD_PENDING;
    ObjectLog(engine, [&](Vorn::String& line) { line << "Object::SimulationUpdate " << Describe() << " NoAddRoute"; });
}

U32 NetObject::SimulationSerialization(LogContext* engine, U32 peer) noexcept
{
    // A master not yet set up and an object on its way out send nothing.
    if ((mRole == ROLE_MASTER && mState == CONSTRUCTED) || mState == DELAYED_DELETE || mState == DELETED)
        return 1;
    if (replicationMode.mode == ReplicationMode::SimulationCameraMode() && peer < ROUTE_STATE_COUNT &&
        mRouteStates[peer] != ROUTE_STATE_NONE)
    {
        const U32 state = mRouteStates[peer];
        ObjectLog(engine, [&](Vorn::String& line)
                  { line << "Object::InternalIsSerializationNeeded::SimulationSerialization " << Describe() << state; });
        mRouteStates[peer] = ROUTE_STATE_NONE;
        return state;
    }
    if (HasRoute(peer) && mRoutes.GetRoute(peer)->linkState && (mRole == ROLE_REPLICA || mReady))
        return 0;
    return 1;
}

bool NetObject::HasProtocolEntry(bool masterSide, U32 entryId) const noexcept
{
    return mAgents.GetMessageAgent().FindEntry(masterSide, entryId) != nullptr;
}

EResult NetObject::CheckMasterSend(LogContext*, ObjectOutgoingMessage* message) noexcept
{
    if (mRole == ROLE_REPLICA || !message || message->stamp < mReadyTime)
        return EResult::Failed;
    return EResult::Ok;
}

EResult NetObject::SendReplicaMessage(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                                      U32 sequence) noexcept
{
    const EResult result = mRole == ROLE_MASTER || !message
                               ? EResult(EResult::Failed)
                               : mAgents.GetMessageAgent().SendMessage(engine, message, id, sequence);
    if (message)
        message->Release();
    return result;
}

EResult NetObject::SendMasterBroadcast(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                                       U32 sequence) noexcept
{
    EResult result = CheckMasterSend(engine, message);
    if (!result.HasFailed())
        result = mAgents.GetMessageAgent().SendMessage(engine, message, id, sequence);
    if (message)
        message->Release();
    return result;
}

EResult NetObject::SendMasterUnicast(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                                     U32 sequence) noexcept
{
    // The checks and the send are a broadcast's; only a unicast toward no route stops before.
    if (!CheckMasterSend(engine, message).HasFailed() &&
        !(message->targetPeer >= 0 && HasRoute(U32(message->targetPeer))))
    {
        const EResult ok(EResult::Ok);
        ObjectLog(engine, [&](Vorn::String& line) { line << ok.ToString(); });
        message->Release();
        return ok;
    }
    return SendMasterBroadcast(engine, message, id, sequence);
}

template <class Notice>
EResult NetObject::NotifyHandler(LogContext* engine, const char* name, ObjectEventPoster* poster) noexcept
{
    if (handlerRefId == -1)
        return EResult::Ok;
    ObjectLog(engine, [&](Vorn::String& line) { line << "[[E_OUT]] " << name << ": (GUID " << mGuid.ToString() << ") "; });
    Notice notice;
    notice.Init(engine, objectRefId, -1);
    if (!poster)
        poster = mServices->poster;
    return poster ? poster->PostEvent(notice, handlerRefId) : EResult(EResult::Ok);
}

EResult NetObject::OnSessionMigrationStart(LogContext* engine, ObjectEventPoster* poster) noexcept
{
    return NotifyHandler<object::outEvent::SessionMigrationStart>(engine, "object::outEvent::SessionMigrationStart",
                                                                  poster);
}

EResult NetObject::OnSessionMigrationEnd(LogContext* engine, U32 hostPeer, ObjectEventPoster* poster) noexcept
{
    mRoles.hostPeerId = SessionPeerId(hostPeer);
    return NotifyHandler<object::outEvent::SessionMigrationEnd>(engine, "object::outEvent::SessionMigrationEnd",
                                                                poster);
}

EResult NetObject::InitializeFromDescriptor(LogContext* engine, const ObjectDescriptor& descriptor,
                                            const ObjectTypeRecord* type, S32 handler, U16 major, U16 minor,
                                            U32 deactivatedMask) noexcept
{
    if (mAgents.IsCreated() || !type ||
        (replicationMode.mode == ReplicationMode::SimulationCameraMode() && !type->flag) ||
        type->descriptorTypeId.GetId() != GetMostDerivedTypeId(descriptor))
        return EResult::Failed;
    majorVersion = major;
    minorVersion = minor;
    if (mDescriptor != &descriptor)
        mDescriptor->AssignFrom(descriptor);
    const EResult built = mAgents.CreateAgents(engine, *type);
    if (built.HasFailed())
        return built;
    SetHandler(handler);
    if (!mAgents.GetMementoMask())
        mSynchronizeIssued = 1;
    else if (mRole == ROLE_REPLICA)
    {
        CActivationMemento activation(mRole, true, deactivatedMask);
        mAgents.VisitAgents(engine, AgentSet::SELECT_MEMENTOS, activation, true);
    }
    mDeactivatedMask |= deactivatedMask;
    return EResult::Ok;
}

void NetObject::SetHandler(S32 handler) noexcept
{
    handlerRefId = handler;
    if (handler != -1)
        mAgents.GetMessageAgent().OnHandlerSet();
}

Vorn::String NetObject::Describe() const noexcept
{
    const Vorn::String descriptor = mDescriptor->Describe();
    return mRoles.ToStringWithDescriptor(&descriptor);
}

void NetObject::SetNetId(U32 peer, U16 id) noexcept
{
    OptionalLockScope held(mLock);
    if (peer < mNetIds.Count())
        mNetIds[peer] = id;
}

void NetObject::SetState(State state) noexcept
{
    OptionalLockScope held(mLock);
    mState = state;
    if (state == DELETED)
        mDeleted = 1;
}

void NetObject::SetProxy(ObjectProxy* proxy) noexcept
{
    OptionalLockScope held(mLock);
    mProxy = proxy;
}

void NetObject::AddSessionPeer(LogContext* engine, U32 peer, TransmissionWindow* connection,
                               U32 recordArg) noexcept
{
    CAddSessionPeer add(U32(SessionRefIdOfObject(objectRefId)), peer, connection, recordArg);
    mAgents.VisitAgents(engine, AgentSet::SELECT_ALL, add, true);
}

void NetObject::RemoveSessionPeer(LogContext* engine, U32 peer) noexcept
{
    CRemoveSessionPeer remove(U32(SessionRefIdOfObject(objectRefId)), peer);
    mAgents.VisitAgents(engine, AgentSet::SELECT_ALL, remove, true);
}

EResult NetObject::IsSerializationNeeded2(LogContext* engine, U32 peer, U32& agentMask, U32& code) noexcept
{
    agentMask = 0;
    const U32 first = SimulationSerialization(engine, peer);
    if (mObserver)
        mObserver->ClearSerializeRequest(engine, peer);
    if (first != 0)
    {
        code = first;
        return EResult::Ok;
    }
    const U32 selection = mRole == ROLE_MASTER ? AgentSet::SELECT_ALL : AgentSet::SELECT_MESSAGE;
    CIsSerializationNeeded needed(peer);
    mAgents.VisitAgents(engine, selection, needed, true);
    if (!needed.anyNeeded)
    {
        WriteLogLine(engine, LogChannel(LOG_NETOBJECT), LOG_TRACE,
                     [](Vorn::String& line)
                     { line << "NetObject::IsSerializationNeeded2 No CIsSerializationNeeded"; });
        code = 1;
        return EResult::Ok;
    }
    CIsSerializationPeriodValid valid(peer, needed.neededMask, 1.0f, false, false);
    mAgents.VisitAgents(engine, selection, valid, true);
    code = 1;
    if (valid.validMask)
    {
        agentMask = valid.validMask;
        code = 0;
    }
    // An agent whose period has not run out is asked again at a later packet.
    if (!valid.allValid)
        mObserverPort.RequestSerialize(engine, peer);
    return EResult::Ok;
}

void NetObject::NetSerialize(LogContext* engine, SerializeRecord& record, U32 peer, BitStream& stream,
                             U32& headerBits) noexcept
{
    record.written = 0;
    if (mState == DELAYED_DELETE || mState == DELETED)
        return;
    const U32 count = mAgents.GetAgentCount();
    const U32 start = stream.GetWritePosition();
    if (count == 0 || count > 32 || start + count > record.bitLimit)
        return;
    for (U32 bit = 0; bit < count; ++bit)
        if (!stream.WriteBit(false))
        {
            stream.SetWritePosition(start);
            return;
        }
    headerBits += count;
    CSerialize serialize(peer, record, stream, record.agentMask);
    mAgents.VisitAgents(engine, record.forceAll ? AgentSet::SELECT_MEMENTOS : AgentSet::SELECT_ALL, serialize,
                        true);
    if (stream.GetWritePosition() > record.bitLimit || serialize.writtenMask == 0)
    {
        stream.SetWritePosition(start);
        return;
    }
    if (!record.suppressReRequest && mObserver && serialize.writtenMask != record.agentMask)
        mObserverPort.RequestSerialize(engine, peer);
    const U32 end = stream.GetWritePosition();
    stream.SetWritePosition(start);
    for (U32 bit = count; bit-- > 0;)
        stream.WriteBit((serialize.writtenMask >> bit) & 1);
    stream.SetWritePosition(end);
    record.written = serialize.writtenMask;
    if (record.transmissionId != -1)
        mRoutes.RecordRouteTransmission(engine, peer);
}

EResult NetObject::NetDeserialize(LogContext* engine, ReceiveRecord& record, U32 peer,
                                  BitStream& stream) noexcept
{
    if (mState == DELETED || (mState == DELAYED_DELETE && !record.acceptWhileRemoving))
        return EResult::Failed;
    // A replica reads only from a master whose link is up.
    if (mRole == ROLE_REPLICA && !record.acceptWhileRemoving &&
        !(HasRoute(peer) && mRoutes.GetRoute(peer)->linkState))
        return EResult::Failed;
    const U32 count = mAgents.GetAgentCount();
    if (count == 0 || count > 32)
        return EResult::Failed;
    U32 mask = 0;
    for (U32 bit = count; bit-- > 0;)
    {
        bool set = false;
        if (!stream.ReadBit(set))
            return EResult::Failed;
        mask |= U32(set) << bit;
    }
    mReceivedMask |= mask;
    CDeserialize deserialize(peer, record, stream, mask);
    return mAgents.VisitAgents(engine, AgentSet::SELECT_ALL, deserialize, false);
}

void NetObject::Update(LogContext* engine) noexcept
{
    if (mRole == ROLE_MASTER && mState == CONSTRUCTED)
        return;
    if (mObserver)
        mObserver->ClearUpdateLatch();
    CUpdate update;
    mAgents.VisitAgents(engine, AgentSet::SELECT_ALL, update, true);
    NoteInitialisationSequence();
}

void NetObject::NoteInitialisationSequence() noexcept
{
    if (mRole == ROLE_REPLICA && mAgents.IsCreated() &&
        mAgents.GetMessageAgent().GetDeliveryState() == AgentMessage::DELIVERY_FINAL)
        readinessState = READINESS_SEQUENCE_CLOSED;
}

void NetObject::HandOnPendingMessages(LogContext* engine) noexcept
{
    PendingMessageHandler* pending = mServices->pendingMessages;
    if (pending && pending->HasPendingMessages(*this))
        pending->OnPendingMessages(engine, *this, objectRefId);
}

void NetObject::Synchronize(LogContext* engine) noexcept
{
    if (mObserver)
        mObserver->ClearSynchronizeLatch();
    if (mState == DELETED)
        return;
    CSynchronize synchronize(objectRefId, mRole);
    if (mReady)
    {
        if (mAgents.GetMementoMask())
            mAgents.VisitAgents(engine, AgentSet::SELECT_MEMENTOS, synchronize, true);
        HandOnPendingMessages(engine);
        mAgents.GetMessageAgent().Synchronize(engine, objectRefId);
        return;
    }
    SynchronizeUntilReady(engine, synchronize);
    // Received messages go out once the object is ready; those the master sent before its
    // replica was set up may go out before.
    if (mAgents.IsCreated())
    {
        mAgents.GetMessageAgent().Synchronize(engine, objectRefId);
        NoteInitialisationSequence();
    }
}

void NetObject::SynchronizeUntilReady(LogContext* engine, CSynchronize& synchronize) noexcept
{
    const U32 mementos = mAgents.GetMementoMask();
    if (handlerRefId == -1)
        return;
    if (mRole == ROLE_REPLICA && mementos && ((mDeactivatedMask | mReceivedMask) & mementos) != mementos)
        return;
    if (!mSynchronizeIssued)
    {
        mAgents.VisitAgents(engine, AgentSet::SELECT_MEMENTOS, synchronize, true);
        mSynchronizeIssued = 1;
    }
    if (mRole == ROLE_REPLICA)
        HandOnPendingMessages(engine);
    // A replica keeps synchronizing until it is ready.
    if (mObserver)
        mObserver->RequestSynchronize(engine);
    if (mRole == ROLE_REPLICA && readinessState != READINESS_SEQUENCE_CLOSED && (readinessFlags & 3) != 0)
        return;
    mReadyTime = engine ? engine->GetClockMilliseconds() : 0;
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "[[E_OUT]] object::outEvent::Ready: (GUID " << mGuid.ToString()
                       << ") (ReadyTimeInMs " << mReadyTime << ")";
              });
    object::outEvent::Ready ready;
    ready.Init(engine, objectRefId, -1);
    ObjectEventPoster* poster = mServices->poster;
    const EResult raised = poster ? poster->PostEvent(ready, handlerRefId) : EResult(EResult::Ok);
    if (raised.HasFailed())
        ObjectLog(
            engine, [&](Vorn::String& line)
            { line << "ObjectReady invoke failed on " << Describe() << " EResult:" << raised.ToString(); });
    mReady = 1;
}

EResult NetObject::SynchronizeMemento(LogContext* engine, U32 entryId) noexcept
{
    if (mRole == ROLE_REPLICA || !mAgents.GetMementoMask())
    {
        if (mRole == ROLE_REPLICA)
            ObjectLog(
                engine,
                [&](Vorn::String& line)
                {
                    line << "SynchronizeMemento invoke failed on " << Describe()
                         << " EResult:" << EResult(EResult::Failed).ToString();
                },
                LOG_WARNING);
        return EResult::Failed;
    }
    CForceSynchronizeMemento force;
    return mAgents.VisitMementoAgent(engine, entryId, force);
}

EResult NetObject::ActivateMemento(LogContext* engine, U32 entryId, bool activate) noexcept
{
    if (mRole == ROLE_REPLICA || !mAgents.GetMementoMask())
        return EResult::Failed;
    CActivationMemento activation(mRole, activate);
    const EResult result = mAgents.VisitMementoAgent(engine, entryId, activation);
    if (!result.HasFailed())
        mDeactivatedMask = (mDeactivatedMask | activation.deactivatedMask) & ~activation.activatedMask;
    return result;
}

void NetObject::OnMementoActivation(LogContext* engine, U32 mask) noexcept
{
    if (mRole == ROLE_MASTER)
        mDeactivatedMask |= mask;
    else
    {
        mDeactivatedMask = mask;
        CActivationMemento activation(mRole, true, mask);
        mAgents.VisitAgents(engine, AgentSet::SELECT_MEMENTOS, activation, true);
    }
    if (mObserver)
        mObserver->RequestSynchronize(engine);
}

EResult NetObject::ReadMemento(LogContext* engine, bool force) noexcept
{
    ReadMementoAgentVisitor read(objectRefId, force);
    return mAgents.VisitAgents(engine, AgentSet::SELECT_MEMENTOS, read, true);
}

EResult NetObject::SetRefreshRate(LogContext* engine, S32 peer, U32 entryId, U32 minimum, U32 maximum,
                                  U32 third) noexcept
{
    if (mRole == ROLE_REPLICA || !mAgents.GetMementoMask())
        return EResult::Failed;
    CSetRefreshRate rate(peer, mRole, minimum, maximum, third);
    return mAgents.VisitMementoAgent(engine, entryId, rate);
}
} // namespace nimbral::sonvel
