#pragma once

// The turret logic (script class "TurretLogic"). This form holds only what the animation tracks
// read: its first weapon (weapon 0 of bank 0 of station 0), its turn rate from its unit table row,
// whether a local player controls it, its aiming frame and where it wants to aim.

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/weapon/tWeapon.hpp"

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
        const Ekr::f32 range = mFirstWeapon->fMaxPitch() - mFirstWeapon->fMinPitch();
        return range != 0.0f ? (mFirstWeapon->fPitch() - mFirstWeapon->fMinPitch()) / range : 0.0f;
    }
    // 1 in every state.
    Ekr::f32 fVelocityFraction() const noexcept { return 1.0f; }
    // Radians a second, from the turret's unit table row.
    Ekr::f32 fTableTurnRate() const noexcept { return mTableTurnRate; }
    bool fLocallyControlled() const noexcept { return mLocallyControlled; }
    // A world direction in the aiming frame: the aim basis under the rotation of the entity the
    // turret is mounted on.
    Ekr::Math::tVec3f fToAimFrame(const Ekr::Math::tVec3f& direction) const noexcept
    {
        Ekr::Math::tMat3f frame = mAimBasis;
        if (const Ekr::tEntity* entity = fOwnerEntity())
        {
            Ekr::Math::tMat3f rotation = entity->fGetMatrix();
            rotation.fSetTranslation(Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
            frame = rotation * mAimBasis;
        }
        return frame.fInverseXformVector(direction);
    }
    // The unit direction the turret wants to aim along, in its aiming frame.
    const Ekr::Math::tVec3f& fDesiredAimDirection() const noexcept { return mDesiredAimDirection; }

    // Not owned.
    tWeapon* mFirstWeapon = nullptr;
    Ekr::f32 mTableTurnRate = 0.0f;
    bool mLocallyControlled = false;
    Ekr::Math::tMat3f mAimBasis = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tVec3f mDesiredAimDirection{0.0f, 0.0f, 1.0f};
};
} // namespace Gav
