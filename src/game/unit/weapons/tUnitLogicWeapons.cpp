// The unit's side of its weapons: stations by index, weapon actions, AI targets by index, the
// AI fire delay and the AI fire tick that drives banks without a player.

#include "engine/base/debug/Log.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/tWeapon.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gav
{
using namespace Ekr;

// Stations are made on demand: asking for index 2 on a unit with none creates 0, 1 and 2, so the
// list has no gaps. The unit keeps ownership, and the caller gets a borrowed pointer.
tWeaponStation* tUnitLogic::fWeaponStation(u32 index)
{
    // The bound stops a script's huge or negative index, which wraps to a large u32, from growing
    // the list without end in the loop below.
    if (index >= tWeaponStation::cMaxBanks)
    {
        fLogPrint(LOG_GROUP_SCRIPT, "Script error: weapon station index %u is not below %u\n", index,
                  tWeaponStation::cMaxBanks);
        return nullptr;
    }
    while (index >= mWeaponStations.fCount())
    {
        mWeaponStations.fPushBack(tWeaponStationPtr(new tWeaponStation(this)));
    }
    return mWeaponStations[index].fGetRawPtr();
}

// Appends to out without clearing it, in station, bank and weapon order. The pointers are borrowed
// from the banks.
void tUnitLogic::fAllWeapons(std::vector<tWeapon*>& out) const
{
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        const tWeaponStation& station = *mWeaponStations[s];
        for (u32 b = 0; b < station.fBankCount(); ++b)
        {
            const tWeaponBank& bank = *station.fBankPtr(b);
            for (u32 w = 0; w < bank.fWeaponCount(); ++w)
            {
                out.push_back(bank.fWeaponPtr(w));
            }
        }
    }
}

// Reaches just the weapons the unit holds at the time of the call, so a weapon added later keeps
// its own control unit until this runs again. A null unit clears the reference.
void tUnitLogic::fSetWeaponsFiringUnit(const tUnitLogic* unit)
{
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        weapon->fInstanceParams().mControlUnit.fReset(unit != nullptr ? unit->fOwnerEntity() : nullptr);
    }
}

namespace
{
// Each name once on a weapon: a name given twice would count each of its shots twice.
void fGiveShotStat(tWeapon& weapon, const tStringPtr& name)
{
    const std::vector<tStringPtr>& held = weapon.fPlayerShotStats();
    if (std::find(held.begin(), held.end(), name) == held.end())
    {
        weapon.fAddPlayerShotStat(name);
    }
}
} // namespace

// The name is kept on the unit as well as given to the present weapons, so that fApplyShotStats
// can hand it to weapons added afterwards. An empty or already kept name returns before any weapon
// is touched.
void tUnitLogic::fAddShotStat(const tStringPtr& name)
{
    if (name.fEmpty())
    {
        return;
    }
    for (const tStringPtr& kept : mShotStatNames)
    {
        if (kept == name)
        {
            return;
        }
    }
    mShotStatNames.fPushBack(name);
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        fGiveShotStat(*weapon, name);
    }
}

// Can be run again after weapons are added: fGiveShotStat passes over names a weapon already
// holds, so no shot is counted twice.
void tUnitLogic::fApplyShotStats()
{
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        for (const tStringPtr& name : mShotStatNames)
        {
            fGiveShotStat(*weapon, name);
        }
    }
}

namespace
{
// The weapons of a (station, bank, weapon) selection, -1 meaning all, in station, bank and weapon
// order.
std::vector<tWeapon*> fSelectedWeapons(const tUnitLogic& unit, s32 station, s32 bank, s32 weapon)
{
    std::vector<tWeapon*> out;
    // Only -1 is a wildcard; any other negative index matches nothing. A selection of (0, -1, 1)
    // gives the second weapon of each bank in station 0.
    const auto fSelects = [](s32 index, u32 at) { return index == -1 || static_cast<s32>(at) == index; };
    for (u32 s = 0; s < unit.fWeaponStationCount(); ++s)
    {
        // A station that is not selected becomes null, which ends the inner loops at once; banks
        // are skipped in the same way.
        const tWeaponStation* const found = fSelects(station, s) ? unit.fWeaponStationPtr(s) : nullptr;
        for (u32 b = 0; found != nullptr && b < found->fBankCount(); ++b)
        {
            const tWeaponBank* const inBank = fSelects(bank, b) ? found->fBankPtr(b) : nullptr;
            for (u32 w = 0; inBank != nullptr && w < inBank->fWeaponCount(); ++w)
            {
                if (fSelects(weapon, w))
                {
                    out.push_back(inBank->fWeaponPtr(w));
                }
            }
        }
    }
    return out;
}
} // namespace

// Turning the unlimited pool off refills the weapon rather than restoring its earlier count: with
// a pool size of 120 it comes back with 120, whatever it held before. A negative size stays
// unlimited even then.
void tUnitLogic::fSetUnlimitedPool(bool unlimited, s32 station, s32 bank, s32 weapon)
{
    for (tWeapon* w : fSelectedWeapons(*this, station, bank, weapon))
    {
        const s32 pool = w->fDesc().fPoolSize(&w->fOverrides());
        w->fSetPool(unlimited || pool < 0 ? tWeapon::cUnlimitedPool : static_cast<f32>(pool));
    }
}

void tUnitLogic::fSetUnlimitedAmmo(bool unlimited, s32 station, s32 bank, s32 weapon)
{
    for (tWeapon* w : fSelectedWeapons(*this, station, bank, weapon))
    {
        const s32 clip = w->fAmmoMax();
        // The negative clip is sorted out before the cast to u32, which would turn it into a huge
        // count. Otherwise the weapon gets a full clip, not the rounds it had.
        w->fSetAmmoCount(unlimited || clip < 0 ? tWeapon::cUnlimitedAmmo : static_cast<u32>(clip));
    }
}

// True only if every selected weapon is unlimited. A selection that matches no weapon also answers
// true, as std::all_of does for an empty range.
bool tUnitLogic::fHasUnlimitedPool(s32 station, s32 bank, s32 weapon) const
{
    const std::vector<tWeapon*> weapons = fSelectedWeapons(*this, station, bank, weapon);
    return std::all_of(weapons.begin(), weapons.end(),
                       [](const tWeapon* w) { return w->fPoolCount() == tWeapon::cUnlimitedPool; });
}

bool tUnitLogic::fHasUnlimitedAmmo(s32 station, s32 bank, s32 weapon) const
{
    const std::vector<tWeapon*> weapons = fSelectedWeapons(*this, station, bank, weapon);
    return std::all_of(weapons.begin(), weapons.end(),
                       [](const tWeapon* w) { return w->fAmmoCount() == tWeapon::cUnlimitedAmmo; });
}

// The first weapon of the first bank of station 0 speaks for the whole unit. The validity test
// comes first because the chain of pointers below is followed unchecked.
f32 tUnitLogic::fReloadTimeScaleModifier() const noexcept
{
    return fWeaponBankIsValid(0, 0, 0)
               ? fWeaponStationPtr(0)->fBankPtr(0)->fWeapon(0).fOverrides().mReloadMultiplier
               : 1.0f;
}

// The farthest reach of any station, 0 for a unit without stations.
f32 tUnitLogic::fOuterRange() const noexcept
{
    f32 range = 0.0f;
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        range = std::max(range, mWeaponStations[s]->fOuterRange());
    }
    return range;
}

// The smallest inner range of any station. Without stations the starting value of 1e10 is
// returned, so callers must be ready for a very large number.
f32 tUnitLogic::fInnerRange() const noexcept
{
    f32 range = 1e10f;
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        range = std::min(range, mWeaponStations[s]->fInnerRange());
    }
    return range;
}

// The weapon with the shortest engage distance decides, so that at this distance all weapons can
// engage. A unit without weapons gets the huge starting value back.
f32 tUnitLogic::fGoalBoxEngageDistance() const
{
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    f32 distance = 3.4028235e38f;
    for (const tWeapon* weapon : weapons)
    {
        distance = std::min(distance, weapon->fEngageDistance());
    }
    return distance;
}

void tUnitLogic::fDisableAIWeaponFire(bool disable)
{
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        tWeaponStation& station = *mWeaponStations[s];
        for (u32 b = 0; b < station.fBankCount(); ++b)
        {
            station.fBankPtr(b)->fSetEnabled(!disable);
        }
    }
    // Sent straight to fForwardWeaponAction: going through fHandleWeaponAction would come back
    // here for the disable action and never end.
    fForwardWeaponAction(disable ? WEAPON_ACTION_DISABLE : WEAPON_ACTION_ENABLE, -1);
}

// One enabled bank in any station is enough; a unit without banks answers false.
bool tUnitLogic::fAIWeaponFireEnabled() const noexcept
{
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        const tWeaponStation& station = *mWeaponStations[s];
        for (u32 b = 0; b < station.fBankCount(); ++b)
        {
            if (station.fBankPtr(b)->fEnabled())
            {
                return true;
            }
        }
    }
    return false;
}

namespace
{
// Bank `index` of station 0, bank 0 when the index is out of range; null without one.
tWeaponBank* fStationZeroBank(const tUnitLogic& unit, s32 index)
{
    tWeaponStation* station = unit.fWeaponStationPtr(0);
    if (station == nullptr || station->fBankCount() == 0)
    {
        return nullptr;
    }
    return station->fBankPtr(station->fIsValidBankIndex(index) ? static_cast<u32>(index) : 0u);
}
} // namespace

// Fire and end-fire act on one bank of station 0 and stop there, disable acts on all banks, and -1
// means no order. Enable and every other action are passed on by fForwardWeaponAction at the end.
void tUnitLogic::fHandleWeaponAction(s32 action, s32 index)
{
    switch (action)
    {
        case WEAPON_ACTION_FIRE_INTERNAL:
        case WEAPON_ACTION_END_FIRE_INTERNAL:
        {
            tWeaponBank* bank = fStationZeroBank(*this, index);
            if (bank == nullptr)
            {
                return;
            }
            const bool fire = action == WEAPON_ACTION_FIRE_INTERNAL;
            // A fire order overrides an earlier disable, but only when no bank at all is enabled;
            // it then enables all of them, not just the chosen one.
            if (fire && !fAIWeaponFireEnabled())
            {
                fDisableAIWeaponFire(false);
            }
            bank->fSetAIFireOverride(fire);
            if (!fire)
            {
                bank->fReloadAfterTimer();
            }
            return;
        }
        // Returns instead of breaking, since fDisableAIWeaponFire has already forwarded the action
        // and it would otherwise go out twice.
        case WEAPON_ACTION_DISABLE:
            fDisableAIWeaponFire(true);
            return;
        case -1:
            return;
        default:
            break;
    }
    if (action == WEAPON_ACTION_ENABLE)
    {
        tWeaponStation* station = fWeaponStationPtr(0);
        // Unlike fStationZeroBank, an index out of range does not fall back to bank 0 here: no
        // bank is enabled, though the action is still forwarded.
        if (station != nullptr && station->fIsValidBankIndex(index))
        {
            station->fBankPtr(static_cast<u32>(index))->fSetEnabled(true);
        }
    }
    fForwardWeaponAction(action, index);
}

// Target index -1 leaves the bank's targets alone, 1 draws one at random, and 2 and up name the
// explicit targets in order. With three targets, 2, 3 and 4 pick them, while 0 or 5 picks none and
// so overwrites the weapons' overrides with null.
void tUnitLogic::fSetWeaponTargetIndex(s32 bankIndex, s32 targetIndex)
{
    if (bankIndex == -1 || targetIndex == -1)
    {
        return;
    }
    tEntity* target = nullptr;
    const s32 count = static_cast<s32>(mExplicitTargets.fCount());
    if (targetIndex == 1 && count > 0)
    {
        // The range reaches 0.49 past both ends so that rounding gives the first and last target
        // nearly the same chance as the others. With three targets the draw runs from -0.49 to
        // 2.49 and rounds to 0, 1 or 2.
        const f32 draw = fRandom().fFloat(-0.49f, static_cast<f32>(count - 1) + 0.49f);
        const s32 pick = std::clamp(static_cast<s32>(std::lround(draw)), 0, count - 1);
        target = mExplicitTargets[static_cast<u32>(pick)].fGetRawPtr();
    }
    else if (targetIndex >= 2 && targetIndex - 2 < count)
    {
        target = mExplicitTargets[static_cast<u32>(targetIndex - 2)].fGetRawPtr();
    }
    tWeaponBank* bank = fStationZeroBank(*this, bankIndex);
    if (bank == nullptr)
    {
        return;
    }
    Ekr::tLogic* logic = target != nullptr ? target->fLogic() : nullptr;
    for (u32 w = 0; w < bank->fWeaponCount(); ++w)
    {
        bank->fWeapon(w).fSetAITargetOverride(logic);
    }
}

void tUnitLogic::fTickAIFireDelay(f32 dt)
{
    if (mAIFireDelay < 0.0f)
    {
        return;
    }
    mAIFireDelay -= dt;
    if (mAIFireDelay < 0.0f)
    {
        fCancelAllWeaponFire();
    }
}

// Decides per station, then per bank: if any bank of a station wants to fire, all its banks go
// through the firing steps below. On a networked unit only the authority runs this; a unit without
// mStateEvents runs it too.
void tUnitLogic::fAIFireTick()
{
    if (mStateEvents && !mStateEvents->fIsAuthority())
    {
        return;
    }
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        tWeaponStation& station = *mWeaponStations[s];
        bool wantsToFire = false;
        for (u32 b = 0; b < station.fBankCount() && !wantsToFire; ++b)
        {
            wantsToFire = station.fBankPtr(b)->fAnyWantsToFire();
        }
        // With nothing to shoot at, the station uses the time to reload. Nothing here ends a
        // bank's fire.
        if (!wantsToFire)
        {
            for (u32 b = 0; b < station.fBankCount(); ++b)
            {
                if (station.fBankPtr(b)->fNeedsReload())
                {
                    station.fBankPtr(b)->fReloadAfterTimer();
                }
            }
            continue;
        }
        for (u32 b = 0; b < station.fBankCount(); ++b)
        {
            tWeaponBank& bank = *station.fBankPtr(b);
            // A firing bank is only checked for stopping and is not asked to fire again. Both
            // tests can hold in the same tick, in which case fEndFire is called twice.
            if (bank.fAnyFiring())
            {
                if (!bank.fAnyReadyToShoot())
                {
                    bank.fEndFire();
                }
                if (bank.fNeedsReload())
                {
                    bank.fEndFire();
                    bank.fReloadAfterTimer();
                }
                continue;
            }
            // Asking for a reload does not end the bank's turn: if one of its weapons is still
            // ready, the bank goes on to fire.
            if (bank.fNeedsReload())
            {
                bank.fReloadAfterTimer();
            }
            if (!bank.fAnyReadyToShoot())
            {
                continue;
            }
            // A bank that holds its fire is not fired from here; the owner entity gets the
            // fire-begin event and its logics take it from there.
            if (bank.fHoldsFire())
            {
                if (tEntity* owner = fOwnerEntity())
                {
                    owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_FIRE_BEGIN));
                }
                continue;
            }
            bank.fTryFire();
        }
    }
}

void tUnitLogic::fUpdateWeapons(f32 dt)
{
    for (u32 s = 0; s < mWeaponStations.fCount(); ++s)
    {
        // A local player's station first follows the units on the player's screen.
        tWeaponStation& station = *mWeaponStations[s];
        if (station.fPlayer() != nullptr && station.fPlayer()->fIsLocalUser() &&
            station.fWantsScreenTargets())
        {
            station.fUpdatePlayerTargeting();
        }
        station.fUpdate(dt);
    }
}
// An order missing from the point reads as -1. The target is set before the action, so that a fire
// order already finds the new target. With bank -1 the target step does nothing, while a fire
// action falls back to bank 0.
void tUnitLogic::fApplyWaypointWeaponOrders(const tEntity& point)
{
    const s32 target = point.fQueryEnumValue(cEnumTargetIndex, -1);
    const s32 action = point.fQueryEnumValue(cEnumWeaponAction, -1);
    const s32 bank = point.fQueryEnumValue(cEnumWeaponIndex, -1);
    const s32 duration = point.fQueryEnumValue(cEnumFiringDuration, -1);
    fSetWeaponTargetIndex(bank, target);
    fHandleWeaponAction(action, bank);
    // Without a duration the delay already running is left as it is.
    if (duration != -1)
    {
        fSetAIFireDelay(static_cast<f32>(duration));
    }
}

// False means that nothing was dropped, because the unit has no cargo or the point lacks the drop
// tag. A point that names no cargo index passes 5.
bool tUnitLogic::fDropCargoAtPoint(tEntity& point)
{
    tCargo* cargo = fCargoIfAny();
    if (cargo == nullptr || !point.fHasAnyGameTag(cTagDropCargo))
    {
        return false;
    }
    cargo->fDropCargo(point.fQueryEnumValue(cEnumCargoIndex, 5));
    // The drop remembers the point that set it off.
    cargo->fCurrentCargo().mTriggerWaypoint = &point;
    return true;
}
} // namespace Gav
