#pragma once

// The main thread's latency manager and the handler of one latency object: the replication path's
// stages stamp a probe, the replicas answer it and the master reports each answered probe. It owns
// its latency objects' handlers; main thread only.

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/services/ModuleManager.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/handlers/ObjectAdapters.hpp"
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class CoreImpl;
class DataContainer;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class LatencyManager_Main;
class ObjectTypeRegistry_Common;
class PeerDescriptor;
namespace latency
{
class LatencyObject;
}
// The application-side handler of one latency object: its role, readiness and its replicas'.
class LatencyObjectHandler : public ObjectHandler
{
public:
    // Without a manager the handler only keeps its state (nothing is registered or posted).
    explicit LatencyObjectHandler(S32 role, LatencyManager_Main* manager = nullptr, S32 sessionRefId = -1,
                                  const ObjectDescriptor* descriptor = nullptr) noexcept;
    ~LatencyObjectHandler() override;
    LatencyObjectHandler(const LatencyObjectHandler&) = delete;
    LatencyObjectHandler& operator=(const LatencyObjectHandler&) = delete;
    // The manager hands it the answer to its creation: a made master becomes replicated to every
    // session peer with its master role movable; either role is then activated.
    EResult OnObjectCreated(const object::resultEvent::Create& answer) noexcept;
    S32 GetBindingRefId() const noexcept { return binding.GetRefId(); }

    EResult OnReady(const ObjectEvent&) noexcept override;
    EResult OnReplicaResolved(const ObjectEvent& event) noexcept override;
    EResult OnResolvedReplicaReady(const ObjectEvent& event) noexcept override;
    EResult OnReplicaGone(const ObjectEvent& event) noexcept override;
    EResult OnMasterResolved(const ObjectEvent& event) noexcept override;
    EResult OnMasterGone(const ObjectEvent&) noexcept override;
    // The probe's stages are stamped by the hooks: the messages themselves need nothing more.
    EResult OnReplicaMessage(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMasterBroadcast(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMasterUnicast(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnReadMemento(const ObjectEvent&) noexcept override { return EResult::Ok; }
    // The local session peer id comes with the event's peer field.
    EResult OnMasterRoleAcquired(const ObjectEvent& event) noexcept override;
    EResult OnMasterRoleLost(const ObjectEvent&) noexcept override;
    EResult OnMasterRoleMigrated(const ObjectEvent& event) noexcept override;
    // A gone master is replaced by accepting the candidacy.
    EResult OnReplaceGoneMaster(const ObjectEvent& event) noexcept override;
    EResult OnWriteMemento(object::outFunc::WriteMemento&, BitStream*) noexcept override
    {
        return EResult::Ok;
    }
    EResult OnWriteSimulationInfo(object::outFunc::WriteSimulationInfo&, BitStream*) noexcept override
    {
        return EResult::Ok;
    }

    LatencyManager_Main* manager;
    ObjectHandlerBinding binding;
    S32 sessionRefId;
    S32 objectRefId = -1;
    ObjectDescriptor descriptor;
    S32 role;
    bool ready = false;
    // Session peer id -> ready.
    Vorn::Map<S32, bool> replicas;
    S32 masterSessionPeerId = -1;
};

// The main thread's latency manager: the stages of the replication path stamp a probe (a
// LatencyObject) through its hooks, the replicas answer it, and the master reports each answered
// probe as a LatencyEvent to the measurement's handler and as one statistics line. Every hook
// leaves any other container untouched.
//
// Measuring in a session creates the session's latency object as master; every peer observing the
// latency group makes a replica of each latency object it discovers. Requests about the objects go
// to the request handler (the engine's request entry).
class LatencyManager_Main : public ModuleManager, public ObjectObserver
{
public:
    LatencyManager_Main() noexcept;
    ~LatencyManager_Main() override;
    LatencyManager_Main(const LatencyManager_Main&) = delete;
    LatencyManager_Main& operator=(const LatencyManager_Main&) = delete;

    // The session clock the stamps read (none: 0), the local peer's descriptor, the engine that
    // posts the reports (none: the public operations answer "Engine not created").
    void SetSessionClock(U32 (*clock)(void* user, S32 sessionRefId), void* user) noexcept
    {
        mClock = clock;
        mClockUser = user;
    }
    void SetLocalPeer(const PeerDescriptor* local) noexcept { mLocalPeer = local; }
    void SetEngine(CoreImpl* engine) noexcept { mEngine = engine; }
    CoreImpl* GetEngine() const noexcept { return mEngine; }
    // Where the object, observer and message requests go (-1: nowhere, a post answers Failed).
    void SetRequestHandler(S32 refId) noexcept { mRequestHandler = refId; }
    // Registers the manager and its observer binding with the engine (start-up), removes them
    // and every latency object handler (shutdown).
    EResult Register() noexcept;
    void Unregister() noexcept;

    // The latency object's type, group, memento and three messages in the registry; the probe's
    // class in the factory (once).
    static EResult RegisterTypes(ObjectTypeRegistry_Common& registry, ObjectFactory& factory) noexcept;
    static void UnregisterTypes(ObjectFactory& factory) noexcept;
    static const NameId& ObjectType() noexcept;
    static const NameId& GroupType() noexcept;

    // The public operations.
    EResult StartLatencyMetrics(S32 sessionRefId, const ByteVector& guid, S32 handlerRefId) noexcept;
    EResult StopLatencyMetrics() noexcept;
    EResult SendLatencyProbeBroadcast(S32 option, U32 tag) noexcept;
    EResult SendLatencyProbeUnicast(S32 destination, S32 option, U32 tag) noexcept;
    void RequestLatencySample() noexcept { mSampleRequested = true; }
    bool IsLatencySampleRequested() const noexcept { return mSampleRequested; }
    bool IsLatencyGroupReady(S32 sessionRefId, S32 expected) const noexcept;
    S32 GetLatencyHandler() const noexcept { return mLatencyHandlerRefId; }
    S32 GetMasterObject() const noexcept { return mMasterObjectRefId; }
    bool IsObserving() const noexcept { return mObserving; }
    U32 GetPendingCount() const noexcept { return mPending.Count(); }
    // The handler of an object of the measurement (null: none).
    LatencyObjectHandler* FindObjectHandler(S32 sessionRefId, S32 objectRefId) const noexcept;

    // The handler's requests: creation answers, results.
    EResult OnEvent(Event& event) noexcept override;
    EResult OnCreateResult(const object::resultEvent::Create& answer) noexcept;
    // The observer's notices: a discovered latency object gets a local replica, a gone one is
    // deleted.
    EResult OnDiscovered(const objectObserver::outEvent::Discovered& event) noexcept override;
    EResult OnGone(const objectObserver::outEvent::Gone& event) noexcept override;
    // The handler the observed group's notices reach.
    S32 GetObserverRefId() const noexcept;
    // Posts a request to the request handler; its result goes to replyTo with the value.
    EResult Post(Event& request, S32 replyTo, U64 value) noexcept;

    // The objects of the measurement, owned from here on.
    void AddObjectHandler(S32 sessionRefId, S32 objectRefId, LatencyObjectHandler* handler) noexcept;
    void SetMasterObject(S32 objectRefId) noexcept { mMasterObjectRefId = objectRefId; }

    // The hooks, on the container a stage handles.
    void HookSampling(DataContainer& container, S32 sessionRefId) noexcept;
    void HookSerialize(DataContainer& container, S32 sessionRefId) noexcept;
    void HookDeserialize(DataContainer& container, S32 sessionRefId) noexcept;
    void HookMessageAssembled(DataContainer& container, S32 sessionRefId) noexcept;
    void HookSendReplicaMessage(DataContainer& container, S32 sessionRefId) noexcept;
    void HookSendMasterBroadcast(DataContainer& container, S32 sessionRefId) noexcept;
    // A replica's answer to a delivered memento or master broadcast; false for another container.
    bool MakeMementoAnswer(const DataContainer& delivered, S32 sessionRefId,
                           latency::LatencyObject& answer) noexcept;
    bool MakeBroadcastAnswer(const DataContainer& delivered, S32 sessionRefId, S32 localSessionPeerId,
                             latency::LatencyObject& answer) noexcept;
    // The replica's delivery of a memento or a master broadcast: the answer goes back to the
    // master as a replica message of the object.
    void HookMementoDelivered(const DataContainer& container, S32 objectRefId) noexcept;
    void HookMasterBroadcastDelivered(const DataContainer& container, S32 objectRefId,
                                      S32 localSessionPeerId) noexcept;
    // The master's evaluation of a delivered answer: the report and the statistics line.
    void HookReplicaMessageDelivered(DataContainer& container, S32 sessionRefId) noexcept;

    // The probe codes of the reports.
    static constexpr S32 kMementoProbe = 77;
    static constexpr S32 kMessageProbe = 83;

private:
    U32 Now(S32 sessionRefId) const noexcept;
    static latency::LatencyObject* AsProbe(DataContainer& container) noexcept;
    void ReleaseHandlers() noexcept;
    void StartObserving(S32 sessionRefId) noexcept;
    void StopObserving(S32 sessionRefId) noexcept;
    // Makes the handler and posts its object's creation; the post's answer.
    EResult CreateObject(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor) noexcept;
    void SendAnswer(latency::LatencyObject& answer, S32 objectRefId) noexcept;
    EResult SendProbe(Event& send, OwnedDataContainer& container, U32 tag) noexcept;

    U32 (*mClock)(void*, S32) = nullptr;
    void* mClockUser = nullptr;
    const PeerDescriptor* mLocalPeer = nullptr;
    CoreImpl* mEngine = nullptr;
    S32 mRequestHandler = -1;
    // Hands the group observer's notices to OnDiscovered and OnGone, its results to OnResult.
    ObjectObserverBinding mObserverBinding;
    S32 mNextRequestNumber = 1;
    Vorn::Map<S32, LatencyObjectHandler*> mPending;
    bool mSampleRequested = false;
    bool mObserving = false;
    S32 mSessionRefId = -1;
    S32 mMasterObjectRefId = -1;
    S32 mLatencyHandlerRefId = -1;
    Vorn::Map<S32, Vorn::Map<S32, LatencyObjectHandler*>> mGroups;
};
} // namespace nimbral::sonvel
