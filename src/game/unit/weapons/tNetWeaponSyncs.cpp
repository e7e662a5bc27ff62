// The weapons' targets and aim points of a networked unit.

#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/net/tNetWeaponTargetSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/net/tNetSyncArray.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The weapon of the first station at the bank and index; null when there is none.
tWeapon* fWeaponAt(const tWeaponStation& station, u32 bank, u32 weapon)
{
    const tWeaponBank* b = station.fBankPtr(bank);
    // Both indices come from received records, so one that is out of range gives null and the
    // callers skip that record.
    return b != nullptr && weapon < b->fWeaponCount() ? &b->fWeapon(weapon) : nullptr;
}

// Calls fn with the bank index, the weapon index and the weapon, bank by bank. Both indices stop
// at 255, since records carry each in one byte: 256 would be cut to 0 and name another weapon.
template <typename tFn>
void fForEachWeapon(const tWeaponStation& station, tFn&& fn)
{
    for (u32 bank = 0; bank < station.fBankCount() && bank <= 0xff; ++bank)
    {
        const tWeaponBank* b = station.fBankPtr(bank);
        for (u32 weapon = 0; b != nullptr && weapon < b->fWeaponCount() && weapon <= 0xff; ++weapon)
        {
            fn(bank, weapon, b->fWeapon(weapon));
        }
    }
}

// Makes the table just large enough for the cell: bank 2, weapon 1 in an empty table gives three
// rows, the last with two cells. Growing may move cells, so a returned reference holds only until
// the next call on the same table.
template <typename tCell>
tCell& fGrowCell(std::vector<std::vector<tCell>>& table, u32 bank, u32 weapon)
{
    if (table.size() <= bank)
    {
        table.resize(bank + 1);
    }
    if (table[bank].size() <= weapon)
    {
        table[bank].resize(weapon + 1);
    }
    return table[bank][weapon];
}

template <typename tRecord>
bool fWriteRecords(tBinaryStream& stream, std::vector<tRecord>& records)
{
    // Nothing changed means nothing written, not even a count of 0.
    if (records.empty())
    {
        return false;
    }
    tArchiveWriter archive(stream);
    // A station holds at most 64 banks, but each may hold many weapons: past 255 records the
    // rest go at the next send, their cells not yet updated.
    return fWriteCountedArray(archive, records);
}
} // namespace

// Sends the targets that differ from those last sent, which mSent remembers for each weapon. Just
// the authority sends; a copy uses its first call to let go of its triggers and then returns
// false.
bool tNetWeaponTargetSync::fSerialize(tBinaryStream& stream)
{
    tUnitLogic* const unit = fUnit();
    if (unit == nullptr)
    {
        return false;
    }
    tWeaponStation* const station = unit->fWeaponStationPtr(0);
    // Waits until the unit is in a scene, then runs once. The flag is set even when there is
    // nothing to release, so a trigger pressed later is not touched.
    if (!mFirstSendDone && unit->fSceneGraph() != nullptr)
    {
        mFirstSendDone = true;
        if (!fIsAuthority() && station != nullptr)
        {
            station->fSetTriggerHeld(false);
            for (u32 bank = 0; bank < station->fBankCount(); ++bank)
            {
                if (tWeaponBank* b = station->fBankPtr(bank))
                {
                    b->fSetTriggerHeld(false);
                }
            }
        }
    }
    if (!fIsAuthority() || station == nullptr)
    {
        return false;
    }
    std::vector<tNetWeaponTargetRecord> records;
    fForEachWeapon(*station,
                   [&](u32 bank, u32 weapon, const tWeapon& w)
                   {
                       tLogic* const target = w.fCurrentTarget();
                       tCell& cell = fGrowCell(mSent, bank, weapon);
                       const s32 netId = target != nullptr ? target->fNetId() : -1;
                       // A target without a network id is sent as no target, since the other side
                       // could not look it up.
                       const u32 id = netId == -1 ? tNetWeaponTargetRecord::cNoTarget : static_cast<u32>(netId);
                       // The same live target needs no new record. With no target on either side
                       // the ids decide: a cell still holding id 12 differs from cNoTarget, so a
                       // record goes out to clear the target over there. A full list returns
                       // before the cell changes, which lets the next send find the difference
                       // again.
                       if ((cell.mTarget.fGet() == target && (target != nullptr || cell.mId == id)) ||
                           records.size() >= NetSyncArray::cMaxCount)
                       {
                           return;
                       }
                       cell.mTarget.fReset(target);
                       cell.mId = id;
                       records.push_back({static_cast<u8>(bank), static_cast<u8>(weapon), id});
                   });
    return fWriteRecords(stream, records);
}

void tNetWeaponTargetSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    std::vector<tNetWeaponTargetRecord> records;
    tUnitLogic* const unit = fUnit();
    const tWeaponStation* const station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
    // The read comes last, so the authority, or a unit without a station, leaves the bytes unread.
    if (fIsAuthority() || station == nullptr || !fReadCountedArray(archive, records))
    {
        return;
    }
    for (const tNetWeaponTargetRecord& record : records)
    {
        if (tWeapon* weapon = fWeaponAt(*station, record.mBank, record.mWeapon))
        {
            // cNoTarget is turned into null here and never looked up as an id.
            tLogic* const target = record.mTarget == tNetWeaponTargetRecord::cNoTarget
                                       ? nullptr
                                       : tNetObjectRegistry::fInstance().fFind(static_cast<s32>(record.mTarget));
            weapon->fSetAITargetOverride(target);
        }
    }
}

// Sending and receiving share these cells, and fDeserialize depends on that to keep a point from
// being sent back.
tNetWeaponAimSync::tCell& tNetWeaponAimSync::fCell(u32 bank, u32 weapon)
{
    return fGrowCell(mSent, bank, weapon);
}

// Unlike the targets, aim points are not tied to authority: whichever side has a forced point or a
// local player on the weapon sends it.
bool tNetWeaponAimSync::fSerialize(tBinaryStream& stream)
{
    tUnitLogic* const unit = fUnit();
    const tWeaponStation* const station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
    if (station == nullptr)
    {
        return false;
    }
    std::vector<tNetWeaponAimRecord> records;
    fForEachWeapon(*station,
                   [&](u32 bank, u32 weapon, const tWeapon& w)
                   {
                       const tPlayer* const user = w.fPlayer();
                       const bool aimed = w.fForcedAimPointSet();
                       // A weapon with neither is left out, as its aim is not decided on this
                       // machine.
                       if ((!aimed && (user == nullptr || !user->fIsLocalUser())) ||
                           records.size() >= NetSyncArray::cMaxCount)
                       {
                           return;
                       }
                       const Math::tVec3f point = aimed ? w.fForcedAimPoint() : w.fAimPoint();
                       tCell& cell = fCell(bank, weapon);
                       // Compared with the point last sent, not with that of the last call, so a
                       // slow drift adds up until it passes cTolerance and goes out. mSet lets the
                       // first point through even if it lies close to the cell's initial value.
                       if (cell.mSet && cell.mPoint.fEqual(point, cTolerance))
                       {
                           return;
                       }
                       cell.mPoint = point;
                       cell.mSet = true;
                       records.push_back({static_cast<u8>(bank), static_cast<u8>(weapon), point});
                   });
    return fWriteRecords(stream, records);
}

void tNetWeaponAimSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    std::vector<tNetWeaponAimRecord> records;
    tUnitLogic* const unit = fUnit();
    const tWeaponStation* const station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
    if (station == nullptr || !fReadCountedArray(archive, records))
    {
        return;
    }
    for (const tNetWeaponAimRecord& record : records)
    {
        if (tWeapon* weapon = fWeaponAt(*station, record.mBank, record.mWeapon))
        {
            weapon->fSetForcedAimPoint(record.mPoint);
            // Noting the received point as already sent stops an echo: the forced point set above
            // would otherwise make the next fSerialize return it to its sender.
            tCell& cell = fCell(record.mBank, record.mWeapon);
            cell.mPoint = record.mPoint;
            cell.mSet = true;
        }
    }
}
} // namespace Gav
