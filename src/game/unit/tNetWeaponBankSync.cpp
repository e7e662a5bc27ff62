/*
 * Carries weapon-bank records from one peer's unit to another's. On the sending side, records
 * gather in an outbox that fSerialize writes to the stream; on the receiving side, fDeserialize
 * reads them and fApply replays clip, fire, stop and overcharge on the unit's first weapon
 * station. Plain state records waiting on the base are moved into the outbox before it is added
 * to, read or sent, which keeps the two kinds in the order they were queued.
 */
#include "game/unit/tNetWeaponBankSync.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"

namespace Gav
{
using namespace Ekr;

void tNetWeaponBankSync::fQueueBankRecord(tNetWeaponBankRecord record)
{
    if (record.mTargetNetId != tNetWeaponBankRecord::cNoTarget)
    {
        // Derived from the target id, so a caller that names a target need not set the flag.
        record.mFlags |= tNetWeaponBankRecord::cFlagTarget;
    }
    // The unit's plain records queued before this one go first.
    fTakeStateRecords();
    mOutbox.fPush(record);
}

void tNetWeaponBankSync::fTakeStateRecords()
{
    // The unit's plain records (an overcharge turning on or off) are bank records of their
    // kind with only their flags.
    for (const tRecord& state : fTakeQueued())
    {
        tNetWeaponBankRecord record;
        // Kind and flags are narrowed to eight bits, so higher bits do not travel.
        record.mKind = static_cast<u8>(state.mKind);
        record.mFlags = static_cast<u8>(state.mFlags);
        mOutbox.fPush(record);
    }
}

const tNetRecordQueue<tNetWeaponBankRecord>& tNetWeaponBankSync::fOutbox()
{
    fTakeStateRecords();
    return mOutbox;
}

bool tNetWeaponBankSync::fSerialize(tBinaryStream& stream)
{
    fTakeStateRecords();
    tArchiveWriter archive(stream);
    return mOutbox.fSend(archive);
}

void tNetWeaponBankSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    std::vector<tNetWeaponBankRecord> records;
    if (fReadCountedArray(archive, records))
    {
        fApply(records);
    }
}

void tNetWeaponBankSync::fApply(const std::vector<tNetWeaponBankRecord>& records)
{
    tUnitLogic* unit = fUnit();
    tWeaponStation* station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
    if (station == nullptr)
    {
        // With no unit or no first station the whole batch is dropped, not kept for later.
        return;
    }
    for (const tNetWeaponBankRecord& record : records)
    {
        tWeaponBank* bank = station->fBankPtr(record.mBankIndex);
        if (bank == nullptr)
        {
            continue;
        }
        if (record.mKind == tNetWeaponBankRecord::cKindWeapon)
        {
            // The index comes from the stream, so it is checked before it reaches the bank.
            if (record.mWeaponIndex >= bank->fWeaponCount())
            {
                continue;
            }
            tWeapon& weapon = bank->fWeapon(record.mWeaponIndex);
            // The clip is set before any shot, so a record with both fires from the sent count.
            if (record.mAmmoCount != tNetWeaponBankRecord::cKeepClip)
            {
                weapon.fSetAmmoCount(record.mAmmoCount);
            }
            if ((record.mFlags & tNetWeaponBankRecord::cFlagFire) != 0)
            {
                weapon.fFire(nullptr);
            }
            if ((record.mFlags & tNetWeaponBankRecord::cFlagStop) != 0)
            {
                weapon.fEndFire();
                if (weapon.fNeedsReload())
                {
                    weapon.fStartReload();
                }
            }
        }
        else if (record.mKind >= tNetWeaponBankRecord::cKindOvercharge && bank->fWeaponCount() > 0)
        {
            // Overcharge acts on the bank's first weapon, whatever mWeaponIndex says.
            tWeapon& weapon = bank->fWeapon(0);
            if ((record.mFlags & tNetWeaponBankRecord::cFlagFire) != 0)
            {
                weapon.fInstanceParams().mOvercharged = 1;
                unit->fHandleLogicEvent(tLogicEvent(GAME_EVENT_CANCEL_RELOAD));
            }
            if ((record.mFlags & tNetWeaponBankRecord::cFlagStop) != 0)
            {
                weapon.fInstanceParams().mOvercharged = 0;
            }
        }
    }
}
} // namespace Gav
