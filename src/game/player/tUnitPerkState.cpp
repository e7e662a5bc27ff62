/*
 * Keeps a unit's timed perk modifiers and turns table rows into changes on that unit. fAddModifier
 * applies a new row through fApply with sign 1 and sets its clock; fTick runs the clocks down and
 * calls fApply with sign -1 for a name that expires. Active entries are unique by name, so
 * overlapping triggers do not stack a row. The undo reads the row again instead of stored amounts,
 * so it cancels the start only while the row's cells stay the same.
 */
#include "game/player/tUnitPerkState.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/tPerkManager.hpp"

#include "engine/base/core/NumberConversion.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using tColumn = tPerkModifiersTable::tColumn;

void tUnitPerkState::fTick(f32 dt)
{
    // Going from the end, the entry moved into slot i has already been counted down in this tick,
    // so none loses dt twice.
    for (std::size_t i = mActive.size(); i-- > 0;)
    {
        mActive[i].mRemaining -= dt;
        if (mActive[i].mRemaining > 0.0f)
        {
            continue;
        }
        // Copied because the next two lines overwrite the entry, while the undo still needs its
        // name.
        const tStringPtr name = mActive[i].mName;
        mActive[i] = mActive.back();
        mActive.pop_back();
        if (tPerkTables* tables = tPerkTables::fInstance())
        {
            fApply(*tables->mModifiers, name, -1.0f);
        }
    }
}

void tUnitPerkState::fAddModifier(const tPerkModifierRef& modifier)
{
    tPerkTables* tables = tPerkTables::fInstance();
    if (tables == nullptr)
    {
        return;
    }
    tPerkModifiersTable& table = *tables->mModifiers;
    auto active = std::find_if(mActive.begin(), mActive.end(),
                               [&](const tPerkModifierRef& entry) { return entry.mName == modifier.mName; });
    if (active == mActive.end())
    {
        mActive.push_back(tPerkModifierRef{modifier.mName, 0.0f, modifier.mRow});
        fApply(table, modifier.mName, 1.0f);
        active = mActive.end() - 1;
    }
    const tPerkRow row(table, table.fTable(), modifier.mName, modifier.mRow);
    // The time is set, not added: a 10 second row fired again with 4 seconds left runs for 10, not
    // 14.
    active->mRemaining = row.fHas(tColumn::cDuration) ? row.fFloat(tColumn::cDuration) : PerkDevVars::gDefaultDuration.mValue;
}

s32 tUnitPerkState::fTurretRefund() const
{
    // Rounds down: a total value of 125 at a fraction of 0.5 refunds 62.
    return fIsTurret() ? Ekr::fTruncateSaturated<Ekr::s32>(
                             std::floor(static_cast<f32>(fTurretTotalValue()) * mRefundFraction))
                       : 0;
}

s32 tUnitPerkState::fDominantPersistentEffect() const noexcept
{
    s32 best = -1;
    for (u32 kind = 0; kind < cPersistentKinds; ++kind)
    {
        if (mPersistent[kind] > 0 && (best < 0 || mPersistent[kind] > mPersistent[static_cast<u32>(best)]))
        {
            best = static_cast<s32>(kind);
        }
    }
    return best;
}

void tUnitPerkState::fApply(tPerkModifiersTable& table, const tStringPtr& name, f32 sign)
{
    const tPerkRow row(table, name);
    if (!row.fExists())
    {
        return;
    }
    if (row.fHas(tColumn::cPrimaryWeaponDamageScalar))
    {
        fAddWeaponDamage(0, sign * row.fFloat(tColumn::cPrimaryWeaponDamageScalar));
    }
    if (row.fHas(tColumn::cSecondaryWeaponDamageScalar))
    {
        fAddWeaponDamage(1, sign * row.fFloat(tColumn::cSecondaryWeaponDamageScalar));
    }
    if (row.fHas(tColumn::cHealthScalar))
    {
        // Read before the hit point scalar changes and written back after, so a unit at 0.5 is set
        // to 0.5 again.
        const f32 fraction = fHealthFraction();
        fAddHitPointScalar(sign * row.fFloat(tColumn::cHealthScalar));
        fSetHealthFraction(fraction);
    }
    if (row.fHas(tColumn::cMovementSpeedScalar))
    {
        fApplyMovementSpeed(fMovementSpeed() + sign * row.fFloat(tColumn::cMovementSpeedScalar));
    }
    if (row.fHas(tColumn::cTurretCashRefund))
    {
        mRefundFraction += sign * row.fFloat(tColumn::cTurretCashRefund);
    }
    if (row.fHas(tColumn::cTurretDisruption))
    {
        // The count moves whatever the turret's state, so the last undo restores a turret the
        // first apply disrupted.
        if (sign > 0.0f)
        {
            // Only the steps between 0 and 1 touch the turret. With two overlapping modifiers the
            // count goes 1, 2, 1, 0: the first start disrupts, the last undo restores.
            if (mDisruptions == 0 && fIsTurret() && fTurretMayDisrupt())
            {
                fSetTurretDisrupted(true);
            }
            ++mDisruptions;
        }
        else
        {
            if (mDisruptions == 1 && fIsTurret() && fTurretMayDisrupt())
            {
                fSetTurretDisrupted(false);
            }
            --mDisruptions;
        }
    }
    if (row.fHas(tColumn::cReplenishSecondaryAmmo))
    {
        fAddSecondaryAmmo(sign * row.fFloat(tColumn::cReplenishSecondaryAmmo));
    }
    if (sign > 0.0f && row.fHas(tColumn::cHealUnit))
    {
        // The clamp caps the heal: 0.9 plus 0.25 ends at 1.0.
        fSetHealthFraction(std::clamp(fHealthFraction() + row.fFloat(tColumn::cHealUnit), 0.0f, 1.0f));
    }
    if (row.fHas(tColumn::cPersistentDamage))
    {
        const tStringPtr text = row.fText(tColumn::cPersistentDamage);
        s32 kind = PERSISTENT_EFFECT_BEHAVIORStringToEnum(text);
        if (kind < 0)
        {
            kind = PERSISTENT_EFFECT_BEHAVIORValueStringToEnum(text);
        }
        if (kind >= 0 && kind < static_cast<s32>(cPersistentKinds))
        {
            mPersistent[static_cast<u32>(kind)] += sign > 0.0f ? 1 : -1;
            // Chosen anew after an undo too: counts 1, 0, 2 give kind 2, and undoing one leaves 1,
            // 0, 1, where kind 0 wins the tie.
            fSetPersistentEffect(fDominantPersistentEffect());
        }
    }
    if (row.fHas(tColumn::cSpawnEkrmlOnTarget))
    {
        if (sign > 0.0f)
        {
            fSpawnScene(row.fPath(tColumn::cSpawnEkrmlOnTarget), name);
        }
        else
        {
            fRemoveScene(name);
        }
    }
    // "ExecuteScriptForEachFilteredUnit" is read by the format and does nothing.
}
} // namespace Gav
