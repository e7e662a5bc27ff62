/*
 * Carries one memento, a container of data members, from an object's master to its replicas. On
 * the master, Synchronize lets the application write the sampling memento, Update moves touched
 * members into the network memento and marks them in the peers' histories, and NetSerialize writes
 * the marked ones. On a replica, NetDeserialize fills the network memento and a later Synchronize
 * hands it to the application. An optional operator works between sampling and sending, or between
 * receiving and delivery. InitializeFromEntry has to succeed first, since these steps use its
 * entry and mementos.
 */
#include "nimbral/objects/AgentMemento.hpp"

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/CTransmissionHistoryTouchedBits.hpp"
#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
constexpr U32 SCRATCH_BYTES = 512000;

// Collects the touched members, optionally clearing them, and whether any member (or any touched
// one) makes a change a full refresh.
class ScanVisitor : public DataVisitor
{
public:
    explicit ScanVisitor(bool clearAfter) noexcept
        : DataVisitor(TouchedMask(TouchedMask::CAPACITY, true)), mClearAfter(clearAfter)
    {
        mResult.SetAll(false);
    }
    TouchedMask mResult{TouchedMask::CAPACITY, false};
    bool anyFullRefresh = false;
    bool touchedFullRefresh = false;

protected:
    void OnMember(DataMember& member, U32 slot, bool) noexcept override
    {
        // The touched state is read before it is cleared, so a single pass can both collect and
        // reset. The two refresh flags answer different questions: anyFullRefresh tells whether
        // the memento's type can ever need a full refresh, touchedFullRefresh whether the present
        // change does.
        const bool full = member.RequiresFullRefresh();
        anyFullRefresh |= full;
        if (member.IsTouched())
        {
            mResult.Set(slot, true);
            touchedFullRefresh |= full;
        }
        if (mClearAfter)
            member.SetTouched(false);
    }

private:
    bool mClearAfter;
};

// Exactly the selected members touched, all others not.
class ExactTouchVisitor : public DataVisitor
{
public:
    using DataVisitor::DataVisitor;

protected:
    void OnMember(DataMember& member, U32, bool selected) noexcept override
    {
        if (selected)
            member.Touch();
        else
            member.SetTouched(false);
    }
};

// Member i's bit is bit i mod 8 of byte i / 8; each byte goes out from its highest used bit down.
bool WriteMask(BitStream& stream, const TouchedMask& mask, U32 count) noexcept
{
    // With 10 members the first round writes bits 7 down to 0, and the second has used = 2 and
    // writes bits 9 and 8. Exactly count bits go out and the count itself does not, so ReadMask
    // has to be called with the same count on the other side.
    for (U32 base = 0; base < count; base += 8)
    {
        const U32 used = count - base < 8 ? count - base : 8;
        for (U32 j = used; j-- > 0;)
            if (!stream.WriteBit(mask.Test(base + j)))
                return false;
    }
    return true;
}

bool ReadMask(BitStream& stream, TouchedMask& mask, U32 count) noexcept
{
    // Sized before the loop because Set addresses bits up to count - 1. When the stream ends early
    // the mask is left half filled, and the caller has to drop it.
    mask.SetSize(count, false);
    for (U32 base = 0; base < count; base += 8)
    {
        const U32 used = count - base < 8 ? count - base : 8;
        for (U32 j = used; j-- > 0;)
        {
            bool bit = false;
            if (!stream.ReadBit(bit))
                return false;
            mask.Set(base + j, bit);
        }
    }
    return true;
}
} // namespace

AgentMemento::AgentMemento(NetObject& owner, const U32 (&parameters)[3]) noexcept : Agent(owner)
{
    // An entry without its own rates keeps the registration's defaults.
    if (parameters[0] || parameters[1] || parameters[2])
        mDefaultRefreshRate = RefreshRate{parameters[0], parameters[1], parameters[2]};
}

AgentMemento::~AgentMemento()
{
    // Has to happen in this destructor: the base destructor frees only the histories, and the
    // mementos go back to the factory reached through the owner, which therefore has to be still
    // alive. A call made here runs this class's Release, not an override of a derived class.
    Release(nullptr);
}

U32 AgentMemento::GetParameter(U32 index) const noexcept
{
    return index == 0   ? mDefaultRefreshRate.minimum
           : index == 1 ? mDefaultRefreshRate.maximum
                        : mDefaultRefreshRate.third;
}

bool AgentMemento::IsLocalMaster() const noexcept
{
    return GetOwner().GetRoles().IsMaster();
}

bool AgentMemento::IsMasterToRemote(U32 peer) const noexcept
{
    // False for every peer on a replica, and on the master for its own peer index. The sending
    // methods use it to leave out both cases with one test.
    return IsLocalMaster() && peer != GetOwner().GetRoles().localPeerId.Get();
}

DataContainer* AgentMemento::CreateMemento(LogContext*) noexcept
{
    // The type to make comes from the entry, so mEntry has to be set before this is called. An
    // object of another type is given back to the factory at once, which is what makes the cast at
    // the end valid.
    ObjectFactory* factory = GetOwner().GetServices().factory;
    if (!factory || !mEntry)
        return nullptr;
    TypedObject* made = factory->Create(mEntry->messageTypeId.GetId());
    if (made && !IsA<DataContainer>(*made))
    {
        factory->Destroy(made);
        return nullptr;
    }
    return static_cast<DataContainer*>(made);
}

void AgentMemento::DestroyObject(TypedObject*& object) noexcept
{
    if (!object)
        return;
    if (ObjectFactory* factory = GetOwner().GetServices().factory)
        factory->Destroy(object);
    object = nullptr;
}

EResult AgentMemento::InitializeFromEntry(LogContext* engine, const ProtocolEntry& entry) noexcept
{
    // Only the address is kept, so the entry has to outlive this agent. It is stored before
    // anything else because CreateMemento and BindOperator read it.
    mEntry = &entry;
    mSendAllMode = entry.transport == POLICY_DATA_STREAM;
    mNetworkMemento = CreateMemento(engine);
    // Only the master samples the application's state; a replica works with the network memento
    // alone, and its sampling memento stays null.
    if (IsLocalMaster())
        mSamplingMemento = CreateMemento(engine);
    if (!mNetworkMemento || (IsLocalMaster() && !mSamplingMemento))
    {
        ObjectLog(
            engine,
            [&](Vorn::String& line)
            {
                line << "AgentMemento::InitializeFromEntry - memento type cannot be made "
                     << NameText(entry.messageTypeId);
            },
            LOG_WARNING);
        Release(engine);
        return EResult::Failed;
    }
    // The scan only counts the members and looks for those that need a full refresh; with false it
    // leaves their touched flags as they are. The count becomes mEntryCount, which fixes the mask
    // length in every payload.
    ScanVisitor scan(false);
    mNetworkMemento->Accept(scan);
    const U32 count = scan.GetCount() < TouchedMask::CAPACITY ? scan.GetCount() : TouchedMask::CAPACITY;
    if (count > 0)
    {
        if (!IsLocalMaster())
            mReceivedTouchedBits.SetSize(count, true);
        mEntryCount = count;
    }
    mFullRefreshCapable = scan.anyFullRefresh;
    if (entry.hasOperator && !BindOperator(engine))
    {
        Release(engine);
        return EResult::Failed;
    }
    return EResult::Ok;
}

// The operator of the entry, with its output memento when it works on this object's side.
bool AgentMemento::BindOperator(LogContext* engine) noexcept
{
    ObjectFactory* factory = GetOwner().GetServices().factory;
    TypedObject* made = factory ? factory->Create(mEntry->operatorId.GetId()) : nullptr;
    if (made && IsA<MementoOperator>(*made))
        mOperator = static_cast<MementoOperator*>(made);
    else
        DestroyObject(made);
    if (mOperator)
    {
        const bool master = IsLocalMaster();
        // At most one of the two flags can be set, as master decides between them. An operator for
        // the master side on a replica object, for example, leaves both false, and the agent then
        // samples and delivers as if it had none.
        mMasterOperatorActive = master && mOperator->IsMasterSide();
        mReplicaOperatorActive = !master && mOperator->IsReplicaSide();
        if (mMasterOperatorActive || mReplicaOperatorActive)
            mOperatorMemento = CreateMemento(engine);
        // An operator that works only on the other side is a success, not a failure, and needs no
        // output memento here.
        if (!mMasterOperatorActive && !mReplicaOperatorActive)
            return true;
        if (mOperatorMemento)
        {
            mOperatorMemento->SetTouched(false);
            return true;
        }
    }
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "AgentMemento::InitializeFromEntry - operator cannot be made " << NameText(mEntry->operatorId); },
        LOG_WARNING);
    return false;
}

U32 AgentMemento::GetSessionTime(LogContext* engine) const noexcept
{
    const NetObject& owner = GetOwner();
    return owner.GetServices().GetSessionTime(engine, U32(SessionRefIdOfObject(owner.objectRefId)));
}

void AgentMemento::Initialize(LogContext* engine) noexcept
{
    // The base call comes first because GetPeerSlotCount reports the size of the table it makes;
    // in the other order the rates would be sized from the old count.
    Agent::Initialize(engine);
    mPeerRefreshRates.Resize(GetPeerSlotCount(), mDefaultRefreshRate);
}

void AgentMemento::Release(LogContext* engine) noexcept
{
    Agent::Release(engine);
    TypedObject* objects[4] = {mNetworkMemento, mSamplingMemento, mOperatorMemento, mOperator};
    for (TypedObject*& object : objects)
        DestroyObject(object);
    // The array above holds copies of the pointers, so DestroyObject has nulled only those. The
    // members are nulled here to keep a second Release, such as the one from the destructor, from
    // destroying the objects again. With mEntryCount at 0, NetDeserialize refuses further
    // payloads.
    mNetworkMemento = mSamplingMemento = mOperatorMemento = nullptr;
    mOperator = nullptr;
    mMasterOperatorActive = mReplicaOperatorActive = mOperatorPrimed = false;
    mEntryCount = 0;
}

// Reads mSendAllMode once for each history, so InitializeFromEntry has to have run before the
// first peer is discovered; a later change of the mode would not reach histories already made.
CTransmissionHistory* AgentMemento::CreatePeerRecord(LogContext* engine, U32) noexcept
{
    // A data stream repeats what is unconfirmed in every packet; a container stream settles each
    // packet alone.
    return NewObject<CTransmissionHistoryTouchedBits>(
        engine, !mSendAllMode, GetOwner().GetServices().touchedBitsPool, GetOwner().GetGuid().ToString());
}

CTransmissionHistoryTouchedBits* AgentMemento::GetMementoRecord(U32 peer) noexcept
{
    // The cast relies on CreatePeerRecord making histories of this type. A peer whose history has
    // no window gives null, just like an unknown peer.
    return static_cast<CTransmissionHistoryTouchedBits*>(UsePeerRecord(peer));
}

RefreshRate AgentMemento::GetRefreshRate(U32 peer) const noexcept
{
    return peer < mPeerRefreshRates.Count() ? mPeerRefreshRates[peer] : mDefaultRefreshRate;
}

void AgentMemento::OnSessionPeerDiscovered(LogContext* engine, U32 sessionRefId, U32 peer, U32 recordArg,
                                           TransmissionWindow* connection) noexcept
{
    Agent::OnSessionPeerDiscovered(engine, sessionRefId, peer, recordArg, connection);
    CTransmissionHistoryTouchedBits* record = GetMementoRecord(peer);
    if (!record)
        return;
    // The new peer has seen nothing yet, so its history starts with every member marked for
    // sending. This also runs when the base found an existing history with a window, which then
    // starts over in the same way.
    record->SetTouchedBitSize(mEntryCount, true);
    record->SetTransmissionThreshold(U8(GetOwner().GetServices().mementoHistory));
    // Puts the slot back to the default rate, so that a peer does not inherit the rate of an
    // earlier one with the same index. A rate for a single peer therefore has to be set after its
    // discovery.
    if (peer < mPeerRefreshRates.Count())
        mPeerRefreshRates[peer] = mDefaultRefreshRate;
}

EResult AgentMemento::OnThresholdRaise(LogContext* engine, U32 peer) noexcept
{
    GetOwner().GetObserverPort().OnMementoTransmissionThresholdRaise(engine, peer,
                                                                     mEntry ? mEntry->entryId.GetId() : 0);
    return EResult::Ok;
}

EResult AgentMemento::OnThresholdClear(LogContext* engine, U32 peer) noexcept
{
    GetOwner().GetObserverPort().OnMementoTransmissionThresholdClear(engine, peer,
                                                                     mEntry ? mEntry->entryId.GetId() : 0);
    return EResult::Ok;
}

void AgentMemento::Update(LogContext* engine) noexcept
{
    // The base pass handles histories that settled earlier and returns at once when no flush is
    // pending. The sampling step below does not depend on that flag and runs on each call on the
    // master.
    Agent::Update(engine);
    if (IsLocalMaster())
        RetrieveDirtinessFromSamplingMemento(engine);
}

void AgentMemento::Synchronize(LogContext* engine, S32 objectRefId) noexcept
{
    if (GetOwner().handlerRefId == -1 || !mNetworkMemento)
        return;
    if (IsLocalMaster())
    {
        SynchronizeMaster(engine);
        return;
    }
    // Members that arrive while the agent is inactive keep their received bits, because
    // NetDeserialize does not look at mActive. They are delivered by the first step after
    // activation.
    if (!mActive)
        return;
    AgentLog(engine,
             [](Vorn::String& line) { line << "AgentMemento::Synchronize Replica Deliver Network Memento"; });
    if (mReplicaOperatorActive)
        DeliverThroughOperator(engine, objectRefId);
    else
        DeliverNetworkMemento(engine, objectRefId);
}

void AgentMemento::SynchronizeMaster(LogContext* engine) noexcept
{
    NetObject& owner = GetOwner();
    const U32 now = engine ? engine->GetClockMilliseconds() : 0;
    AgentLog(engine, [](Vorn::String& line) { line << " AgentMemento::Synchronize Master"; });
    // A push entry is sampled once at the start and afterwards only when SynchronizeMemento or an
    // activation forces it.
    if (mEntry->kind == KIND_PUSH && mFirstSamplingDone && !mForceSynchronize)
        return;
    // A step that comes too early is asked for again, not dropped. With an interval of 20 and a
    // last step at 1000, a call at 1015 only renews the request and one at 1020 goes through.
    // mForceSynchronize is still set at this point, so a forced push survives the delay.
    // mSynchronizedOnce lets the very first step pass, when mLastSyncTime holds no real time yet.
    if (mSynchronizedOnce && now - mLastSyncTime < owner.GetServices().minimumSynchronizeIntervalMs)
    {
        AgentLog(engine,
                 [](Vorn::String& line) { line << " AgentMemento::Synchronize Over synchronization"; });
        owner.GetObserverPort().RequestSynchronize(engine);
        return;
    }
    mForceSynchronize = false;
    mSynchronizedOnce = true;
    mLastSyncTime = now;
    const U32 sessionTime = GetSessionTime(engine);
    // The application writes the sampling memento within the call, whatever thread its handler
    // lives on, so nothing else touches the memento while the agents read it. The written flag is
    // cleared only after it has been read: a write made outside the call is taken at the next step.
    if (mActive)
    {
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "[[E_OUT]] object::outFunc::WriteMemento: (GUID " << owner.GetGuid().ToString()
                           << ") (ProtocolEntry " << NameText(mEntry->entryId) << ")";
                  });
        if (LatencyManager_Main* latency = owner.GetServices().latency)
            latency->HookSampling(*mSamplingMemento, SessionRefIdOfObject(owner.objectRefId));
        object::outFunc::WriteMemento write;
        write.objectRefId = owner.objectRefId;
        write.memento = mEntry->entryId.GetId();
        write.container = mSamplingMemento;
        ObjectEventPoster* poster = owner.GetServices().poster;
        const EResult written =
            poster ? poster->CallFunction(write, owner.handlerRefId) : EResult(EResult::Ok);
        // Without a handler there is no state to take. Leaving here also ends the cycle of a pull
        // entry, since its next request is made further down. Other failures do not stop the step,
        // and a missing poster counts as Ok.
        if (written.GetCode() == EResult::HandlerAlreadyRemoved)
            return;
    }
    if (mSamplingMemento->IsTouched())
    {
        mSamplingDirty = true;
        mSamplingTime = sessionTime;
    }
    // Runs before the container's flag is lowered, because the operator is told through it whether
    // anything was written, and before mFirstSamplingDone is set, which selects the operator's
    // first step.
    if (mMasterOperatorActive)
        SampleThroughOperator(engine, sessionTime);
    // Lowers the container's flag only. Without an operator the members' own touched flags have to
    // stay up until Update, where RetrieveDirtinessFromSamplingMemento scans them to learn what to
    // send.
    mSamplingMemento->SetTouched(false);
    if (!mFirstSamplingDone)
    {
        AgentLog(engine, [](Vorn::String& line) { line << " AgentMemento::Synchronize First Sampling"; });
        // The first state goes out whole, also the members the application left at their defaults
        // (through an operator its first output is touched whole already).
        TouchDataVisitor touchAll(TouchedMask(TouchedMask::CAPACITY, true));
        if (!mMasterOperatorActive)
            mSamplingMemento->Accept(touchAll);
        mSamplingDirty = true;
        mSamplingTime = sessionTime;
        mFirstSamplingDone = true;
    }
    // A pull entry keeps itself going: each step asks for the next one, and the minimum interval
    // above sets the pace. A push entry waits for SynchronizeMemento.
    if (mEntry->kind == KIND_PULL)
        owner.GetObserverPort().RequestSynchronize(engine);
    if (!mSamplingDirty)
        return;
    // The request is for the object as a whole, so the first remote peer with a history is enough.
    // With no such peer nothing is asked for, but mSamplingDirty stays set and a later Update
    // still picks the change up.
    for (U32 peer = 0; peer < GetPeerSlotCount(); ++peer)
        if (GetPeerRecord(peer) && IsMasterToRemote(peer))
        {
            owner.GetObserverPort().OnUpdateRequested(engine);
            break;
        }
}

// The operator turns the sampled state into the state that is sent. Its first step copies the
// sampling memento whole (every member goes out); later steps call the operator, whose changes of
// the output make the memento dirty. The sampling memento's members are cleared after each step,
// so that the operator sees only the members written in that step.
void AgentMemento::SampleThroughOperator(LogContext* engine, U32 now) noexcept
{
    if (!mFirstSamplingDone)
    {
        mOperatorMemento->AssignFrom(*mSamplingMemento);
        TouchDataVisitor touchAll(TouchedMask(TouchedMask::CAPACITY, true));
        mOperatorMemento->Accept(touchAll);
        // The container's flag is not needed to report this first output, as mSamplingDirty does
        // that; the members stay touched for the scan in Update.
        mOperatorMemento->SetTouched(false);
        mSamplingDirty = true;
        mOperatorTime = mSamplingTime;
    }
    else
    {
        // Lowered before the call, so that a raised flag afterwards can only come from this step.
        // An operator that leaves its output alone causes no sending, even when the application
        // wrote members.
        mOperatorMemento->SetTouched(false);
        const EResult stepped = mOperator->MasterStep(mSamplingMemento->IsTouched(), *mSamplingMemento,
                                                      mSamplingTime, now, *mOperatorMemento, mOperatorTime);
        AgentLog(engine,
                 [&](Vorn::String& line)
                 { line << "AgentMemento::SampleThroughOperator " << stepped.GetCode(); });
        if (mOperatorMemento->IsTouched())
        {
            mOperatorMemento->SetTouched(false);
            mSamplingDirty = true;
        }
    }
    ClearTouchDataVisitor clear;
    mSamplingMemento->Accept(clear);
}

void AgentMemento::RetrieveDirtinessFromSamplingMemento(LogContext* engine) noexcept
{
    if (!mFirstSamplingDone || !mSamplingDirty || !mSamplingMemento)
        return;
    DataContainer& source = mMasterOperatorActive ? *mOperatorMemento : *mSamplingMemento;
    // Collects the touched members and clears them in the same pass, so each change is taken over
    // once. The result is cut to the member count below because PropagateDirtinessToReplica skips
    // a history whose mask has another size.
    ScanVisitor scan(true);
    source.Accept(scan);
    if (scan.GetCount() == 0)
        return;
    const U32 count = scan.GetCount() < TouchedMask::CAPACITY ? scan.GetCount() : TouchedMask::CAPACITY;
    TouchedMask bits = scan.mResult;
    bits.Shrink(count);
    mNetworkTime = mMasterOperatorActive ? mOperatorTime : mSamplingTime;
    if (!bits.IsAllClear())
    {
        // Single members are enough unless a touched one demands a full refresh. If members 1 and
        // 4 are touched and neither demands it, only bits 1 and 4 are marked for the peers; if
        // member 4 does, the whole memento is copied and all members are marked.
        if (!mFullRefreshCapable || !scan.touchedFullRefresh)
        {
            // The first time the whole source is copied, because the untouched members of the
            // network memento do not hold its values yet. From then on only the masked members
            // need to be brought up to date.
            if (!mNetworkMementoReady)
                mNetworkMemento->AssignFrom(source);
            else
                CopyMementoByMask(engine, *mNetworkMemento, source, bits);
            PropagateDirtinessToReplica(engine, bits);
        }
        else
        {
            mNetworkMemento->AssignFrom(source);
            ResendAllToPeers(engine, count);
            mEntryCount = count;
        }
        mNetworkMementoReady = true;
    }
    // Also lowered when no member turned out to be touched, since there is then nothing to wait
    // for.
    mSamplingDirty = false;
}

void AgentMemento::PropagateDirtinessToReplica(LogContext* engine, const TouchedMask& bits) noexcept
{
    for (U32 peer = 0; peer < GetPeerSlotCount(); ++peer)
    {
        CTransmissionHistoryTouchedBits* record = IsMasterToRemote(peer) ? GetMementoRecord(peer) : nullptr;
        if (!record || record->GetPendingBits().GetSize() != bits.GetSize())
            continue;
        // New bits are added to those already pending, so a member that was changed earlier and is
        // still waiting to be sent stays marked.
        for (U32 bit = 0; bit < bits.GetSize(); ++bit)
            if (bits.Test(bit))
                record->Touch(bit);
        if (record->HasPendingData())
            GetOwner().GetObserverPort().RequestSerialize(engine, peer);
    }
}

void AgentMemento::ResendAllToPeers(LogContext* engine, U32 count) noexcept
{
    for (U32 peer = 0; peer < GetPeerSlotCount(); ++peer)
    {
        CTransmissionHistoryTouchedBits* record = IsMasterToRemote(peer) ? GetMementoRecord(peer) : nullptr;
        if (!record)
            continue;
        record->SetTouchedBitSize(count, true);
        if (record->HasPendingData())
            GetOwner().GetObserverPort().RequestSerialize(engine, peer);
    }
}

EResult AgentMemento::CopyMementoByMask(LogContext*, DataContainer& destination, const DataContainer& source,
                                        const TouchedMask& mask) noexcept
{
    // Copies by writing the selected members to a scratch stream and reading them back with the
    // same mask, so members outside the mask keep their values in the destination. The copied
    // values are those that come out of the encoding.
    BitStream scratch(SCRATCH_BYTES);
    SerializeDataVisitor writer(mask, scratch);
    const_cast<DataContainer&>(source).Accept(writer);
    if (writer.GetResult().HasFailed())
        return EResult::Failed;
    DeserializeDataVisitor reader(mask, scratch);
    destination.Accept(reader);
    // Both positions have to meet: bits left over would mean that the two containers do not have
    // the same members in the same order.
    return reader.GetResult().HasFailed() || scratch.GetReadPosition() != scratch.GetWritePosition()
               ? EResult(EResult::Failed)
               : EResult(EResult::Ok);
}

bool AgentMemento::IsSerializationNeeded(LogContext*, U32 peer) noexcept
{
    // Histories have all members marked from the peer's discovery on, so without this test a peer
    // could be sent a memento that has never been filled from the application's state.
    if (IsLocalMaster() && !mNetworkMementoReady)
        return false;
    if (!IsMasterToRemote(peer) || !mActive)
        return false;
    CTransmissionHistoryTouchedBits* record = GetMementoRecord(peer);
    return record && record->HasPendingData();
}

bool AgentMemento::IsSerializationPeriodValid(LogContext* engine, U32 peer, const U8*, F32, F32 priority,
                                              bool priorityApplies, bool force) noexcept
{
    if (force)
        return true;
    const RefreshRate rate = GetRefreshRate(peer);
    const F32 ratio = GetOwner().GetServices().simulationRatio;
    // The ratio moves the period from maximum (ratio 0) to minimum (ratio 1): 50 and 200 with 0.5
    // give 200 - 75 = 125. For a simulation object with a priority, that result is the shortest
    // period and third the longest: third 1125 and priority 0.5 give 1125 - 500 = 625. The
    // differences are unsigned, so the rates are expected in rising order.
    const U32 c = rate.maximum - U32(S64(F32(rate.maximum - rate.minimum) * ratio));
    U32 period = c;
    if (IsA<SimulationObjectDescriptor>(GetOwner().GetDescriptor()) && IsLocalMaster() && priorityApplies)
        period = rate.third - U32(S64(F32(rate.third - c) * priority));
    AgentLog(engine, [&](Vorn::String& line) { line << "AgentMemento::IsSertializationNeeded " << period; });
    CTransmissionHistoryTouchedBits* record = GetMementoRecord(peer);
    if (!record)
        return false;
    const U32 now = engine ? engine->GetClockMilliseconds() : 0;
    // The unsigned difference stays right across a wrap of the clock. The last send time moves
    // only in NetSerialize, and only for a payload with a transmission id.
    return now - record->GetLastSendTime() >= period;
}

void AgentMemento::NetSerialize(LogContext* engine, void* request, U32 peer, BitStream& stream) noexcept
{
    auto& serialization = *static_cast<SerializeRecord*>(request);
    // Remembered so that a payload that fails or grows too long can be taken back whole. The
    // payload is a header (full flag, then mask or member count), the time if the entry has one,
    // the members and a guard byte.
    const U32 start = stream.GetWritePosition();
    CTransmissionHistoryTouchedBits* record = IsMasterToRemote(peer) ? GetMementoRecord(peer) : nullptr;
    if (!record || !mNetworkMemento)
        return;
    TouchedMask bits = record->GetTouchedBitsToSend();
    if (serialization.forceAll)
    {
        // The size is put back after SetAll, because the mask must still match mEntryCount below
        // to be written.
        const U32 size = bits.GetSize();
        bits.SetAll(true);
        bits.SetSizeOnly(size);
    }
    if (bits.IsAllClear())
    {
        AgentLog(
            engine,
            [](Vorn::String& line) {
                line << "AgentMemento::NetSerialize: IsSerializationNeeded failed to prevent this situation!";
            });
        return;
    }
    // The receiver reads the mask with its own member count, so a mask of another length could not
    // be understood there and nothing is written.
    if (bits.GetSize() != mEntryCount)
        return;
    bool full = false;
    bool wrote = true;
    // A memento that never needs a full refresh has no flag bit, only the mask. Otherwise the flag
    // tells which form follows: for 10 members the partial header takes 1 + 10 = 11 bits, the full
    // one 1 + 8 = 9. The full form is used when asked for, and as long as the peer's size is not
    // known.
    if (!mFullRefreshCapable)
        wrote = WriteMask(stream, bits, mEntryCount);
    else if (record->IsSizeKnown() && !serialization.forceAll)
        wrote = stream.WriteBit(false) && WriteMask(stream, bits, mEntryCount);
    else
    {
        full = true;
        wrote = stream.WriteBit(true) && stream.WriteU8(U8(mEntryCount));
    }
    if (wrote && mEntry->sessionTime)
        wrote = stream.WriteCompressedU32(mNetworkTime);
    // Taken after the header and the time, so mLastDataBits covers the members and the guard byte,
    // and the difference of the two lengths is the header with the time.
    const U32 dataStart = stream.GetWritePosition();
    if (wrote)
    {
        if (LatencyManager_Main* latency = GetOwner().GetServices().latency)
            latency->HookSerialize(*mNetworkMemento, SessionRefIdOfObject(GetOwner().objectRefId));
        TouchedMask selection = full ? TouchedMask(TouchedMask::CAPACITY, true) : bits;
        SerializeDataVisitor writer(selection, stream);
        mNetworkMemento->Accept(writer);
        wrote = writer.GetResult().HasSucceeded() && stream.WriteU8(GUARD);
    }
    mLastTotalBits = stream.GetWritePosition() - start;
    mLastDataBits = stream.GetWritePosition() - dataStart;
    // The length is known only after writing, so the limit is tested last. Rewinding is enough to
    // undo the attempt: the history has not been told of a transmission yet, and its members stay
    // marked for the next try.
    if (!wrote || stream.GetWritePosition() > serialization.bitLimit)
    {
        AgentLog(
            engine, [](Vorn::String& line) { line << "memento rolling back"; }, LOG_TRACE);
        stream.SetWritePosition(start);
        return;
    }
    // The payload's header and total bits, with the entry and the memento type.
    stats::StatsManager* statistics = GetOwner().GetServices().statistics;
    if (statistics && statistics->IsEnabled(stats::STATS_MEMENTO))
        statistics->PostMemento(mLastTotalBits - mLastDataBits, mLastTotalBits,
                                {S32(mEntry->entryId.GetId()), S32(mEntry->messageTypeId.GetId()), 0, 0},
                                GetOwner().GetGuid().ToString().CStr());
    // With an id of -1 nothing is recorded: the marked members stay pending and the send period is
    // not restarted. With a real id the history can later settle what this payload carried, as
    // delivered or lost.
    if (serialization.transmissionId != -1)
    {
        record->AddTransmission(engine, U32(serialization.transmissionId));
        if (full)
            record->SetTouchedBitSizeTransmitted(mEntryCount);
        record->SetLastSendTime(engine ? engine->GetClockMilliseconds() : 0);
    }
}

EResult AgentMemento::NetDeserialize(LogContext* engine, void* receive, U32 peer, BitStream& stream) noexcept
{
    if (IsMasterToRemote(peer) || IsLocalMaster() || mEntryCount == 0 || !mNetworkMemento)
        return EResult::Failed;
    bool full = false;
    if (mFullRefreshCapable && !stream.ReadBit(full))
        return EResult::Failed;
    // Starts with every member selected, which is what the full form means; the partial form
    // replaces it with the mask from the stream.
    TouchedMask selection(mEntryCount, true);
    if (full)
    {
        U8 count = 0;
        // The memento's shape is fixed by its type: a count that differs assigns nothing.
        if (!stream.ReadU8(count) || count != mEntryCount)
            return EResult::Failed;
    }
    else if (!ReadMask(stream, selection, mEntryCount))
        return EResult::Failed;
    // Read into a local that starts with the present time, which is kept when the entry sends
    // none. mNetworkTime and the received bits change only after the payload has been read to its
    // end, so a failed read marks nothing for delivery.
    U32 time = mNetworkTime;
    if (mEntry->sessionTime && !stream.ReadCompressedU32(time))
        return EResult::Failed;
    DeserializeDataVisitor reader(selection, stream);
    mNetworkMemento->Accept(reader);
    U8 guard = 0;
    if (reader.GetResult().HasFailed() || !stream.ReadU8(guard))
        return EResult::Failed;
    mNetworkTime = time;
    if (LatencyManager_Main* latency = GetOwner().GetServices().latency)
        latency->HookDeserialize(*mNetworkMemento, SessionRefIdOfObject(GetOwner().objectRefId));
    // Several payloads may arrive before the next delivery, so their masks are merged: members 0
    // and 2 followed by 2 and 3 are delivered together as 0, 2 and 3, each with its latest value.
    if (full)
        mReceivedTouchedBits.SetSize(mEntryCount, true);
    else
        mReceivedTouchedBits |= selection;
    ObjectLog(engine,
              [&](Vorn::String& line) {
                  line << "GUID: " << GetOwner().GetGuid().ToString() << " RECV  : " << selection.ToString();
              });
    const auto* record = static_cast<const ReceiveRecord*>(receive);
    if (record && record->transmissionId != -1)
    {
        if (CTransmissionHistory* history = GetPeerRecord(peer))
            history->SetBaseline();
        mReceivedFromMaster = true;
    }
    // Nothing is handed to the application here; the request leads to a later Synchronize, which
    // delivers what has gathered by then.
    GetOwner().GetObserverPort().OnSynchronizeRequested(engine);
    return EResult::Ok;
}

EResult AgentMemento::RaiseReadMemento(LogContext* engine, S32 objectRefId, DataContainer& memento,
                                       U32 time) noexcept
{
    NetObject& owner = GetOwner();
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "[[E_OUT]] object::outEvent::ReadMemento: (GUID " << owner.GetGuid().ToString()
                       << ") (ProtocolEntry " << NameText(mEntry->entryId) << ")";
              });
    object::outEvent::ReadMemento read;
    read.Init(engine, objectRefId, owner.GetRole(), &owner.GetDescriptor(),
              S32(owner.GetRoles().masterPeerId.Get()), mEntry->entryId, &memento, time);
    ObjectEventPoster* poster = owner.GetServices().poster;
    // Without a poster the event counts as failed, unlike the write call in SynchronizeMaster, so
    // the agent does not take the memento as delivered.
    return poster ? poster->PostEvent(read, owner.handlerRefId) : EResult(EResult::Failed);
}

EResult AgentMemento::DeliverNetworkMemento(LogContext* engine, S32 objectRefId) noexcept
{
    if (mReceivedTouchedBits.IsAllClear())
        return EResult::Ok;
    // Makes the members' touched flags match the received bits exactly, so the application can
    // tell what is new from what an earlier delivery already showed.
    ExactTouchVisitor touch(mReceivedTouchedBits);
    mNetworkMemento->Accept(touch);
    mReceivedTouchedBits.SetAll(false);
    if (!RaiseReadMemento(engine, objectRefId, *mNetworkMemento, mNetworkTime).HasFailed())
    {
        // Set only when the event was raised without failure, since RedeliverNetworkMemento relies
        // on it to know that there is something to repeat.
        mDelivered = true;
        if (LatencyManager_Main* latency = GetOwner().GetServices().latency)
            latency->HookMementoDelivered(*mNetworkMemento, objectRefId);
    }
    return EResult::Ok;
}

// The operator turns the received state into the state the application sees. Its first step copies
// what arrived whole; later steps call the operator with whether members arrived, and a change of
// its output is delivered. A failed step delivers nothing.
EResult AgentMemento::DeliverThroughOperator(LogContext* engine, S32 objectRefId) noexcept
{
    U32 time = mNetworkTime;
    // A copy, because the received bits are cleared below while the first step still needs them to
    // mark the output.
    const TouchedMask arrived = mReceivedTouchedBits;
    const bool received = !arrived.IsAllClear();
    if (received)
    {
        ExactTouchVisitor touch(arrived);
        mNetworkMemento->Accept(touch);
        mReceivedTouchedBits.SetAll(false);
    }
    if (!mOperatorPrimed)
    {
        // The first output is a copy of received state, so it has to wait for the first arrival.
        // Later steps run without one too, which lets the operator change its output between
        // payloads.
        if (!received)
            return EResult::Ok;
        // The copy shows exactly the members that arrived.
        mOperatorMemento->AssignFrom(*mNetworkMemento);
        ExactTouchVisitor touch(arrived);
        mOperatorMemento->Accept(touch);
        // Raised by hand so that the first copy passes the test further down, which otherwise
        // reports only changes the operator made.
        mOperatorMemento->SetTouched(true);
        mOperatorPrimed = true;
    }
    else
    {
        mOperatorMemento->SetTouched(false);
        const EResult stepped = mOperator->ReplicaStep(received, *mNetworkMemento, mNetworkTime,
                                                       GetSessionTime(engine), *mOperatorMemento, time);
        if (stepped.HasFailed())
            return EResult::Ok;
    }
    if (!mOperatorMemento->IsTouched())
        return EResult::Ok;
    RaiseReadMemento(engine, objectRefId, *mOperatorMemento, time);
    // Clears the output's members after delivery, so the next event shows only what the operator
    // changes from here on.
    ClearTouchDataVisitor clear;
    mOperatorMemento->Accept(clear);
    mOperatorMemento->SetTouched(false);
    mDelivered = true;
    return EResult::Ok;
}

EResult AgentMemento::RedeliverNetworkMemento(LogContext* engine, S32 objectRefId, bool force) noexcept
{
    // Without force it repeats only what the application has already been shown: an agent that is
    // inactive or has not delivered yet answers Ok and raises nothing. With force both tests are
    // skipped, but a memento and an entry are still needed.
    if (!force && (!mActive || !mDelivered))
        return EResult::Ok;
    if (!mNetworkMemento || !mEntry)
        return EResult::Ok;
    const EResult raised = RaiseReadMemento(engine, objectRefId, *mNetworkMemento, mNetworkTime);
    if (raised.HasFailed())
        return raised;
    mDelivered = true;
    return EResult::Ok;
}

void AgentMemento::ActivateMemento(LogContext* engine, bool active) noexcept
{
    const bool master = IsLocalMaster();
    if (!active && !master)
        mReceivedTouchedBits.SetAll(false);
    if (active && master && !mActive && mSamplingMemento)
    {
        ScanVisitor scan(false);
        mSamplingMemento->Accept(scan);
        // The scan serves only to size the mask; a memento without members gets a mask of 1 so
        // that its size is never 0.
        TouchedMask all(scan.GetCount() ? scan.GetCount() : 1, true);
        TouchDataVisitor touch(all);
        mSamplingMemento->Accept(touch);
    }
    const bool wasActive = mActive;
    mActive = active;
    if (!active && !master)
        mDelivered = false;
    if (active && master && !wasActive)
    {
        // Going from inactive to active starts the sampling afresh, so the next step sends the
        // whole state again, for a push entry too. Activating an agent that is already active
        // changes nothing here.
        mFirstSamplingDone = false;
        mForceSynchronize = true;
        GetOwner().GetObserverPort().RequestSynchronize(engine);
    }
}

void AgentMemento::SynchronizeMemento(LogContext* engine) noexcept
{
    if (!IsLocalMaster())
    {
        ObjectLog(
            engine,
            [&](Vorn::String& line)
            {
                line << "AgentMemento::SynchronizeMemento - Can't synchronize memento on replica "
                     << GetOwner().Describe();
            },
            LOG_WARNING);
        return;
    }
    // A pull entry already asks for its next step by itself, so there is nothing to force.
    if (mEntry && mEntry->kind == KIND_PULL)
        return;
    // The flag stays up until a step gets past the minimum interval, so several calls before that
    // lead to one sampling.
    mForceSynchronize = true;
    GetOwner().GetObserverPort().RequestSynchronize(engine);
}

void AgentMemento::SetRefreshRate(LogContext*, S32 peer, U32 minimum, U32 maximum, U32 third) noexcept
{
    const RefreshRate rate{minimum, maximum, third};
    // -1 stands for all peers: it replaces the default, which later discovered peers start with,
    // and every rate already in the table. Other negative values become large when cast, -2 for
    // example 4294967294, fail the range test and change nothing.
    if (peer == -1)
    {
        mDefaultRefreshRate = rate;
        for (RefreshRate& each : mPeerRefreshRates)
            each = rate;
    }
    else if (U32(peer) < mPeerRefreshRates.Count())
        mPeerRefreshRates[U32(peer)] = rate;
}
} // namespace nimbral::sonvel
