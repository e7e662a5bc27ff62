#pragma once

// The memento agents that sample, send, receive and deliver an object's replicated state, the
// memento operator the application registers, and the refresh settings. An agent owns its mementos
// and histories; the operator's class is the application's, made by the factory. Network thread
// only.

#include "nimbral/data/TouchedMask.hpp"
#include "nimbral/objects/Agent.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

namespace nimbral
{
class DataContainer;
}

namespace nimbral::sonvel
{
class CTransmissionHistoryTouchedBits;

// A step between the sampled and the sent state on the master, or between the received and the
// delivered state on a replica; the application registers its class with the factory and names it
// in the memento entry. The library carries no operator of its own. The agent keeps an output
// memento of the entry's type for the operator: a change of the output's members is what the agent
// sends (master) or hands to the application (replica). The first step of each side copies the
// input whole without calling the operator; the times are session times in milliseconds.
class MementoOperator : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoOperator, "nimbral::sonvel::MementoOperator", void)
    virtual bool IsMasterSide() const noexcept = 0;
    virtual bool IsReplicaSide() const noexcept = 0;
    // Written: the application changed the sampling memento in this step.
    virtual EResult MasterStep(bool written, const DataContainer& sampling, U32 samplingTime, U32 now,
                               DataContainer& output, U32& outputTime) noexcept = 0;
    // Received: members arrived since the last step (the network memento's touched members).
    virtual EResult ReplicaStep(bool received, const DataContainer& network, U32 networkTime, U32 now,
                                DataContainer& output, U32& outputTime) noexcept = 0;
};

// The minimum and maximum refresh periods of a peer in milliseconds, and the bound the priority
// of simulated objects reaches.
struct RefreshRate
{
    U32 minimum = 50;
    U32 maximum = 200;
    U32 third = 300;
};

// The agent of one memento entry of an object's type. On the master it samples the application's
// state, finds the changed members and sends each peer the members it still lacks, at most once
// per refresh period; on a replica it reads them into its network memento and hands the union of
// what arrived to the application at the next synchronize step.
class AgentMemento : public Agent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AgentMemento, "nimbral::sonvel::AgentMemento", Agent)

    static constexpr U16 KIND_PULL = 16;
    static constexpr U16 KIND_PUSH = 32;
    static constexpr U8 POLICY_DATA_STREAM = 8;
    static constexpr U8 POLICY_CONTAINER_STREAM = 16;
    static constexpr U8 GUARD = 0xAB;

    AgentMemento(NetObject& owner, const U32 (&parameters)[3]) noexcept;
    ~AgentMemento() override;

    // Makes the mementos of the entry's type; a type that cannot be made leaves the agent without
    // members (Failed, logged).
    EResult InitializeFromEntry(LogContext* engine, const ProtocolEntry& entry) noexcept;
    const ProtocolEntry* GetEntry() const noexcept { return mEntry; }
    U32 GetParameter(U32 index) const noexcept;

    void Initialize(LogContext* engine) noexcept override;
    void Release(LogContext* engine) noexcept override;
    void OnSessionPeerDiscovered(LogContext* engine, U32 sessionRefId, U32 peer, U32 recordArg,
                                 TransmissionWindow* connection) noexcept override;
    void Update(LogContext* engine) noexcept override;
    void Synchronize(LogContext* engine, S32 objectRefId) noexcept override;
    bool IsSerializationNeeded(LogContext* engine, U32 peer) noexcept override;
    bool IsSerializationPeriodValid(LogContext* engine, U32 peer, const U8* camera, F32 unused, F32 priority,
                                    bool priorityApplies, bool force) noexcept override;
    // The request is a NetObject::SerializeRecord, the record a NetObject::ReceiveRecord.
    void NetSerialize(LogContext* engine, void* request, U32 peer, BitStream& stream) noexcept override;
    EResult NetDeserialize(LogContext* engine, void* record, U32 peer, BitStream& stream) noexcept override;
    EResult OnThresholdRaise(LogContext* engine, U32 peer) noexcept override;
    EResult OnThresholdClear(LogContext* engine, U32 peer) noexcept override;

    // The application asks for a sampling of a "PushMemento" entry.
    void SynchronizeMemento(LogContext* engine) noexcept;
    void ActivateMemento(LogContext* engine, bool active) noexcept;
    // Peer -1 sets every peer's rate and the default.
    void SetRefreshRate(LogContext* engine, S32 peer, U32 minimum, U32 maximum, U32 third) noexcept;
    // The network memento once more, as it stands; without force only after a first delivery.
    EResult RedeliverNetworkMemento(LogContext* engine, S32 objectRefId, bool force) noexcept;
    // Kept for the object manager's refresh walk.
    EResult ReportMemento(LogContext* engine, S32 objectRefId, bool force) noexcept
    {
        return RedeliverNetworkMemento(engine, objectRefId, force);
    }

    U32 GetEntryCount() const noexcept { return mEntryCount; }
    bool IsActive() const noexcept { return mActive; }
    bool IsFullRefreshCapable() const noexcept { return mFullRefreshCapable; }
    bool IsFirstSamplingDone() const noexcept { return mFirstSamplingDone; }
    bool IsForceSynchronize() const noexcept { return mForceSynchronize; }
    bool HasReceivedFromMaster() const noexcept { return mReceivedFromMaster; }
    bool HasDelivered() const noexcept { return mDelivered; }
    const TouchedMask& GetReceivedTouchedBits() const noexcept { return mReceivedTouchedBits; }
    DataContainer* GetNetworkMemento() const noexcept { return mNetworkMemento; }
    DataContainer* GetSamplingMemento() const noexcept { return mSamplingMemento; }
    DataContainer* GetOperatorMemento() const noexcept { return mOperatorMemento; }
    U32 GetNetworkTime() const noexcept { return mNetworkTime; }
    void SetNetworkTime(U32 time) noexcept { mNetworkTime = time; }
    RefreshRate GetRefreshRate(U32 peer) const noexcept;
    CTransmissionHistoryTouchedBits* GetMementoRecord(U32 peer) noexcept;
    U32 GetLastTotalBits() const noexcept { return mLastTotalBits; }

protected:
    CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept override;

private:
    bool IsLocalMaster() const noexcept;
    bool IsMasterToRemote(U32 peer) const noexcept;
    DataContainer* CreateMemento(LogContext* engine) noexcept;
    void DestroyObject(TypedObject*& object) noexcept;
    void RetrieveDirtinessFromSamplingMemento(LogContext* engine) noexcept;
    void PropagateDirtinessToReplica(LogContext* engine, const TouchedMask& bits) noexcept;
    void ResendAllToPeers(LogContext* engine, U32 count) noexcept;
    EResult CopyMementoByMask(LogContext* engine, DataContainer& destination, const DataContainer& source,
                              const TouchedMask& mask) noexcept;
    bool BindOperator(LogContext* engine) noexcept;
    void SynchronizeMaster(LogContext* engine) noexcept;
    void SampleThroughOperator(LogContext* engine, U32 now) noexcept;
    EResult DeliverNetworkMemento(LogContext* engine, S32 objectRefId) noexcept;
    EResult DeliverThroughOperator(LogContext* engine, S32 objectRefId) noexcept;
    EResult RaiseReadMemento(LogContext* engine, S32 objectRefId, DataContainer& memento, U32 time) noexcept;
    U32 GetSessionTime(LogContext* engine) const noexcept;

    TouchedMask mReceivedTouchedBits{32, false};
    DataContainer* mSamplingMemento = nullptr;
    U32 mSamplingTime = 0;
    DataContainer* mNetworkMemento = nullptr;
    U32 mNetworkTime = 0;
    U32 mEntryCount = 0;
    bool mSendAllMode = false;
    bool mFirstSamplingDone = false;
    bool mNetworkMementoReady = false;
    bool mReceivedFromMaster = false;
    bool mFullRefreshCapable = false;
    const ProtocolEntry* mEntry = nullptr;
    U32 mLastSyncTime = 0;
    bool mSynchronizedOnce = false;
    U32 mLastTotalBits = 0;
    U32 mLastDataBits = 0;
    MementoOperator* mOperator = nullptr;
    // The operator's output; its touched flag is the operator's written flag.
    DataContainer* mOperatorMemento = nullptr;
    U32 mOperatorTime = 0;
    bool mMasterOperatorActive = false;
    bool mReplicaOperatorActive = false;
    bool mOperatorPrimed = false;
    bool mSamplingDirty = false;
    RefreshRate mDefaultRefreshRate;
    Vorn::Vector<RefreshRate> mPeerRefreshRates;
    bool mActive = true;
    bool mForceSynchronize = false;
    bool mDelivered = false;
};
} // namespace nimbral::sonvel
