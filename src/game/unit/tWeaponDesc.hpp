#pragma once

// A weapon's description: a row of the game's weapons table. Units read what a hit of the
// weapon does to them: its damage by difficulty and in versus play, its damage against each
// unit type, its damage type and the persistent after-effect (gas, fire, stun) it leaves.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
class tWeaponDesc : public Ekr::tThreadSafeRefCounter
{
public:
    // Unit types with a damage factor of their own.
    static constexpr Ekr::s32 cUnitTypeCount = 15;

    tWeaponDesc() noexcept
    {
        for (Ekr::f32& damage : mUnitTypeDamage)
        {
            damage = 1.0f;
        }
    }

    // The factor against a unit type; 1 for types without a factor of their own.
    Ekr::f32 fUnitTypeDamage(Ekr::s32 unitType) const noexcept
    {
        return unitType >= 0 && unitType < cUnitTypeCount ? mUnitTypeDamage[unitType] : 1.0f;
    }
    const tWeaponDesc* fAfterEffectDesc() const noexcept { return mAfterEffectDesc.fGetRawPtr(); }

    Ekr::tStringPtr mWeaponId;
    Ekr::s32 mDamageType = 0;
    Ekr::f32 mDifficultyDamage[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::f32 mVersusDamage = 1.0f;
    Ekr::f32 mDamageScale = 1.0f;
    Ekr::s32 mCountsAsPlayerWeapon = 0;
    Ekr::f32 mUnitTypeDamage[cUnitTypeCount];
    // 0 gas, 1 fire, 2 stun; -1 none.
    Ekr::s32 mAfterEffectKind = -1;
    Ekr::f32 mAfterEffectTime = 0.0f;
    Ekr::tRefCounterPtr<tWeaponDesc> mAfterEffectDesc;
};
using tWeaponDescPtr = Ekr::tRefCounterPtr<tWeaponDesc>;
} // namespace Gav
