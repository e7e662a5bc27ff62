#pragma once

// The turret logic (script class "TurretLogic"). This form holds only what the animation tracks
// read: its first weapon (weapon 0 of bank 0 of station 0).

#include "engine/scene/world/tLogic.hpp"
#include "game/objects/tWeapon.hpp"

namespace Gav
{
class tTurretLogic : public Ekr::tLogic
{
public:
    // Where the first weapon's pitch lies within its limits: 0 at the lowest, 1 at the highest,
    // not clamped; 0 without a weapon or with equal limits.
    Ekr::f32 fWeaponPitchFraction() const noexcept
    {
        if (mFirstWeapon == nullptr)
            return 0.0f;
        const Ekr::f32 range = mFirstWeapon->fAngleLimitB() - mFirstWeapon->fAngleLimitA();
        return range != 0.0f ? (mFirstWeapon->fPitch() - mFirstWeapon->fAngleLimitA()) / range : 0.0f;
    }
    // 1 in every state.
    Ekr::f32 fVelocityFraction() const noexcept { return 1.0f; }

    // Not owned.
    tWeapon* mFirstWeapon = nullptr;
};
} // namespace Gav
