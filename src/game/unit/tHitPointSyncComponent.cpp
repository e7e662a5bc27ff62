#include "game/unit/tHitPointSyncComponent.hpp"

#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Gav
{
using namespace Ekr;

f32 tHitPointSyncComponent::fHandOver(tUnitLogic& unit, const tHitRecord& hit)
{
    if (fIsAuthority())
    {
        if (unit.fHitPoints() <= 0.0f)
        {
            return 0.0f;
        }
        tNetDamageRecord& record = mAuthorityOut.fRecordFor(hit);
        const f32 damage = unit.fReceiveHitWithOption(hit);
        record.mAmount += damage;
        mDelta -= damage;
        return damage;
    }
    tQueuedHit queued;
    queued.mUnit.fReset(&unit);
    queued.mHit = tHitRecordPtr(new tHitRecord(hit));
    mQueued.push_back(queued);
    return 0.0f;
}

void tHitPointSyncComponent::fApplyQueuedHits()
{
    std::vector<tQueuedHit> queued;
    queued.swap(mQueued);
    for (const tQueuedHit& entry : queued)
    {
        if (tUnitLogic* unit = static_cast<tUnitLogic*>(entry.mUnit.fGet()))
        {
            if (unit->fHitPoints() <= 0.0f)
            {
                continue;
            }
            // The hit is the owner's to apply: the record carries the damage it would do, and
            // this copy's hit points follow the owner's result when it comes back.
            tNetDamageRecord& record = mReplicaOut.fRecordFor(*entry.mHit);
            record.mAmount += unit->fReceiveHitWithOption(*entry.mHit, true);
        }
    }
    // What the authority sent applies at the same point of the unit's frame.
    fApplyReceived();
}

namespace
{
// The hit a received record stands for: its damage as an explicit amount, where and of what
// kind it landed.
tHitRecord fHitOf(const tNetDamageRecord& record)
{
    tHitRecord hit;
    // No team (it hits every team), from another machine.
    tDamageSource source;
    source.mTeam = 2;
    source.mRemote = 1;
    hit.fSetSource(source);
    hit.mExplicit = 1;
    hit.mExplicitDamage = record.mAmount;
    hit.mAmount = record.mAmount;
    hit.mPosition = record.mPosition;
    hit.mDamageType = record.mKind;
    return hit;
}
} // namespace

void tHitPointSyncComponent::fApplyReceived()
{
    std::vector<tNetDamageRecord> received = std::move(mReceived);
    mReceived.clear();
    tUnitLogic* unit = fRecordsUnit();
    if (unit == nullptr)
    {
        return;
    }
    for (const tNetDamageRecord& record : received)
    {
        const tHitRecord hit = fHitOf(record);
        if (fIsAuthority())
        {
            // A copy's record: the hit is taken again under this machine's rules and the damage
            // it really did goes to every copy.
            if (record.mAmount >= 0.0f)
            {
                fHandOver(*unit, hit);
            }
        }
        else if (record.mAmount >= 0.0f)
        {
            unit->fReceiveHitWithOption(hit);
        }
        else
        {
            unit->fSetHitPoints(unit->fHitPoints() - record.mAmount);
        }
    }
}

bool tHitPointSyncComponent::fSerialize(tBinaryStream& stream)
{
    tArchiveWriter archive(stream);
    return (fIsAuthority() ? mAuthorityOut : mReplicaOut).fSend(archive);
}

void tHitPointSyncComponent::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    tNetDamageRecords read;
    if (!read.fReceive(archive))
    {
        return;
    }
    std::vector<tNetDamageRecord> records = read.fTake();
    mReceived.insert(mReceived.end(), records.begin(), records.end());
    if (fIsAuthority())
    {
        fApplyReceived();
    }
}
} // namespace Gav
