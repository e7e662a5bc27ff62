#pragma once

// One carrier of a net object's traffic (the message agent or a memento agent), with one
// transmission history per session peer. The object's agent set owns its agents, and each agent its
// histories. Network thread only.

#include "nimbral/base/EResult.hpp"
#include "nimbral/packer/CTransmissionHistory.hpp"
#include "nimbral/types/DynamicType.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class BitStream;
class LogContext;
} // namespace nimbral

namespace nimbral::sonvel
{
class NetObject;
class TransmissionWindow;

// One carrier of a net object's traffic: the message agent or a memento agent. An agent keeps one
// transmission history per session peer, made when the peer is discovered and dropped when it
// goes, and reports to its object through the object's observer port. Network thread only.
class Agent : public TypedObject, public HistoryNotificationListener, public HistoryThresholdListener
{
public:
    NIMBRAL_DYNAMIC_TYPE(Agent, "nimbral::sonvel::Agent", void)

    explicit Agent(NetObject& owner) noexcept : mOwner(owner) {}
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Sets the pending-flush flag and asks the object for an update pass.
    EResult RequestUpdate(LogContext* engine) noexcept;
    virtual EResult Notify(LogContext*, U32, U32) noexcept { return EResult::Ok; }
    // Sizes the per-peer table to the session's peer count, new entries empty.
    virtual void Initialize(LogContext* engine) noexcept;
    virtual void Release(LogContext* engine) noexcept;
    // Makes the peer's history unless it has one; a history without a window never sends.
    virtual void OnSessionPeerDiscovered(LogContext* engine, U32 sessionRefId, U32 peer, U32 recordArg,
                                         TransmissionWindow* connection) noexcept;
    virtual void OnSessionPeerRemoved(LogContext* engine, U32 sessionRefId, U32 peer) noexcept;
    // The flush pass: histories flagged as changed settle and ask for serialization when they
    // hold data. Nothing happens without a pending flush.
    virtual void Update(LogContext* engine) noexcept;
    virtual void Synchronize(LogContext*, S32) noexcept {}
    virtual bool IsSerializationNeeded(LogContext* engine, U32 peer) noexcept = 0;
    virtual bool IsSerializationPeriodValid(LogContext* engine, U32 peer, const U8* camera, F32 unused,
                                            F32 priority, bool priorityApplies, bool force) noexcept = 0;
    virtual void NetSerialize(LogContext* engine, void* request, U32 peer, BitStream& stream) noexcept = 0;
    virtual EResult NetDeserialize(LogContext* engine, void* record, U32 peer,
                                   BitStream& stream) noexcept = 0;

    // A history settled a transmission (delivered or lost): the next update pass flushes it and
    // asks for serialization again when something is left to send, such as lost data.
    void OnHistoryChanged(LogContext* context) noexcept override { RequestUpdate(context); }
    // The threshold listener of the histories: the base answers Ok and tells nobody.
    EResult OnThresholdRaise(LogContext*, U32) noexcept override { return EResult::Ok; }
    EResult OnThresholdClear(LogContext*, U32) noexcept override { return EResult::Ok; }

    NetObject& GetOwner() const noexcept { return mOwner; }
    U32 GetPeerSlotCount() const noexcept { return mPeerRecords.Count(); }
    U32 GetPeerRecordCount() const noexcept { return mPeerRecordCount; }
    bool IsUpdatePending() const noexcept { return mUpdatePending != 0; }
    // The peer's history, whatever its window.
    CTransmissionHistory* GetPeerRecord(U32 peer) const noexcept
    {
        return peer < mPeerRecords.Count() ? mPeerRecords[peer] : nullptr;
    }
    // The peer's history when it can send (it has a window), with its peer index stored.
    CTransmissionHistory* UsePeerRecord(U32 peer) noexcept;

protected:
    // Null when no history can be made; the peer then has none.
    virtual CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept = 0;

private:
    void DestroyRecord(U32 peer) noexcept;

    Vorn::Vector<CTransmissionHistory*> mPeerRecords;
    U32 mPeerRecordCount = 0;
    NetObject& mOwner;
    U8 mUpdatePending = 0;
};
} // namespace nimbral::sonvel
