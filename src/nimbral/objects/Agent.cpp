/*
 * Keeps one transmission history per peer slot and turns changes in them into serialization
 * requests. Initialize sizes the table and has to run before peers are discovered, because a peer
 * index beyond the table is ignored. A history that settles calls back into RequestUpdate, which
 * raises the pending flag and asks the observer port for a pass; Update then visits the changed
 * histories and lowers the flag.
 */
#include "nimbral/objects/Agent.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"

namespace nimbral::sonvel
{
Agent::~Agent()
{
    // The owner releases its agents first; whatever a failed set-up left is freed here.
    for (U32 peer = 0; peer < mPeerRecords.Count(); ++peer)
        if (mPeerRecords[peer])
        {
            mPeerRecords[peer]->Shutdown();
            DestroyRecord(peer);
        }
}

EResult Agent::RequestUpdate(LogContext* engine) noexcept
{
    mUpdatePending = 1;
    mOwner.GetObserverPort().RequestUpdate(engine);
    return EResult::Ok;
}

void Agent::Initialize(LogContext*) noexcept
{
    mPeerRecords.Resize(mOwner.GetRoutes().GetSlotCount(), nullptr);
}

void Agent::DestroyRecord(U32 peer) noexcept
{
    DeleteObject(mPeerRecords[peer]);
    mPeerRecords[peer] = nullptr;
}

void Agent::Release(LogContext*) noexcept
{
    // All histories are shut down before the first one is freed. The slots stay in the table as
    // null, so a second call or the destructor finds nothing left to free.
    for (CTransmissionHistory* record : mPeerRecords)
        if (record)
            record->Shutdown();
    for (U32 peer = 0; peer < mPeerRecords.Count(); ++peer)
        if (mPeerRecords[peer])
            DestroyRecord(peer);
}

void Agent::OnSessionPeerDiscovered(LogContext* engine, U32, U32 peer, U32 recordArg,
                                    TransmissionWindow* connection) noexcept
{
    if (peer >= mPeerRecords.Count())
        return;
    if (mPeerRecords[peer])
    {
        WriteLogLine(engine, LogChannel(LOG_NETAGENT), LOG_INFO,
                     [](Vorn::String& line)
                     { line << "Agent::OnSessionPeerDiscovered - Connection already there"; });
        return;
    }
    CTransmissionHistory* record = CreatePeerRecord(engine, recordArg);
    if (!record)
        return;
    record->Init(this, this);
    record->SetPeerId(peer);
    if (connection)
        record->SetWindow(connection);
    // The slot is filled only once the history is set up, so a peer for which none could be made
    // keeps a null slot.
    mPeerRecords[peer] = record;
    ++mPeerRecordCount;
}

void Agent::OnSessionPeerRemoved(LogContext*, U32, U32 peer) noexcept
{
    if (peer >= mPeerRecords.Count() || !mPeerRecords[peer])
        return;
    mPeerRecords[peer]->Shutdown();
    DestroyRecord(peer);
    --mPeerRecordCount;
}

CTransmissionHistory* Agent::UsePeerRecord(U32 peer) noexcept
{
    CTransmissionHistory* record = GetPeerRecord(peer);
    if (!record || !record->GetWindow())
        return nullptr;
    record->SetPeerId(peer);
    return record;
}

void Agent::Update(LogContext* engine) noexcept
{
    if (!mUpdatePending)
        return;
    for (U32 peer = 0; peer < mPeerRecords.Count(); ++peer)
    {
        CTransmissionHistory* record = mPeerRecords[peer];
        if (!record || !(record->GetFlags() & CTransmissionHistory::FLAG_CHANGED))
            continue;
        // The flag goes down whether or not data is pending; a history with nothing to send is
        // passed over until it changes again.
        record->ClearChangedFlag();
        if (record->HasPendingData())
            mOwner.GetObserverPort().RequestSerialize(engine, peer);
    }
    mUpdatePending = 0;
}
} // namespace nimbral::sonvel
