/*
 * Creates, moves, measures and removes simulation cameras on the network half. A creation request
 * or a discovered object puts a camera into a pending map while its object is asked for; the
 * create result, matched by its tag, moves it to the session's local or route cameras.
 * UpdateCameras applies what the main thread wrote to local cameras and predicts route cameras,
 * while IsRelevant judges objects by a peer's route cameras and keeps the ratios in mRecords until
 * they are stale. Entries hold raw camera pointers and copy freely, so whoever takes an entry out
 * must pass its camera on or destroy it.
 */
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/simulation/SimulationInternalEvents.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"

#include "vorn/containers/Vector.hpp"

#include <cstdint>
#include <cstring>

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void ManagerLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_OBJECTSIMULATIONMANAGER), LOG_INFO, build);
}

void InvokeLog(LogContext* log, const char* what, const void* event, bool function = false) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectSimulationManager_Network::NetInvoke - " << what
                          << (function ? " (Function " : " (Event ")
                          << U64(reinterpret_cast<uintptr_t>(event)) << ")";
                 });
}

template <class Build>
void UtilityLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETOBJECTUTILITY), LOG_INFO, build);
}

// Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, where a cast would
// give 1 and lose fractions.
U32 Word(F32 value) noexcept
{
    U32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The camera's current state, word for word: orientation, position, velocity, shape, active.
simulation::CameraStateBlock StateBlock(const CameraState& state) noexcept
{
    simulation::CameraStateBlock block;
    for (U32 i = 0; i < 4; ++i)
        block.words[i] = Word(state.orientation[i]);
    block.words[4] = Word(state.position.x);
    block.words[5] = Word(state.position.y);
    block.words[6] = Word(state.position.z);
    block.words[7] = Word(state.velocity.x);
    block.words[8] = Word(state.velocity.y);
    block.words[9] = Word(state.velocity.z);
    block.words[10] = state.shape.GetId();
    block.words[11] = state.active ? 1u : 0u;
    return block;
}
} // namespace

ObjectSimulationManager_Network::ObjectSimulationManager_Network(ObjectSimulationManager_Common& common,
                                                                 SimulationManagerServices& services,
                                                                 LogContext* log, U32 reportPeriodMs) noexcept
    : mCommon(common), mServices(services), mLog(log), mReportPeriodMs(reportPeriodMs)
{
}

ObjectSimulationManager_Network::~ObjectSimulationManager_Network()
{
    // Named with its class because virtual dispatch no longer reaches derived classes in a
    // destructor. Running it after an earlier teardown does no harm: the maps are empty and
    // mRegistered is false by then.
    ObjectSimulationManager_Network::OnTeardown();
}

// Frees the cameras still in the pending maps, which no session record refers to. Their requesters
// get no answer from here.
void ObjectSimulationManager_Network::FreePendingCameras() noexcept
{
    for (auto& pending : mPendingRoute)
        DeleteObject(pending.second.entry.camera);
    for (auto& pending : mPendingLocal)
        DeleteObject(pending.second.entry.camera);
    mPendingRoute.Clear();
    mPendingLocal.Clear();
}

EResult ObjectSimulationManager_Network::OnInit(ActorParam*, ActorResult*) noexcept
{
    // Without a core the manager works by direct calls only, which is not an error. The flag keeps
    // a repeated initialisation from adding the handler twice.
    if (!mCore || mRegistered)
        return EResult::Ok;
    const EResult added = mCore->AddHandler(
        static_cast<Handler*>(this), "Nimbral/Private/Sonvel/Src/ObjectSimulationManager_Network", 220);
    mRegistered = added.HasSucceeded();
    return added;
}

EResult ObjectSimulationManager_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!IsRecordOf<ObjectSimulationManagerNetStartupParams>(params))
        return EResult::Failed;
    const auto& startup = static_cast<const ObjectSimulationManagerNetStartupParams&>(*params);
    if (startup.common && startup.common != &mCommon)
        return EResult::Failed;
    // Borrowed, not owned. AttachCamera hands it to each new camera, so it has to be in place
    // before the first creation or discovery.
    mTimes = startup.sessionTime;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Network::OnShutdown() noexcept
{
    ShutdownAllSessions();
    return EResult::Ok;
}

EResult ObjectSimulationManager_Network::OnTeardown() noexcept
{
    // Cameras that reached a session were destroyed by ShutdownSession, so only the pending ones
    // are left to free here.
    FreePendingCameras();
    if (mCore && mRegistered)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    mRegistered = false;
    mTimes = nullptr;
    return EResult::Ok;
}

const NameId& ObjectSimulationManager_Network::CameraObjectType() noexcept
{
    static const NameId type("NetObject.NetSimulationCamera");
    return type;
}

const NameId& ObjectSimulationManager_Network::CameraGroupType() noexcept
{
    static const NameId type("NetObjectGroup.NetSimulationCamera");
    return type;
}

void ObjectSimulationManager_Network::MakeCameraDescriptor(ObjectDescriptor& descriptor,
                                                           const Vorn::String& name, S32 localPeerId,
                                                           S32 simulationId) noexcept
{
    descriptor.SetObjectType(CameraObjectType());
    descriptor.SetGroup(CameraGroupType());
    // A GUID holds at most 255 bytes: a long name gives up its end, never the identifying tail.
    Vorn::String tail;
    // The peer and simulation ids keep equal names apart. "Player" from peer 3 with simulation id
    // 17 becomes "Player#3.17"; a name of 260 bytes with that five-byte tail is cut to 250, giving
    // exactly 255. The tail is at most 24 bytes long, so the subtraction cannot go below zero.
    tail << "#" << localPeerId << "." << simulationId;
    const U32 keep = name.Length() + tail.Length() > 255 ? 255 - tail.Length() : name.Length();
    Vorn::Vector<U8> bytes;
    for (U32 i = 0; i < keep; ++i)
        bytes.PushBack(U8(name.CStr()[i]));
    for (U32 i = 0; i < tail.Length(); ++i)
        bytes.PushBack(U8(tail.CStr()[i]));
    descriptor.SetGuid(bytes.Data(), bytes.Count());
}

// Both creation paths use this before the camera is put into a pending map. A route camera passes
// -1, as it has no state handler of the application's.
void ObjectSimulationManager_Network::AttachCamera(SimulationCamera& camera, S32 stateHandlerId) noexcept
{
    camera.AttachCore(mCore, stateHandlerId);
    camera.SetOwner(mEngine, mTimes);
}

EResult ObjectSimulationManager_Network::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    InvokeLog(mLog, "Not Implemented", data, true);
    return EResult::NotImplemented;
}

// Clears the pointer as well, which affects only the entry passed in: copies of that entry still
// hold the old address and must not be used afterwards.
void ObjectSimulationManager_Network::DestroyCamera(SimulationCameraEntry& entry) noexcept
{
    DeleteObject(entry.camera);
    entry.camera = nullptr;
}

EResult ObjectSimulationManager_Network::NetInvoke(Event& event) noexcept
{
    namespace observer = objectObserver::outEvent;
    namespace in = simulation::inEvent;
    // Outside the started state events are dropped and still answered with Ok, so Ok alone does
    // not tell a sender that its event was handled.
    if (GetInitState() != STARTED)
        return EResult::Ok;
    if (IsA<observer::Discovered>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<objectObserver::outEvent::Discovered>", &event);
        const auto& discovered = static_cast<const observer::Discovered&>(event);
        return OnObjectDiscovery(discovered.sessionRefId, discovered.descriptor, discovered.masterPeerId);
    }
    if (IsA<simulation::internal::inEvent::CreateCamera>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<simulation::internal::inEvent::CreateCamera>", &event);
        const auto& create = static_cast<const simulation::internal::inEvent::CreateCamera&>(event);
        CameraRequest request;
        request.sessionRefId = create.sessionRefId;
        request.shape = create.shapeId;
        request.simulationId = create.simulationId;
        request.name = create.name;
        request.replyHandlerId = create.replyHandlerId;
        request.replyCookie = create.replyCookie;
        return OnCreateSimulationCamera(request);
    }
    if (IsA<observer::Gone>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<objectObserver::outEvent::Gone>", &event);
        return OnObjectGone(static_cast<const observer::Gone&>(event).objectRefId);
    }
    if (IsA<in::DeleteCamera>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<simulation::inEvent::DeleteCamera>", &event);
        return DeleteLocalCamera(static_cast<const in::DeleteCamera&>(event).cameraRefId);
    }
    if (IsA<in::SetObjectShape>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<simulation::inEvent::SetObjectShape>", &event);
        const auto& set = static_cast<const in::SetObjectShape&>(event);
        return SetObjectShape(set.cameraRefId, set.objectType, set.shapeId);
    }
    if (IsA<object::resultEvent::Create>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<object::resultEvent::Create>", &event);
        const auto& created = static_cast<const object::resultEvent::Create&>(event);
        return OnObjectCreateResult(created.GetCookie(), created.GetResult(), created.objectRefId);
    }
    if (IsA<in::SetCameraStateHandler>(event))
    {
        InvokeLog(mLog, "netEvent.IsA<object::inEvent::SetCameraStateHandler>", &event);
        SetCameraStateHandler(static_cast<const in::SetCameraStateHandler&>(event).handlerRefId);
        return EResult::Ok;
    }
    InvokeLog(mLog, "Not Implemented", &event);
    return EResult::NotImplemented;
}

// Starts a local camera and returns OkAsync; the outcome reaches the requester later, from
// OnObjectCreateResult. The session record must exist already, since it supplies the local peer id
// that goes into the entry and the GUID.
EResult ObjectSimulationManager_Network::OnCreateSimulationCamera(const CameraRequest& request) noexcept
{
    SimulationSessionRecord* session = mCommon.FindSession(request.sessionRefId);
    if (!session)
        return EResult::Failed;
    ManagerLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "ObjectSimulationManager_Network::OnCreateSimulationCamera (localPeerId "
                        << session->localPeerId << ")";
               });
    PendingCamera pending{request.sessionRefId, {}};
    SimulationCameraEntry& entry = pending.entry;
    // The request's simulation id goes into the camera, the entry and the GUID alike;
    // DeleteLocalCamera and SetObjectShape later find the camera by the entry's copy.
    entry.camera = NewObject<SimulationCamera>(mLog, request.shape, request.sessionRefId,
                                               request.simulationId, mServices.GetShapeSender());
    if (!entry.camera)
        return EResult::Failed;
    AttachCamera(*entry.camera, request.simulationId);
    entry.simulationId = request.simulationId;
    entry.peerId = session->localPeerId;
    entry.shape = request.shape;
    entry.name = request.name;
    entry.replyHandlerId = request.replyHandlerId;
    entry.replyCookie = request.replyCookie;
    ManagerLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "Create Simulation camera (SessionRefId " << request.sessionRefId
                        << ")(SimulationId: " << request.simulationId << ")";
               });
    // One counter numbers both local and route requests. The tag added to the key tells
    // OnObjectCreateResult which pending map to search.
    const U32 key = mCounter++;
    // Inserted before the object is asked for, so that an answer arriving during that call finds
    // its entry. The reference used in the call is to the local copy, which stays valid if the
    // answer erases the map's one.
    mPendingLocal.Insert(key, pending);
    ObjectDescriptor descriptor;
    MakeCameraDescriptor(descriptor, request.name, session->localPeerId, request.simulationId);
    mServices.CreateCameraObject(request.sessionRefId, entry, descriptor, key + LOCAL_CAMERA_TAG, 0);
    return EResult::OkAsync;
}

EResult ObjectSimulationManager_Network::OnObjectDiscovery(S32 sessionRefId,
                                                           const ObjectDescriptor& descriptor,
                                                           S32 masterPeerId) noexcept
{
    if (descriptor.GetObjectType() != CameraObjectType())
        return EResult::Failed;
    PendingCamera pending{sessionRefId, {}};
    SimulationCameraEntry& entry = pending.entry;
    entry.camera = NewObject<SimulationCamera>(mLog, sessionRefId);
    if (!entry.camera)
        return EResult::Failed;
    AttachCamera(*entry.camera, -1);
    // GetSimulationRatioForSessionPeer compares this id with the peer it is asked about, so it has
    // to be the camera's master and not the local peer.
    entry.peerId = masterPeerId;
    const U32 key = mCounter++;
    mPendingRoute.Insert(key, pending);
    mServices.CreateCameraObject(sessionRefId, entry, descriptor, key + ROUTE_CAMERA_TAG, 1);
    UtilityLog(
        mLog,
        [&](Vorn::String& line)
        {
            line << "ObjectSimulationManager_Network::OnObjectDiscovery - Network simulation camera for peer "
                 << masterPeerId << " created";
        });
    return EResult::Ok;
}

EResult ObjectSimulationManager_Network::OnObjectCreateResult(U64 requestTag, EResult result,
                                                              S32 objectRefId) noexcept
{
    UtilityLog(mLog,
               [&](Vorn::String& line) {
                   line << "ObjectSimulationManager_Network::OnObjectCreateResult (ObjectRefId "
                        << objectRefId << ")";
               });
    // A tag with neither mark belongs to no camera request of this manager and is ignored with Ok.
    const bool route = (requestTag & ROUTE_CAMERA_TAG) != 0;
    if (!route && !(requestTag & LOCAL_CAMERA_TAG))
        return EResult::Ok;
    Vorn::Map<U32, PendingCamera>& pending = route ? mPendingRoute : mPendingLocal;
    // Undoes the addition made when the object was asked for: key 5 plus the tag gives 5 again
    // once the tag's bits are masked out. This holds while the counter stays clear of those bits.
    const U32 key = U32(requestTag & 0xFFFFFFFFu) & ~U32(route ? ROUTE_CAMERA_TAG : LOCAL_CAMERA_TAG);
    const auto found = pending.Find(key);
    // An unknown key, such as a second answer to a request already settled, changes nothing.
    if (found == pending.End())
        return EResult::Ok;
    // A copy, because the map's element is erased before the entry is last used. Both share the
    // one camera pointer, so only one of them may destroy it.
    PendingCamera camera = found->second;
    // Compares with plain Ok, so any other code ends the request here, including success codes
    // such as OkAsync.
    if (result.GetCode() != EResult::Ok)
    {
        pending.Erase(found);
        // The camera was never in a session, so it needs no lock and no object deletion. The
        // requester is told first, then the camera is freed.
        ObjectSimulationManager_Common::NotifyCreateCameraResult(
            mLog, mServices, result, camera.entry.simulationId, camera.sessionRefId, camera.entry.shape,
            camera.entry.replyHandlerId, camera.entry.replyCookie);
        DestroyCamera(camera.entry);
        return EResult::Ok;
    }
    mServices.ActivateObject(objectRefId);
    SimulationSessionRecord* session = mCommon.FindSession(camera.sessionRefId);
    if (!session)
    {
        ManagerLog(
            mLog,
            [&](Vorn::String& line)
            {
                line << "ObjectSimulationManager_Network::OnObjectCreateResult - Received create result for "
                     << (route ? "route camera " : "local camera ")
                     << (route ? camera.entry.peerId : camera.entry.simulationId) << " but session "
                     << camera.sessionRefId << " already removed";
            });
        return EResult::Ok;
    }
    // The entry leaves the pending map before it joins the session, so that FreePendingCameras
    // cannot free a camera the session owns.
    pending.Erase(found);
    camera.entry.objectRefId = objectRefId;
    // Set before the insertion below, because a local camera is within the main thread's reach as
    // soon as it is in the map.
    camera.entry.camera->SetObjectRefId(objectRefId);
    if (route)
        session->routeCameras.Insert(objectRefId, camera.entry);
    else
    {
        // Only the local map needs the lock here: RequestCameraStates walks it from the main
        // thread and leaves route cameras alone.
        OptionalLockScope held(mCommon.GetLock());
        session->localCameras.Insert(objectRefId, camera.entry);
    }
    ObjectSimulationManager_Common::NotifyCreateCameraResult(
        mLog, mServices, result, camera.entry.simulationId, session->sessionRefId, camera.entry.shape,
        camera.entry.replyHandlerId, camera.entry.replyCookie);
    return EResult::Ok;
}

// Ends a route camera when its object disappears. Local cameras are not searched, so the id of one
// of those gives Failed; they go through DeleteLocalCamera.
EResult ObjectSimulationManager_Network::OnObjectGone(S32 objectRefId) noexcept
{
    // The event carries only the object's id, so the session is taken from the bits inside that
    // id.
    SimulationSessionRecord* session =
        mCommon.FindSession(S32(ObjectRefId(U32(objectRefId)).GetSessionBits()));
    if (!session)
        return EResult::Failed;
    const auto found = session->routeCameras.Find(objectRefId);
    if (found == session->routeCameras.End())
        return EResult::Failed;
    UtilityLog(
        mLog,
        [&](Vorn::String& line)
        {
            line << "ObjectSimulationManager_Network::OnObjectGone - Network simulation camera for peer "
                 << found->second.peerId << " deleted";
        });
    mServices.DeleteObject(objectRefId);
    // The iterator's entry is still needed here, so the erase comes last.
    DestroyCamera(found->second);
    session->routeCameras.Erase(found);
    return EResult::Ok;
}

// Searches every session, as the simulation id alone does not say which one the camera is in. The
// main half drops the handler reference itself before it sends this event on, so only the object
// and the camera are removed here.
EResult ObjectSimulationManager_Network::DeleteLocalCamera(S32 simulationId) noexcept
{
    if (simulationId == -1)
        return EResult::Failed;
    for (auto& session : mCommon.GetSessions())
        for (auto camera = session.second.localCameras.Begin(); camera != session.second.localCameras.End();
             ++camera)
        {
            if (camera->second.simulationId != simulationId)
                continue;
            // Copied out because the erase below invalidates the element. The method returns after
            // handling it, so the loop never advances the erased iterator.
            SimulationCameraEntry entry = camera->second;
            {
                // The lock covers only the erase. Once the entry is out of the map the main thread
                // cannot reach the camera, so it can be destroyed without holding the lock.
                OptionalLockScope held(mCommon.GetLock());
                session.second.localCameras.Erase(camera);
            }
            ManagerLog(mLog,
                       [&](Vorn::String& line)
                       {
                           line << "Delete Simulation camera (SessionRefId " << session.first
                                << ")(ObjectRefId " << entry.objectRefId << ")";
                       });
            mServices.DeleteObject(entry.objectRefId);
            DestroyCamera(entry);
            return EResult::Ok;
        }
    return EResult::Failed;
}

EResult ObjectSimulationManager_Network::SetObjectShape(S32 simulationId, const NameId& objectType,
                                                        const NameId& shape) noexcept
{
    if (simulationId == -1)
        return EResult::Failed;
    // Only local cameras can take a shape override this way. The first one with the id decides the
    // answer, and an id that matches none gives Failed.
    for (auto& session : mCommon.GetSessions())
        for (auto& camera : session.second.localCameras)
            if (camera.second.simulationId == simulationId)
                return camera.second.camera->SetObjectShape(objectType, shape);
    return EResult::Failed;
}

// The handler is called synchronously inside UpdateCameras' lock scope, so the main thread's
// request for states may have to wait for it. Route cameras are reported with an empty name,
// because discovery sets none.
void ObjectSimulationManager_Network::Report(const SimulationSessionRecord& session,
                                             const SimulationCameraEntry& entry, U8 local) noexcept
{
    simulation::outEvent::CameraState report;
    report.sessionRefId = session.sessionRefId;
    report.state = StateBlock(entry.camera->GetState());
    report.local = local;
    report.name = entry.name;
    mServices.InvokeCameraState(mStateHandler, report);
}

void ObjectSimulationManager_Network::UpdateCameras(U32 clockMs) noexcept
{
    // Wrap-safe: due once the clock has passed the last report by more than the period.
    const bool due = mStateHandler != -1 && S32(clockMs - (mLastReportMs + mReportPeriodMs)) > 0;
    // Counted from the actual clock, so missed periods are not made up for. With a period of 100
    // and the last report at 1000, a pass at 1100 is not yet due and one at 1101 is; a pass at
    // 1350 sends one report, and the next is due after 1450.
    if (due)
        mLastReportMs = clockMs;
    // Held for the whole pass, so that the main thread cannot write a camera's state while it is
    // being applied and reported.
    OptionalLockScope held(mCommon.GetLock());
    // The cameras move: no ratio kept for a peer stays fresh.
    for (auto& entry : mRecords)
        entry.second.record.MarkStale();
    for (auto& session : mCommon.GetSessions())
    {
        for (auto& camera : session.second.localCameras)
        {
            // The main thread asked for the newest state (RequestCameraStates) under this lock.
            camera.second.camera->ApplyWrittenState();
            if (due)
                Report(session.second, camera.second, 1);
        }
        for (auto& camera : session.second.routeCameras)
        {
            // Prediction runs on the camera's own session time, not on the clock this pass was
            // given; that clock only paces the reports.
            camera.second.camera->UpdatePredictedPosition(camera.second.camera->GetSessionTimeInMs());
            if (due)
                Report(session.second, camera.second, 0);
        }
    }
}

// Finds the highest ratio the peer's active route cameras give the object. An unknown session or a
// peer without a usable camera still returns Ok, with ratio 0 and found false, so callers have to
// look at the outputs.
EResult ObjectSimulationManager_Network::GetSimulationRatioForSessionPeer(S32 sessionRefId, S32 peerId,
                                                                          const BoundingSphere& object,
                                                                          U32 objectKind, bool extended,
                                                                          F32& ratio,
                                                                          bool& found) const noexcept
{
    ratio = 0.0f;
    found = false;
    SimulationSessionRecord* session = mCommon.FindSession(sessionRefId);
    if (!session)
        return EResult::Ok;
    for (const auto& camera : session->routeCameras)
    {
        const SimulationCameraEntry& entry = camera.second;
        // A peer may have several cameras in a session, so the loop goes on past the first match;
        // inactive ones do not count.
        if (entry.peerId != peerId || !entry.camera->GetState().active)
            continue;
        ManagerLog(
            mLog,
            [&](Vorn::String& line)
            {
                line << "ObjectSimulationManager_Network::GetSimulationRatioForSessionPeer (CameraRoute "
                     << entry.peerId << ")(Route " << peerId << ")";
            });
        SimulationCameraShape shape;
        // The shape depends on the object's kind, so one camera may see different kinds
        // differently. A camera whose shape is not registered is passed over and does not set
        // found.
        if (!mCommon.FindShape(entry.camera->GetShapeForObjectType(objectKind).GetId(), shape))
            continue;
        const F32 cameraRatio = entry.camera->GetSimulationCompressionRatio(object, shape, extended);
        found = true;
        // The best view wins: cameras giving 0.25 and 0.5 result in 0.5.
        ratio = cameraRatio > ratio ? cameraRatio : ratio;
    }
    return EResult::Ok;
}

// Returns the object's record, making it on first use, and marks it as seen for EndSimulationPass.
// The object pointer is only compared, to notice that an id now stands for a different object.
// Null means that no entry could be had.
SimulationRecord* ObjectSimulationManager_Network::RecordOf(const NetObject& object) noexcept
{
    RecordEntry* entry = mRecords.FindOrInsert(object.objectRefId);
    if (!entry)
        return nullptr;
    SimulationRecord& record = entry->record;
    if (entry->object != &object)
    {
        // A new object, or another one under a reused reference id.
        entry->object = &object;
        // Everything learned about the earlier object goes, including its peers' ratios and its
        // position state, so the new one is asked for its position afresh.
        record = SimulationRecord();
        const ObjectDescriptor& descriptor = object.GetDescriptor();
        record.kind = descriptor.GetObjectType().GetId();
        // Only descriptors of the simulation kind carry a position. For others the record stays
        // disabled, and IsRelevant answers false.
        record.enabled = IsA<SimulationObjectDescriptor>(descriptor);
        if (record.enabled)
            static_cast<const SimulationObjectDescriptor&>(descriptor)
                .GetPosition(record.position[0], record.position[1], record.position[2]);
    }
    record.seen = true;
    return &record;
}

// Only looks: unlike RecordOf it neither creates a record nor marks one as seen, so calling it
// does not keep a record alive.
const SimulationRecord* ObjectSimulationManager_Network::FindRecord(S32 objectRefId) const noexcept
{
    auto found = mRecords.Find(objectRefId);
    return found == mRecords.End() ? nullptr : &found->second.record;
}

// Tells whether the peer should receive the object, which is so when the ratio is not exactly 0. A
// fresh ratio kept for the peer is used again; otherwise it is computed from the peer's route
// cameras.
bool ObjectSimulationManager_Network::IsRelevant(S32 sessionRefId, const NetObject& object, U32 peer,
                                                 bool extended) noexcept
{
    SimulationRecord* record = RecordOf(object);
    if (!record || !record->enabled)
        return false;
    // An object without a camera rule of its own is relevant to every peer, and nothing is
    // measured.
    if (!object.hasSimulationCamera)
        return true;
    // Kept per peer. A null result only means that the ratio is computed without being stored.
    SimulationRecord::PeerRelevance* kept = record->peers.FindOrInsert(peer);
    if (kept && !kept->flag && !extended)
        return kept->ratio != 0.0f;
    BoundingSphere sphere;
    sphere.centre = {record->position[0], record->position[1], record->position[2]};
    F32 ratio = 0.0f;
    bool found = false;
    GetSimulationRatioForSessionPeer(sessionRefId, S32(peer), sphere, record->kind, extended, ratio, found);
    // An extended test neither reads nor stores the kept ratio, since it is computed under a
    // different setting and would spoil the answers of normal tests. Clearing the flag makes the
    // ratio reusable until MarkStale.
    if (kept && !extended)
    {
        kept->ratio = ratio;
        kept->flag = 0;
    }
    return ratio != 0.0f;
}

// Asks the object's handler for its present position and brings the record and descriptor up to
// date. It applies only to ready, enabled objects that use the camera and have a handler.
void ObjectSimulationManager_Network::RefreshPosition(CoreImpl* core, NetObject& object) noexcept
{
    SimulationRecord* record = RecordOf(object);
    if (!record || !core || !object.IsReady() || !record->enabled || !object.hasSimulationCamera ||
        object.handlerRefId == -1)
        return;
    // Once a handler has answered NotImplemented it is not asked again, unless RecordOf resets the
    // record for another object.
    if (record->positionState != SimulationRecord::POSITION_UNASKED &&
        record->positionState != SimulationRecord::POSITION_ANSWERED)
        return;
    // The handler writes into a copy: a call that fails leaves the record as it was.
    F32 position[3] = {record->position[0], record->position[1], record->position[2]};
    object::outFunc::WriteSimulationInfoReturn output;
    output.position = position;
    object::outFunc::WriteSimulationInfo info;
    info.objectRefId = object.objectRefId;
    info.role = object.GetRole();
    info.output = &output;
    const S32 answer = core->CallHandler(core, CallRecord{}, &info, object.handlerRefId).GetCode();
    // These two codes leave the position state as it was, so the handler is asked again on the
    // next call.
    if (answer == EResult::HandlerAlreadyRemoved || answer == EResult::Failed)
        return;
    if (answer == EResult::NotImplemented)
    {
        record->positionState = SimulationRecord::POSITION_NOT_ANSWERED;
        return;
    }
    // Kept ratios are dropped only when the position really differs. The comparison is exact, so
    // the smallest movement counts, while an object at rest keeps its ratios until UpdateCameras
    // marks them stale.
    if (position[0] != record->position[0] || position[1] != record->position[1] ||
        position[2] != record->position[2])
        record->MarkStale();
    for (U32 axis = 0; axis < 3; ++axis)
        record->position[axis] = position[axis];
    // The descriptor follows the record because RecordOf reads its starting position from there
    // whenever it has to build a record anew.
    ObjectDescriptor& descriptor = object.GetDescriptor();
    if (IsA<SimulationObjectDescriptor>(descriptor))
        static_cast<SimulationObjectDescriptor&>(descriptor)
            .SetPosition(position[0], position[1], position[2]);
    record->positionState = SimulationRecord::POSITION_ANSWERED;
}

// Sweeps out the session's records that RecordOf has not returned since the previous sweep. A
// record used in pass 1 but not in pass 2 has its mark cleared at the end of pass 1 and is erased
// at the end of pass 2. Other sessions' records are left alone, as their passes end separately.
void ObjectSimulationManager_Network::EndSimulationPass(S32 sessionRefId) noexcept
{
    for (auto it = mRecords.Begin(); it != mRecords.End();)
    {
        if (SessionRefIdOfObject(it->first) != sessionRefId)
            ++it;
        else if (!it->second.record.seen)
            it = mRecords.Erase(it);
        else
        {
            it->second.record.seen = false;
            ++it;
        }
    }
}

EResult ObjectSimulationManager_Network::SetBandwidthCompressionRatio(F32 ratio, U32 clockMs) noexcept
{
    mCompressionRatio = ratio;
    mLastRatioChangeMs = clockMs;
    // The minimum only ever goes down here: from a start of 1.0, the ratios 0.8, 0.5 and 0.7 leave
    // it at 0.5.
    if (ratio < mMinimumCompressionRatio)
        mMinimumCompressionRatio = ratio;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Network::OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                                                          const SessionDescriptor* description) noexcept
{
    const EResult created = mCommon.CreateSession(sessionRefId, localPeerId, description);
    // A session that already has a record stops here, so its observer is not added a second time.
    if (created.HasFailed())
        return created;
    // Comes after the record is made, because the create results of cameras discovered through the
    // observer look that record up.
    mServices.AddCameraObserver(sessionRefId);
    return EResult::Ok;
}

// Destroys the session's local and route cameras and then drops its record; an unknown session is
// ignored. With engineShutdown set, neither the objects nor the observer are touched, and only
// this manager's own state and the state-handler registrations are cleaned up.
void ObjectSimulationManager_Network::ShutdownSession(S32 sessionRefId, bool engineShutdown) noexcept
{
    ManagerLog(mLog,
               [&](Vorn::String& line) {
                   line << "ObjectSimulationManager_Common::ShutdownSessionengineShutdown="
                        << (engineShutdown ? 1 : 0);
               });
    SimulationSessionRecord* session = mCommon.FindSession(sessionRefId);
    if (!session)
        return;
    {
        // Held until the map is cleared, since the entries have null cameras in between and
        // RequestCameraStates uses the pointer without checking it.
        OptionalLockScope held(mCommon.GetLock());
        for (auto& camera : session->localCameras)
        {
            // Done in both modes, and for local cameras only: route cameras have no registration.
            // Here no DeleteCamera event went through the main half to drop it.
            mServices.RemoveStateHandler(camera.second.simulationId);
            if (!engineShutdown)
                mServices.DeleteObject(camera.second.objectRefId);
            DestroyCamera(camera.second);
        }
        session->localCameras.Clear();
    }
    for (auto& camera : session->routeCameras)
    {
        if (!engineShutdown)
            mServices.DeleteObject(camera.second.objectRefId);
        DestroyCamera(camera.second);
    }
    session->routeCameras.Clear();
    if (!engineShutdown)
        mServices.RemoveCameraObserver(sessionRefId);
    // Must come last: the session pointer refers into the map, and removing a record does not
    // destroy the cameras in it.
    mCommon.RemoveSession(sessionRefId);
}

void ObjectSimulationManager_Network::ShutdownAllSessions() noexcept
{
    // Takes the first session each time instead of iterating, because ShutdownSession removes the
    // record and would invalidate a loop iterator. The loop ends because each call shortens the
    // map by one.
    while (!mCommon.GetSessions().IsEmpty())
        ShutdownSession(mCommon.GetSessions().Begin()->first, true);
}
} // namespace nimbral::sonvel
