#pragma once

#include "nimbral/services/ModuleManager.hpp"
#include "nimbral/sonvel/ObjectHandler.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class CoreImpl;
class DataContainer;
} // namespace nimbral

namespace nimbral::sonvel
{
class PeerDescriptor;
namespace latency
{
class LatencyObject;
}

// The application-side handler of one latency object: its role, readiness and its replicas'.
class LatencyObjectHandler : public ObjectHandler
{
public:
    explicit LatencyObjectHandler(S32 role) noexcept : role(role) {}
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
class LatencyManager_Main : public ModuleManager
{
public:
    LatencyManager_Main() noexcept : ModuleManager("LatencyManager_Main") {}
    ~LatencyManager_Main() override;

    // The session clock the stamps read (none: 0), the local peer's descriptor, the engine that
    // posts the reports (none: the public operations answer "Engine not created").
    void SetSessionClock(U32 (*clock)(void* user, S32 sessionRefId), void* user) noexcept
    {
        mClock = clock;
        mClockUser = user;
    }
    void SetLocalPeer(const PeerDescriptor* local) noexcept { mLocalPeer = local; }
    void SetEngine(CoreImpl* engine) noexcept { mEngine = engine; }

    // The public operations.
    EResult StartLatencyMetrics(S32 sessionRefId, S32 handlerRefId) noexcept;
    EResult StopLatencyMetrics() noexcept;
    void RequestLatencySample() noexcept { mSampleRequested = true; }
    bool IsLatencySampleRequested() const noexcept { return mSampleRequested; }
    bool IsLatencyGroupReady(S32 sessionRefId, S32 expected) const noexcept;
    S32 GetLatencyHandler() const noexcept { return mLatencyHandlerRefId; }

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
    // The master's evaluation of a delivered answer: the report and the statistics line.
    void HookReplicaMessageDelivered(DataContainer& container, S32 sessionRefId) noexcept;

    // The probe codes of the reports.
    static constexpr S32 kMementoProbe = 77;
    static constexpr S32 kMessageProbe = 83;

private:
    U32 Now(S32 sessionRefId) const noexcept;
    static latency::LatencyObject* AsProbe(DataContainer& container) noexcept;
    void ReleaseHandlers() noexcept;

    U32 (*mClock)(void*, S32) = nullptr;
    void* mClockUser = nullptr;
    const PeerDescriptor* mLocalPeer = nullptr;
    CoreImpl* mEngine = nullptr;
    bool mSampleRequested = false;
    bool mObserving = false;
    S32 mSessionRefId = -1;
    S32 mMasterObjectRefId = -1;
    S32 mLatencyHandlerRefId = -1;
    Vorn::Map<S32, Vorn::Map<S32, LatencyObjectHandler*>> mGroups;
};
} // namespace nimbral::sonvel
