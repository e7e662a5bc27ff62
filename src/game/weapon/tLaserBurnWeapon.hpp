#pragma once

// The orbital laser (weapon type 4): a direct-fire weapon whose beam burns a point. From spawn
// to clean-up it keeps a burn scene below the level (under a damage carrier of the weapon's hit
// record, so that its area-damage volume hurts), the scene's effect systems and a "Laser Burn"
// sound source. It burns while a muzzle fires: the area damage is on, the effects emit at full
// rate and the burn stands on the target point. Burning at a path point (its AI target
// override, else its current target) the burn walks the path from there at 10 units a second
// and the fire ends where the path does; otherwise the burn sits on the aim point.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/fx/tFxSystemList.hpp"
#include "game/weapon/tDirectFireWeapon.hpp"

namespace Ekr
{
class tAudioSource;
}

namespace Gav
{
class tLaserBurnWeapon : public tDirectFireWeapon
{
public:
    using tDirectFireWeapon::tDirectFireWeapon;
    ~tLaserBurnWeapon() override;

    static constexpr Ekr::f32 cPathSpeed = 10.0f;
    static constexpr const char* cBurnScene = "gameplay/barrage/laser_burn.ekrml";
    // The weapon's sound events as the burn starts and stops, and the burn source's.
    static constexpr Ekr::u32 cBurnStartEvent = 3294940974u;
    static constexpr Ekr::u32 cBurnStopEvent = 2609050856u;
    static constexpr Ekr::u32 cBurnSourceStartEvent = 4271405652u;
    static constexpr Ekr::u32 cBurnSourceStopEvent = 1971598754u;

    // The base, then (once) the burn scene with its effects, area damage and sound below the
    // current level's root; nothing of it without a level.
    void fOnSpawn() override;
    // Releases the burn (its sound stopped when it still burns), then the base.
    void fOnDelete() override;
    // The burn starts on the first firing muzzle, then the base.
    void fBeginMuzzleFire(Ekr::u32 muzzle) override;
    // The burn stops, then the base.
    void fEndMuzzleFire(Ekr::u32 muzzle) override;
    // The base update, then the burn's point for this frame.
    void fUpdate(Ekr::f32 dt) override;

    bool fBurning() const noexcept { return mBurning != 0; }
    const Ekr::Math::tVec3f& fBurnPoint() const noexcept { return mBurnPoint; }
    Ekr::f32 fPathDistance() const noexcept { return mPathDistance; }
    Ekr::tLogic* fTargetPath() const noexcept { return mTargetPath.fGet(); }
    Ekr::tEntity* fBurnEntity() const noexcept { return mBurnEntity.fGetRawPtr(); }
    Ekr::tLogic* fBurnDamage() const noexcept { return mBurnDamage.fGet(); }
    Ekr::tAudioSource* fBurnAudio() const noexcept { return mBurnAudio.fGetRawPtr(); }
    const Ekr::Effects::tFxSystemList& fBurnEffects() const noexcept { return mBurnEffects; }

private:
    void fStartBurn();
    void fStopBurn();
    void fReleaseBurn();
    void fSetBurnDamageActive(bool active);
    void fSetBurnEmission(Ekr::f32 emission);

    Ekr::tEntityWeakPtr mTargetPath;
    Ekr::Math::tVec3f mBurnPoint{0.0f, 0.0f, 0.0f};
    Ekr::f32 mPathDistance = 0.0f;
    Ekr::u8 mBurning = 0;
    Ekr::tRefCounterPtr<Ekr::tEntity> mBurnEntity;
    // The carrier the burn hangs below (deleted with it); null when the burn hangs on the root.
    Ekr::tRefCounterPtr<Ekr::tEntity> mBurnCarrier;
    Ekr::Effects::tFxSystemList mBurnEffects;
    Ekr::tEntityWeakPtr mBurnDamage;
    Ekr::tRefCounterPtr<Ekr::tAudioSource> mBurnAudio;
};
} // namespace Gav
