#pragma once

// The network side of the simulation manager: it creates and updates this peer's and other peers'
// cameras, reports their states and answers how relevant an object is to a peer. It owns its
// pending cameras until they move into their session's map. Network thread only.

#include "nimbral/events/Handler.hpp"
#include "nimbral/objects/SimulationRelevance.hpp"
#include "nimbral/services/CBandwidthRegulator.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"
#include "nimbral/simulation/SimulationRecord.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"

namespace nimbral::sonvel
{
// The network side of the simulation manager: it creates this peer's cameras and the cameras of
// other peers as their objects are discovered, keeps them up to date, reports their states, and
// answers how relevant an object is to a peer: the largest ratio over that peer's cameras.
//
// A camera waits in a pending map, under the request tag its object's creation was asked with,
// until the object manager answers; then it moves into its session's map. Each camera is a
// handler of the core it is attached to: its object's notifications reach it there.
//
// As an actor: its initialisation registers it with the network thread's dispatcher (AttachCore);
// its start-up (ObjectSimulationManagerNetStartupParams) takes the session clocks the cameras
// predict with; until it has started its events are taken without effect. Its shutdown ends
// every session as the engine stops; its teardown frees the pending cameras and leaves the
// dispatcher.
class ObjectSimulationManager_Network : public Actor,
                                        public Handler,
                                        public SimulationRelevance,
                                        public BandwidthCompressionSink
{
public:
    // The markers of the two kinds of request tag.
    static constexpr U64 ROUTE_CAMERA_TAG = U64(1) << 30;
    static constexpr U64 LOCAL_CAMERA_TAG = U64(1) << 29;
    // How often camera states are reported at most, by default.
    static constexpr U32 DEFAULT_REPORT_PERIOD_MS = 1000;

    ObjectSimulationManager_Network(ObjectSimulationManager_Common& common,
                                    SimulationManagerServices& services, LogContext* log = nullptr,
                                    U32 reportPeriodMs = DEFAULT_REPORT_PERIOD_MS) noexcept;
    ~ObjectSimulationManager_Network() override;
    ObjectSimulationManager_Network(const ObjectSimulationManager_Network&) = delete;
    ObjectSimulationManager_Network& operator=(const ObjectSimulationManager_Network&) = delete;

    // A local camera for the session: Failed for an unknown session, else its object is asked for
    // and the answer is OkAsync.
    struct CameraRequest
    {
        S32 sessionRefId = -1;
        NameId shape;
        S32 simulationId = -1;
        Vorn::String name;
        S32 replyHandlerId = -1;
        U64 replyCookie = 0;
    };
    EResult OnCreateSimulationCamera(const CameraRequest& request) noexcept;
    // Another peer's camera object was discovered: Failed for an object of another type; else its
    // replica is asked for with the discovered descriptor.
    EResult OnObjectDiscovery(S32 sessionRefId, const ObjectDescriptor& descriptor,
                              S32 masterPeerId) noexcept;
    // The object manager's answer to a creation this manager asked for.
    EResult OnObjectCreateResult(U64 requestTag, EResult result, S32 objectRefId) noexcept;
    // Another peer's camera object went: Failed when no route camera has it.
    EResult OnObjectGone(S32 objectRefId) noexcept;
    // Failed for -1 or an unknown simulation id.
    EResult DeleteLocalCamera(S32 simulationId) noexcept;
    EResult SetObjectShape(S32 simulationId, const NameId& objectType, const NameId& shape) noexcept;
    // The events the network half takes: observer notices of camera objects, the application's
    // camera requests and the object manager's create answers (its cookie is the request tag);
    // NotImplemented for any other. Before the start, and after the shutdown, Ok without effect.
    EResult NetInvoke(Event& event) noexcept;
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    // No function is served: NotImplemented.
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    // The dispatcher it and its cameras register with (before the initialisation; null: none),
    // and the engine half whose start gates the cameras' events (null: always taken).
    void AttachCore(CoreImpl* core) noexcept { mCore = core; }
    void SetEngine(const EngineHalf* engine) noexcept { mEngine = engine; }
    void SetCameraStateHandler(S32 handlerId) noexcept { mStateHandler = handlerId; }

    // Once per network update: every camera takes its newest state; when a state handler is set
    // and the clock has passed the last report by more than the period, every camera's state is
    // reported, session by session, local cameras before the others'.
    void UpdateCameras(U32 clockMs) noexcept;

    // The largest ratio over the peer's cameras with a valid state and a known shape for the
    // object's kind; found is false (and the ratio 0) when none counted.
    EResult GetSimulationRatioForSessionPeer(S32 sessionRefId, S32 peerId, const BoundingSphere& object,
                                             U32 objectKind, bool extended, F32& ratio,
                                             bool& found) const noexcept;

    // The object relevance test, on the object's simulation record: an object without a position
    // (its descriptor is not a simulation object's) is not relevant; an object whose type does not
    // take part in simulation is not skipped; else it is relevant when the peer's ratio is not 0. The
    // ratio of the peer's record serves while it is fresh and the plain range is asked; otherwise it
    // is computed (and, for the plain range, kept in the record).
    bool IsRelevant(S32 sessionRefId, const NetObject& object, U32 peer, bool extended) noexcept override;
    // The position refresh of a ready simulated object with a handler: the handler is called with
    // object::outFunc::WriteSimulationInfo and fills the position, which the record and the object's
    // descriptor take. A handler that does not implement the call is not asked again; a failed or
    // removed one changes nothing.
    void RefreshPosition(CoreImpl* core, NetObject& object) noexcept override;
    void EndSimulationPass(S32 sessionRefId) noexcept override;
    // The object's record (null when it has none yet).
    const SimulationRecord* FindRecord(S32 objectRefId) const noexcept;

    // The bandwidth regulator's compression of the object traffic, kept with the time of the change
    // (the log context's clock when none is given); the minimum only falls.
    EResult SetBandwidthCompressionRatio(F32 ratio, U32 clockMs) noexcept;
    void SetBandwidthCompressionRatio(float ratio) noexcept override
    {
        SetBandwidthCompressionRatio(ratio, mLog ? mLog->GetClockMilliseconds() : 0u);
    }
    F32 GetBandwidthCompressionRatio() const noexcept { return mCompressionRatio; }
    F32 GetMinimumCompressionRatio() const noexcept { return mMinimumCompressionRatio; }
    U32 GetLastRatioChangeMs() const noexcept { return mLastRatioChangeMs; }
    bool IsSimulationScaling() const noexcept { return mSimulationScaling != 0; }

    // Session life: the record with a copy of the description and the session's camera observer;
    // at the end its cameras go (their objects and the observer too unless the engine stops).
    EResult OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                             const SessionDescriptor* description = nullptr) noexcept;
    void ShutdownSession(S32 sessionRefId, bool engineShutdown) noexcept;
    void ShutdownAllSessions() noexcept;

    static const NameId& CameraObjectType() noexcept;
    static const NameId& CameraGroupType() noexcept;
    // The descriptor of this peer's camera object: the camera types, and a GUID made of the
    // camera's name, the local peer and the simulation id, so that no two peers' cameras meet as
    // two masters of one object.
    static void MakeCameraDescriptor(ObjectDescriptor& descriptor, const Vorn::String& name, S32 localPeerId,
                                     S32 simulationId) noexcept;

    // The least time between two sends of a memento to a peer, stretched from a toward b: by the
    // bandwidth compression ratio (1: none), and for a master's simulated object by the camera
    // ratio toward c (1: none, 0: c). Differences and products are in single precision, so the
    // result may lie outside [a, b] only when b - a does not fit one.
    static U32 ScaleTimeSpan(U32 a, U32 b, F32 factor) noexcept;
    U32 GetCompressedTimeSpan(U32 a, U32 b) const noexcept;
    U32 GetSimulationTimeSpan(U32 role, U32 a, U32 b, U32 c, F32 cameraRatio, bool found) const noexcept;

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override;
    // Failed for a record of another class or of another common part.
    EResult OnStartup(ActorParam* params, ActorResult*) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    struct PendingCamera
    {
        S32 sessionRefId;
        SimulationCameraEntry entry;
    };
    void Report(const SimulationSessionRecord& session, const SimulationCameraEntry& entry,
                U8 local) noexcept;
    // The object's record, made on first use from its descriptor (null when it cannot be made).
    SimulationRecord* RecordOf(const NetObject& object) noexcept;
    void DestroyCamera(SimulationCameraEntry& entry) noexcept;
    // A new camera's dispatcher entry and owners.
    void AttachCamera(SimulationCamera& camera, S32 stateHandlerId) noexcept;
    void FreePendingCameras() noexcept;

    ObjectSimulationManager_Common& mCommon;
    SimulationManagerServices& mServices;
    LogContext* mLog;
    CoreImpl* mCore = nullptr;
    const EngineHalf* mEngine = nullptr;
    session::SessionTimeManager_Network* mTimes = nullptr;
    bool mRegistered = false;
    U32 mReportPeriodMs;
    // Route cameras, and this peer's, by counter value.
    Vorn::Map<U32, PendingCamera> mPendingRoute;
    Vorn::Map<U32, PendingCamera> mPendingLocal;
    U32 mCounter = 0;
    S32 mStateHandler = -1;
    U32 mLastReportMs = 0;
    // The camera-ratio stretch of time spans is allowed (nothing clears it).
    U8 mSimulationScaling = 1;
    F32 mCompressionRatio = 1.0f;
    F32 mMinimumCompressionRatio = 1.0f;
    U32 mLastRatioChangeMs = 0;
    // Simulated objects by object reference id, with the object each record was made for; the
    // network thread's only.
    struct RecordEntry
    {
        const NetObject* object = nullptr;
        SimulationRecord record;
    };
    Vorn::Map<S32, RecordEntry> mRecords;
};
} // namespace nimbral::sonvel
