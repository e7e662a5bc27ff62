#pragma once

// Who fired what: the record a weapon hands its projectiles, and they their explosions and
// area-damage volumes, copied by value. The damage source part goes into every hit record the
// shot makes; the descriptor, overrides and weapon say what fired.

#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/unit/state/tHitRecord.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"

namespace Gav
{
struct tShotData
{
    tShotData() = default;
    explicit tShotData(Ekr::s32 team) { mSource.mTeam = team; }

    // The team (-1 none), the player-shot flag, the multipliers and the attacker.
    tDamageSource mSource;
    tWeaponDescPtr mDesc;
    bool mAlternateFire = false;
    // Written by rockets for the shell camera.
    Ekr::f32 mShellCamSpeedFraction = 0.0f;
    Ekr::tEntityWeakPtr mOwnerUnit;
    tWeaponOverrides mOverrides;
    bool mOverridesValid = false;
    Ekr::tRefCounterPtr<tWeapon> mWeapon;

    Ekr::s32 fTeam() const noexcept { return mSource.mTeam; }
    // The inline overrides when valid, else the weapon's, else none.
    const tWeaponOverrides* fOverrides() const noexcept
    {
        return mOverridesValid ? &mOverrides : mWeapon ? &mWeapon->fOverrides() : nullptr;
    }
    // The entity of the owner unit, null without one.
    Ekr::tEntity* fOwnerEntity() const noexcept { return mOwnerUnit.fGetEntity(); }
    // The source and the descriptor go into the hit, which then counts.
    void fApplyTo(tHitRecord& hit) const
    {
        hit.fSetSource(mSource);
        hit.mWeapon = mDesc;
    }
};
} // namespace Gav
