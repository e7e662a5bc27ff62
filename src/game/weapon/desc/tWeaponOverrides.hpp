#pragma once

// The per-weapon changes on top of the shared weapon descriptor: factors on range, fire interval
// and reload, additions to speeds, sizes and tuning values, damage modifiers per unit type, and
// replacements for files, the impact effect, the tracer, the pitch limits, the spread and the
// after-effect descriptor. Every weapon embeds one and hands it to the descriptor's getters.
// Filled from rows of the upgrades table and by script ("WeaponOverrides").

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/fx/tGameEffectRef.hpp"
#include "engine/math/tVector.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include <array>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tWeaponDescTable;

class tWeaponOverrides
{
public:
    static constexpr Ekr::u32 cUnitTypeCount = 15;
    static constexpr Ekr::f32 cPitchUnset = -999.0f;

    // A file an upgrade names goes to the weapon services to be preloaded.
    // Applies one row of the upgrades table; weapon ids of column 39 are looked up in the
    // descriptor table, tracer names of column 26 in the tracer look-up of that table.
    void fApplyUpgradeRow(const Ekr::lip::tDataTable& upgrades, Ekr::s32 row, tWeaponDescTable& descs);

    // An index outside 0..14 is ignored; its read gives 0.
    void fSetDamageMod(Ekr::s32 unitType, Ekr::f32 value) noexcept;
    Ekr::f32 fDamageMod(Ekr::s32 unitType) const noexcept;
    void fAddDamageMod(Ekr::f32 value) noexcept;
    // The persistent effect (a PERSISTENT_EFFECT_BEHAVIOR value) the weapon's hits carry; -1 none.
    Ekr::s32 fPersistentEffect() const noexcept { return mAfterEffectKindOverride; }
    void fSetPersistentEffect(Ekr::s32 kind) noexcept { mAfterEffectKindOverride = kind; }

    void fSetReloadMultiplier(Ekr::f32 value) noexcept { mReloadMultiplier = value < 0.0f ? 0.0f : value; }
    void fSetRangeFactor(Ekr::f32 value) noexcept { mRangeFactor = value < 0.1f ? 0.1f : value; }
    void fSetFireIntervalFactor(Ekr::f32 value) noexcept
    {
        mFireIntervalFactor = value < 0.0f ? 0.0f : value;
    }
    bool fHasMinPitch() const noexcept { return mMinPitchOverride != cPitchUnset; }
    bool fHasMaxPitch() const noexcept { return mMaxPitchOverride != cPitchUnset; }
    static bool fVectorSet(const Ekr::Math::tVec4f& value) noexcept;

    Ekr::f32 mReloadMultiplier = 1.0f;
    Ekr::u32 mEnableScope = 0;
    std::array<Ekr::f32, cUnitTypeCount> mDamageMods{};
    Ekr::f32 mRangeFactor = 1.0f;
    Ekr::f32 mFireIntervalFactor = 1.0f;
    Ekr::tFilePathPtr mUIScriptFileOverride;
    Ekr::tFilePathPtr mProjectileFileOverride;
    Ekr::tFilePathPtr mBeamFileOverride;
    Ekr::tFilePathPtr mMuzzleEffectFileOverride;
    Ekr::tFilePathPtr mShellCasingFileOverride;
    // The impact effect that replaces the descriptor's, its files kept loaded; unset when empty.
    Ekr::tGameEffectRef mEffectOverride;
    Ekr::s32 mTracerOverride = -1;
    Ekr::s32 mAfterEffectKindOverride = -1;
    Ekr::f32 mMaxPitchOverride = cPitchUnset;
    Ekr::f32 mMinPitchOverride = cPitchUnset;
    Ekr::s32 mClipSizeChange = 0;
    Ekr::s32 mPoolSizeChange = 0;
    Ekr::s32 mAIClipSizeChange = 0;
    Ekr::Math::tVec4f mSpreadOverride{0.0f};
    Ekr::Math::tVec4f mZoomSpreadOverride{0.0f};
    Ekr::f32 mAISpreadOverride = 0.0f;
    Ekr::tRefCounterPtr<tWeaponDesc> mDescOverride;
    Ekr::f32 mProjectileSpeedChange = 0.0f;
    Ekr::f32 mProjectileAccelerationChange = 0.0f;
    Ekr::f32 mGravityChange = 0.0f;
    Ekr::s32 mBounceCountChange = 0;
    Ekr::f32 mBounceRestitutionChange = 0.0f;
    Ekr::f32 mExplosionRadiusChange = 0.0f;
    Ekr::f32 mExplosionGrowRateChange = 0.0f;
    Ekr::f32 mExplosionMinFalloffChange = 0.0f;
    Ekr::f32 mBeamWidthChange = 0.0f;
};
} // namespace Gav
