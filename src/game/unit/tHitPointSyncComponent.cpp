#include "game/unit/tHitPointSyncComponent.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Gav
{
using namespace Ekr;

void tHitPointSyncComponent::fFillNetFields(tNetDamageRecord& record, const tHitRecord& hit)
{
    if (const tPlayer* player = tUnitServices::fGet().fAttackingPlayer(hit))
    {
        const s32 slot = player->fNetSlotIndex();
        record.mAttackerSlot =
            slot >= 0 && slot < tNetDamageRecord::cNone8 ? static_cast<u8>(slot) : tNetDamageRecord::cNone8;
        const tEntity* attacker = hit.mSource.mAttacker.fGetEntity();
        record.mAttackerIsHero = attacker != nullptr && attacker == player->fHeroUnit() ? 1 : 0;
    }
    if (hit.mWeapon && hit.mWeapon->mRowIndex >= 0 && hit.mWeapon->mRowIndex < tNetDamageRecord::cNoWeapon)
    {
        record.mWeaponIndex = static_cast<u16>(hit.mWeapon->mRowIndex);
    }
}

tHitRecord tHitPointSyncComponent::fRebuildHit(const tNetDamageRecord& record)
{
    tHitRecord hit;
    tDamageSource source;
    // The owner's team of the hit, so that a kill it makes here pays the team it paid there; a
    // record naming none of the teams hits every team.
    const u8 team = tNetDamageRecord::fTeamOf(record.mAttackerTeam);
    source.mTeam = team != tNetDamageRecord::cNone8 ? static_cast<s32>(team) : static_cast<s32>(TEAM_NONE);
    source.mRemote = 1;
    tUnitServices& host = tUnitServices::fGet();
    if (record.mAttackerSlot != tNetDamageRecord::cNone8)
    {
        if (tPlayer* player = host.fSeatBySlot(record.mAttackerSlot))
        {
            source.mAttackerSeat.fReset(player);
            source.mAttackerPlayer = host.fPlayerIndexOf(*player);
            if (record.mAttackerIsHero != 0)
            {
                source.mAttacker.fReset(player->fHeroUnit());
            }
        }
    }
    hit.fSetSource(source);
    hit.mExplicit = 1;
    hit.mExplicitDamage = record.mAmount;
    hit.mAmount = record.mAmount;
    hit.mPosition = record.mPosition;
    hit.mDamageType = record.mKind;
    if (record.mWeaponIndex != tNetDamageRecord::cNoWeapon)
    {
        hit.mWeapon = tWeaponDescPtr(tWeaponDescTable::fInstance().fDescAtRow(record.mWeaponIndex));
    }
    return hit;
}

tNetDamageRecord& tHitPointSyncComponent::fRecordFor(tNetDamageRecords& records, const tHitRecord& hit)
{
    tNetDamageRecord& record = records.fRecordFor(hit);
    fFillNetFields(record, hit);
    return record;
}

f32 tHitPointSyncComponent::fApplyHit(tUnitLogic& unit, const tHitRecord& hit)
{
    if (hit.mSource.mRemote == 0 && !tUnitServices::fGet().fHitMadeHere(hit))
    {
        // A hit of this machine's simulation of an attacker another machine decides (a level's
        // soldier, which every machine simulates, is the level owner's): that machine makes it
        // too, and what it did comes with its records. Taken here too, it would land twice.
        return 0.0f;
    }
    if (fIsAuthority())
    {
        if (unit.fHitPoints() <= 0.0f)
        {
            return 0.0f;
        }
        tNetDamageRecord& record = fRecordFor(mAuthorityOut, hit);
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
            tNetDamageRecord& record = fRecordFor(mReplicaOut, *entry.mHit);
            record.mAmount += unit->fReceiveHitWithOption(*entry.mHit, true);
        }
    }
    // What the authority sent applies at the same point of the unit's frame.
    fApplyReceived();
}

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
        const tHitRecord hit = fRebuildHit(record);
        if (fIsAuthority())
        {
            // A copy's record: the hit is taken again under this machine's rules and the damage
            // it really did goes to every copy.
            if (record.mAmount >= 0.0f)
            {
                fApplyHit(*unit, hit);
            }
        }
        else if (record.mAmount >= 0.0f)
        {
            // The owner's machine decided the hit (the unit takes it whether or not it could be
            // hit here), but a dead copy takes no more.
            if (unit->fHitPoints() > 0.0f)
            {
                unit->fReceiveHitWithOption(hit);
            }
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
