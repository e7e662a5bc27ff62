#pragma once

#include "game/unit/state/tHitRecord.hpp"
#include "game/unit/net/tNetDamageRecords.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include <vector>

namespace Gav
{
class tUnitLogic;

// Hit points: the authority applies the hits it is handed and records the changes for the
// peers; a copy queues them, to be applied as the authority's state arrives. Either takes only
// the hits of attackers this machine decides (tUnitServices::fHitMadeHere).
//
// What travels is damage records (tNetDamageRecords): the authority sends the damage its hits
// really did and its healing (negative amounts); a copy sends the damage of the hits it applied
// to the authority, which applies them again under its own rules and passes on what they did.
// A copy's record with a negative amount is refused by the authority: healing is its own.
class tHitPointSyncComponent : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    // The damage the unit took (0 while the hit waits in a copy's queue).
    Ekr::f32 fApplyHit(tUnitLogic& unit, const tHitRecord& hit);
    // A gain of hit points (regeneration, a reset) to replicate.
    void fRecordGain(Ekr::f32 amount)
    {
        mDelta += amount;
        if (fIsAuthority())
        {
            mAuthorityOut.fRecordHeal(amount);
        }
    }
    // A loss of hit points that no hit made (a level script's setting) to replicate: on the
    // authority, a record of that damage from no attacker.
    void fRecordLoss(Ekr::f32 amount)
    {
        if (!(amount > 0.0f) || !fIsAuthority())
        {
            return;
        }
        mDelta -= amount;
        tNetDamageRecord record;
        record.mAmount = amount;
        mAuthorityOut.fPush(record);
    }
    // The change recorded since the last send, and taking it for sending.
    Ekr::f32 fRecordedDelta() const noexcept { return mDelta; }
    Ekr::f32 fTakeRecordedDelta() noexcept
    {
        const Ekr::f32 delta = mDelta;
        mDelta = 0.0f;
        return delta;
    }
    // Applies the queued hits to their units (recording what they did for the authority), then
    // the received records; once a frame, at the end of the unit's update.
    void fApplyQueuedHits();
    Ekr::u32 fQueuedHitCount() const noexcept { return static_cast<Ekr::u32>(mQueued.size()); }

    // This side's records for the next send, and those received and not applied yet.
    const tNetDamageRecords& fOutbox() const noexcept { return fIsAuthority() ? mAuthorityOut : mReplicaOut; }
    const std::vector<tNetDamageRecord>& fReceived() const noexcept { return mReceived; }
    // The received records applied to the linked unit: the authority takes each as a hit under
    // its rules, a copy takes damage as a hit and healing as hit points, unchecked. Records of
    // a unit that is gone are dropped.
    void fApplyReceived();
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

    // A record's network fields from the hit's links: the network slot of the player the hit
    // is credited to (tUnitServices::fAttackingPlayer), whether the attacker is that player's
    // hero, and the weapon's row in the weapons table (0xff, 0 and 0xffff for none).
    static void fFillNetFields(tNetDamageRecord& record, const tHitRecord& hit);
    // The hit a received record stands for: its amount as explicit damage, where and of what
    // kind it landed, from another machine, of the record's team (none, which hits every team,
    // when it names none); the attacking player is the seat of the slot, this machine's or a
    // copy of another's (with its index when it is one of this machine's players), the
    // attacker its hero when flagged, the weapon that of the row. A slot or row this machine
    // does not know leaves that link empty.
    static tHitRecord fRebuildHit(const tNetDamageRecord& record);

protected:
    // The unit the received records apply to; null when none is linked or it is gone.
    virtual tUnitLogic* fRecordsUnit() const { return nullptr; }

private:
    // The record a hit adds to, its network fields filled.
    static tNetDamageRecord& fRecordFor(tNetDamageRecords& records, const tHitRecord& hit);
    struct tQueuedHit
    {
        Ekr::tEntityWeakPtr mUnit;
        tHitRecordPtr mHit;
    };
    Ekr::f32 mDelta = 0.0f;
    std::vector<tQueuedHit> mQueued;
    tNetDamageRecords mAuthorityOut;
    tNetDamageRecords mReplicaOut;
    std::vector<tNetDamageRecord> mReceived;
};
} // namespace Gav
