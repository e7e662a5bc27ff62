/*
 * Folds rows of the upgrades table into one weapon's overrides. Numbers add to what earlier rows
 * left, so upgrades stack, while a filled file, name or pitch cell replaces the earlier value and
 * a blank one leaves it. The spreads are the exception, as each row assigns them outright. The
 * descriptor table must be loaded before a row is applied, or its weapon id finds nothing.
 */
#include "game/weapon/desc/tWeaponOverrides.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr f32 cIgnoredChange = 0.00001f;

// Sets a file override from a non-empty cell and hands the file on to be preloaded.
void fSetFile(tFilePathPtr& slot, const tFilePathPtr& path)
{
    // A blank cell keeps the file an earlier row set and asks for no preload.
    if (path.fEmpty())
    {
        return;
    }
    slot = path;
    tWeaponServices::fGet().fPreloadUpgradeFile(path);
}

// Adds the change to a factor unless it is negligible, keeping the factor at its floor.
void fAddToFactor(f32& factor, f32 change, f32 floor)
{
    // The clamp acts on each change, so row order matters: from 1.0 with floor 0.1, -2.0 then 0.5
    // gives 0.1 and then 0.6, but the reverse order ends at 0.1.
    if (std::fabs(change) > cIgnoredChange)
    {
        factor = std::max(floor, factor + change);
    }
}
} // namespace

bool tWeaponOverrides::fVectorSet(const Math::tVec4f& v) noexcept
{
    return std::fabs(v.x) > cIgnoredChange || std::fabs(v.y) > cIgnoredChange ||
           std::fabs(v.z) > cIgnoredChange || std::fabs(v.w) > cIgnoredChange;
}

void tWeaponOverrides::fSetDamageMod(s32 unitType, f32 value) noexcept
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (unitType >= 0 && unitType < static_cast<s32>(cUnitTypeCount))
    {
        mDamageMods[static_cast<u32>(unitType)] = value;
    }
}

f32 tWeaponOverrides::fDamageMod(s32 unitType) const noexcept
{
    return unitType >= 0 && unitType < static_cast<s32>(cUnitTypeCount)
               ? mDamageMods[static_cast<u32>(unitType)]
               : 0.0f;
}

void tWeaponOverrides::fAddDamageMod(f32 value) noexcept
{
    for (f32& mod : mDamageMods)
    {
        mod += value;
    }
}

void tWeaponOverrides::fApplyUpgradeRow(const lip::tDataTable& upgrades, s32 row, tWeaponDescTable& descs)
{
    const tTableRowReader r(upgrades, row);
    fSetFile(mUIScriptFileOverride, r.fPath(6));
    mClipSizeChange += static_cast<s32>(r.fRead<s32>(22));
    mPoolSizeChange += static_cast<s32>(r.fRead<s32>(23));
    mAIClipSizeChange += static_cast<s32>(r.fRead<s32>(24));
    fSetFile(mProjectileFileOverride, r.fPath(0));
    fSetFile(mBeamFileOverride, r.fPath(1));
    fSetFile(mMuzzleEffectFileOverride, r.fPath(4));
    const tStringPtr effect = r.fString(3);
    // A blank cell keeps the effect of an earlier row.
    if (!effect.fEmpty())
    {
        // Created at once: the effect's files load with the upgrade that names it.
        mEffectOverride = Ekr::tGameEffectRef(effect, true);
    }
    fSetFile(mShellCasingFileOverride, r.fPath(5));

    const tStringPtr tracer = r.fString(26);
    // The services are never asked for an empty name, so a blank cell counts as -1, like an
    // unknown tracer, and the earlier tracer stays.
    const s32 tracerRow = tracer.fEmpty() ? -1 : descs.fTracerIndex(tracer);
    if (tracerRow >= 0)
    {
        mTracerOverride = tracerRow;
    }

    const f32 allMods = r.fF32(27);
    // Only increases count here: a negative cell is skipped, not subtracted.
    if (allMods > 0.0f)
    {
        fAddDamageMod(allMods);
    }
    for (s32 type = 1; type <= 8; ++type)
    {
        // Columns 43 to 50 belong to unit types 1 to 8; the other slots change only through column
        // 27.
        const f32 mod = r.fF32(42 + type);
        if (mod > 0.0f)
        {
            mDamageMods[static_cast<u32>(type)] += mod;
        }
    }

    fAddToFactor(mRangeFactor, r.fF32(11), 0.1f);
    fAddToFactor(mFireIntervalFactor, r.fF32(34), 0.0f);
    fAddToFactor(mReloadMultiplier, r.fF32(35), 0.0f);

    mProjectileSpeedChange += r.fF32(14);
    mProjectileAccelerationChange += r.fF32(15);
    mGravityChange += r.fF32(16);
    mBounceCountChange += r.fRead<s32>(17);
    mBounceRestitutionChange += r.fF32(18);
    mExplosionRadiusChange += r.fF32(19);
    mExplosionGrowRateChange += r.fF32(20);
    mExplosionMinFalloffChange += r.fF32(21);
    mBeamWidthChange += r.fF32(2);

    // Zero is a valid pitch limit, so the test is whether the cell is filled, not what it holds.
    if (r.fFilled(12))
    {
        mMinPitchOverride = r.fF32(12);
    }
    if (r.fFilled(13))
    {
        mMaxPitchOverride = r.fF32(13);
    }

    const tStringPtr descId = r.fString(39);
    if (!descId.fEmpty())
    {
        // Looked up without building: the table built every row when it loaded.
        if (tRefCounterPtr<tWeaponDesc>* slot = descs.fDescSlot(descId, false))
        {
            // A slot may hold no descriptor; the earlier override then stays.
            if (*slot)
            {
                mDescOverride = *slot;
            }
        }
    }

    mSpreadOverride = r.fVector(30);
    mZoomSpreadOverride = r.fVector(31);
    mAISpreadOverride = r.fF32(29);
}
} // namespace Gav
