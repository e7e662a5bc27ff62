/*
 * Carries what a unit's weapons do from one machine to another and replays it there. On the
 * sending side reports enter through fQueueFireRecord or fQueueBankRecord, gather in one outbox
 * and leave through fSerialize. On the receiving side fDeserialize passes a complete list to
 * fApply, which either replays it at once or keeps it until fReplayHeld. Plain state records wait
 * in a queue of the base component, so they are moved into the outbox before it is added to,
 * looked at or sent; otherwise an overcharge could arrive after the shot it came before.
 */
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/weapon/tScreenTarget.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

void tNetWeaponBankSync::fQueueBankRecord(tNetWeaponBankRecord record)
{
    // The target flag follows from the id, so callers set just mTargetNetId. A fire record with
    // flags 1 and a target leaves with 1 | 8 = 9.
    if (record.mTargetNetId != tNetWeaponBankRecord::cNoTarget)
    {
        record.mFlags |= tNetWeaponBankRecord::cFlagTarget;
    }
    // The unit's plain records queued before this one go first.
    fTakeStateRecords();
    mOutbox.fPush(record);
}

// Static, because a bank does not know the sync: it is found by going from the bank's owner to its
// entity, to the unit on that entity and to the unit's state-event queue. A gap anywhere on that
// path means nothing is queued.
void tNetWeaponBankSync::fQueueFireRecord(tWeaponBank& bank, const tWeaponFireRecord& fired)
{
    tLogic* const owner = bank.fOwner();
    tUnitLogic* const unit = owner != nullptr ? tUnitLogic::fFromEntity(owner->fOwnerEntity()) : nullptr;
    // The queue may be some other kind of state-event component, in which case the cast gives null
    // and the report is dropped.
    auto* const sync =
        unit != nullptr ? dynamic_cast<tNetWeaponBankSync*>(unit->fStateEventQueue()) : nullptr;
    if (sync == nullptr)
    {
        return;
    }
    tNetWeaponBankRecord record;
    record.mBankIndex = fired.mBankId;
    switch (fired.mAction)
    {
    case tWeaponFireRecord::cChargeBegin:
    case tWeaponFireRecord::cChargeEnd:
        record.mKind = tNetWeaponBankRecord::cKindCharging;
        // There is one kind for both ends of a charge, and the flag tells them apart: 4 begins, 0
        // stops.
        record.mFlags = fired.mAction == tWeaponFireRecord::cChargeBegin ? tNetWeaponBankRecord::cFlagCharge : 0;
        break;
    // Whatever is not a charge is a weapon record, so an action added to tWeaponFireRecord later
    // would be sent as a plain shot unless it gets its own case.
    default:
    {
        record.mKind = tNetWeaponBankRecord::cKindWeapon;
        // A clip past the wire's range is left alone over there.
        record.mAmmoCount = fired.mAmmo < tNetWeaponBankRecord::cKeepClip ? static_cast<u16>(fired.mAmmo)
                                                                          : tNetWeaponBankRecord::cKeepClip;
        record.mWeaponIndex = fired.mWeaponIndex;
        // A lock-on volley has both flags in one record. The replay handles fire before stop, so
        // the volley is begun and ended there in one go.
        record.mFlags = fired.mAction == tWeaponFireRecord::cEnd       ? tNetWeaponBankRecord::cFlagStop
                        : fired.mAction == tWeaponFireRecord::cLockFire ? tNetWeaponBankRecord::cFlagFire |
                                                                              tNetWeaponBankRecord::cFlagStop
                                                                        : tNetWeaponBankRecord::cFlagFire;
        // A target without a network id (-1) cannot be named to the other side. The record then
        // keeps cNoTarget and goes out without the target flag.
        const tLogic* const target = fired.mTarget != nullptr ? fired.mTarget->fLogic() : nullptr;
        if (target != nullptr && target->fNetId() != -1)
        {
            record.mTargetNetId = static_cast<u32>(target->fNetId());
        }
        break;
    }
    }
    sync->fQueueBankRecord(record);
}

void tNetWeaponBankSync::fTakeStateRecords()
{
    // The unit's plain records (an overcharge turning on or off) are bank records of their
    // kind with only their flags.
    for (const tRecord& state : fTakeQueued())
    {
        // The bank index keeps its default, as a plain record has no bank to give.
        tNetWeaponBankRecord record;
        record.mKind = static_cast<u8>(state.mKind);
        record.mFlags = static_cast<u8>(state.mFlags);
        mOutbox.fPush(record);
    }
}

// Not a plain getter: it first pulls in the waiting state records, so one of those and 299 bank
// records count as 300.
const tNetRecordQueue<tNetWeaponBankRecord>& tNetWeaponBankSync::fOutbox()
{
    fTakeStateRecords();
    return mOutbox;
}

// One call sends what fits in a single list and the rest stays queued: 300 records go as 255 and
// then 45.
bool tNetWeaponBankSync::fSerialize(tBinaryStream& stream)
{
    fTakeStateRecords();
    tArchiveWriter archive(stream);
    return mOutbox.fSend(archive);
}

void tNetWeaponBankSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    // Read into a local list first, so the records ahead of a failed read are not replayed either.
    std::vector<tNetWeaponBankRecord> records;
    if (fReadCountedArray(archive, records))
    {
        fApply(records);
    }
}

namespace
{
// Records a copy keeps for its first aim, at most.
constexpr std::size_t cMostHeldForAim = 255;

// The shot's target on this machine: the entity of the logic its network id names, else none.
tScreenTargetPtr fTargetOf(const tNetWeaponBankRecord& record)
{
    // A flag with no usable id counts as no target, just as a missing flag does.
    if ((record.mFlags & tNetWeaponBankRecord::cFlagTarget) == 0 ||
        record.mTargetNetId == tNetWeaponBankRecord::cNoTarget)
    {
        return tScreenTargetPtr();
    }
    // Undoes the cast to unsigned made when the record was queued, since the registry looks up
    // signed ids.
    tLogic* logic = tNetObjectRegistry::fInstance().fFind(static_cast<s32>(record.mTargetNetId));
    tEntity* entity = logic != nullptr ? logic->fOwnerEntity() : nullptr;
    if (entity == nullptr)
    {
        return tScreenTargetPtr();
    }
    tScreenTargetPtr target(new tScreenTarget());
    target->mEntity.fReset(entity);
    return target;
}

} // namespace

// One line (network log) for each shot of another machine that this copy replays: the unit,
// and the target and where it stands here, or the point the copy's weapon aims at (the one the
// network holds it on, which its aim update takes up only at its next step).
void fLogReplayedShot(const tUnitLogic& unit, const tNetWeaponBankRecord& record, const tScreenTarget* target,
                      const tWeapon& weapon)
{
    const tEntity* aimed = target != nullptr ? target->mEntity.fGetEntity() : nullptr;
    // The target's own position comes first, then the forced aim point, and the weapon's current
    // aim point last.
    const Math::tVec3f at = aimed != nullptr              ? aimed->fGetPosition()
                            : weapon.fForcedAimPointSet() ? weapon.fForcedAimPoint()
                                                          : weapon.fAimPoint();
    fLogPrint(LOG_GROUP_NETWORK,
              "Unit %d replays a shot of bank %u weapon %u at %s %d at (%.3f, %.3f, %.3f).\n", unit.fNetId(),
              static_cast<unsigned>(record.mBankIndex), static_cast<unsigned>(record.mWeaponIndex),
              aimed != nullptr ? "target" : "its aim point, target", static_cast<s32>(record.mTargetNetId),
              at.x, at.y, at.z);
}

// Null without a script machine. The replay still sends its user-fire event then, with a null
// context, so handlers must allow for that.
tEventContext* tNetWeaponBankSync::fBankContext(tWeaponBank& bank)
{
    HSQUIRRELVM vm = tScriptVm::fInstance().fVm();
    if (vm == nullptr)
    {
        return nullptr;
    }
    tScriptTable table(vm);
    table.fBind("Bank", fMakeCountedScriptInstance(vm, &bank));
    return new tObjectEventContext(table);
}

void tNetWeaponBankSync::fApply(const std::vector<tNetWeaponBankRecord>& records)
{
    if (!mHoldForAim)
    {
        fReplay(records);
        return;
    }
    // Appended, since records from several messages may gather before the first aim comes.
    mHeld.insert(mHeld.end(), records.begin(), records.end());
    // Tested after the whole list is added, so none is lost: 200 kept and 60 new make 260, and all
    // 260 replay. mHoldForAim stays set, so records heard later are kept again.
    if (mHeld.size() > cMostHeldForAim)
    {
        fLogPrint(LOG_GROUP_NETWORK,
                  "Unit %d heard %u weapon records before any aim; they replay without one.\n",
                  fUnit() != nullptr ? fUnit()->fNetId() : -1, static_cast<unsigned>(mHeld.size()));
        fReplayHeld();
    }
}

void tNetWeaponBankSync::fReplayHeld()
{
    // The list is taken out before the replay starts, so a record added meanwhile lands in mHeld
    // and not in the list being walked. The clear is needed because a moved-from vector is not
    // promised to be empty.
    const std::vector<tNetWeaponBankRecord> held = std::move(mHeld);
    mHeld.clear();
    fReplay(held);
}

bool tNetWeaponBankSync::fHoldsShot() const noexcept
{
    // A lock-on volley (flags 3) counts as a shot; an end of fire (2) or a charge does not.
    return std::any_of(mHeld.begin(), mHeld.end(),
                       [](const tNetWeaponBankRecord& record)
                       {
                           return record.mKind == tNetWeaponBankRecord::cKindWeapon &&
                                  (record.mFlags & tNetWeaponBankRecord::cFlagFire) != 0;
                       });
}

void tNetWeaponBankSync::fReplay(const std::vector<tNetWeaponBankRecord>& records)
{
    tUnitLogic* unit = fUnit();
    tWeaponStation* station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
    // Without a unit or a first station the whole list is given up, records kept for an aim
    // included. Below, a bad bank or weapon index costs just its own record.
    if (station == nullptr)
    {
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
            // The index comes off the wire, so it is checked before fWeapon is called with it.
            if (record.mWeaponIndex >= bank->fWeaponCount())
            {
                continue;
            }
            tWeapon& weapon = bank->fWeapon(record.mWeaponIndex);
            // The clip is set before the flags are handled, so the shot and the reload check below
            // work with the sender's count. cKeepClip leaves this machine's count as it is.
            if (record.mAmmoCount != tNetWeaponBankRecord::cKeepClip)
            {
                weapon.fSetAmmoCount(record.mAmmoCount);
            }
            if ((record.mFlags & tNetWeaponBankRecord::cFlagFire) != 0)
            {
                // The shot is begun as another machine's: it flies at its target (or where the
                // copy's weapon aims), spends no ammunition of its own and deals no damage here
                // to a unit the network keeps. A target this machine does not know (gone, or
                // never replicated) still lets the weapon fire, at nothing.
                const tScreenTargetPtr target = fTargetOf(record);
                fLogReplayedShot(*unit, record, target.fGetRawPtr(), weapon);
                weapon.fBeginFire(target.fGetRawPtr(), true);
            }
            // Not an else: a record with flags 3 has just begun its shot above and ends it here.
            if ((record.mFlags & tNetWeaponBankRecord::cFlagStop) != 0)
            {
                weapon.fEndFire();
                // No record kind handled here starts a reload, so the copy starts its own when
                // fire ends.
                if (weapon.fNeedsReload())
                {
                    weapon.fStartReload();
                }
            }
        }
        else if (record.mKind == tNetWeaponBankRecord::cKindCharging)
        {
            // Once per weapon that charges; a bank with none hears nothing.
            const bool begin = (record.mFlags & tNetWeaponBankRecord::cFlagCharge) != 0;
            for (u32 i = 0; i < bank->fWeaponCount(); ++i)
            {
                tWeapon& weapon = bank->fWeapon(i);
                if (!weapon.fHasChargeStage())
                {
                    continue;
                }
                // The event goes out before the weapon's charge loop changes, and once for each
                // charging weapon: two of them make two events.
                if (tEntity* owner = unit->fOwnerEntity())
                {
                    owner->fHandleLogicEvent(tLogicEvent(begin ? GAME_EVENT_BEGIN_CHARGING : GAME_EVENT_STOP_CHARGING));
                }
                begin ? weapon.fStartChargeLoop() : weapon.fStopChargeLoop();
            }
        }
        else if (record.mKind == tNetWeaponBankRecord::cKindUserFire)
        {
            if (tEntity* owner = unit->fOwnerEntity())
            {
                owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_FIRE_BEGIN, fBankContext(*bank)));
            }
        }
        else if (record.mKind >= tNetWeaponBankRecord::cKindOvercharge && bank->fWeaponCount() > 0)
        {
            tWeapon& weapon = bank->fWeapon(0);
            // The fire flag here means on and the stop flag off. With both set the weapon ends up
            // not overcharged, as stop is handled last.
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
