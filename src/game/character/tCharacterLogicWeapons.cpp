// The soldier's weapons: the selected bank of station 0, fire on animation key frames with the
// records its peers replay, the single-shot target test of scripted marksmen and the AI
// targeting of the think step.

#include "game/character/tCharacterLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tScreenTarget.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <cstdlib>
#include <string>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

namespace
{
// "b,w" as two integers, missing ones 0.
void fParseBankWeapon(const Ekr::tStringPtr& tag, s32& bank, s32& weapon)
{
    bank = 0;
    weapon = 0;
    const std::string text = tag.fCStr();
    const std::size_t comma = text.find(',');
    // Without a comma the whole text is the bank: "3" gives 3 and 0, "1,2" gives 1 and 2. Text
    // that is no number reads as 0, and negative numbers pass through, so the caller has to check
    // the range.
    bank = std::atoi(text.substr(0, comma).c_str());
    if (comma != std::string::npos)
    {
        weapon = std::atoi(text.substr(comma + 1).c_str());
    }
}

tWeaponBank* fBank(const tWeaponStation* station, u32 index) noexcept
{
    return station != nullptr ? station->fBankPtr(index) : nullptr;
}

// The target record of a key-frame shot at the weapon's current target.
tScreenTargetPtr fTargetRecord(const tWeapon& weapon, Ekr::u32 reAim)
{
    tScreenTargetPtr target(new tScreenTarget());
    Ekr::tLogic* logic = weapon.fCurrentTarget();
    // A weapon without a target gives a record with an empty entity reference.
    target->mEntity.fReset(logic != nullptr ? logic->fOwnerEntity() : nullptr);
    target->mMuzzleIndex = 0;
    target->mReAim = reAim;
    return target;
}
} // namespace

tWeapon* tCharacterLogic::fCurrentWeapon() const noexcept
{
    tWeaponBank* bank = fBank(fWeaponStationPtr(0), mCurrentBank);
    // The first weapon stands for the whole selected bank. Null when the station, the bank or its
    // weapons are missing, so callers must test it.
    return bank != nullptr && bank->fWeaponCount() > 0 ? &bank->fWeapon(0) : nullptr;
}

void tCharacterLogic::fSwitchWeapons()
{
    tWeaponBank* first = fBank(fWeaponStationPtr(0), 0);
    // Decided by whether bank 0 is enabled, not by mCurrentBank: enabled selects bank 1, disabled
    // or missing selects bank 0. The refresh below then makes the enables agree, so that the next
    // call switches back.
    mCurrentBank = first != nullptr && first->fEnabled() ? 1 : 0;
    fRefreshWeaponEnables();
}

void tCharacterLogic::fRefreshWeaponEnables()
{
    tWeaponStation* station = fWeaponStationPtr(0);
    if (station == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < station->fBankCount(); ++i)
    {
        if (tWeaponBank* bank = station->fBankPtr(i))
        {
            // Leaves at most one bank enabled. If the selected index lies beyond the station's
            // banks, they all end up disabled.
            bank->fSetEnabled(i == mCurrentBank);
        }
    }
    // The melee range derives from the selected weapon, so it has to be renewed whenever the
    // selection changes.
    fRefreshMeleeRange();
}

void tCharacterLogic::fRefreshMeleeRange()
{
    const tWeapon* weapon = fCurrentWeapon();
    // The overrides are passed along, so the range is that of this weapon and not just of its
    // description. An unarmed soldier gets 0.
    mMelee->mTargetRange = weapon != nullptr ? weapon->fDesc().fMaxRange(&weapon->fOverrides()) : 0.0f;
}

void tCharacterLogic::fStopFiring()
{
    // Goes through all stations, unlike the selection code, which works on station 0.
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        if (tWeaponStation* station = fWeaponStationPtr(i))
        {
            station->fEndFire();
        }
    }
}

void tCharacterLogic::fSendWeaponAction(const tWeaponActionRecord& record)
{
    tStateEventSyncComponent* const events = fStateEventQueue();
    // Three outcomes: a bank sync takes the record in converted form, another kind of event queue
    // leaves it in mActionRecords, and with no queue it is dropped.
    auto* const bankSync = dynamic_cast<tNetWeaponBankSync*>(events);
    if (bankSync == nullptr)
    {
        if (events != nullptr)
        {
            mActionRecords.push_back(record);
        }
        return;
    }
    // The replicated weapon-bank state takes it as its bank record: a shot or end of fire, or
    // the start of a player's fire with the bank.
    tNetWeaponBankRecord bankRecord;
    bankRecord.mBankIndex = record.mBank;
    if (record.mRecordType == tNetWeaponBankRecord::cKindUserFire)
    {
        // The start of a player's fire carries the bank alone; ammunition, weapon and target keep
        // their defaults.
        bankRecord.mKind = tNetWeaponBankRecord::cKindUserFire;
    }
    else
    {
        bankRecord.mAmmoCount = record.mAmmoCount;
        bankRecord.mWeaponIndex = record.mWeapon;
        bankRecord.mFlags = record.mAction == 2 ? tNetWeaponBankRecord::cFlagStop : tNetWeaponBankRecord::cFlagFire;
        // -1 stands for no target and must not be cast, or it would be sent as a huge id.
        if (record.mTarget != -1)
        {
            bankRecord.mTargetNetId = static_cast<Ekr::u32>(record.mTarget);
        }
    }
    bankSync->fQueueBankRecord(bankRecord);
}

bool tCharacterLogic::fHandleFireKeyFrame(u32 kind, const Ekr::tStringPtr& tag)
{
    tWeaponStation* station = fWeaponStationPtr(0);
    s32 b = 0;
    s32 w = 0;
    const bool tagged = !tag.fEmpty();
    if (tagged)
    {
        fParseBankWeapon(tag, b, w);
    }
    // Tested for a negative value before the cast, which would turn -1 into 4294967295. An
    // untagged frame keeps b and w at 0 and so means the first weapon of bank 0.
    tWeaponBank* bank = b >= 0 ? fBank(station, static_cast<u32>(b)) : nullptr;
    const bool inRange = bank != nullptr && w >= 0 && static_cast<u32>(w) < bank->fWeaponCount();
    // Kind 7 always checks the indices; 11 and 12 only those of a tag. A soldier without bank
    // 0 or weapon 0 ignores an untagged frame, which then goes on like any other event.
    if (!inRange)
    {
        return kind == cKeyFrameShootOnce || tagged;
    }
    tWeapon& weapon = bank->fWeapon(static_cast<u32>(w));
    tWeaponActionRecord record;
    record.mBank = static_cast<Ekr::u8>(b);
    record.mWeapon = static_cast<Ekr::u8>(w);
    Ekr::tLogic* target = weapon.fCurrentTarget();
    if (kind == cKeyFrameShootOnce)
    {
        // A player's weapon is not fired by the animation, yet the frame counts as handled.
        if (weapon.fHasPlayer())
        {
            return true;
        }
        if (target == nullptr)
        {
            return false;
        }
        tScreenTargetPtr screenTarget = fTargetRecord(weapon, 0);
        weapon.fBeginFire(screenTarget.fGetRawPtr(), false);
        // Read after the call that fires, so the record holds what is left; it is read again after
        // fEndFire for the second record.
        record.mAmmoCount = static_cast<Ekr::u16>(weapon.fAmmoCount());
        record.mAction = 1;
        record.mTarget = target->fNetId();
        fSendWeaponAction(record);
        weapon.fEndFire();
        record.mAmmoCount = static_cast<Ekr::u16>(weapon.fAmmoCount());
        record.mAction = 2;
        // The same record is sent twice, so the target of the shot has to be cleared before the
        // stop goes out.
        record.mTarget = -1;
        fSendWeaponAction(record);
        return true;
    }
    if (weapon.fOwnerIsPlayerControlled() || target == nullptr)
    {
        return false;
    }
    if (kind == cKeyFrameBeginFire)
    {
        // Sustained fire asks for re-aiming with 1, where the single shot above passes 0.
        tScreenTargetPtr screenTarget = fTargetRecord(weapon, 1);
        weapon.fBeginFire(screenTarget.fGetRawPtr(), false);
        record.mAmmoCount = static_cast<Ekr::u16>(weapon.fAmmoCount());
        record.mAction = 1;
        record.mTarget = target->fNetId();
    }
    else
    {
        weapon.fEndFire();
        record.mAmmoCount = static_cast<Ekr::u16>(weapon.fAmmoCount());
        record.mAction = 2;
    }
    fSendWeaponAction(record);
    // False even after firing, so the frame still goes on to the other handling of events.
    return false;
}

bool tCharacterLogic::fTestAndSetFireTarget()
{
    if (mSingleShotWeaponID.fEmpty())
    {
        return false;
    }
    const tWeaponDesc* desc = tWeaponDescTable::fInstance().fDesc(mSingleShotWeaponID);
    Ekr::tEntity* owner = fOwnerEntity();
    if (desc == nullptr || owner == nullptr)
    {
        return false;
    }
    // Whom the weapon would take from here: its target types in priority order, ranked by the
    // soldier's heading, then by distance.
    const tVec3f position = owner->fGetPosition();
    tVec3f axis = owner->fGetMatrix().fZAxis();
    axis.y = 0.0f;
    // Flattened so that looking up or down does not affect the ranking; a vertical heading falls
    // back to +z.
    axis = axis.fLength() > 1e-6f ? axis / axis.fLength() : tVec3f(0.0f, 0.0f, 1.0f);
    Ekr::tLogic* target = tWeaponBank::fSearchTargets(*desc, fTeam(), position, axis);
    tUnitLogic* found = target != nullptr ? tUnitLogic::fFromEntity(target->fOwnerEntity()) : nullptr;
    // From here on a failure leaves mSingleShotTarget at its earlier point, so callers must go by
    // the return value.
    if (found == nullptr)
    {
        return false;
    }
    // The offset is given in the target's own frame, so the target's matrix turns it into a world
    // position that follows its orientation.
    mSingleShotTarget = found->fOwnerEntity()->fGetMatrix().fXformPoint(found->fTargetOffset());
    if (mUnitPath.fGetRawPtr() != nullptr)
    {
        // The path takes a direction and not a point, hence the subtraction.
        mUnitPath->fSetFacing(mSingleShotTarget - position);
    }
    return true;
}

void tCharacterLogic::fUpdateAITargeting(f32 dt)
{
    if (fOwningPlayer() < 0)
    {
        // Ticks before the targeting test, so the fire delay keeps running while targeting is off.
        fTickAIFireDelay(dt);
        if (!fTargetingEnabled())
        {
            // Leaves the whole method, so both AI flags keep their last values while targeting is
            // off.
            return;
        }
        if (tWeaponStation* station = fWeaponStationPtr(0))
        {
            bool any = false;
            s32 last = -1;
            for (u32 i = 0; i < station->fBankCount(); ++i)
            {
                const tWeaponBank* bank = station->fBankPtr(i);
                if (bank != nullptr && bank->fAnyHasTarget())
                {
                    any = true;
                    // The highest bank with a target wins: with targets in banks 0 and 2 the
                    // soldier faces that of bank 2.
                    last = static_cast<s32>(i);
                }
            }
            if (last != -1)
            {
                const tWeaponBank* bank = station->fBankPtr(static_cast<u32>(last));
                // Looks at the bank's first weapon, which may have no target although another in
                // the bank has one; the facing then stays as it is.
                Ekr::tLogic* target = bank->fWeaponCount() > 0 ? bank->fWeapon(0).fCurrentTarget() : nullptr;
                if (target != nullptr && target->fOwnerEntity() != nullptr && fOwnerEntity() != nullptr &&
                    mUnitPath.fGetRawPtr() != nullptr)
                {
                    mUnitPath->fSetFacing(target->fOwnerEntity()->fGetPosition() -
                                          fOwnerEntity()->fGetPosition());
                }
            }
            // Written in both cases, so a lost target clears the flag, and before fAIFireTick so
            // that the tick finds this step's value.
            fAIData().fSetValue(AIFLAG_HAS_TARGET, any ? 1 : 0, nullptr);
            fAIFireTick();
        }
    }
    // Reached for a player's soldier as well, which skips the targeting above.
    fAIData().fSetValue(AIFLAG_IN_COVER, mCover ? 1 : 0, nullptr);
}
} // namespace Gav
