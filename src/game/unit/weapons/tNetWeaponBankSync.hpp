#pragma once

// The weapon-bank state of one networked unit. Attached, it is the unit's state-event component:
// the unit's fire and overcharge records queue on it, and its authority decides whether the unit
// runs AI fire. Each side sends what its weapons did as bank records (tNetWeaponBankRecord),
// at most 255 a send; the other side replays them on the banks of the unit's first weapon
// station. Records naming a bank or weapon the unit does not have are skipped, and a record
// list the bytes do not hold whole is dropped.

#include "game/level/net/tNetSyncArray.hpp"
#include "game/unit/net/tNetWeaponBankRecord.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"

namespace Gav
{
class tNetWeaponBankSync : public tUnitLinkedSync<tStateEventSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit)
    {
        unit.fSetStateEvents(this);
        fLink(unit);
    }

    // A record for this side's next send; one with a target is marked as carrying it.
    void fQueueBankRecord(tNetWeaponBankRecord record);
    // What a bank of a unit reported, as that unit's bank record: a shot (flags 1, 3 for a
    // lock-on volley's) or an end of fire (2) with the clip, bank, weapon and the target's
    // network id when it has one; a charge beginning (4) or stopping (0) with the bank. Nothing
    // for a bank whose unit has no bank component.
    static void fQueueFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record);
    // The argument of a player's fire start: a script table whose "Bank" is the bank; none
    // without a script machine.
    static Ekr::tEventContext* fBankContext(tWeaponBank& bank);
    // This side's records waiting for the send (the unit's plain state records included).
    const tNetRecordQueue<tNetWeaponBankRecord>& fOutbox();

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // Replays the records on the unit's weapons, in order; when held for an aim (below), keeps
    // them, in order.
    void fApply(const std::vector<tNetWeaponBankRecord>& records);
    // Records heard from now on are kept until fReplayHeld: a turret's copy replays its owner's
    // shots once the aim they were fired along is set, which its tree applies after them. Past
    // 255 kept (no aim came for them), all replay as they are.
    void fHoldForAim() noexcept { mHoldForAim = true; }
    // The records kept replay now, in order.
    void fReplayHeld();
    std::size_t fHeldCount() const noexcept { return mHeld.size(); }
    // A shot is among the records kept.
    bool fHoldsShot() const noexcept;

private:
    void fTakeStateRecords();
    void fReplay(const std::vector<tNetWeaponBankRecord>& records);
    tNetRecordQueue<tNetWeaponBankRecord> mOutbox;
    bool mHoldForAim = false;
    std::vector<tNetWeaponBankRecord> mHeld;
};
} // namespace Gav
