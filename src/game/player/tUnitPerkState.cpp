#include "game/player/tUnitPerkState.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/tPerkManager.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using tColumn = tPerkModifiersTable::tColumn;

void tUnitPerkState::fTick(f32 dt)
{
    for (std::size_t i = mActive.size(); i-- > 0;)
    {
        mActive[i].mRemaining -= dt;
        if (mActive[i].mRemaining > 0.0f)
        {
            continue;
        }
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
    const s32 row = table.fRow(modifier.mName);
    auto active = std::find_if(mActive.begin(), mActive.end(),
                               [&](const tPerkModifierRef& entry) { return entry.mName == modifier.mName; });
    if (active == mActive.end())
    {
        mActive.push_back(tPerkModifierRef{modifier.mName, 0.0f});
        fApply(table, modifier.mName, 1.0f);
        active = mActive.end() - 1;
    }
    active->mRemaining =
        table.fHas(row, tColumn::cDuration) ? table.fFloat(row, tColumn::cDuration) : PerkDevVars::gDefaultDuration.mValue;
}

s32 tUnitPerkState::fTurretRefund() const
{
    return fIsTurret() ? static_cast<s32>(std::floor(static_cast<f32>(fTurretTotalValue()) * mRefundFraction)) : 0;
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
    const s32 row = table.fRow(name);
    if (row < 0)
    {
        return;
    }
    if (table.fHas(row, tColumn::cPrimaryWeaponDamageScalar))
    {
        fAddWeaponDamage(0, sign * table.fFloat(row, tColumn::cPrimaryWeaponDamageScalar));
    }
    if (table.fHas(row, tColumn::cSecondaryWeaponDamageScalar))
    {
        fAddWeaponDamage(1, sign * table.fFloat(row, tColumn::cSecondaryWeaponDamageScalar));
    }
    if (table.fHas(row, tColumn::cHealthScalar))
    {
        const f32 fraction = fHealthFraction();
        fAddHitPointScalar(sign * table.fFloat(row, tColumn::cHealthScalar));
        fSetHealthFraction(fraction);
    }
    if (table.fHas(row, tColumn::cMovementSpeedScalar))
    {
        fApplyMovementSpeed(fMovementSpeed() + sign * table.fFloat(row, tColumn::cMovementSpeedScalar));
    }
    if (table.fHas(row, tColumn::cTurretCashRefund))
    {
        mRefundFraction += sign * table.fFloat(row, tColumn::cTurretCashRefund);
    }
    if (table.fHas(row, tColumn::cTurretDisruption))
    {
        // The count moves whatever the turret's state, so the last undo restores a turret the
        // first apply disrupted.
        if (sign > 0.0f)
        {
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
    if (table.fHas(row, tColumn::cReplenishSecondaryAmmo))
    {
        fAddSecondaryAmmo(sign * table.fFloat(row, tColumn::cReplenishSecondaryAmmo));
    }
    if (sign > 0.0f && table.fHas(row, tColumn::cHealUnit))
    {
        fSetHealthFraction(std::clamp(fHealthFraction() + table.fFloat(row, tColumn::cHealUnit), 0.0f, 1.0f));
    }
    if (table.fHas(row, tColumn::cPersistentDamage))
    {
        const tStringPtr text = table.fText(row, tColumn::cPersistentDamage);
        s32 kind = PERSISTENT_EFFECT_BEHAVIORStringToEnum(text);
        if (kind < 0)
        {
            kind = PERSISTENT_EFFECT_BEHAVIORValueStringToEnum(text);
        }
        if (kind >= 0 && kind < static_cast<s32>(cPersistentKinds))
        {
            mPersistent[static_cast<u32>(kind)] += sign > 0.0f ? 1 : -1;
            fSetPersistentEffect(fDominantPersistentEffect());
        }
    }
    if (table.fHas(row, tColumn::cSpawnEkrmlOnTarget))
    {
        if (sign > 0.0f)
        {
            fSpawnScene(table.fPath(row, tColumn::cSpawnEkrmlOnTarget), name);
        }
        else
        {
            fRemoveScene(name);
        }
    }
    // "ExecuteScriptForEachFilteredUnit" is read by the format and does nothing.
}
} // namespace Gav
